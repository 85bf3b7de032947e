import QtQuick
import Tidewick

// A key and what it does, in the palette's footer.
Row {
    id: hint
    property string key
    property string label

    spacing: 5
    Accessible.role: Accessible.StaticText
    Accessible.name: key + " " + label

    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: keyText.implicitWidth + 8
        height: keyText.implicitHeight + 2
        radius: 3
        color: Theme.surfaceStrong
        Text {
            id: keyText
            anchors.centerIn: parent
            text: hint.key
            font: Theme.font(9.5)
            color: Theme.secondary
        }
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: hint.label
        font: Theme.font(10.5)
        color: Theme.tertiary
    }
}
