pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tidewick

// "分组": all servers, each group with its count and tint, the ungrouped servers, then the tags.
ColumnLayout {
    id: section
    required property SidebarModel model
    required property GroupEditor editor

    spacing: 1

    function focusTag(index) {
        const chip = tagChips.itemAt(index)
        if (chip)
            chip.forceActiveFocus(Qt.TabFocusReason)
    }

    // Up and Down from a group row choose the row above or below it and take the focus there.
    function step(from, delta) {
        const rows = []
        for (let i = 0; i < section.children.length; ++i) {
            if (section.children[i] instanceof GroupRow && section.children[i].visible)
                rows.push(section.children[i])
        }
        const next = rows[rows.indexOf(from) + delta]
        if (next) {
            next.clicked()
            next.forceActiveFocus(Qt.TabFocusReason)
        }
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 26
        Layout.rightMargin: 26
        Layout.topMargin: 12
        Layout.bottomMargin: 6
        spacing: 6

        Caption { text: "分组" }
        Item { Layout.fillWidth: true }
        IconButton {
            objectName: "newGroupButton"
            implicitWidth: 20
            implicitHeight: 20
            cornerRadius: 5
            symbol: "plus"
            iconSize: 10
            toolTip: "新建分组"
            fill: Theme.surface
            borderColor: Theme.hairline
            onClicked: section.editor.beginCreate()
        }
    }

    GroupRow {
        id: allRow
        objectName: "allServersRow"
        Layout.fillWidth: true
        Layout.leftMargin: 10
        Layout.rightMargin: 10
        title: "全部服务器"
        count: section.model.allCount
        selected: section.model.allSelected
        // Under a tag filter no row is chosen; this one stands in the Tab order then.
        isTabStop: !section.model.groupSelected && !section.model.ungroupedSelected
        onClicked: section.model.pickAll()
        onStepRequested: delta => section.step(allRow, delta)
    }

    Repeater {
        model: section.model.groupRows
        delegate: GroupRow {
            id: groupRow
            required property ServerGroup group
            required property int serverCount
            required property string tintName
            required property bool isSelected

            objectName: "groupRow:" + group.name
            Layout.fillWidth: true
            Layout.leftMargin: 10
            Layout.rightMargin: 10
            title: group.name
            count: serverCount
            selected: isSelected
            tintColor: tintName === "accent" ? Theme.accent : Theme.environmentColor(tintName)
            hasTint: true
            hasMenu: true
            onClicked: section.model.pickGroup(group)
            onRenameRequested: section.editor.beginRename(group)
            onDeleteRequested: section.editor.beginDelete(group)
            onStepRequested: delta => section.step(groupRow, delta)
        }
    }

    GroupRow {
        id: ungroupedRow
        objectName: "ungroupedRow"
        Layout.fillWidth: true
        Layout.leftMargin: 10
        Layout.rightMargin: 10
        visible: section.model.ungroupedCount > 0
        title: "未分组"
        count: section.model.ungroupedCount
        hasTint: true
        tintColor: Theme.withAlpha(Theme.secondary, 0.5)
        selected: section.model.ungroupedSelected
        onClicked: section.model.pickUngrouped()
        onStepRequested: delta => section.step(ungroupedRow, delta)
    }

    Caption {
        visible: App.store.tagCounts.length > 0
        Layout.leftMargin: 26
        Layout.rightMargin: 26
        Layout.topMargin: 12
        Layout.bottomMargin: 6
        text: "标签"
    }

    FlowLayout {
        objectName: "tagFlow"
        visible: App.store.tagCounts.length > 0
        Layout.fillWidth: true
        Layout.leftMargin: 26
        Layout.rightMargin: 26
        Layout.preferredHeight: implicitHeight
        spacing: 5
        lineSpacing: 5

        Repeater {
            id: tagChips
            model: App.store.tagCounts
            delegate: TagFilterChip {
                required property var modelData
                required property int index
                objectName: "tagChip:" + modelData.name
                name: modelData.name
                count: modelData.count
                selected: App.store.tagFilter === modelData.name
                // The chosen tag, else the first, stands in the Tab order.
                isTabStop: selected || (index === 0 && App.store.tagFilter === undefined)
                onClicked: App.store.toggleTag(modelData.name)
                Keys.onLeftPressed: section.focusTag(index - 1)
                Keys.onUpPressed: section.focusTag(index - 1)
                Keys.onRightPressed: section.focusTag(index + 1)
                Keys.onDownPressed: section.focusTag(index + 1)
            }
        }
    }

    // The section's bottom padding (with the column's spacing, 8).
    Item { implicitHeight: 7 }

    component Caption: Text {
        font: Theme.font(10, Font.DemiBold, 0.7)
        color: Theme.tertiary
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
}
