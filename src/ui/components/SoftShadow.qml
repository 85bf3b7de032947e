pragma ComponentBehavior: Bound

import QtQuick

// A soft drop shadow under a rounded rectangle, drawn as rings of faint rounded rectangles that
// widen by `blur`: the same picture under every renderer (the software one included) without
// loading a shader effect stack. Place it before the shape it shadows and fill the shape's bounds.
Item {
    id: shadow
    property real cornerRadius: 0
    property real blur: 14
    property real offsetY: 0
    property real strength: 0.14
    readonly property int rings: 8

    Repeater {
        model: shadow.rings
        Rectangle {
            required property int index
            readonly property real spread: shadow.blur * (index + 1) / shadow.rings
            x: -spread
            y: shadow.offsetY - spread
            width: shadow.width + 2 * spread
            height: shadow.height + 2 * spread
            radius: shadow.cornerRadius + spread
            // Overlapping rings add up to `strength` inside the shape, falling to nothing at the
            // outer edge.
            color: Qt.rgba(0, 0, 0, 1 - Math.pow(1 - shadow.strength, 1 / shadow.rings))
        }
    }
}
