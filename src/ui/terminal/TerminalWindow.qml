import QtQuick
import QtQuick.Window
import Tidewick

// A terminal of its own beside the main window: one connection, the same header, terminal and
// footer as the pane. Closing it while ssh runs asks first; an ended or failed session closes at
// once. Its session ends as closed by the user when it closes.
Window {
    id: window
    required property TerminalConnection connection
    readonly property Server server: connection.server
    property bool disconnectConfirmed: false

    objectName: "terminalWindow"
    title: (server ? server.name : "") + " — Tidewick"
    // Made at its size, so that the terminal never reports a passing tiny size to the shell.
    width: 920
    height: 600
    minimumWidth: 560
    minimumHeight: 340
    color: Qt.rgba(0.055, 0.063, 0.075, 1)

    onClosing: (close) => {
        if (connection.isLive && !disconnectConfirmed) {
            close.accepted = false
            disconnectConfirm.open()
            return
        }
        App.terminalWindows.release(window)
    }

    function showToast(text) {
        toast.show(text)
    }

    TerminalFrame {
        id: frame
        objectName: "terminalFrame"
        anchors.fill: parent
        server: window.server
        connection: window.connection
        onCopyRequested: window.showToast(window.connection.copyToClipboard() ? "已复制终端内容" : "终端暂无内容")
        onCloseRequested: window.close()
    }

    ToastView {
        objectName: "terminalWindowToast"
        text: toast.text
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 40
    }
    FeedbackToast {
        id: toast
    }

    Shortcut {
        sequence: "Ctrl+Shift+W"
        onActivated: window.close()
    }

    AlertDialog {
        id: disconnectConfirm
        objectName: "disconnectConfirm"
        title: "断开与 " + (window.server ? window.server.name : "") + " 的连接？"
        confirmText: "断开"
        destructive: true
        onAccepted: {
            window.disconnectConfirmed = true
            window.close()
        }
        // The keys go back to the shell when the question is dismissed.
        onClosed: if (!window.disconnectConfirmed && frame.screen) frame.screen.forceActiveFocus()
    }
}
