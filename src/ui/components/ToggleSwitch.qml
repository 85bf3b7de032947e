import QtQuick
import QtQuick.Controls.Basic
import Tidewick

// An on/off switch in the window's own colours: the accent track when on.
Switch {
    id: toggle

    implicitWidth: 32
    implicitHeight: 18
    padding: 0
    indicator: Rectangle {
        x: toggle.leftPadding
        y: (toggle.height - height) / 2
        implicitWidth: 32
        implicitHeight: 18
        radius: 9
        color: toggle.checked ? Theme.accent : Theme.withAlpha(Theme.ink, 0.16)
        border.color: toggle.visualFocus ? Theme.accent : Theme.hairline
        Rectangle {
            x: toggle.checked ? parent.width - width - 2 : 2
            anchors.verticalCenter: parent.verticalCenter
            width: 14
            height: 14
            radius: 7
            color: "white"
            border.color: Qt.rgba(0, 0, 0, 0.15)
            Behavior on x { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }
        }
    }
    contentItem: Item {}
}
