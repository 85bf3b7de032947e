import QtQuick
import QtQuick.Layouts
import Tidewick

// One result: the server's tile, name, user@host and environment; a click chooses it.
Rectangle {
    id: row
    required property Server server
    property bool highlighted: false

    signal chosen()

    implicitHeight: content.implicitHeight + 12
    radius: 7
    color: highlighted ? Theme.withAlpha(Theme.accent, 0.14) : "transparent"
    Accessible.role: Accessible.ListItem
    Accessible.name: server ? server.name : ""
    Accessible.onPressAction: row.chosen()

    MouseArea {
        anchors.fill: parent
        onClicked: row.chosen()
    }

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 9
        anchors.rightMargin: 9
        anchors.topMargin: 6
        anchors.bottomMargin: 6
        spacing: 10

        IconTile {
            systemName: "server.rack"
            size: 24
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1
            Text {
                Layout.fillWidth: true
                text: row.server ? row.server.name : ""
                font: Theme.font(12.5, Font.Medium)
                color: Theme.primary
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                Layout.fillWidth: true
                text: row.server ? row.server.username + "@" + row.server.host : ""
                font: Theme.font(10.2)
                color: Theme.tertiary
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        Item { Layout.minimumWidth: 8; Layout.preferredWidth: 8 }
        EnvPill {
            environment: row.server ? row.server.environmentRaw : "dev"
            label: row.server ? row.server.environmentShortLabel : ""
        }
    }
}
