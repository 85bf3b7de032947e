pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tidewick

// The command palette over the whole window, given every server (unfiltered). The window shows
// it while App.store.isPalettePresented; it closes by setting that flag back to false.
Item {
    id: palette
    property LiveQuery servers

    objectName: "commandPalette"

    function choose(event) {
        if (event.modifiers & Qt.ShiftModifier)
            paletteModel.chooseHighlightedInNewWindow()
        else
            paletteModel.chooseHighlighted()
    }

    PaletteModel {
        id: paletteModel
        servers: palette.servers
        store: App.store
        terminalWindows: App.terminalWindows
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.backdrop
        MouseArea {
            objectName: "paletteBackdrop"
            anchors.fill: parent
            onClicked: paletteModel.close()
        }
    }

    SoftShadow {
        anchors.fill: panel
        cornerRadius: panel.radius
        blur: 28
        offsetY: 12
        strength: 0.24
        scale: panel.scale
        transformOrigin: Item.Top
    }

    Rectangle {
        id: panel
        objectName: "palettePanel"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 68
        width: 560
        height: column.implicitHeight
        radius: 13
        color: Theme.windowBackground
        border.color: Theme.hairline
        border.width: 1
        transformOrigin: Item.Top
        scale: 0.985
        Component.onCompleted: scale = 1
        Behavior on scale { NumberAnimation { duration: 160; easing.type: Easing.OutCubic } }

        // Clicks on the panel stay on the panel.
        MouseArea { anchors.fill: parent }

        ColumnLayout {
            id: column
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 14
                Layout.rightMargin: 14
                Layout.topMargin: 12
                Layout.bottomMargin: 12
                spacing: 9

                SymbolIcon {
                    name: "magnifyingglass"
                    size: 12
                    color: Theme.tertiary
                }
                TextField {
                    id: field
                    objectName: "paletteField"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 22
                    padding: 0
                    leftPadding: 0
                    rightPadding: 0
                    verticalAlignment: TextInput.AlignVCenter
                    placeholderText: "搜索服务器、主机、标签…"
                    placeholderTextColor: Theme.tertiary
                    font: Theme.font(14)
                    color: Theme.primary
                    selectByMouse: true
                    background: null
                    focus: true
                    Accessible.name: "搜索服务器、主机、标签…"
                    onTextEdited: paletteModel.query = text
                    Keys.onUpPressed: paletteModel.move(-1)
                    Keys.onDownPressed: paletteModel.move(1)
                    // Shift+Return opens the server's terminal in a window of its own as well.
                    Keys.onReturnPressed: (event) => palette.choose(event)
                    Keys.onEnterPressed: (event) => palette.choose(event)
                    Keys.onEscapePressed: paletteModel.close()
                    // Typing works at once, also when the terminal held the focus. A palette
                    // reopened while it still fades out starts again empty.
                    function takeKeys() {
                        if (!App.store.isPalettePresented)
                            return
                        if (text.length > 0) {
                            clear()
                            paletteModel.query = ""
                        }
                        forceActiveFocus()
                    }
                    Component.onCompleted: takeKeys()
                    Connections {
                        target: App.store
                        function onIsPalettePresentedChanged() { field.takeKeys() }
                    }
                }
                Rectangle {
                    width: escText.implicitWidth + 10
                    height: escText.implicitHeight + 2
                    radius: 4
                    color: Theme.surfaceStrong
                    Text {
                        id: escText
                        anchors.centerIn: parent
                        text: "esc"
                        font: Theme.font(10)
                        color: Theme.tertiary
                    }
                }
            }
            Rectangle { Layout.fillWidth: true; height: 1; color: Theme.hairline }

            Text {
                objectName: "paletteEmpty"
                Layout.fillWidth: true
                Layout.margins: 6
                visible: paletteModel.count === 0
                padding: 14
                text: "未找到匹配的服务器"
                font: Theme.font(12)
                color: Theme.tertiary
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            ListView {
                id: list
                objectName: "paletteResults"
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(322, contentHeight + topMargin + bottomMargin)
                visible: paletteModel.count > 0
                clip: true
                model: paletteModel
                spacing: 2
                topMargin: 6
                bottomMargin: 6
                leftMargin: 6
                rightMargin: 6
                boundsBehavior: Flickable.StopAtBounds
                ScrollIndicator.vertical: ScrollIndicator {}
                delegate: PaletteRow {
                    required property int index
                    width: list.width - list.leftMargin - list.rightMargin
                    highlighted: index === paletteModel.highlighted
                    onChosen: paletteModel.choose(index)
                }
                // The highlighted row is the one Return opens: it always stays in sight.
                Connections {
                    target: paletteModel
                    function onHighlightedChanged() {
                        if (paletteModel.highlighted >= 0)
                            list.positionViewAtIndex(paletteModel.highlighted, ListView.Contain)
                    }
                }
            }
            Rectangle { Layout.fillWidth: true; height: 1; color: Theme.hairline }

            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 14
                Layout.rightMargin: 14
                Layout.topMargin: 8
                Layout.bottomMargin: 8
                spacing: 14

                PaletteKeyHint { key: "↑ ↓"; label: "选择" }
                PaletteKeyHint { key: "↵"; label: "打开" }
                PaletteKeyHint { key: "Shift+↵"; label: "新窗口连接" }
                PaletteKeyHint { key: "Ctrl+K"; label: "关闭" }
                Item { Layout.fillWidth: true }
                Text {
                    objectName: "paletteCount"
                    text: paletteModel.count + " 个结果"
                    font: Theme.font(10.5)
                    color: Theme.tertiary
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }
    }
}
