import QtQuick
import QtQuick.Shapes
import Tidewick

// A round badge with a gradient and one letter; it has no action.
Item {
    implicitWidth: 24
    implicitHeight: 24
    Accessible.ignored: true

    Shape {
        anchors.fill: parent
        antialiasing: true
        ShapePath {
            strokeWidth: -1
            fillGradient: LinearGradient {
                x1: 0; y1: 0; x2: 24; y2: 24
                GradientStop { position: 0; color: Qt.rgba(0.30, 0.36, 0.85, 1) }
                GradientStop { position: 1; color: Qt.rgba(0.47, 0.24, 0.85, 1) }
            }
            PathAngleArc { centerX: 12; centerY: 12; radiusX: 12; radiusY: 12; startAngle: 0; sweepAngle: 360 }
        }
    }
    Text {
        anchors.centerIn: parent
        text: "T"
        font: Theme.font(10.5, Font.DemiBold)
        color: "white"
    }
}
