import QtQuick
import Tidewick

// The terminal of one server over the detail pane. The window creates one per server and
// destroys it when the terminal closes or another server's opens; destroying it ends its session.
Rectangle {
    id: pane
    required property QtObject server

    objectName: "terminalPane"
    color: "#1E1F22"

    Text {
        anchors.centerIn: parent
        text: pane.server.name
        font: Theme.monospaceFont(13)
        color: "#D8D8D8"
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
