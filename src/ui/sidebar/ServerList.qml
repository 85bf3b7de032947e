pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Tidewick

// The visible servers, built lazily as they scroll into view. Up and Down move the selection.
ListView {
    id: list
    required property VisibleServersModel servers

    objectName: "serverList"
    clip: true
    spacing: 2
    leftMargin: 8
    rightMargin: 8
    bottomMargin: 8
    boundsBehavior: Flickable.StopAtBounds
    reuseItems: true
    activeFocusOnTab: true
    keyNavigationEnabled: false
    currentIndex: -1
    model: servers
    Accessible.role: Accessible.List
    Accessible.name: "服务器列表"

    // Three rows of the list and its margin below (a row is 9 + 52 + 9 high).
    readonly property real threeRowsHeight: 3 * 70 + 2 * spacing + bottomMargin

    ScrollBar.vertical: ScrollBar {
        id: scrollBar
        objectName: "serverListScrollBar"
        policy: ScrollBar.AsNeeded
        // Nothing to scroll, no thumb (the style's own rule is replaced by the content item below).
        visible: size < 1
        minimumSize: 0.08
        contentItem: Rectangle {
            implicitWidth: 6
            radius: 3
            color: scrollBar.pressed ? Theme.secondary : Theme.tertiary
            opacity: scrollBar.active || list.moving ? 1 : 0.5
        }
    }

    delegate: ServerRow {
        id: row
        width: ListView.view.width - list.leftMargin - list.rightMargin
        showsFocus: selected && list.activeFocus
        // A click gives the list the keys, so Up and Down go on from the clicked row.
        onClicked: list.forceActiveFocus(Qt.MouseFocusReason)
        // A row kept for reuse is out of the list: screen readers no longer meet it.
        ListView.onPooled: row.Accessible.ignored = true
        ListView.onReused: row.Accessible.ignored = false
    }

    // With no listed row selected, the ring goes round the list itself.
    Rectangle {
        parent: list
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 4
        visible: list.activeFocus && !list.servers.listsSelection
        radius: 9
        color: "transparent"
        border.color: Theme.accent
        border.width: 1
    }

    Keys.onUpPressed: list.positionViewAtIndex(list.servers.moveSelection(-1), ListView.Contain)
    Keys.onDownPressed: list.positionViewAtIndex(list.servers.moveSelection(1), ListView.Contain)
}
