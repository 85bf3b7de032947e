# The sheet that imports the Host entries of ~/.ssh/config.
target_sources(tidewickcore PRIVATE
    ui/import/SSHImportModel.cpp ui/import/SSHImportModel.h
)

list(APPEND TIDEWICK_QML_FILES ui/import/SSHImportSheet.qml)
