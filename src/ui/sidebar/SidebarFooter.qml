import QtQuick
import Tidewick

// Where the inventory lives.
Item {
    implicitHeight: row.implicitHeight + 18

    Row {
        id: row
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6

        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "internaldrive"
            size: 10
            color: Theme.quaternary
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "本地存储 · SQLite"
            font: Theme.font(10)
            color: Theme.tertiary
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
