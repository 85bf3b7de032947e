import QtQuick
import QtQuick.Controls.Basic
import Tidewick

// The editor's single-line field: 28 high, on the surface colour with a hairline border.
TextField {
    id: field
    implicitHeight: 28
    leftPadding: 9
    rightPadding: 9
    topPadding: 0
    bottomPadding: 0
    verticalAlignment: TextInput.AlignVCenter
    font: Theme.font(12.5)
    color: Theme.primary
    placeholderTextColor: Theme.tertiary
    selectByMouse: true
    Accessible.name: placeholderText
    background: Rectangle {
        radius: 7
        color: Theme.surface
        border.width: 1
        border.color: field.activeFocus ? Theme.withAlpha(Theme.accent, 0.6) : Theme.hairline
    }
}
