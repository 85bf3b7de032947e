import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tidewick

// The frame of a detail card: icon and title, an optional action on the right, a rule and the
// content inset by 15.
Rectangle {
    id: card
    property string title
    property string icon
    property string actionTitle
    default property alias content: body.data

    signal action()

    objectName: "card:" + title
    implicitHeight: column.implicitHeight
    radius: 12
    color: Theme.surface
    border.color: Theme.hairline
    border.width: 1

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 15
            Layout.rightMargin: 15
            Layout.topMargin: 11
            Layout.bottomMargin: 11
            spacing: 6

            SymbolIcon { name: card.icon; size: 11; color: Theme.primary }
            Text {
                text: card.title
                font: Theme.font(11.3, Font.DemiBold)
                color: Theme.primary
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Item { Layout.fillWidth: true }
            AbstractButton {
                id: actionButton
                visible: card.actionTitle.length > 0
                objectName: "cardAction:" + card.title
                // The ring sits just outside the text, which keeps its place.
                Layout.rightMargin: -4
                leftPadding: 4
                rightPadding: 4
                text: card.actionTitle
                focusPolicy: Qt.TabFocus
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.onPressAction: card.action()
                onClicked: card.action()
                Keys.onReturnPressed: card.action()
                Keys.onEnterPressed: card.action()
                contentItem: Text {
                    text: actionButton.text
                    font: Theme.font(10.5)
                    color: Theme.accentText
                }
                background: Rectangle {
                    radius: 4
                    color: "transparent"
                    border.color: actionButton.visualFocus ? Theme.accent : "transparent"
                    border.width: 1
                }
                HoverHandler { cursorShape: Qt.PointingHandCursor }
            }
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.hairline }
        Item {
            id: body
            Layout.fillWidth: true
            Layout.margins: 15
            implicitHeight: childrenRect.height
        }
    }
}
