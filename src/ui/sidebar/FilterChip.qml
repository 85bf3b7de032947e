import QtQuick
import QtQuick.Controls.Basic
import Tidewick

// A quick filter on a capsule. The chosen one stands in the Tab order for all of them.
AbstractButton {
    id: chip
    property string title
    property bool selected

    hoverEnabled: true
    focusPolicy: selected || activeFocus ? Qt.TabFocus : Qt.NoFocus
    leftPadding: 9
    rightPadding: 9
    topPadding: 2.5
    bottomPadding: 2.5
    text: title
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.checkable: true
    Accessible.checked: selected
    Accessible.onPressAction: chip.clicked()

    background: Rectangle {
        radius: height / 2
        color: chip.selected ? Theme.surfaceStrong : Theme.surface
        border.width: chip.visualFocus ? 1 : 0
        border.color: Theme.accent
    }
    contentItem: Text {
        text: chip.title
        font: Theme.font(10.8, chip.selected ? Font.Medium : Font.Normal)
        color: chip.selected ? Theme.primary : Theme.secondary
    }
}
