import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tidewick

// One command of a PopupMenu, with its key hint on the right; destructive commands are red.
MenuItem {
    id: item
    property string shortcutText
    property bool destructive: false

    implicitHeight: 28
    leftPadding: 10
    rightPadding: 10
    Accessible.name: text

    contentItem: RowLayout {
        spacing: 16
        Text {
            Layout.fillWidth: true
            text: item.text
            font: Theme.font(12.5)
            color: !item.enabled ? Theme.tertiary : item.destructive ? Theme.productionText : Theme.primary
        }
        Text {
            visible: item.shortcutText.length > 0
            text: item.shortcutText
            font: Theme.font(11)
            color: Theme.tertiary
        }
    }
    background: Rectangle {
        radius: 5
        color: item.highlighted ? Theme.withAlpha(Theme.accent, 0.18) : "transparent"
    }
}
