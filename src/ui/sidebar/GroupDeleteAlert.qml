import QtQuick
import Tidewick

// Confirms deleting a group; its servers stay and become ungrouped.
AlertDialog {
    id: alert
    required property GroupEditor editor

    objectName: "groupDeleteAlert"
    title: editor.deleteAlertTitle
    message: "组内服务器会移至「未分组」，服务器与连接记录不会被删除。"
    confirmText: "删除"
    destructive: true
    onAccepted: editor.deletePendingGroup()
    onRejected: editor.cancelDeletion()

    Connections {
        target: alert.editor
        function onDeletionChanged() {
            if (alert.editor.showsDeleteAlert)
                alert.open()
            else
                alert.close()
        }
    }
}
