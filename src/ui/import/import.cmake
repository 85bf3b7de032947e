list(APPEND TIDEWICK_QML_FILES ui/import/SSHImportSheet.qml)
