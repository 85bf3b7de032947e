import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tidewick

// A small bordered push button with a text and an optional symbol before it. The prominent form
// is filled with the accent colour (darkened where white text needs it); on the bright dark-mode
// accent its text is dark to stay legible.
Button {
    id: button
    property bool prominent: false
    property bool destructive: false
    property string symbol: ""
    property string toolTip: ""

    readonly property color foreground: prominent ? Theme.prominentForeground
                                                  : destructive ? Theme.productionText : Theme.primary

    implicitHeight: 24
    leftPadding: 10
    rightPadding: 10
    topPadding: 3
    bottomPadding: 3
    hoverEnabled: true
    opacity: enabled ? 1 : 0.45
    Accessible.name: text
    Accessible.onPressAction: button.clicked()

    HoverTip {
        text: button.toolTip
        hovered: button.hovered
        pressed: button.pressed
    }

    contentItem: RowLayout {
        spacing: 5
        SymbolIcon {
            visible: button.symbol.length > 0
            name: button.symbol
            size: 12
            color: button.foreground
        }
        Text {
            Layout.fillWidth: true
            text: button.text
            font: Theme.font(12, button.prominent ? Font.DemiBold : Font.Normal)
            color: button.foreground
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
    }
    background: Rectangle {
        radius: 6
        color: button.prominent ? (button.down ? Qt.darker(Theme.prominentFill, 1.1) : Theme.prominentFill)
                                : button.down ? Theme.surfaceStrong : button.hovered ? Theme.surface : Theme.windowBackground
        border.color: button.visualFocus ? Theme.accent : Theme.withAlpha(Theme.ink, 0.16)
        border.width: button.prominent && !button.visualFocus ? 0 : 1
    }
}
