import QtQuick
import QtQuick.Controls.Basic
import Tidewick

// The server editor sheet for App.store.editingServer (null: a new server). The window shows it
// in a sheet while App.store.isEditorPresented; it closes by setting that flag back to false.
Item {
    id: editor
    objectName: "serverEditor"
    implicitWidth: 600
    implicitHeight: 700
    focus: true

    Keys.onEscapePressed: App.store.isEditorPresented = false

    Text {
        anchors.centerIn: parent
        text: App.store.editingServer ? "编辑服务器" : "新增服务器"
        font: Theme.font(15, Font.DemiBold)
        color: Theme.primary
    }
    BorderedButton {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        text: "取消"
        onClicked: App.store.isEditorPresented = false
    }
}
