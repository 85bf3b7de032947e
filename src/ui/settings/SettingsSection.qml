import QtQuick
import QtQuick.Layouts
import Tidewick

// One section of the grouped form: a header, its rows on a rounded surface, a footer text.
ColumnLayout {
    id: section
    property string header
    property string footer
    default property alias rows: box.data

    spacing: 6

    Text {
        Layout.leftMargin: 10
        text: section.header
        font: Theme.font(11, Font.DemiBold)
        color: Theme.secondary
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: box.implicitHeight + 20
        radius: 8
        color: Theme.surface
        border.color: Theme.hairline
        border.width: 1

        ColumnLayout {
            id: box
            anchors.fill: parent
            anchors.margins: 10
            spacing: 10
        }
    }
    Text {
        Layout.fillWidth: true
        Layout.leftMargin: 10
        Layout.rightMargin: 10
        text: section.footer
        font: Theme.font(10.5)
        color: Theme.secondary
        wrapMode: Text.Wrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
