import QtQuick
import QtQuick.Controls.Basic
import Tidewick

// Names a new group or renames one.
AlertDialog {
    id: alert
    required property GroupEditor editor

    objectName: "groupNameAlert"
    title: editor.nameAlertTitle
    message: "服务器只能属于一个分组，标签用于跨分组标记。"
    confirmText: editor.nameConfirmTitle
    onAccepted: editor.commitName()
    onRejected: editor.cancelNaming()
    onOpened: nameField.forceActiveFocus()

    Connections {
        target: alert.editor
        function onNamingChanged() {
            if (alert.editor.showsNameAlert)
                alert.open()
            else
                alert.close()
        }
    }

    TextField {
        id: nameField
        objectName: "groupNameField"
        implicitWidth: 264
        placeholderText: "分组名称"
        text: alert.editor.nameDraft
        onTextEdited: alert.editor.nameDraft = text
        font: Theme.font(12)
        color: Theme.primary
        placeholderTextColor: Theme.tertiary
        selectByMouse: true
        Accessible.name: "分组名称"
        background: Rectangle {
            radius: 6
            color: Theme.surface
            border.color: nameField.activeFocus ? Theme.accent : Theme.hairline
            border.width: 1
        }
    }
}
