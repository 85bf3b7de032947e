import QtQuick
import Tidewick

// The terminal of one server over the detail pane. The window creates one per server and destroys
// it when the terminal closes or another server's opens; destroying it ends its session, unless
// the session moved to a window of its own first (Ctrl+Shift+D).
TerminalFrame {
    id: pane

    readonly property var session: controller.session

    objectName: "terminalPane"
    connection: controller.connection
    inPane: true
    // After the palette closes the keys stay with the window, so that a second Escape closes the
    // pane; a click gives them back to the shell.
    takesKeys: !App.store.isPalettePresented

    TerminalPaneController {
        id: controller
        objectName: "terminalController"
        store: App.store
        windows: App.terminalWindows
    }

    // The session starts once the pane is complete.
    Component.onCompleted: controller.createSession(pane.server, App.context, App.settings.connectTimeoutSeconds)

    onBackRequested: controller.closePane()
    onCloseRequested: controller.closePane()
    onCopyRequested: controller.copyTerminal()
    onMoveRequested: controller.moveToWindow()

    Shortcut {
        sequence: "Ctrl+Shift+D"
        enabled: pane.enabled && controller.connection !== null
        onActivated: controller.moveToWindow()
    }
}
