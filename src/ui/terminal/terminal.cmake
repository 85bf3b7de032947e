# The terminal pane over the detail: header, the terminal view and the status footer.
target_sources(tidewickcore PRIVATE
    ui/terminal/TerminalPaneController.cpp ui/terminal/TerminalPaneController.h
    ui/terminal/TerminalStatus.cpp ui/terminal/TerminalStatus.h
)
target_include_directories(tidewickcore PUBLIC ${CMAKE_CURRENT_LIST_DIR})

list(APPEND TIDEWICK_QML_FILES
    ui/terminal/TerminalIconButton.qml
    ui/terminal/TerminalPane.qml
)
