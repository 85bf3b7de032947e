pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Tidewick

// A row of segments, one of them chosen; `values` and `labels` run in parallel. One stop in the
// Tab order: Left and Right choose the neighbouring segment.
Rectangle {
    id: picker
    property var values: []
    property var labels: []
    property string current
    property string accessibleName

    signal picked(string value)

    function step(delta) {
        const index = values.indexOf(current) + delta
        if (index >= 0 && index < values.length)
            picked(values[index])
    }

    implicitHeight: 26
    implicitWidth: segments.implicitWidth + 4
    radius: 7
    color: Theme.surfaceStrong
    border.color: activeFocus ? Theme.accent : Theme.hairline
    border.width: 1
    activeFocusOnTab: true
    Accessible.role: Accessible.PageTabList
    Accessible.name: accessibleName
    Accessible.focusable: true
    Keys.onLeftPressed: step(-1)
    Keys.onRightPressed: step(1)

    RowLayout {
        id: segments
        anchors.fill: parent
        anchors.margins: 2
        spacing: 2
        Repeater {
            model: picker.values.length
            delegate: Rectangle {
                id: segment
                required property int index
                readonly property bool chosen: picker.values[index] === picker.current
                Layout.fillWidth: true
                Layout.fillHeight: true
                implicitWidth: label.implicitWidth + 24
                radius: 5
                color: chosen ? (Theme.dark ? Theme.withAlpha(Theme.ink, 0.16) : "#FFFFFF") : "transparent"
                objectName: "segment:" + picker.values[index]
                Accessible.role: Accessible.PageTab
                Accessible.name: picker.labels[index]
                Accessible.checked: chosen
                Accessible.onPressAction: picker.picked(picker.values[index])
                Text {
                    id: label
                    anchors.centerIn: parent
                    text: picker.labels[segment.index]
                    font: Theme.font(11.5, segment.chosen ? Font.Medium : Font.Normal)
                    color: segment.chosen ? Theme.primary : Theme.secondary
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: picker.picked(picker.values[segment.index])
                }
            }
        }
    }
}
