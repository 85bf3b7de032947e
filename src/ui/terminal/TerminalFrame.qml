import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tidewick

// A connection's terminal with its header (name, port, copy, disconnect) and status footer, as the
// pane over the detail and a terminal window both show it. The pane adds the way back to the
// detail and the move to a window of its own.
Rectangle {
    id: frame
    required property Server server
    property TerminalConnection connection: null
    // The pane's own buttons: back to the detail, and moving the session to a window.
    property bool inPane: false
    // Whether the terminal takes the keys once it is shown.
    property bool takesKeys: true

    signal backRequested()
    signal moveRequested()
    signal copyRequested()
    signal closeRequested()

    readonly property Item screen: connection ? connection.view : null

    color: Qt.rgba(0.055, 0.063, 0.075, 1)

    onScreenChanged: showScreen()
    Component.onCompleted: showScreen()

    // The view belongs to the connection: it is laid into this frame, and leaves with the session.
    function showScreen() {
        if (!screen)
            return
        screen.parent = screenArea
        screen.anchors.fill = screenArea
        // Qt 6.4 describes Qt.callLater to the linter as a property, not a function.
        Qt.callLater(() => { // qmllint disable type
            if (frame.screen && frame.enabled && frame.takesKeys)
                frame.screen.forceActiveFocus()
        })
    }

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
                    visible: frame.inPane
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
                    onClicked: frame.backRequested()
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
                        Rectangle {
                            implicitWidth: 6
                            implicitHeight: 6
                            radius: 3
                            color: frame.connection ? frame.connection.statusColor : Qt.rgba(1, 1, 1, 0.4)
                        }
                        Text {
                            objectName: "terminalServerName"
                            text: frame.server.name
                            font: Theme.font(11.5)
                            color: Qt.rgba(0.91, 0.92, 0.93, 1)
                            Accessible.name: text
                        }
                    }
                }
                Item { Layout.fillWidth: true }
                Text {
                    // Qt 6.4's linter does not know 64-bit integers.
                    text: "ssh · " + frame.server.port // qmllint disable type
                    font: Theme.monospaceFont(10)
                    color: Qt.rgba(1, 1, 1, 0.32)
                }
                TerminalIconButton {
                    objectName: "terminalMoveToWindow"
                    visible: frame.inPane
                    systemName: "macwindow.badge.plus"
                    help: "移到新窗口 (Ctrl+Shift+D)"
                    onClicked: frame.moveRequested()
                }
                TerminalIconButton {
                    objectName: "terminalCopy"
                    systemName: "doc.on.doc"
                    help: "复制终端内容"
                    onClicked: frame.copyRequested()
                }
                TerminalIconButton {
                    objectName: "terminalClose"
                    systemName: "xmark"
                    help: "断开连接 (Ctrl+Shift+W)"
                    onClicked: frame.closeRequested()
                }
            }
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Qt.rgba(1, 1, 1, 0.08) }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Item {
                id: screenArea
                anchors.fill: parent
                anchors.leftMargin: 18
                anchors.rightMargin: 18
                anchors.topMargin: 16
                anchors.bottomMargin: 16
            }
            BusyIndicator {
                anchors.centerIn: parent
                running: frame.connection === null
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

                Rectangle {
                    implicitWidth: 5
                    implicitHeight: 5
                    radius: 2.5
                    color: frame.connection ? frame.connection.statusColor : Qt.rgba(1, 1, 1, 0.4)
                }
                FooterText {
                    objectName: "terminalStatus"
                    text: frame.connection ? frame.connection.statusText : "正在准备终端"
                }
                FooterSeparator {}
                FooterText { text: frame.server.username + "@" + frame.server.host }
                FooterSeparator {}
                FooterText { text: RecordLabels.authModeLabel(frame.server.authModeRaw) }
                FooterSeparator {}
                FooterText {
                    objectName: "terminalSize"
                    text: frame.connection ? frame.connection.session.cols + "×" + frame.connection.session.rows : "80×24"
                }
                Item { Layout.fillWidth: true }
                Text {
                    id: retry
                    objectName: "terminalRetry"
                    visible: frame.connection !== null && frame.connection.canRetry
                    text: "重新连接"
                    font: Theme.font(10)
                    color: Qt.rgba(0.35, 0.85, 0.78, 1)
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    Accessible.onPressAction: frame.connection.session.retry()
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: frame.connection.session.retry()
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
