import QtQuick
import QtQuick.Controls.Basic
import Tidewick

// A slider in the window's own colours: a thin track filled with the accent up to a white knob.
Slider {
    id: slider

    implicitHeight: 22
    background: Rectangle {
        x: slider.leftPadding
        y: slider.topPadding + (slider.availableHeight - height) / 2
        width: slider.availableWidth
        height: 4
        radius: 2
        color: Theme.withAlpha(Theme.ink, 0.16)
        Rectangle {
            width: slider.visualPosition * parent.width
            height: parent.height
            radius: 2
            color: Theme.accent
        }
    }
    handle: Rectangle {
        x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
        y: slider.topPadding + (slider.availableHeight - height) / 2
        width: 16
        height: 16
        radius: 8
        color: "white"
        border.color: slider.visualFocus ? Theme.accent : Qt.rgba(0, 0, 0, 0.2)
    }
}
