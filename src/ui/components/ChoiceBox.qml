pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Tidewick

// A pop-up choice in the window's own colours: the chosen text and an up-down chevron on a
// bordered field, and a list of the choices below it.
ComboBox {
    id: box

    implicitHeight: 26
    font: Theme.font(12)
    leftPadding: 9
    rightPadding: 26

    contentItem: Text {
        text: box.displayText
        font: box.font
        color: Theme.primary
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    indicator: SymbolIcon {
        x: box.width - width - 8
        y: (box.height - height) / 2
        name: "chevron.up.chevron.down"
        size: 11
        color: Theme.secondary
    }
    background: Rectangle {
        radius: 6
        color: box.down ? Theme.surfaceStrong : Theme.surface
        border.color: box.visualFocus ? Theme.accent : Theme.withAlpha(Theme.ink, 0.16)
        border.width: 1
    }
    delegate: ItemDelegate {
        id: choice
        required property int index
        required property var modelData
        width: ListView.view.width
        implicitHeight: 26
        highlighted: box.highlightedIndex === index
        contentItem: Text {
            text: choice.modelData
            font: box.font
            color: Theme.primary
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
        background: Rectangle {
            radius: 5
            color: choice.highlighted ? Theme.withAlpha(Theme.accent, 0.14) : "transparent"
        }
    }
    popup.background: Rectangle {
        radius: 8
        color: Theme.windowBackground
        border.color: Theme.withAlpha(Theme.ink, 0.14)
        border.width: 1
    }
}
