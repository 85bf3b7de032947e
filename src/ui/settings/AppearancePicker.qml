pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Tidewick

// The segmented picker of the appearance: follow the desktop, dark, light.
Rectangle {
    id: picker
    property string value
    signal picked(string mode)

    readonly property var segments: [
        { mode: "system", label: "跟随系统" },
        { mode: "dark", label: "深色" },
        { mode: "light", label: "浅色" }
    ]

    implicitWidth: 240
    implicitHeight: 24
    radius: 6
    color: Theme.surfaceStrong
    Accessible.role: Accessible.PageTabList
    Accessible.name: "外观"

    RowLayout {
        anchors.fill: parent
        anchors.margins: 2
        spacing: 2

        Repeater {
            model: picker.segments
            delegate: Rectangle {
                id: segment
                required property var modelData
                readonly property bool selected: picker.value === modelData.mode
                objectName: "appearance:" + modelData.mode
                Layout.fillWidth: true
                Layout.fillHeight: true
                radius: 5
                color: selected ? Theme.windowBackground : "transparent"
                border.color: selected ? Theme.hairline : "transparent"
                Accessible.role: Accessible.PageTab
                Accessible.name: modelData.label
                Accessible.checked: selected
                Accessible.onPressAction: picker.picked(modelData.mode)

                Text {
                    anchors.centerIn: parent
                    text: segment.modelData.label
                    font: Theme.font(11.5, segment.selected ? Font.DemiBold : Font.Normal)
                    color: Theme.primary
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: picker.picked(segment.modelData.mode)
                }
            }
        }
    }
}
