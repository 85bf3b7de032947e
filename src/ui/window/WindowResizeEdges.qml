pragma ComponentBehavior: Bound

import QtQuick
import Tidewick

// A frameless window is resized from its edges and corners.
Item {
    id: edges
    required property var window
    readonly property int grip: 5

    Edge { anchors.left: parent.left; anchors.top: parent.top; anchors.bottom: parent.bottom; width: edges.grip; edgesToMove: Qt.LeftEdge; cursorShape: Qt.SizeHorCursor }
    Edge { anchors.right: parent.right; anchors.top: parent.top; anchors.bottom: parent.bottom; width: edges.grip; edgesToMove: Qt.RightEdge; cursorShape: Qt.SizeHorCursor }
    Edge { anchors.top: parent.top; anchors.left: parent.left; anchors.right: parent.right; height: edges.grip; edgesToMove: Qt.TopEdge; cursorShape: Qt.SizeVerCursor }
    Edge { anchors.bottom: parent.bottom; anchors.left: parent.left; anchors.right: parent.right; height: edges.grip; edgesToMove: Qt.BottomEdge; cursorShape: Qt.SizeVerCursor }
    Edge { anchors.left: parent.left; anchors.top: parent.top; width: edges.grip * 2; height: edges.grip * 2; edgesToMove: Qt.LeftEdge | Qt.TopEdge; cursorShape: Qt.SizeFDiagCursor }
    Edge { anchors.right: parent.right; anchors.bottom: parent.bottom; width: edges.grip * 2; height: edges.grip * 2; edgesToMove: Qt.RightEdge | Qt.BottomEdge; cursorShape: Qt.SizeFDiagCursor }
    Edge { anchors.right: parent.right; anchors.top: parent.top; width: edges.grip * 2; height: edges.grip * 2; edgesToMove: Qt.RightEdge | Qt.TopEdge; cursorShape: Qt.SizeBDiagCursor }
    Edge { anchors.left: parent.left; anchors.bottom: parent.bottom; width: edges.grip * 2; height: edges.grip * 2; edgesToMove: Qt.LeftEdge | Qt.BottomEdge; cursorShape: Qt.SizeBDiagCursor }

    component Edge: MouseArea {
        property int edgesToMove
        enabled: edges.window.visibility !== Window.Maximized
        onPressed: edges.window.startSystemResize(edgesToMove)
    }
}
