import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tidewick

// The terminal of one server over the detail pane: header, the terminal and the status footer.
// The window creates one per server and destroys it when the terminal closes or another server's
// opens; destroying it ends its session.
Rectangle {
    id: pane
    required property QtObject server

    readonly property var session: controller.session

    objectName: "terminalPane"
    color: Qt.rgba(0.055, 0.063, 0.075, 1)

    TerminalPaneController {
        id: controller
        objectName: "terminalController"
        store: App.store
    }

    // The session starts once the pane is complete, its terminal included.
    Component.onCompleted: controller.createSession(pane.server, App.context, App.settings.connectTimeoutSeconds)
    onSessionChanged: if (session) session.attach(terminal)

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 44
            color: Qt.rgba(1, 1, 1, 0.022)

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 14
                anchors.rightMargin: 14
                spacing: 10

                Button {
                    id: back
                    objectName: "terminalBack"
                    implicitHeight: 26
                    leftPadding: 9
                    rightPadding: 9
                    focusPolicy: Qt.NoFocus
                    hoverEnabled: true
                    Accessible.name: "返回服务器详情"
                    Accessible.onPressAction: back.clicked()
                    HoverTip {
                        text: "返回服务器详情"
                        hovered: back.hovered
                        pressed: back.pressed
                    }
                    onClicked: controller.closePane()
                    background: Rectangle { radius: 6; color: Qt.rgba(1, 1, 1, 0.06) }
                    contentItem: RowLayout {
                        spacing: 5
                        SymbolIcon { name: "chevron.left"; size: 11; color: Qt.rgba(1, 1, 1, 0.72) }
                        Text { text: "详情"; font: Theme.font(11.5); color: Qt.rgba(1, 1, 1, 0.72) }
                    }
                }
                Rectangle {
                    implicitHeight: 26
                    implicitWidth: chip.implicitWidth + 22
                    radius: 6
                    color: Qt.rgba(1, 1, 1, 0.07)
                    RowLayout {
                        id: chip
                        anchors.centerIn: parent
                        spacing: 7
                        Rectangle { implicitWidth: 6; implicitHeight: 6; radius: 3; color: controller.statusColor }
                        Text {
                            objectName: "terminalServerName"
                            text: pane.server.name
                            font: Theme.font(11.5)
                            color: Qt.rgba(0.91, 0.92, 0.93, 1)
                            Accessible.name: text
                        }
                    }
                }
                Item { Layout.fillWidth: true }
                Text {
                    text: "ssh · " + pane.server.port
                    font: Theme.monospaceFont(10)
                    color: Qt.rgba(1, 1, 1, 0.32)
                }
                TerminalIconButton {
                    objectName: "terminalCopy"
                    systemName: "doc.on.doc"
                    help: "复制终端内容"
                    onClicked: controller.copyTerminal()
                }
                TerminalIconButton {
                    objectName: "terminalClose"
                    systemName: "xmark"
                    help: "断开连接 (Ctrl+Shift+W)"
                    onClicked: controller.closePane()
                }
            }
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Qt.rgba(1, 1, 1, 0.08) }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            TerminalView {
                id: terminal
                objectName: "terminalView"
                anchors.fill: parent
                anchors.leftMargin: 18
                anchors.rightMargin: 18
                anchors.topMargin: 16
                anchors.bottomMargin: 16
                fontSize: App.settings.terminalFontSize
                visible: pane.session !== null
                Accessible.role: Accessible.Terminal
                Accessible.name: "终端"
                onSendRequested: (bytes) => { if (pane.session) pane.session.send(bytes) }
                onTerminalSizeChanged: (columns, rows) => { if (pane.session) pane.session.resize(columns, rows) }
                onBellRung: controller.beep()
                // Typing goes to the terminal as soon as the pane is open, unless the palette was
                // opened over it first. After the palette closes the keys stay with the window,
                // so that a second Escape closes the pane; a click gives them back to the shell.
                Component.onCompleted: Qt.callLater(() => {
                    if (pane.enabled && !App.store.isPalettePresented)
                        terminal.forceActiveFocus()
                })
            }
            BusyIndicator {
                anchors.centerIn: parent
                running: pane.session === null
                visible: running
            }
        }

        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Qt.rgba(1, 1, 1, 0.07) }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 26
            color: Qt.rgba(1, 1, 1, 0.015)

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 14
                anchors.rightMargin: 14
                spacing: 14

                Rectangle { implicitWidth: 5; implicitHeight: 5; radius: 2.5; color: controller.statusColor }
                FooterText { objectName: "terminalStatus"; text: controller.statusText }
                FooterSeparator {}
                FooterText { text: pane.server.username + "@" + pane.server.host }
                FooterSeparator {}
                FooterText { text: pane.server.authModeRaw === "password" ? "密码" : "SSH Key / agent" }
                FooterSeparator {}
                FooterText {
                    objectName: "terminalSize"
                    text: pane.session ? pane.session.cols + "×" + pane.session.rows : "80×24"
                }
                Item { Layout.fillWidth: true }
                Text {
                    id: retry
                    objectName: "terminalRetry"
                    visible: controller.canRetry
                    text: "重新连接"
                    font: Theme.font(10)
                    color: Qt.rgba(0.35, 0.85, 0.78, 1)
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    Accessible.onPressAction: pane.session.retry()
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: pane.session.retry()
                    }
                }
            }
        }
    }

    component FooterText: Text {
        font: Theme.monospaceFont(9.8)
        color: Qt.rgba(1, 1, 1, 0.30)
        Accessible.name: text
    }
    component FooterSeparator: Rectangle { implicitWidth: 1; implicitHeight: 10; color: Qt.rgba(1, 1, 1, 0.10) }
}
