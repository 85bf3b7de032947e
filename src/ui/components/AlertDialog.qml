import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import Tidewick

// A modal alert centred on its window over a dimmed backdrop: title, message, optional content
// (a text field), a cancel button (Escape) and a confirm button (Return). A destructive alert has
// no default button, as on the GNOME desktop: Return does nothing there, only a click confirms.
Dialog {
    id: alert
    property string message
    property string cancelText: "取消"
    property string confirmText: "确定"
    property bool destructive: false
    default property alias content: extra.data

    anchors.centerIn: T.Overlay.overlay
    width: 300
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    padding: 18
    topPadding: 18

    T.Overlay.modal: Rectangle { color: Theme.backdrop }

    background: Rectangle {
        radius: 10
        color: Theme.windowBackground
        border.color: Theme.hairline
        border.width: 1
    }

    header: null
    footer: null

    // The content alias needs an id inside, so the content is made with the dialog, not later.
    contentItem: ColumnLayout { // qmllint disable deferred-property-id
        spacing: 10

        BrandMark {
            Layout.alignment: Qt.AlignHCenter
            size: 40
        }
        Text {
            Layout.fillWidth: true
            text: alert.title
            font: Theme.font(13, Font.DemiBold)
            color: Theme.primary
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Text {
            objectName: "alertMessage"
            Layout.fillWidth: true
            visible: alert.message.length > 0
            text: alert.message
            font: Theme.font(11)
            color: Theme.primary
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        ColumnLayout {
            id: extra
            Layout.fillWidth: true
            visible: children.length > 0
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 6
            spacing: 8

            BorderedButton {
                objectName: "alertCancel"
                Layout.fillWidth: true
                text: alert.cancelText
                onClicked: alert.reject()
            }
            BorderedButton {
                objectName: "alertConfirm"
                Layout.fillWidth: true
                text: alert.confirmText
                prominent: !alert.destructive
                destructive: alert.destructive
                onClicked: alert.accept()
            }
        }
    }

    // Taken while the alert shows, so that nothing behind it answers Return either.
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: alert.visible
        onActivated: if (!alert.destructive) alert.accept()
    }
}
