import QtQuick
import QtQuick.Layouts
import Tidewick

// A note as lightly formatted Markdown: headings, paragraphs, lists, code, quotes and dividers,
// with inline styling; the text is selectable and links open in the desktop's browser.
ColumnLayout {
    id: view
    property string text

    spacing: 7

    MarkdownDocument {
        id: document
        text: view.text
        linkColor: Theme.accent
    }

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
        onLinkActivated: (link) => document.openLink(link)
        HoverHandler { cursorShape: parent.hoveredLink.length > 0 ? Qt.PointingHandCursor : Qt.IBeamCursor }
    }

    component ListItems: ColumnLayout {
        id: list
        property var items: []
        property bool ordered: false
        spacing: 4
        Repeater {
            model: list.items
            RowLayout {
                required property string modelData
                required property int index
                Layout.fillWidth: true
                spacing: 7
                Text {
                    Layout.alignment: Qt.AlignTop
                    Layout.preferredWidth: list.ordered ? 16 : implicitWidth
                    Layout.topMargin: list.ordered ? 2 : 0
                    text: list.ordered ? (index + 1) + "." : "•"
                    horizontalAlignment: list.ordered ? Text.AlignRight : Text.AlignLeft
                    font: list.ordered ? Theme.monospaceFont(11.5) : Theme.font(12.8, Font.DemiBold)
                    color: Theme.withAlpha(Theme.accent, list.ordered ? 0.85 : 0.8)
                }
                InlineText {
                    Layout.fillWidth: true
                    text: modelData
                }
            }
        }
    }

    Repeater {
        model: document.blocks

        Loader {
            id: block
            required property var modelData
            Layout.fillWidth: true
            Layout.topMargin: modelData.kind === "heading" ? 3 : 0
            sourceComponent: {
                switch (modelData.kind) {
                case "heading": return heading
                case "bullets":
                case "ordered": return listBlock
                case "code": return code
                case "quote": return quote
                case "divider": return divider
                default: return paragraph
                }
            }

            Component {
                id: heading
                InlineText {
                    text: block.modelData.text
                    size: block.modelData.level === 1 ? 15 : block.modelData.level === 2 ? 13.5 : 12.8
                    font: Theme.font(size, Font.DemiBold)
                    color: Theme.primary
                    Accessible.role: Accessible.Heading
                }
            }
            Component {
                id: paragraph
                InlineText { text: block.modelData.text }
            }
            Component {
                id: listBlock
                ListItems {
                    items: block.modelData.items
                    ordered: block.modelData.kind === "ordered"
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
                        text: block.modelData.text
                        readOnly: true
                        selectByMouse: true
                        textFormat: TextEdit.PlainText
                        wrapMode: TextEdit.Wrap
                        font: Theme.monospaceFont(11.2)
                        color: Theme.secondary
                        selectionColor: Theme.withAlpha(Theme.accent, 0.35)
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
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
                        text: block.modelData.text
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
        }
    }
}
