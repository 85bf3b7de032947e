import QtQuick
import QtQuick.Controls.Basic
import Tidewick

// A flat button showing one symbol; its tooltip is also its name for screen readers.
AbstractButton {
    id: button
    property string symbol
    property string toolTip
    property real iconSize: 11
    property color iconColor: Theme.secondary
    property color fill: "transparent"
    property color hoverFill: Theme.surfaceStrong
    property color borderColor: "transparent"
    property real cornerRadius: 6

    implicitWidth: 22
    implicitHeight: 22
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    text: toolTip
    Accessible.role: Accessible.Button
    Accessible.name: toolTip
    Accessible.onPressAction: button.clicked()

    HoverTip {
        text: button.toolTip
        hovered: button.hovered
        pressed: button.pressed
    }

    background: Rectangle {
        radius: button.cornerRadius
        color: button.hovered || button.down ? button.hoverFill : button.fill
        border.color: button.visualFocus ? Theme.accent : button.borderColor
        border.width: 1
    }
    contentItem: Item {
        SymbolIcon {
            anchors.centerIn: parent
            name: button.symbol
            size: button.iconSize
            color: button.iconColor
        }
    }
}
