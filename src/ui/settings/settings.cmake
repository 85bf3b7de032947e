list(APPEND TIDEWICK_QML_FILES ui/settings/SettingsWindow.qml)
