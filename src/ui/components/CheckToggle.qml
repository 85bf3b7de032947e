import QtQuick
import QtQuick.Controls.Basic
import Tidewick

// A small check box with its label, in the window's own colours.
CheckBox {
    id: check

    implicitHeight: 28
    padding: 0
    spacing: 6
    leftPadding: 14 + spacing
    font: Theme.font(11.5)
    Accessible.name: text

    indicator: Rectangle {
        x: 0
        y: (check.height - height) / 2
        implicitWidth: 14
        implicitHeight: 14
        radius: 4
        color: check.checked ? Theme.accent : Theme.surface
        border.color: check.checked ? Theme.accent : Theme.withAlpha(Theme.ink, 0.25)
        border.width: 1
        SymbolIcon {
            anchors.centerIn: parent
            visible: check.checked
            name: "checkmark"
            size: 9
            color: "white"
        }
    }
    contentItem: Text {
        text: check.text
        font: check.font
        color: Theme.primary
        verticalAlignment: Text.AlignVCenter
    }
}
