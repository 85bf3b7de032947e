list(APPEND TIDEWICK_QML_FILES ui/palette/CommandPalette.qml)
