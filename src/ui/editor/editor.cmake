list(APPEND TIDEWICK_QML_FILES ui/editor/ServerEditor.qml)
