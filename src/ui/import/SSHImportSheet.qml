import QtQuick
import QtQuick.Controls.Basic
import Tidewick

// The sheet that imports the Host entries of ~/.ssh/config. The window shows it while
// App.store.isSSHImportPresented; it closes by setting that flag back to false.
Item {
    objectName: "sshImportSheet"
    implicitWidth: 560
    implicitHeight: 420
    focus: true

    Keys.onEscapePressed: App.store.isSSHImportPresented = false

    Text {
        anchors.centerIn: parent
        text: "从 SSH 配置导入服务器"
        font: Theme.font(15, Font.DemiBold)
        color: Theme.primary
    }
    BorderedButton {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        text: "取消"
        onClicked: App.store.isSSHImportPresented = false
    }
}
