import QtQuick
import QtQuick.Controls.Basic
import Tidewick

// The windows' tooltip, in their own colours, above its control after a pause. It shows while
// `hovered` and the control is enabled and visible, and leaves for good (until the pointer leaves
// and comes back) when the control is pressed or when anything takes the keyboard focus: a menu,
// the palette, a sheet or the terminal that now covers the control.
ToolTip {
    id: tip
    objectName: "hoverTip"
    property Item control: parent
    property bool hovered: false
    property bool pressed: false
    property bool dismissed: false

    visible: text.length > 0 && hovered && !dismissed && control !== null && control.enabled && control.visible
    delay: 600
    padding: 6
    leftPadding: 8
    rightPadding: 8

    onHoveredChanged: dismissed = false
    onPressedChanged: if (pressed) dismissed = true
    Connections {
        target: tip.control ? tip.control.Window.window : null
        function onActiveFocusItemChanged() { tip.dismissed = true }
    }

    background: Rectangle {
        radius: 6
        color: Theme.windowBackground
        border.color: Theme.withAlpha(Theme.ink, 0.14)
        border.width: 1
    }
    contentItem: Text {
        text: tip.text
        font: Theme.font(11.5)
        color: Theme.primary
    }
}
