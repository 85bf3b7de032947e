import QtQuick
import QtQuick.Controls.Basic
import Tidewick

// A menu in the window's own colours (the primary menu, a group's context menu).
Menu {
    id: menu
    padding: 5
    implicitWidth: 240

    background: Rectangle {
        implicitWidth: menu.implicitWidth
        radius: 8
        color: Theme.windowBackground
        border.color: Theme.withAlpha(Theme.ink, 0.14)
        border.width: 1
    }

    delegate: PopupMenuItem {}
}
