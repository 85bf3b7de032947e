import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tidewick

// The expiry date: a field showing the numeric date (typing one works too) with a month
// calendar below it.
EditorTextField {
    id: picker
    required property ServerForm form

    objectName: "expiryField"
    implicitWidth: 128
    placeholderText: "年/月/日"
    Accessible.name: "到期时间"
    text: form.expiryText
    // The typed text then shows as the form writes its date; a text that is no date goes back to
    // the date before. Either way the field keeps following the form.
    onEditingFinished: {
        form.setExpiryText(text)
        text = Qt.binding(() => form.expiryText)
    }
    onPressed: calendar.open()
    // Escape closes an open calendar and nothing more; otherwise it goes on to the editor.
    Keys.onEscapePressed: event => {
        if (calendar.visible)
            calendar.close()
        else
            event.accepted = false
    }

    Popup {
        id: calendar
        objectName: "expiryCalendar"
        y: picker.height + 4
        // Kept inside the window (above the field when there is no room below it).
        margins: 8
        padding: 8
        property date shown: new Date(picker.form.expiryDate)
        background: Rectangle {
            radius: 8
            color: Theme.windowBackground
            border.color: Theme.hairline
        }
        // Parts of the content are named, so it is made with the pop-up, not when first shown.
        contentItem: ColumnLayout { // qmllint disable deferred-property-id
            spacing: 4
            RowLayout {
                IconButton {
                    symbol: "chevron.left"
                    toolTip: "上个月"
                    onClicked: calendar.shown = new Date(calendar.shown.getFullYear(), calendar.shown.getMonth() - 1, 1)
                }
                Text {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: calendar.shown.getFullYear() + " 年 " + (calendar.shown.getMonth() + 1) + " 月"
                    font: Theme.font(12, Font.Medium)
                    color: Theme.primary
                }
                IconButton {
                    symbol: "chevron.left"
                    rotation: 180
                    toolTip: "下个月"
                    onClicked: calendar.shown = new Date(calendar.shown.getFullYear(), calendar.shown.getMonth() + 1, 1)
                }
            }
            DayOfWeekRow {
                Layout.fillWidth: true
                // Qt 6.4 does not describe the locale type to the linter.
                locale: Qt.locale("zh_CN") // qmllint disable type
                delegate: Text {
                    required property string shortName
                    text: shortName
                    horizontalAlignment: Text.AlignHCenter
                    font: Theme.font(10)
                    color: Theme.tertiary
                }
            }
            MonthGrid {
                id: grid
                Layout.fillWidth: true
                // Qt 6.4 does not describe the locale type to the linter.
                locale: Qt.locale("zh_CN") // qmllint disable type
                year: calendar.shown.getFullYear()
                month: calendar.shown.getMonth()
                delegate: Text {
                    required property var model
                    readonly property bool chosen: model.date.getFullYear() === picker.form.expiryDate.getFullYear()
                                                   && model.date.getMonth() === picker.form.expiryDate.getMonth()
                                                   && model.date.getDate() === picker.form.expiryDate.getDate()
                    text: model.day
                    horizontalAlignment: Text.AlignHCenter
                    font: Theme.font(11, chosen ? Font.DemiBold : Font.Normal)
                    color: chosen ? Theme.accentText : (model.month === grid.month ? Theme.primary : Theme.tertiary)
                }
                onClicked: date => {
                    picker.form.setExpiryText(Qt.formatDate(date, "yyyy-MM-dd"))
                    calendar.close()
                }
            }
        }
    }
}
