import QtQuick
import Tidewick

// The command palette over the whole window, given every server (unfiltered). The window shows
// it while App.store.isPalettePresented; it closes by setting that flag back to false.
Item {
    id: palette
    property var servers

    objectName: "commandPalette"

    Rectangle {
        anchors.fill: parent
        color: Theme.backdrop
        MouseArea {
            anchors.fill: parent
            onClicked: App.store.isPalettePresented = false
        }
    }
    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 96
        width: 560
        height: 56
        radius: 12
        color: Theme.windowBackground
        border.color: Theme.hairline
        Text {
            anchors.centerIn: parent
            text: "搜索服务器"
            font: Theme.font(15)
            color: Theme.tertiary
        }
    }
}
