import QtQuick
import Tidewick

// The emulator of one connection, made by the connection in the engine's own context so that it
// can move from the pane to a terminal window with its session. Its font follows the setting live.
TerminalView {
    objectName: "terminalView"
    fontSize: App.settings.terminalFontSize
    Accessible.role: Accessible.Terminal
    Accessible.name: "终端"
}
