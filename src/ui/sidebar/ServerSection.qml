pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tidewick

// The list title with its count, "检测全部" (with its progress, and "停止" while it runs) and the
// new-server button, the quick filters, and the list (or its empty state).
ColumnLayout {
    id: section
    required property SidebarModel model

    // The height that still shows the title, the quick filters and three rows of the list.
    readonly property real minimumHeightForRows: titleRow.implicitHeight + 18 + filterRow.implicitHeight + 8
                                                 + serverList.threeRowsHeight

    spacing: 0

    // Left and Right choose the neighbouring quick filter, like radio buttons.
    function pickQuickFilter(index) {
        const chip = quickFilters.itemAt(index)
        if (chip) {
            (chip as FilterChip).clicked()
            chip.forceActiveFocus(Qt.TabFocusReason)
        }
    }

    VisibleServersModel {
        id: visibleServers
        store: App.store
    }
    ProbeAllModel {
        id: probeAll
        objectName: "probeAll"
        store: App.store
        context: App.context
    }

    RowLayout {
        id: titleRow
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.topMargin: 10
        Layout.bottomMargin: 8
        spacing: 8

        Text {
            objectName: "listTitle"
            Layout.fillWidth: true
            Layout.maximumWidth: Math.ceil(implicitWidth)
            text: section.model.listTitle
            elide: Text.ElideRight
            maximumLineCount: 1
            font: Theme.font(12.6, Font.DemiBold)
            color: Theme.primary
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Rectangle {
            implicitWidth: countText.implicitWidth + 12
            implicitHeight: countText.implicitHeight + 2
            radius: height / 2
            color: Theme.surface
            Text {
                id: countText
                objectName: "listCount"
                anchors.centerIn: parent
                text: visibleServers.count
                font: Theme.font(10.5)
                color: Theme.tertiary
                Accessible.role: Accessible.StaticText
                Accessible.name: text + " 台"
            }
        }
        Item { Layout.fillWidth: true }
        Text {
            objectName: "probeAllProgress"
            visible: probeAll.isRunning
            text: probeAll.progressText
            font: Theme.font(10.5)
            color: Theme.secondary
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        BorderedButton {
            objectName: "probeAllButton"
            implicitHeight: 22
            leftPadding: 7
            rightPadding: 7
            text: probeAll.actionText
            symbol: probeAll.isRunning ? "stop.circle" : "waveform.path.ecg"
            toolTip: probeAll.isRunning ? "停止检测" : "检测列表中每台服务器的连通性与时延"
            enabled: probeAll.isRunning || visibleServers.count > 0
            onClicked: probeAll.trigger()
        }
        IconButton {
            objectName: "newServerButton"
            symbol: "plus"
            iconSize: 11
            toolTip: "新增服务器 (Ctrl+N)"
            fill: Theme.surface
            borderColor: Theme.hairline
            onClicked: App.store.presentNewServerEditor()
        }
    }

    Row {
        id: filterRow
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.bottomMargin: 8
        spacing: 5

        Repeater {
            id: quickFilters
            model: section.model.quickFilters
            delegate: FilterChip {
                required property var modelData
                required property int index
                objectName: "quickFilter:" + modelData.raw
                title: modelData.title
                selected: App.store.quickFilter === modelData.raw
                onClicked: section.model.setQuickFilter(modelData.raw)
                Keys.onLeftPressed: section.pickQuickFilter(index - 1)
                Keys.onRightPressed: section.pickQuickFilter(index + 1)
            }
        }
    }

    ServerList {
        id: serverList
        Layout.fillWidth: true
        Layout.fillHeight: true
        visible: visibleServers.count > 0
        servers: visibleServers
    }

    ServerListEmptyState {
        Layout.fillWidth: true
        Layout.fillHeight: true
        visible: visibleServers.count === 0
        model: section.model
    }
}
