pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tidewick

// The server editor sheet for App.store.editingServer (null: a new server). The window shows it
// in a sheet while App.store.isEditorPresented; it closes by setting that flag back to false.
// The rules live in ServerForm; this file lays them out.
Item {
    id: editor
    objectName: "serverEditor"
    implicitWidth: 600
    implicitHeight: 700
    focus: true

    readonly property bool passwordMode: form.authModeRaw === "password"

    ServerForm {
        id: form
        objectName: "serverForm"
        store: App.store
        context: App.context
    }

    Component.onCompleted: {
        form.begin(App.store.editingServer)
        nameField.forceActiveFocus()
    }

    function submit() {
        if (form.isValid)
            form.save(false)
    }

    Keys.onEscapePressed: form.cancel()
    Keys.onReturnPressed: submit()
    Keys.onEnterPressed: submit()

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ColumnLayout {
            Layout.leftMargin: 22
            Layout.rightMargin: 22
            Layout.topMargin: 16
            Layout.bottomMargin: 16
            spacing: 3
            Text {
                objectName: "editorTitle"
                text: form.isEditing ? "编辑服务器" : "新增服务器"
                font: Theme.font(16, Font.DemiBold)
                color: Theme.primary
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Text {
                text: "先记录它是什么，再决定怎么连。"
                font: Theme.font(11.5)
                color: Theme.secondary
            }
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.hairline }

        ScrollView {
            id: scroll
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            ScrollBar.vertical.policy: ScrollBar.AlwaysOn

            ColumnLayout {
                width: scroll.availableWidth - 44
                x: 22
                y: 22
                spacing: 18

                EditorSection {
                    title: "连接"
                    RowLayout {
                        spacing: 14
                        EditorField {
                            title: "名称"
                            hint: "留空则使用主机地址"
                            EditorTextField {
                                id: nameField
                                objectName: "nameField"
                                Layout.fillWidth: true
                                placeholderText: "api-prod-01"
                                Accessible.name: "名称"
                                text: form.name
                                onTextEdited: form.name = text
                            }
                        }
                        EditorField {
                            title: "主机地址"
                            EditorTextField {
                                objectName: "hostField"
                                Layout.fillWidth: true
                                placeholderText: "10.0.1.12 或 api.example.com"
                                Accessible.name: "主机地址"
                                text: form.host
                                onTextEdited: form.host = text
                            }
                        }
                    }
                    RowLayout {
                        spacing: 14
                        EditorField {
                            title: "域名"
                            hint: "可选"
                            EditorTextField {
                                objectName: "domainField"
                                Layout.fillWidth: true
                                placeholderText: "api.example.com"
                                Accessible.name: "域名"
                                text: form.domain
                                onTextEdited: form.domain = text
                            }
                        }
                        EditorField {
                            title: "端口"
                            Layout.fillWidth: false
                            Layout.preferredWidth: 92
                            EditorTextField {
                                objectName: "portField"
                                Layout.preferredWidth: 92
                                placeholderText: "22"
                                Accessible.name: "端口"
                                text: form.port
                                onTextEdited: form.port = text
                            }
                        }
                        EditorField {
                            title: "登录用户"
                            EditorTextField {
                                objectName: "userField"
                                Layout.fillWidth: true
                                placeholderText: "deploy"
                                Accessible.name: "登录用户"
                                text: form.username
                                onTextEdited: form.username = text
                            }
                        }
                    }
                    EditorField {
                        title: "环境"
                        hint: "决定列表色条与默认分组"
                        SegmentedPicker {
                            accessibleName: "环境"
                            values: RecordLabels.environmentValues
                            labels: RecordLabels.environmentLabels
                            current: form.environmentRaw
                            onPicked: value => form.environmentRaw = value
                        }
                    }
                    EditorField {
                        title: "分组"
                        RowLayout {
                            spacing: 8
                            ChoiceBox {
                                objectName: "groupPicker"
                                Layout.preferredWidth: 220
                                model: form.groupChoices
                                currentIndex: form.selectedGroupIndex
                                onActivated: index => form.selectedGroupIndex = index
                                Accessible.name: "分组"
                                // A closed picker has no use for Return: it saves, as elsewhere.
                                Keys.onReturnPressed: event => { if (popup.visible) event.accepted = false; else editor.submit() }
                                Keys.onEnterPressed: event => { if (popup.visible) event.accepted = false; else editor.submit() }
                            }
                            IconButton {
                                implicitWidth: 24
                                implicitHeight: 24
                                symbol: "plus"
                                iconSize: 10
                                borderColor: Theme.hairline
                                fill: Theme.surface
                                toolTip: "新建分组"
                                onClicked: form.showNewGroupField = !form.showNewGroupField
                            }
                            Item { Layout.fillWidth: true }
                        }
                        RowLayout {
                            visible: form.showNewGroupField
                            Layout.topMargin: 2
                            spacing: 8
                            EditorTextField {
                                objectName: "newGroupField"
                                Layout.preferredWidth: 220
                                placeholderText: "新分组名称"
                                text: form.newGroupName
                                onTextEdited: form.newGroupName = text
                                Keys.onReturnPressed: form.createGroup()
                                Keys.onEnterPressed: form.createGroup()
                            }
                            BorderedButton {
                                text: "创建"
                                enabled: form.canCreateGroup
                                onClicked: form.createGroup()
                            }
                        }
                    }
                    EditorField {
                        title: "认证方式"
                        SegmentedPicker {
                            objectName: "authPicker"
                            Layout.maximumWidth: 260
                            accessibleName: "认证方式"
                            values: ["keyAgent", "password"]
                            labels: ["SSH Key", "密码"]
                            current: form.authModeRaw
                            onPicked: value => form.authModeRaw = value
                        }
                    }
                    EditorField {
                        visible: !editor.passwordMode
                        title: "私钥路径"
                        hint: "留空则交给 ssh-agent / ~/.ssh/config"
                        RowLayout {
                            spacing: 8
                            EditorTextField {
                                objectName: "keyPathField"
                                Layout.fillWidth: true
                                placeholderText: "~/.ssh/id_ed25519"
                                Accessible.name: "私钥路径"
                                text: form.privateKeyPath
                                onTextEdited: form.privateKeyPath = text
                            }
                            BorderedButton {
                                objectName: "chooseKey"
                                text: "选择…"
                                onClicked: keyDialog.open()
                            }
                        }
                    }
                    EditorField {
                        visible: editor.passwordMode
                        title: "登录密码"
                        hint: form.hadStoredPassword ? "已保存到密钥环，留空表示不修改" : "保存到系统密钥环，不写入数据库"
                        EditorTextField {
                            objectName: "passwordField"
                            Layout.fillWidth: true
                            echoMode: TextInput.Password
                            placeholderText: form.hadStoredPassword ? "••••••••" : "输入密码"
                            Accessible.name: "登录密码"
                            text: form.password
                            onTextEdited: form.password = text
                        }
                        Text {
                            text: "目标机器需要开启 PasswordAuthentication 才能用密码登录。"
                            font: Theme.font(10)
                            color: Theme.tertiary
                        }
                    }
                    EditorField {
                        title: "跳板机"
                        hint: "经由另一台服务器连接"
                        RowLayout {
                            spacing: 8
                            JumpServerPicker {
                                Layout.preferredWidth: 220
                                form: form
                                server: App.store.editingServer
                            }
                            Item { Layout.fillWidth: true }
                        }
                    }
                }

                EditorSection {
                    title: "资料"
                    RowLayout {
                        spacing: 14
                        EditorField {
                            title: "负责人"
                            hint: "可选"
                            EditorTextField {
                                Layout.fillWidth: true
                                placeholderText: "王小明"
                                Accessible.name: "负责人"
                                text: form.owner
                                onTextEdited: form.owner = text
                            }
                        }
                        EditorField {
                            title: "系统版本"
                            hint: "可选"
                            EditorTextField {
                                Layout.fillWidth: true
                                placeholderText: "Ubuntu 24.04"
                                Accessible.name: "系统版本"
                                text: form.osVersion
                                onTextEdited: form.osVersion = text
                            }
                        }
                    }
                    RowLayout {
                        spacing: 14
                        EditorField {
                            title: "所在地域"
                            hint: "可选"
                            EditorTextField {
                                Layout.fillWidth: true
                                placeholderText: "上海 · 阿里云"
                                Accessible.name: "所在地域"
                                text: form.region
                                onTextEdited: form.region = text
                            }
                        }
                        EditorField {
                            title: "到期时间"
                            Row {
                                Layout.preferredHeight: 28
                                Layout.fillWidth: true
                                Layout.minimumWidth: 0
                                Layout.preferredWidth: 0
                                spacing: 8
                                CheckToggle {
                                    objectName: "expiryCheck"
                                    text: "设置"
                                    checked: form.hasExpiry
                                    onToggled: form.hasExpiry = checked
                                    Accessible.name: "设置到期时间"
                                }
                                ExpiryPicker {
                                    visible: form.hasExpiry
                                    form: form
                                }
                            }
                        }
                    }
                }

                EditorSection {
                    title: "标签"
                    FlowLayout {
                        objectName: "tagChips"
                        Layout.fillWidth: true
                        visible: form.tags.length > 0
                        spacing: 6
                        lineSpacing: 6
                        Repeater {
                            model: form.tags
                            delegate: TagChip {
                                required property string modelData
                                tag: modelData
                                onRemoved: form.removeTag(modelData)
                            }
                        }
                    }
                    RowLayout {
                        spacing: 8
                        EditorTextField {
                            objectName: "tagField"
                            Layout.fillWidth: true
                            placeholderText: "输入标签后回车，最多 8 个、每个 12 字"
                            text: form.tagInput
                            onTextEdited: form.tagInput = text
                            Keys.onReturnPressed: form.addTag()
                            Keys.onEnterPressed: form.addTag()
                        }
                        BorderedButton {
                            text: "添加"
                            enabled: form.canAddTag
                            onClicked: form.addTag()
                        }
                    }
                }

                EditorSection {
                    title: "作用与说明"
                    Rectangle {
                        Layout.fillWidth: true
                        Layout.preferredHeight: 140
                        radius: 8
                        color: Theme.surface
                        border.color: Theme.hairline
                        border.width: 1
                        ScrollView {
                            anchors.fill: parent
                            TextArea {
                                objectName: "notesField"
                                padding: 7
                                wrapMode: TextEdit.Wrap
                                font: Theme.font(12.5)
                                color: Theme.primary
                                background: null
                                selectByMouse: true
                                Accessible.name: "作用与说明"
                                text: form.notes
                                onTextChanged: if (text !== form.notes) form.notes = text
                            }
                        }
                        Text {
                            visible: form.notes.length === 0
                            x: 12
                            y: 15 - 7
                            text: "这台机器跑什么？能不能重启？日志在哪？支持 Markdown。"
                            font: Theme.font(12.5)
                            color: Theme.tertiary
                        }
                    }
                }
                Item { implicitHeight: 22 }
            }
        }

        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.hairline }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 22
            Layout.rightMargin: 22
            Layout.topMargin: 14
            Layout.bottomMargin: 14
            spacing: 10

            // The message wraps onto more lines rather than hiding its end (a keyring's or the
            // store's reason can be long).
            RowLayout {
                id: footerMessage
                objectName: "editorFooterMessage"
                Layout.fillWidth: true
                visible: form.footerMessage.length > 0
                spacing: 5
                Accessible.role: Accessible.AlertMessage
                Accessible.name: form.footerMessage
                SymbolIcon {
                    Layout.alignment: Qt.AlignTop
                    Layout.topMargin: 2
                    name: "exclamationmark.triangle.fill"
                    size: 11
                    color: Theme.productionText
                }
                Text {
                    objectName: "editorFooterText"
                    Layout.fillWidth: true
                    text: form.footerMessage
                    font: Theme.font(11)
                    color: Theme.productionText
                    wrapMode: Text.Wrap
                }
            }
            Item { Layout.fillWidth: !footerMessage.visible; Layout.minimumWidth: 12 }
            BorderedButton {
                objectName: "editorCancel"
                text: "取消"
                onClicked: form.cancel()
            }
            BorderedButton {
                objectName: "editorSave"
                text: form.isEditing ? "保存修改" : "保存"
                prominent: true
                enabled: form.isValid
                onClicked: form.save(false)
            }
        }
    }

    FileChooser {
        id: keyDialog
        objectName: "keyDialog"
        title: "选择私钥文件（不会被复制）"
        folder: "~/.ssh"
        showHidden: true
        onAccepted: form.privateKeyPath = selectedPath
    }

    AlertDialog {
        id: discardAlert
        objectName: "discardAlert"
        title: "放弃修改？"
        message: "当前填写的内容尚未保存。"
        cancelText: "继续编辑"
        confirmText: "放弃修改"
        destructive: true
        onAccepted: form.discard()
        onRejected: form.keepEditing()
    }
    AlertDialog {
        id: warningAlert
        objectName: "warningAlert"
        title: "保存前确认"
        message: form.warningMessage
        cancelText: "取消"
        confirmText: "仍然保存"
        onAccepted: form.save(true)
        onRejected: form.dismissWarning()
    }
    Connections {
        target: form
        function onShowDiscardAlertChanged() {
            if (form.showDiscardAlert && !discardAlert.visible)
                discardAlert.open()
        }
        function onShowWarningAlertChanged() {
            if (form.showWarningAlert && !warningAlert.visible)
                warningAlert.open()
        }
    }
}
