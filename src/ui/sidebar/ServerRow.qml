import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tidewick

// A server in the list: its symbol, reachability, name, host line, environment and last
// connection. The selected row carries a bar in its environment's colour, and the focus ring
// while the list has the keyboard. Screen readers meet it as a list item.
ItemDelegate {
    id: row
    required property Server server
    required property string symbol
    required property string lastConnectedText
    required property bool selected
    property bool showsFocus: false
    // The server has a terminal window open.
    // The count is read in the expression itself: a compiled binding drops a bare `void` read, and with
    // it the dependency that re-evaluates this when a window opens or closes.
    readonly property bool hasTerminalWindow: App.terminalWindows.count > 0 && App.terminalWindows.hasWindow(row.server)

    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    topPadding: 9
    bottomPadding: 9
    leftPadding: 10
    rightPadding: 10
    // A row kept for reuse outlives its server when that is deleted: every read allows for that.
    text: server?.name ?? ""
    Accessible.name: text
    Accessible.description: (server?.hostLine ?? "") + "，" + (server?.environmentShortLabel ?? "") + "，" + lastConnectedText
                            + (hasTerminalWindow ? "，已在终端窗口中打开" : "")
    Accessible.selectable: true
    Accessible.selected: selected
    Accessible.onPressAction: App.store.select(row.server)
    onClicked: App.store.select(row.server)

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: rowMenu.popup()
    }
    LazyMenu {
        id: rowMenu
        // Qt 6.4 cannot make a bound component elsewhere than where it is written, so the linter is told
        // that this made-later part reads this file's ids (silenced line by line).
        sourceComponent: PopupMenu {
            objectName: "serverRowMenu"
            implicitWidth: 200
            PopupMenuItem {
                text: "连接"
                onTriggered: App.store.openTerminal(row.server) // qmllint disable unqualified
            }
            PopupMenuItem {
                objectName: "rowConnectInNewWindow"
                text: "在新窗口中连接"
                onTriggered: App.terminalWindows.open(row.server) // qmllint disable unqualified
            }
        }
    }

    background: Rectangle {
        radius: 9
        color: row.selected ? Theme.surfaceStrong : row.hovered ? Theme.surface : "transparent"
        border.color: row.showsFocus ? Theme.accent : "transparent"
        border.width: 1

        Rectangle {
            visible: row.selected
            x: 1
            anchors.verticalCenter: parent.verticalCenter
            width: 3
            height: 32
            radius: 2
            color: Theme.environmentColor(row.server?.environmentRaw ?? "")
        }
    }

    contentItem: RowLayout {
        spacing: 10

        IconTile {
            Layout.alignment: Qt.AlignTop
            systemName: row.symbol
            size: 27
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 2

            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                StatusDot {
                    connectionState: row.server?.connectionStateName ?? ""
                    size: 6
                }
                Text {
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                    text: row.text
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: Theme.font(12.6, Font.DemiBold)
                    color: Theme.primary
                }
                SymbolIcon {
                    objectName: "terminalWindowMark"
                    visible: row.hasTerminalWindow
                    name: "terminal"
                    size: 11
                    color: Theme.secondary
                    Accessible.role: Accessible.Graphic
                    Accessible.name: "已在终端窗口中打开"
                }
            }
            Text {
                Layout.fillWidth: true
                text: row.server?.hostLine ?? ""
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Theme.monospaceFont(10.4)
                color: Theme.tertiary
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 2
                spacing: 6
                EnvPill {
                    environment: row.server?.environmentRaw ?? ""
                    label: row.server?.environmentShortLabel ?? ""
                }
                Item {
                    Layout.fillWidth: true
                    Layout.minimumWidth: 4
                }
                Text {
                    text: row.lastConnectedText
                    maximumLineCount: 1
                    font: Theme.font(9.8)
                    color: Theme.tertiary
                }
            }
        }
    }
}
