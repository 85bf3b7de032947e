import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tidewick

// The left column: groups and tags, the server list with its quick filters, and the footer.
Rectangle {
    id: sidebar
    required property LiveQuery groups

    color: Theme.sidebar
    Accessible.role: Accessible.Pane
    Accessible.name: "侧边栏"

    SidebarModel {
        id: sidebarModel
        store: App.store
        groups: sidebar.groups
    }
    GroupEditor {
        id: groupEditor
        store: App.store
        context: App.context
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Groups and tags scroll in their own area once they would squeeze the server list below
        // three rows; otherwise they take their natural height.
        Flickable {
            id: groupArea
            objectName: "groupArea"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: groupSection.implicitHeight
            Layout.maximumHeight: groupSection.implicitHeight
            Layout.minimumHeight: Math.min(groupSection.implicitHeight, 96)
            contentWidth: width
            contentHeight: groupSection.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: ScrollBar {
                objectName: "groupAreaScrollBar"
                policy: groupArea.contentHeight > groupArea.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            }

            GroupSection {
                id: groupSection
                width: groupArea.width
                model: sidebarModel
                editor: groupEditor
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.hairline
        }
        ServerSection {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: minimumHeightForRows
            model: sidebarModel
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.hairline
        }
        SidebarFooter {
            Layout.fillWidth: true
        }
    }

    GroupNameAlert {
        editor: groupEditor
    }
    GroupDeleteAlert {
        editor: groupEditor
    }
}
