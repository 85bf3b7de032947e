list(APPEND TIDEWICK_QML_FILES ui/detail/DetailPane.qml)
