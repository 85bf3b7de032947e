pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tidewick

// The sheet that imports the Host entries of ~/.ssh/config. The main window shows it while
// App.store.isSSHImportPresented; the settings window hosts it in its own sheet and sets
// closesStoreSheet false. It reads the file as soon as it appears.
Item {
    id: sheet
    objectName: "sshImportSheet"
    property bool closesStoreSheet: true
    signal closeRequested()

    implicitWidth: 560
    implicitHeight: 480
    focus: true

    function close() {
        sheet.closeRequested()
        if (sheet.closesStoreSheet)
            App.store.isSSHImportPresented = false
    }

    SSHImportModel {
        id: importModel
        context: App.context
    }
    Component.onCompleted: importModel.load()

    Keys.onEscapePressed: sheet.close()
    Keys.onReturnPressed: sheet.defaultAction()
    Keys.onEnterPressed: sheet.defaultAction()

    function defaultAction() {
        if (importModel.stageName === "ready")
            importModel.performImport()
        else if (importModel.stageName === "done")
            sheet.close()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            ColumnLayout {
                spacing: 2
                Text {
                    text: "从 SSH 配置导入"
                    font: Theme.font(15, Font.DemiBold)
                    color: Theme.primary
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Text {
                    text: "只读取 ~/.ssh/config，不会修改该文件"
                    font: Theme.font(11)
                    color: Theme.secondary
                }
            }
            Item { Layout.fillWidth: true }
            BorderedButton {
                objectName: "sshImportClose"
                text: "关闭"
                onClicked: sheet.close()
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.hairline
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ColumnLayout {
                objectName: "sshImportLoading"
                anchors.centerIn: parent
                visible: importModel.stageName === "loading"
                spacing: 12
                BusyIndicator {
                    Layout.alignment: Qt.AlignHCenter
                    running: parent.visible
                    implicitWidth: 28
                    implicitHeight: 28
                }
                Text {
                    text: "正在解析 ~/.ssh/config …"
                    font: Theme.font(12)
                    color: Theme.secondary
                }
            }

            ColumnLayout {
                objectName: "sshImportFailed"
                anchors.centerIn: parent
                width: parent.width
                visible: importModel.stageName === "failed"
                spacing: 14
                SymbolIcon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "exclamationmark.triangle"
                    size: 26
                    color: Theme.tertiary
                }
                Text {
                    objectName: "sshImportMessage"
                    Layout.fillWidth: true
                    Layout.leftMargin: 30
                    Layout.rightMargin: 30
                    text: importModel.message
                    font: Theme.font(12.5)
                    color: Theme.secondary
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                RowLayout {
                    Layout.alignment: Qt.AlignHCenter
                    spacing: 8
                    BorderedButton {
                        objectName: "sshImportRetry"
                        text: "重试"
                        onClicked: importModel.load()
                    }
                    BorderedButton {
                        text: "关闭"
                        onClicked: sheet.close()
                    }
                }
            }

            ColumnLayout {
                objectName: "sshImportReady"
                anchors.fill: parent
                visible: importModel.stageName === "ready"
                spacing: 8

                ListView {
                    id: hostList
                    objectName: "sshImportHosts"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    model: importModel.hosts
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {}
                    delegate: Item {
                        id: row
                        required property var modelData
                        required property int index
                        width: hostList.width
                        implicitHeight: content.implicitHeight + 18
                        Accessible.role: Accessible.ListItem
                        Accessible.name: modelData.route.length > 0 ? modelData.alias + "，" + modelData.route
                                                                    : modelData.alias

                        RowLayout {
                            id: content
                            anchors.fill: parent
                            anchors.leftMargin: 18
                            anchors.rightMargin: 18
                            anchors.topMargin: 9
                            anchors.bottomMargin: 9
                            spacing: 10
                            IconTile {
                                systemName: "terminal"
                                size: 22
                            }
                            // Long names and paths elide inside the row instead of running off
                            // the sheet; a key path keeps its start and its file name.
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 3
                                Text {
                                    Layout.fillWidth: true
                                    text: row.modelData.alias
                                    font: Theme.font(12.5, Font.Medium)
                                    color: Theme.primary
                                    elide: Text.ElideRight
                                }
                                Text {
                                    Layout.fillWidth: true
                                    text: row.modelData.address
                                    font: Theme.monospaceFont(10.8)
                                    color: Theme.secondary
                                    elide: Text.ElideMiddle
                                }
                                // The jump host it goes through, or why its ProxyJump is not kept.
                                Text {
                                    objectName: "sshImportRoute"
                                    Layout.fillWidth: true
                                    visible: row.modelData.route.length > 0
                                    text: row.modelData.route
                                    font: Theme.font(10.5)
                                    color: row.modelData.routeIsProblem ? Theme.stagingText : Theme.tertiary
                                    elide: Text.ElideRight
                                }
                            }
                            Text {
                                objectName: "sshImportIdentity"
                                Layout.fillWidth: true
                                Layout.minimumWidth: Math.min(implicitWidth, 60)
                                Layout.maximumWidth: Math.min(implicitWidth, 200)
                                visible: row.modelData.identityFile.length > 0
                                text: row.modelData.identityFile
                                font: Theme.monospaceFont(9.8)
                                color: Theme.tertiary
                                horizontalAlignment: Text.AlignRight
                                elide: Text.ElideMiddle
                                maximumLineCount: 1
                            }
                        }
                        Rectangle {
                            visible: row.index < hostList.count - 1
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            anchors.leftMargin: 44
                            height: 1
                            color: Theme.hairline
                        }
                    }
                }
                Text {
                    objectName: "sshImportSkipped"
                    Layout.fillWidth: true
                    Layout.leftMargin: 18
                    Layout.rightMargin: 18
                    visible: importModel.skippedText.length > 0
                    text: importModel.skippedText
                    font: Theme.font(10.5)
                    color: Theme.tertiary
                }
                Text {
                    Layout.fillWidth: true
                    Layout.leftMargin: 18
                    Layout.rightMargin: 18
                    text: "导入后将以 user@host:port 连接，不再经过 ssh config 的别名匹配（ProxyCommand 不会沿用）。"
                    font: Theme.font(10.5)
                    color: Theme.tertiary
                    wrapMode: Text.Wrap
                }
                RowLayout {
                    Layout.fillWidth: true
                    Layout.margins: 16
                    Layout.topMargin: 4
                    BorderedButton {
                        text: "取消"
                        onClicked: sheet.close()
                    }
                    Item { Layout.fillWidth: true }
                    BorderedButton {
                        objectName: "sshImportConfirm"
                        text: importModel.importButtonText
                        prominent: true
                        onClicked: importModel.performImport()
                    }
                }
            }

            ColumnLayout {
                objectName: "sshImportDone"
                anchors.centerIn: parent
                width: parent.width
                visible: importModel.stageName === "done"
                spacing: 14
                SymbolIcon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "checkmark.circle"
                    size: 30
                    color: Theme.accent
                }
                Text {
                    objectName: "sshImportDoneText"
                    Layout.alignment: Qt.AlignHCenter
                    text: importModel.doneText
                    font: Theme.font(14, Font.DemiBold)
                    color: Theme.primary
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Text {
                    Layout.alignment: Qt.AlignHCenter
                    text: "新导入的服务器在「未分组」下，建议补充用途说明后归类。"
                    font: Theme.font(11.5)
                    color: Theme.secondary
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                BorderedButton {
                    objectName: "sshImportDoneButton"
                    Layout.alignment: Qt.AlignHCenter
                    text: "完成"
                    prominent: true
                    onClicked: sheet.close()
                }
            }
        }
    }
}
