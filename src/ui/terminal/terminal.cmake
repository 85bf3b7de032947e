# The terminal of a connection, in the pane over the detail or in windows of its own: header, the
# terminal view and the status footer.
target_sources(tidewickcore PRIVATE
    ui/terminal/TerminalConnection.cpp ui/terminal/TerminalConnection.h
    ui/terminal/TerminalPaneController.cpp ui/terminal/TerminalPaneController.h
    ui/terminal/TerminalStatus.cpp ui/terminal/TerminalStatus.h
    ui/terminal/TerminalWindows.cpp ui/terminal/TerminalWindows.h
)

list(APPEND TIDEWICK_QML_FILES
    ui/terminal/TerminalFrame.qml
    ui/terminal/TerminalIconButton.qml
    ui/terminal/TerminalPane.qml
    ui/terminal/TerminalScreen.qml
    ui/terminal/TerminalWindow.qml
)
