import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tidewick

// The main window: its own title bar over the sidebar and the detail area, with the terminal pane
// over the detail, the palette and the toast above everything, and the editor and import sheets.
ApplicationWindow {
    id: window
    objectName: "main"
    width: 1200
    height: 800
    minimumWidth: 940
    minimumHeight: 620
    visible: true
    title: "Tidewick"
    flags: Qt.Window | Qt.FramelessWindowHint
    color: Theme.windowBackground

    readonly property bool sheetPresented: App.store.isEditorPresented || App.store.isSSHImportPresented

    // The start-up task: repairs and seeds the store once per process, once the window shows.
    // Qt 6.4 describes Qt.callLater to the linter as a property, not a function.
    Component.onCompleted: Qt.callLater(App.store.bootstrap, App.context) // qmllint disable type

    LiveQuery {
        id: groups
        context: App.context
        recordType: "ServerGroup"
        sortKey: "sortIndex"
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TitleBar {
            Layout.fillWidth: true
            window: window
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.hairline
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            Sidebar {
                Layout.preferredWidth: 318
                Layout.fillHeight: true
                groups: groups
            }
            Rectangle {
                Layout.fillHeight: true
                implicitWidth: 1
                color: Theme.hairline
            }
            Item {
                id: detailArea
                objectName: "detailArea"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true

                DetailPane {
                    anchors.fill: parent
                    server: App.store.selectedServer
                    hasServers: App.store.allServers !== null && App.store.allServers.count > 0
                    enabled: App.store.terminalServer === null
                }
                TerminalSlot {
                    anchors.fill: parent
                    z: 1
                }
            }
        }
    }

    PaletteSlot {
        anchors.fill: parent
        z: 10
        servers: App.store.allServers
    }

    ToastOverlay {
        anchors.fill: parent
        z: 11
    }

    SheetHost {
        objectName: "editorSheet"
        presented: App.store.isEditorPresented
        source: "../editor/ServerEditor.qml"
        onDismissed: App.store.isEditorPresented = false
    }
    SheetHost {
        objectName: "importSheet"
        presented: App.store.isSSHImportPresented
        source: "../import/SSHImportSheet.qml"
        onDismissed: App.store.isSSHImportPresented = false
    }

    // Quitting ends the sessions of the terminal windows too: asked once, for all of them.
    AlertDialog {
        id: quitConfirm
        objectName: "quitConfirm"
        title: "退出 Tidewick？"
        confirmText: "退出"
        destructive: true
        onAccepted: App.quitNow()
    }
    Connections {
        target: App
        function onQuitConfirmationRequested(message) {
            quitConfirm.message = message
            quitConfirm.open()
        }
    }

    WindowCommands {
        window: window
        enabled: !window.sheetPresented
    }

    WindowResizeEdges {
        anchors.fill: parent
        window: window
    }
}
