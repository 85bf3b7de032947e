# The sheet that imports the Host entries of ~/.ssh/config.
target_sources(tidewickcore PRIVATE
    ui/import/SSHImportModel.cpp ui/import/SSHImportModel.h
)
target_include_directories(tidewickcore PUBLIC ${CMAKE_CURRENT_LIST_DIR})

list(APPEND TIDEWICK_QML_FILES ui/import/SSHImportSheet.qml)
