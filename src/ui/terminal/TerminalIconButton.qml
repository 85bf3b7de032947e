import QtQuick
import QtQuick.Controls.Basic
import Tidewick

// An icon button of the terminal header: white at 45 %, full white on a light fill while hovered.
Button {
    id: button
    property string systemName
    property string help

    implicitWidth: 24
    implicitHeight: 24
    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    Accessible.role: Accessible.Button
    Accessible.name: help
    Accessible.onPressAction: button.clicked()
    HoverTip {
        text: button.help
        hovered: button.hovered
        pressed: button.pressed
    }

    background: Rectangle {
        radius: 5
        color: button.hovered ? Qt.rgba(1, 1, 1, 0.09) : "transparent"
    }
    contentItem: Item {
        SymbolIcon {
            anchors.centerIn: parent
            name: button.systemName
            size: 11
            color: Qt.rgba(1, 1, 1, button.hovered ? 1 : 0.45)
        }
    }
}
