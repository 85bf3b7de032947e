import QtQuick
import QtQuick.Layouts
import Tidewick

// One row of a note (see MarkdownRowModel): a heading, a piece of a paragraph, a list item, a
// piece of code, a quote or a divider, with the space that parts it from the row above. Its text
// is selectable and links open through `rows`.
Item {
    id: row
    required property int index
    required property string kind
    required property int level
    required property int number
    required property bool continues
    required property bool piece
    required property string text
    property MarkdownRowModel rows

    readonly property real spaceAbove: index === 0 || piece ? 0 : continues ? 4 : kind === "heading" ? 10 : 7

    implicitHeight: spaceAbove + content.implicitHeight

    component InlineText: TextEdit {
        property real size: 12.8
        readOnly: true
        selectByMouse: true
        textFormat: TextEdit.RichText
        wrapMode: TextEdit.Wrap
        font: Theme.font(size)
        color: Theme.secondary
        selectionColor: Theme.withAlpha(Theme.accent, 0.35)
        selectedTextColor: Theme.primary
        Accessible.role: Accessible.StaticText
        Accessible.name: getText(0, length)
        onLinkActivated: (link) => row.rows.openLink(link)
        HoverHandler { cursorShape: parent.hoveredLink.length > 0 ? Qt.PointingHandCursor : Qt.IBeamCursor }
        ReadOnlyTextKeys {}
    }

    Loader {
        id: content
        y: row.spaceAbove
        width: row.width
        sourceComponent: {
            switch (row.kind) {
            case "heading": return heading
            case "bullet":
            case "ordered": return listItem
            case "code": return code
            case "quote": return quote
            case "divider": return divider
            default: return paragraph
            }
        }
    }

    // The rows are made by the Loader above, which in Qt 6.4 cannot make a bound component: the
    // linter cannot see this file's ids in them.
    // qmllint disable unqualified
    Component {
        id: heading
        InlineText {
            text: row.text
            size: row.level === 1 ? 15 : row.level === 2 ? 13.5 : 12.8
            font: Theme.font(size, Font.DemiBold)
            color: Theme.primary
            Accessible.role: Accessible.Heading
        }
    }
    Component {
        id: paragraph
        InlineText { text: row.text }
    }
    Component {
        id: listItem
        RowLayout {
            readonly property bool ordered: row.kind === "ordered"
            spacing: 7
            Text {
                Layout.alignment: Qt.AlignTop
                Layout.preferredWidth: parent.ordered ? 16 : implicitWidth
                Layout.topMargin: parent.ordered ? 2 : 0
                // A later piece of a long item goes on under the same marker.
                opacity: row.piece ? 0 : 1
                text: parent.ordered ? row.number + "." : "•"
                horizontalAlignment: parent.ordered ? Text.AlignRight : Text.AlignLeft
                font: parent.ordered ? Theme.monospaceFont(11.5) : Theme.font(12.8, Font.DemiBold)
                color: Theme.withAlpha(Theme.accent, parent.ordered ? 0.85 : 0.8)
            }
            InlineText {
                Layout.fillWidth: true
                text: row.text
            }
        }
    }
    Component {
        id: code
        Rectangle {
            implicitHeight: codeText.implicitHeight + 20
            radius: 7
            color: Theme.surfaceStrong
            TextEdit {
                id: codeText
                anchors.fill: parent
                anchors.margins: 10
                text: row.text
                readOnly: true
                selectByMouse: true
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                font: Theme.monospaceFont(11.2)
                color: Theme.secondary
                selectionColor: Theme.withAlpha(Theme.accent, 0.35)
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                ReadOnlyTextKeys {}
            }
        }
    }
    Component {
        id: quote
        RowLayout {
            spacing: 9
            Rectangle {
                Layout.fillHeight: true
                implicitWidth: 2
                radius: 2
                color: Theme.withAlpha(Theme.accent, 0.5)
            }
            InlineText {
                Layout.fillWidth: true
                text: row.text
                size: 12.5
            }
        }
    }
    Component {
        id: divider
        Item {
            implicitHeight: 5
            Rectangle { anchors.centerIn: parent; width: parent.width; height: 1; color: Theme.hairline }
        }
    }
    // qmllint enable unqualified
}
