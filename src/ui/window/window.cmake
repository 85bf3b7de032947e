# The main window: title bar, window buttons, primary menu, the slots for panes, sheets and overlays.
list(APPEND TIDEWICK_QML_FILES
    ui/window/Main.qml
)
