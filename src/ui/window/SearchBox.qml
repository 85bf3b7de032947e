import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tidewick

// The title bar's search: filters the sidebar list as the person types.
Rectangle {
    id: box
    implicitWidth: 232
    implicitHeight: 28
    radius: 7
    color: Theme.surface
    border.color: field.activeFocus ? Theme.withAlpha(Theme.accent, 0.6) : Theme.hairline
    border.width: 1

    MouseArea {
        anchors.fill: parent
        onPressed: field.forceActiveFocus()
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 9
        anchors.rightMargin: 9
        spacing: 6

        SymbolIcon {
            name: "magnifyingglass"
            size: 12
            color: Theme.tertiary
        }
        TextField {
            id: field
            objectName: "searchField"
            Layout.fillWidth: true
            Layout.fillHeight: true
            padding: 0
            leftPadding: 0
            rightPadding: 0
            verticalAlignment: TextInput.AlignVCenter
            placeholderText: "搜索服务器"
            placeholderTextColor: Theme.tertiary
            text: App.store.searchText
            onTextEdited: App.store.searchText = text
            font: Theme.font(12.5)
            color: Theme.primary
            selectByMouse: true
            background: null
            Accessible.name: "搜索服务器"
            Keys.onDownPressed: nextItemInFocusChain().forceActiveFocus()
            // Escape clears the search first, then leaves the field.
            Keys.onEscapePressed: {
                if (text.length > 0)
                    App.store.searchText = ""
                else
                    focus = false
            }
        }
        IconButton {
            objectName: "clearSearchButton"
            visible: App.store.searchText.length > 0
            implicitWidth: 16
            implicitHeight: 16
            symbol: "xmark.circle.fill"
            iconSize: 12
            iconColor: Theme.tertiary
            hoverFill: "transparent"
            toolTip: "清除搜索"
            onClicked: App.store.searchText = ""
        }
        Text {
            objectName: "searchHint"
            visible: App.store.searchText.length === 0
            text: "Ctrl+K"
            font: Theme.font(10)
            color: Theme.tertiary
            Accessible.ignored: true
        }
    }
}
