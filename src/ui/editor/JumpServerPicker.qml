pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tidewick

// "跳板机": the chosen jump host's name on a bordered field. It opens the servers this one may go
// through, "不使用" first, with a search by name when there are many; Up and Down move through
// them, Return or a click takes one, Escape closes the list and nothing more.
Button {
    id: picker
    required property ServerForm form
    // The server edited, or null while adding one.
    required property Server server

    objectName: "jumpPicker"
    implicitHeight: 26
    leftPadding: 9
    rightPadding: 26
    font: Theme.font(12)
    hoverEnabled: true
    Accessible.name: "跳板机：" + form.jumpServerName
    Accessible.onPressAction: openChoices()
    onClicked: openChoices()
    Keys.onDownPressed: openChoices()

    function openChoices() {
        search.text = ""
        choices.query = ""
        choices.refresh()
        list.currentIndex = Math.max(0, choices.rowOf(form.jumpServerID))
        list.positionViewAtIndex(list.currentIndex, ListView.Contain)
        // Below the picker, or above it where the window has no room below.
        const room = picker.Window.height - picker.mapToItem(null, 0, picker.height).y
        popup.above = room < popup.implicitHeight + 12
        popup.open()
    }
    function choose(row) {
        form.jumpServerID = choices.serverIDAt(row)
        popup.close()
        picker.forceActiveFocus()
    }

    JumpServerChoices {
        id: choices
        context: App.context
        server: picker.server
    }

    contentItem: Text {
        text: picker.form.jumpServerName
        font: picker.font
        color: Theme.primary
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    indicator: SymbolIcon {
        x: picker.width - width - 8
        y: (picker.height - height) / 2
        name: "chevron.up.chevron.down"
        size: 11
        color: Theme.secondary
    }
    background: Rectangle {
        radius: 6
        color: picker.down ? Theme.surfaceStrong : Theme.surface
        border.color: picker.visualFocus ? Theme.accent : Theme.withAlpha(Theme.ink, 0.16)
        border.width: 1
    }

    Popup {
        id: popup
        objectName: "jumpChoices"
        property bool above: false
        y: above ? -height - 4 : picker.height + 4
        width: Math.max(picker.width, 300)
        margins: 8
        padding: 6
        focus: true
        onOpened: (choices.searchable ? search : list).forceActiveFocus()
        background: Rectangle {
            radius: 8
            color: Theme.windowBackground
            border.color: Theme.withAlpha(Theme.ink, 0.14)
            border.width: 1
        }
        // Parts of the content are named, so it is made with the pop-up, not when first shown.
        contentItem: ColumnLayout { // qmllint disable deferred-property-id
            spacing: 6
            EditorTextField {
                id: search
                objectName: "jumpSearch"
                Layout.fillWidth: true
                visible: choices.searchable
                placeholderText: "搜索服务器名称"
                Accessible.name: "搜索跳板机"
                onTextEdited: {
                    choices.query = text
                    list.currentIndex = choices.count > 1 ? 1 : 0
                }
                Keys.onUpPressed: list.decrementCurrentIndex()
                Keys.onDownPressed: list.incrementCurrentIndex()
                Keys.onReturnPressed: picker.choose(list.currentIndex)
                Keys.onEnterPressed: picker.choose(list.currentIndex)
            }
            ListView {
                id: list
                objectName: "jumpChoiceList"
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(count * 28, 280)
                clip: true
                model: choices
                boundsBehavior: Flickable.StopAtBounds
                highlightMoveDuration: 0
                activeFocusOnTab: true
                Accessible.role: Accessible.List
                Accessible.name: "可选的跳板机"
                Keys.onReturnPressed: picker.choose(currentIndex)
                Keys.onEnterPressed: picker.choose(currentIndex)
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
                delegate: ItemDelegate {
                    id: row
                    required property int index
                    required property string serverID
                    required property string name
                    required property string detail
                    readonly property bool chosen: serverID === picker.form.jumpServerID
                    width: ListView.view.width
                    implicitHeight: 28
                    leftPadding: 6
                    rightPadding: 8
                    topPadding: 0
                    bottomPadding: 0
                    highlighted: ListView.isCurrentItem
                    Accessible.name: name
                    onClicked: picker.choose(index)
                    contentItem: RowLayout {
                        spacing: 6
                        SymbolIcon {
                            Layout.preferredWidth: 12
                            name: "checkmark"
                            size: 10
                            color: Theme.accentText
                            opacity: row.chosen ? 1 : 0
                        }
                        Text {
                            Layout.fillWidth: true
                            text: row.name
                            font: Theme.font(12)
                            color: Theme.primary
                            elide: Text.ElideRight
                        }
                        Text {
                            Layout.maximumWidth: 150
                            visible: row.detail.length > 0
                            text: row.detail
                            font: Theme.monospaceFont(10.5)
                            color: Theme.secondary
                            elide: Text.ElideMiddle
                        }
                    }
                    background: Rectangle {
                        radius: 5
                        color: row.highlighted ? Theme.withAlpha(Theme.accent, 0.14) : "transparent"
                    }
                }
            }
            Text {
                objectName: "jumpNoMatch"
                visible: choices.count === 1 && search.text.trim().length > 0
                Layout.leftMargin: 6
                text: "没有名称包含「" + search.text.trim() + "」的服务器"
                font: Theme.font(11)
                color: Theme.secondary
            }
        }
    }
}
