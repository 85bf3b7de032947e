import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Tidewick

// The settings window, a second window sharing the store and settings. App.showSettings()
// creates it once and shows and raises it. It follows the appearance setting like the main window.
ApplicationWindow {
    id: window
    objectName: "settings"
    width: 560
    height: form.implicitHeight + 48
    minimumWidth: 560
    title: "设置"
    color: Theme.windowBackground

    SettingsActions {
        id: actions
        context: App.context
        databaseLocation: App.storeLocation
    }

    ColumnLayout {
        id: form
        width: 520
        x: 20
        y: 20
        spacing: 18

        SettingsSection {
            Layout.fillWidth: true
            header: "外观"
            footer: "终端始终保持深色背景，不随外观变化。"

            RowLayout {
                Layout.fillWidth: true
                Text {
                    text: "外观"
                    font: Theme.font(12)
                    color: Theme.primary
                }
                Item { Layout.fillWidth: true }
                AppearancePicker {
                    objectName: "appearancePicker"
                    value: App.settings.appearance
                    onPicked: mode => App.settings.appearance = mode
                }
            }
        }

        SettingsSection {
            Layout.fillWidth: true
            header: "终端字号"
            footer: "调整后立即应用到已打开的终端。"

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                ValueSlider {
                    id: fontSlider
                    objectName: "fontSizeSlider"
                    Layout.fillWidth: true
                    from: PreferenceChoices.fontSizeMinimum
                    to: PreferenceChoices.fontSizeMaximum
                    stepSize: PreferenceChoices.fontSizeStep
                    snapMode: Slider.SnapAlways
                    value: App.settings.terminalFontSize
                    // Keys move by the step from wherever the value stands (12.2 by default);
                    // what is stored is always a stop of the slider.
                    onMoved: App.settings.terminalFontSize = PreferenceChoices.fontSizeStop(value)
                    Accessible.name: "终端字号"
                }
                Text {
                    objectName: "fontSizeValue"
                    Layout.preferredWidth: 36
                    text: App.settings.terminalFontSize.toFixed(1)
                    font: Theme.monospaceFont(11)
                    color: Theme.secondary
                    horizontalAlignment: Text.AlignRight
                }
            }
        }

        SettingsSection {
            Layout.fillWidth: true
            header: "连接"
            footer: "超时只限制 TCP 建连阶段；自动检测关闭时，仍可手动点「检测」。"

            RowLayout {
                Layout.fillWidth: true
                Text {
                    text: "连接超时"
                    font: Theme.font(12)
                    color: Theme.primary
                }
                Item { Layout.fillWidth: true }
                ChoiceBox {
                    id: timeout
                    objectName: "timeoutPicker"
                    readonly property var choices: PreferenceChoices.timeoutChoices(App.settings.connectTimeoutSeconds)
                    implicitWidth: 96
                    model: choices.map(seconds => seconds + " 秒")
                    currentIndex: choices.indexOf(App.settings.connectTimeoutSeconds)
                    onActivated: index => App.settings.connectTimeoutSeconds = choices[index]
                    Accessible.name: "连接超时"
                }
            }
            RowLayout {
                Layout.fillWidth: true
                Text {
                    Layout.fillWidth: true
                    text: "打开详情时自动检测连通性"
                    font: Theme.font(12)
                    color: Theme.primary
                }
                ToggleSwitch {
                    objectName: "autoProbeToggle"
                    checked: App.settings.autoProbeOnDetailOpen
                    onToggled: App.settings.autoProbeOnDetailOpen = checked
                    Accessible.name: "打开详情时自动检测连通性"
                }
            }
        }

        SettingsSection {
            Layout.fillWidth: true
            header: "数据"
            footer: "所有数据只保存在本机。备份文件不含密码与私钥内容，导入时同名服务器会跳过。"

            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                Text {
                    text: "数据库位置"
                    font: Theme.font(12)
                    color: Theme.primary
                }
                Text {
                    id: pathText
                    objectName: "databasePath"
                    Layout.fillWidth: true
                    text: actions.databasePathText
                    font: Theme.monospaceFont(10.5)
                    color: Theme.secondary
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                    horizontalAlignment: Text.AlignRight
                    Accessible.role: Accessible.StaticText
                    Accessible.name: "数据库位置：" + text

                    HoverHandler { id: pathHover }
                    HoverTip {
                        text: pathText.text
                        hovered: pathHover.hovered
                    }
                }
            }
            RowLayout {
                spacing: 8
                BorderedButton {
                    objectName: "revealDatabase"
                    text: "在文件管理器中显示"
                    onClicked: actions.revealDatabase()
                }
                BorderedButton {
                    objectName: "copyDatabasePath"
                    text: "复制路径"
                    onClicked: actions.copyDatabasePath()
                }
            }
            RowLayout {
                spacing: 8
                BorderedButton {
                    objectName: "exportBackup"
                    text: "导出备份…"
                    enabled: !actions.busy
                    onClicked: {
                        exportDialog.selectedFile = actions.suggestedExportFile()
                        exportDialog.open()
                    }
                }
                BorderedButton {
                    objectName: "importBackup"
                    text: "导入备份…"
                    enabled: !actions.busy
                    onClicked: importDialog.open()
                }
                BusyIndicator {
                    objectName: "backupBusy"
                    implicitWidth: 20
                    implicitHeight: 20
                    running: actions.busy
                    visible: running
                    Accessible.name: "正在处理备份"
                }
            }
            BorderedButton {
                objectName: "sshImport"
                text: "从 SSH 配置导入服务器…"
                onClicked: sshImport.open()
            }
        }
    }

    FileChooser {
        id: exportDialog
        objectName: "exportDialog"
        title: "导出备份…"
        saving: true
        defaultSuffix: "json"
        nameFilters: ["JSON (*.json)"]
        onAccepted: actions.exportTo(selectedFile)
    }

    FileChooser {
        id: importDialog
        objectName: "importDialog"
        title: "导入备份…"
        nameFilters: ["JSON (*.json)"]
        folder: actions.backupFolder()
        onAccepted: actions.importFrom(selectedFile)
    }

    AlertDialog {
        id: importAlert
        objectName: "importAlert"
        title: "导入备份"
        message: actions.importConfirmMessage
        cancelText: "取消"
        confirmText: "导入"
        onAccepted: actions.confirmImport()
        // Any other way out (Escape, "取消") drops the pending file; the check waits until an
        // accepted answer, reported after the dialog closes, has been handled.
        // Qt 6.4 describes Qt.callLater to the linter as a property, not a function.
        onClosed: Qt.callLater(() => { // qmllint disable type
            if (actions.confirmingImport)
                actions.cancelImport()
        })
    }

    Connections {
        target: actions
        function onPendingImportChanged() {
            if (actions.confirmingImport)
                importAlert.open()
            else
                importAlert.close()
        }
    }

    Popup {
        id: sshImport
        objectName: "settingsSSHImport"
        anchors.centerIn: T.Overlay.overlay
        // A sheet over the window, not a cover of it: inset from every edge like the alerts.
        width: Math.min(implicitWidth, window.width - 48)
        height: Math.min(implicitHeight, window.height - 48)
        modal: true
        focus: true
        padding: 0
        closePolicy: Popup.NoAutoClose

        T.Overlay.modal: Rectangle { color: Theme.backdrop }

        background: Rectangle {
            radius: 12
            color: Theme.windowBackground
            border.color: Theme.hairline
            border.width: 1
        }
        contentItem: Loader {
            active: sshImport.visible
            focus: true
            // Qt 6.4 cannot make a bound component elsewhere than where it is written, so the linter is told
            // that this made-later part reads this file's ids (silenced line by line).
            sourceComponent: SSHImportSheet {
                closesStoreSheet: false
                onCloseRequested: sshImport.close() // qmllint disable unqualified
            }
        }
    }

    Item {
        id: toastLayer
        anchors.fill: parent
        z: 5
        readonly property bool shown: actions.toast.text.length > 0
        property string lastText: ""

        Connections {
            target: actions.toast
            function onTextChanged() {
                if (actions.toast.text.length > 0)
                    toastLayer.lastText = actions.toast.text
            }
        }

        ToastView {
            objectName: "settingsToast"
            text: toastLayer.lastText
            failure: actions.toast.failure
            anchors.horizontalCenter: parent.horizontalCenter
            y: toastLayer.shown ? toastLayer.height - height - 14 : toastLayer.height
            opacity: toastLayer.shown ? 1 : 0
            Behavior on y { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
            Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
        }
    }
}
