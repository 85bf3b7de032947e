import QtQuick
import Tidewick

// Close, minimise and maximise (or restore), drawn by the window itself.
Row {
    id: buttons
    required property var window
    readonly property bool maximized: window.visibility === Window.Maximized

    spacing: 4

    WindowButton {
        objectName: "closeWindowButton"
        symbol: "window-close"
        toolTip: "关闭"
        onClicked: buttons.window.close()
    }
    WindowButton {
        objectName: "minimizeWindowButton"
        symbol: "window-minimize"
        toolTip: "最小化"
        onClicked: buttons.window.showMinimized()
    }
    WindowButton {
        objectName: "maximizeWindowButton"
        symbol: buttons.maximized ? "window-restore" : "window-maximize"
        toolTip: buttons.maximized ? "还原" : "最大化"
        onClicked: buttons.maximized ? buttons.window.showNormal() : buttons.window.showMaximized()
    }

    component WindowButton: IconButton {
        implicitWidth: 20
        implicitHeight: 20
        cornerRadius: 10
        iconSize: 14
        hoverFill: Theme.surfaceStrong
    }
}
