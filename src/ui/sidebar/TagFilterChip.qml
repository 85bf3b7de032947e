import QtQuick
import QtQuick.Controls.Basic
import Tidewick

// "#name count" on a capsule; selected chips are tinted with the accent colour. The chips are one
// stop in the Tab order (`isTabStop`); the arrow keys walk between them.
AbstractButton {
    id: chip
    property string name
    property int count
    property bool selected
    property bool isTabStop: true

    hoverEnabled: true
    focusPolicy: isTabStop || activeFocus ? Qt.TabFocus : Qt.NoFocus
    leftPadding: 8
    rightPadding: 8
    topPadding: 2.5
    bottomPadding: 2.5
    text: "#" + name
    Accessible.role: Accessible.Button
    Accessible.name: "标签 " + name + "，" + count + " 台"
    Accessible.checkable: true
    Accessible.checked: selected
    Accessible.onPressAction: chip.clicked()

    background: Rectangle {
        radius: height / 2
        color: chip.selected ? Theme.withAlpha(Theme.accent, 0.14) : Theme.surface
        border.width: 1
        border.color: chip.visualFocus ? Theme.accent : chip.selected ? Theme.withAlpha(Theme.accent, 0.28) : "transparent"
    }
    contentItem: Row {
        spacing: 4
        Text {
            text: "#" + chip.name
            font: Theme.font(10.8, chip.selected ? Font.Medium : Font.Normal)
            color: chip.selected ? Theme.accentText : Theme.secondary
        }
        Text {
            text: chip.count
            font: Theme.font(10.8, chip.selected ? Font.Medium : Font.Normal)
            color: chip.selected ? Theme.accentText : Theme.tertiary
        }
    }
}
