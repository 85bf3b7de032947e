import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tidewick

// One row of the group section: a dot (or the stack symbol), the title and the count. User
// groups also offer "重命名分组" and "删除分组" (right click, or the menu key). The rows work like
// radio buttons: one of them is the stop in the Tab order, Up and Down ask for the next one.
AbstractButton {
    id: row
    property string title
    property int count
    property bool selected
    property bool hasTint: false
    property color tintColor: Theme.accent
    property bool hasMenu: false
    property bool isTabStop: selected

    signal renameRequested()
    signal deleteRequested()
    signal stepRequested(int delta)

    implicitHeight: 29
    hoverEnabled: true
    // The row with the focus keeps its stop until the focus leaves (Qt refuses to drop it before).
    focusPolicy: isTabStop || activeFocus ? Qt.TabFocus : Qt.NoFocus
    Keys.onUpPressed: stepRequested(-1)
    Keys.onDownPressed: stepRequested(1)
    text: title
    Accessible.role: Accessible.Button
    Accessible.name: title + "，" + count + " 台"
    Accessible.checkable: true
    Accessible.checked: selected
    Accessible.onPressAction: row.clicked()

    background: Rectangle {
        radius: 7
        color: row.selected ? Theme.withAlpha(Theme.accent, 0.14) : row.hovered ? Theme.surface : "transparent"
        border.color: row.visualFocus ? Theme.accent : "transparent"
        border.width: 1
    }

    contentItem: RowLayout {
        spacing: 9

        Item {
            implicitWidth: 7
            implicitHeight: 7
            Rectangle {
                visible: row.hasTint
                anchors.fill: parent
                radius: 3.5
                color: row.tintColor
            }
            SymbolIcon {
                visible: !row.hasTint
                anchors.centerIn: parent
                name: "square.stack.3d.up"
                size: 11
                color: Theme.secondary
            }
        }
        Text {
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            text: row.title
            elide: Text.ElideRight
            maximumLineCount: 1
            font: Theme.font(12.6, row.selected ? Font.Medium : Font.Normal)
            color: row.selected ? Theme.primary : Theme.secondary
        }
        Text {
            Layout.leftMargin: 4
            text: row.count
            font: Theme.font(10.5)
            // The chosen row's tint leaves too little contrast for a faint colour.
            color: row.selected ? Theme.primary : Theme.tertiary
        }
    }
    leftPadding: 8
    rightPadding: 8

    // The right button opens the menu and nothing else: the area takes the whole click, so the
    // row is not chosen (which would also drop the tag filter).
    MouseArea {
        anchors.fill: parent
        enabled: row.hasMenu
        acceptedButtons: Qt.RightButton
        onClicked: menu.popup()
    }
    Keys.onMenuPressed: if (row.hasMenu) menu.popup(row, 8, row.height)

    LazyMenu {
        id: menu
        // Qt 6.4 cannot make a bound component elsewhere than where it is written, so the linter is told
        // that this made-later part reads this file's ids (silenced line by line).
        sourceComponent: PopupMenu {
            PopupMenuItem {
                objectName: "renameGroupItem"
                text: "重命名分组"
                onTriggered: row.renameRequested() // qmllint disable unqualified
            }
            PopupMenuItem {
                objectName: "deleteGroupItem"
                text: "删除分组"
                destructive: true
                onTriggered: row.deleteRequested() // qmllint disable unqualified
            }
        }
    }
}
