import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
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

    Menu {
        id: menu
        objectName: "primaryMenu"
        y: button.height + 4
        x: button.width - width

        CommandItem {
            text: "新增服务器…"
            shortcutText: "Ctrl+N"
            onTriggered: App.store.presentNewServerEditor()
        }
        CommandItem {
            text: "搜索服务器"
            shortcutText: "Ctrl+K"
            onTriggered: App.store.isPalettePresented = true
        }
        CommandItem {
            text: "从 SSH 配置导入服务器…"
            onTriggered: App.store.isSSHImportPresented = true
        }
        CommandItem {
            text: "设置…"
            shortcutText: "Ctrl+,"
            onTriggered: App.showSettings()
        }
        MenuSeparator {}
        CommandItem {
            text: "退出 Tidewick"
            shortcutText: "Ctrl+Q"
            onTriggered: Qt.quit()
        }
    }

    component CommandItem: MenuItem {
        id: item
        property string shortcutText
        implicitWidth: 240
        Accessible.name: text
        contentItem: RowLayout {
            spacing: 16
            Text {
                Layout.fillWidth: true
                text: item.text
                font: Theme.font(12.5)
                color: Theme.primary
            }
            Text {
                text: item.shortcutText
                font: Theme.font(11)
                color: Theme.tertiary
            }
        }
        background: Rectangle {
            radius: 5
            color: item.highlighted ? Theme.withAlpha(Theme.accent, 0.18) : "transparent"
        }
    }
}
