import QtQuick
import QtQuick.Controls.Basic
import Tidewick

// The application's commands, in the menu a Linux window keeps behind its menu button.
IconButton {
    id: button
    objectName: "primaryMenuButton"
    implicitWidth: 26
    implicitHeight: 26
    symbol: "open-menu"
    iconSize: 14
    toolTip: "主菜单"
    onClicked: menu.open()

    PopupMenu {
        id: menu
        objectName: "primaryMenu"
        y: button.height + 4
        x: button.width - width

        PopupMenuItem {
            objectName: "newServerCommand"
            text: "新增服务器…"
            shortcutText: "Ctrl+N"
            onTriggered: App.store.presentNewServerEditor()
        }
        PopupMenuItem {
            objectName: "searchCommand"
            text: "搜索服务器"
            shortcutText: "Ctrl+K"
            onTriggered: App.store.isPalettePresented = true
        }
        PopupMenuItem {
            objectName: "importSSHConfigCommand"
            text: "从 SSH 配置导入服务器…"
            onTriggered: App.store.isSSHImportPresented = true
        }
        PopupMenuItem {
            objectName: "settingsCommand"
            text: "设置…"
            shortcutText: "Ctrl+,"
            onTriggered: App.showSettings()
        }
        MenuSeparator {
            contentItem: Rectangle { implicitHeight: 1; color: Theme.hairline }
        }
        PopupMenuItem {
            objectName: "quitCommand"
            text: "退出 Tidewick"
            shortcutText: "Ctrl+Q"
            onTriggered: if (App.requestQuit()) Qt.quit()
        }
    }
}
