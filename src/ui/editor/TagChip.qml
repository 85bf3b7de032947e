import QtQuick
import Tidewick

// A tag of the form, with its remove button.
Rectangle {
    id: chip
    property string tag
    signal removed()

    implicitWidth: row.implicitWidth + 16
    implicitHeight: row.implicitHeight + 6
    radius: height / 2
    color: Theme.surfaceStrong
    border.color: Theme.hairline
    border.width: 1

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "#" + chip.tag
            font: Theme.font(10.8)
            color: Theme.secondary
        }
        IconButton {
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: 12
            implicitHeight: 12
            symbol: "xmark"
            iconSize: 7.5
            iconColor: Theme.tertiary
            hoverFill: "transparent"
            toolTip: "移除标签 " + chip.tag
            onClicked: chip.removed()
        }
    }
}
