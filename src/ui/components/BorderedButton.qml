import QtQuick
import QtQuick.Controls.Basic
import Tidewick

// A small bordered push button with a text.
Button {
    id: button
    property bool prominent: false
    property bool destructive: false

    implicitHeight: 24
    leftPadding: 10
    rightPadding: 10
    topPadding: 3
    bottomPadding: 3
    hoverEnabled: true
    Accessible.name: text
    Accessible.onPressAction: button.clicked()

    contentItem: Text {
        text: button.text
        font: Theme.font(12, button.prominent ? Font.DemiBold : Font.Normal)
        color: button.prominent ? "white" : button.destructive ? Theme.production : Theme.primary
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        radius: 6
        color: button.prominent ? (button.down ? Qt.darker(Theme.accent, 1.1) : Theme.accent)
                                : button.down ? Theme.surfaceStrong : button.hovered ? Theme.surface : Theme.windowBackground
        border.color: button.visualFocus ? Theme.accent : Theme.withAlpha(Theme.ink, 0.16)
        border.width: button.prominent && !button.visualFocus ? 0 : 1
    }
}
