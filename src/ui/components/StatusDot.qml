import QtQuick
import Tidewick

// Reachability as a filled circle; connectionState is "unknown", "online", "warning" or "offline".
Rectangle {
    property string connectionState: "unknown"
    property real size: 6

    implicitWidth: size
    implicitHeight: size
    radius: size / 2
    color: Theme.stateColor(connectionState)
}
