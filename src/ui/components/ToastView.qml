import QtQuick
import Tidewick

// A floating confirmation: a check mark and the text, on a capsule with a soft shadow; a failure
// carries a warning sign instead. Takes no space and draws nothing without text.
Item {
    id: toast
    property string text: ""
    property bool failure: false

    implicitWidth: text.length > 0 ? capsule.width : 0
    implicitHeight: text.length > 0 ? capsule.height : 0
    visible: text.length > 0

    Accessible.role: Accessible.AlertMessage
    Accessible.name: text
    Accessible.ignored: text.length === 0

    SoftShadow {
        anchors.fill: capsule
        cornerRadius: capsule.radius
        blur: 14
        offsetY: 5
        strength: 0.14
    }

    Rectangle {
        id: capsule
        width: row.implicitWidth + 26
        height: row.implicitHeight + 16
        radius: 8
        color: Theme.windowBackground
        border.color: Theme.hairline
        border.width: 1

        Row {
            id: row
            anchors.centerIn: parent
            spacing: 7

            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                objectName: "toastSymbol"
                name: toast.failure ? "exclamationmark.triangle.fill" : "checkmark"
                size: 11
                color: toast.failure ? Theme.staging : Theme.accent
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: toast.text
                color: Theme.primary
                font: Theme.font(12)
            }
        }
    }
}
