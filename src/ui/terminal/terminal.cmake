list(APPEND TIDEWICK_QML_FILES ui/terminal/TerminalPane.qml)
