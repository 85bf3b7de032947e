pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Tidewick

// A whole note, however large, in a sheet: its rows in a list that makes only those on screen.
Popup {
    id: sheet
    required property Server server

    objectName: "noteReaderSheet"
    anchors.centerIn: T.Overlay.overlay
    width: Math.min(720, T.Overlay.overlay ? T.Overlay.overlay.width - 80 : 720)
    height: T.Overlay.overlay ? T.Overlay.overlay.height - 80 : 560
    modal: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape

    T.Overlay.modal: Rectangle { color: Theme.backdrop }
    background: Rectangle {
        radius: 12
        color: Theme.windowBackground
        border.color: Theme.hairline
        border.width: 1
    }

    MarkdownRowModel {
        id: rowModel
        text: sheet.server.notes
        linkColor: Theme.accent
    }

    // Parts of the content are named, so it is made with the sheet, not when first shown.
    contentItem: ColumnLayout { // qmllint disable deferred-property-id
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            ColumnLayout {
                spacing: 2
                Text {
                    text: "作用与说明"
                    font: Theme.font(15, Font.DemiBold)
                    color: Theme.primary
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Text {
                    Layout.maximumWidth: sheet.width - 140
                    text: sheet.server.name
                    font: Theme.font(11)
                    color: Theme.secondary
                    elide: Text.ElideRight
                    Accessible.name: text
                }
            }
            Item { Layout.fillWidth: true }
            BorderedButton {
                objectName: "noteReaderDone"
                text: "完成"
                prominent: true
                onClicked: sheet.close()
            }
            Shortcut {
                sequences: ["Return", "Enter"]
                enabled: sheet.opened
                onActivated: sheet.close()
            }
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.hairline }

        ListView {
            id: list
            objectName: "noteRows"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: rowModel
            topMargin: 16
            bottomMargin: 16
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            delegate: MarkdownRowView {
                x: 20
                width: list.width - 40
                rows: rowModel
            }
        }
    }
}
