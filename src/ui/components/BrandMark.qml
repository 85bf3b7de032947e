import QtQuick
import QtQuick.Shapes
import Tidewick

// The application's mark: a bracket, a prompt chevron with an underscore, and a wave, drawn in a
// 274 × 326 design box scaled to fit and centred.
Item {
    id: mark
    property real size: 18
    property bool monochrome: false

    readonly property color foreground: monochrome ? "white" : Theme.primary
    readonly property color second: monochrome ? Qt.rgba(1, 1, 1, 0.65) : Theme.accent
    readonly property real scale_: Math.min(width / 274, height / 326)

    implicitWidth: size
    implicitHeight: size
    Accessible.role: Accessible.Graphic
    Accessible.name: "Tidewick"

    Shape {
        x: (mark.width - 274 * mark.scale_) / 2
        y: (mark.height - 326 * mark.scale_) / 2
        width: 274
        height: 326
        scale: mark.scale_
        transformOrigin: Item.TopLeft
        antialiasing: true

        ShapePath {
            strokeWidth: -1
            fillColor: mark.foreground
            startX: 64; startY: 0
            PathLine { x: 274; y: 0 }
            PathLine { x: 274; y: 58 }
            PathLine { x: 84; y: 58 }
            PathArc { x: 58; y: 84; radiusX: 26; radiusY: 26; direction: PathArc.Counterclockwise }
            PathLine { x: 58; y: 238 }
            PathLine { x: 0; y: 238 }
            PathLine { x: 0; y: 64 }
            PathArc { x: 64; y: 0; radiusX: 64; radiusY: 64 }
        }
        ShapePath {
            strokeColor: mark.foreground
            strokeWidth: 19
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            startX: 106; startY: 112
            PathLine { x: 152; y: 150 }
            PathLine { x: 106; y: 188 }
        }
        ShapePath {
            strokeColor: mark.foreground
            strokeWidth: 19
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            startX: 176; startY: 188
            PathLine { x: 232; y: 188 }
        }
        ShapePath {
            strokeWidth: -1
            fillColor: mark.second
            startX: 0; startY: 280
            PathCubic { x: 137; y: 272; control1X: 40; control1Y: 252; control2X: 92; control2Y: 250 }
            PathCubic { x: 274; y: 266; control1X: 182; control1Y: 294; control2X: 232; control2Y: 292 }
            PathLine { x: 274; y: 306 }
            PathCubic { x: 137; y: 314; control1X: 232; control1Y: 332; control2X: 182; control2Y: 336 }
            PathCubic { x: 0; y: 318; control1X: 92; control1Y: 292; control2X: 40; control2Y: 294 }
        }
    }
}
