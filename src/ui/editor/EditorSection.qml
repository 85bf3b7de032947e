import QtQuick
import QtQuick.Layouts
import Tidewick

// A titled section of the editor's form.
ColumnLayout {
    id: section
    property string title
    default property alias rows: body.data

    Layout.fillWidth: true
    spacing: 12

    Text {
        text: section.title
        font: Theme.font(11, Font.DemiBold, 0.5)
        color: Theme.tertiary
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    ColumnLayout {
        id: body
        Layout.fillWidth: true
        spacing: 12
    }
}
