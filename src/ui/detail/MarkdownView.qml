pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Tidewick

// A note as lightly formatted Markdown: headings, paragraphs, lists, code, quotes and dividers,
// with inline styling; the text is selectable and links open in the desktop's browser. A note too
// large to draw at once shows its opening here and offers the whole in a reader (`readAll`),
// whose list draws only the rows on screen.
ColumnLayout {
    id: view
    property string text
    readonly property bool complete: rowModel.complete

    signal readAll()

    spacing: 0

    MarkdownRowModel {
        id: rowModel
        text: view.text
        linkColor: Theme.accent
        opening: true
    }

    Repeater {
        objectName: "noteOpening"
        model: rowModel
        MarkdownRowView {
            Layout.fillWidth: true
            rows: rowModel
        }
    }

    RowLayout {
        Layout.topMargin: 10
        visible: !rowModel.complete
        spacing: 10
        BorderedButton {
            objectName: "readWholeNote"
            text: "阅读全文"
            symbol: "doc.text"
            onClicked: view.readAll()
        }
        Text {
            text: "说明较长，这里只显示开头。"
            font: Theme.font(11.5)
            color: Theme.tertiary
        }
    }
}
