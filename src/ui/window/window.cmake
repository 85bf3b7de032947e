# The main window: title bar, window buttons, primary menu, keys, and the slots for the detail and
# terminal panes, the palette, the toast and the sheets (each of those is a file of its own view).
list(APPEND TIDEWICK_QML_FILES
    ui/window/AvatarBadge.qml
    ui/window/Main.qml
    ui/window/PaletteSlot.qml
    ui/window/PrimaryMenu.qml
    ui/window/SearchBox.qml
    ui/window/SheetHost.qml
    ui/window/TerminalSlot.qml
    ui/window/TitleBar.qml
    ui/window/ToastOverlay.qml
    ui/window/WindowButtons.qml
    ui/window/WindowCommands.qml
    ui/window/WindowResizeEdges.qml
)
