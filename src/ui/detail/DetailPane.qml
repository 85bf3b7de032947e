import QtQuick
import Tidewick

// The detail of the displayed server. The window gives it the server (null when none is shown)
// and whether any server exists; it is disabled while a terminal pane covers it.
Item {
    id: pane
    property QtObject server: null
    property bool hasServers: false

    objectName: "detailPane"

    Text {
        anchors.centerIn: parent
        text: pane.server ? pane.server.name : pane.hasServers ? "选择一台服务器" : "还没有服务器"
        font: Theme.font(15, Font.DemiBold)
        color: Theme.secondary
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
