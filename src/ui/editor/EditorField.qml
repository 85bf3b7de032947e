import QtQuick
import QtQuick.Layouts
import Tidewick

// A labelled field of the editor: the title, an optional hint, then the control.
ColumnLayout {
    id: field
    property string title
    property string hint
    default property alias content: holder.data

    spacing: 5
    // Fields sharing a row share its width equally (a fixed-width field sets its own).
    Layout.fillWidth: true
    Layout.preferredWidth: 0
    Layout.alignment: Qt.AlignTop

    Row {
        spacing: 6
        Text {
            text: field.title
            font: Theme.font(11, Font.Medium)
            color: Theme.secondary
        }
        Text {
            visible: field.hint.length > 0
            text: field.hint
            font: Theme.font(10)
            color: Theme.tertiary
            anchors.baseline: parent.children[0].baseline
        }
    }
    ColumnLayout {
        id: holder
        Layout.fillWidth: true
        spacing: 4
    }
}
