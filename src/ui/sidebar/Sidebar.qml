import QtQuick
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

        GroupSection {
            Layout.fillWidth: true
            model: sidebarModel
            editor: groupEditor
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.hairline
        }
        ServerSection {
            Layout.fillWidth: true
            Layout.fillHeight: true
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
