import QtQuick
import Tidewick

// A rounded square tile with a centred symbol.
Rectangle {
    property string systemName: "server.rack"
    property real size: 27

    implicitWidth: size
    implicitHeight: size
    radius: 7
    color: Theme.surface
    border.color: Theme.hairline
    border.width: 1

    SymbolIcon {
        anchors.centerIn: parent
        name: parent.systemName
        size: Math.round(parent.size * 0.46)
        color: Theme.secondary
    }
}
