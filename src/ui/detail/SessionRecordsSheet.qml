pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Tidewick

// Every session of one server, newest first, in a sheet with its count.
Popup {
    id: sheet
    // The shown server's texts: its name and its sessions, newest first.
    required property ServerDetailModel detail
    // Qt 6.4's linter does not know lists of our records.
    readonly property var records: detail.sessions // qmllint disable type

    objectName: "sessionRecordsSheet"
    anchors.centerIn: T.Overlay.overlay
    width: 560
    height: 520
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

    // Parts of the content are named, so it is made with the sheet, not when first shown.
    contentItem: ColumnLayout { // qmllint disable deferred-property-id
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            ColumnLayout {
                spacing: 2
                Text {
                    text: "连接记录"
                    font: Theme.font(15, Font.DemiBold)
                    color: Theme.primary
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Text {
                    objectName: "recordsCount"
                    text: sheet.detail.server.name + " · " + sheet.records.length + " 条"
                    font: Theme.font(11)
                    color: Theme.secondary
                    Accessible.name: text
                }
            }
            Item { Layout.fillWidth: true }
            BorderedButton {
                objectName: "recordsDone"
                text: "完成"
                prominent: true
                onClicked: sheet.close()
            }
            // "完成" is the default button: Return answers it.
            Shortcut {
                sequences: ["Return", "Enter"]
                enabled: sheet.opened
                onActivated: sheet.close()
            }
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.hairline }

        ListView {
            objectName: "recordsList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: sheet.records.length > 0
            clip: true
            model: sheet.records
            ScrollBar.vertical: ScrollBar {}
            delegate: ColumnLayout {
                id: record
                required property SessionRecord modelData
                required property int index
                width: ListView.view.width
                spacing: 0
                Rectangle { visible: record.index > 0; Layout.fillWidth: true; implicitHeight: 1; color: Theme.hairline }
                RowLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    Layout.topMargin: 8
                    Layout.bottomMargin: 8
                    spacing: 10
                    IconTile { systemName: "terminal"; size: 22 }
                    ColumnLayout {
                        spacing: 1
                        Text { text: DetailFormat.startText(record.modelData.startedAt, true); font: Theme.font(12); color: Theme.primary }
                        Text { text: DetailFormat.endReasonText(record.modelData.endReasonRaw); font: Theme.font(10.5); color: Theme.secondary }
                    }
                    Item { Layout.fillWidth: true }
                    Text { text: DetailFormat.durationText(record.modelData.durationSeconds); font: Theme.font(10.5); color: Theme.secondary }
                    Text {
                        text: DetailFormat.exitText(record.modelData.exitCode, true)
                        font: Theme.monospaceFont(10)
                        color: record.modelData.exitCode === undefined ? Theme.tertiary
                             : record.modelData.exitCode === 0 ? Theme.successText : Theme.productionText
                    }
                }
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: sheet.records.length === 0
            spacing: 8
            Item { Layout.fillHeight: true }
            SymbolIcon { Layout.alignment: Qt.AlignHCenter; name: "clock"; size: 28; color: Theme.secondary }
            Text { Layout.alignment: Qt.AlignHCenter; text: "还没有连接记录"; font: Theme.font(15, Font.DemiBold); color: Theme.primary }
            Text { Layout.alignment: Qt.AlignHCenter; text: "连接服务器后，这里会按时间倒序列出全部记录。"; font: Theme.font(12); color: Theme.secondary }
            Item { Layout.fillHeight: true }
        }
    }
}
