import QtQuick
import Tidewick

// The detail of the displayed server, or an empty state. The window gives it the server (null
// when none is shown) and whether any server exists; it is disabled while a terminal pane covers
// it. One detail is made and then handed each server in turn (making it anew per selection cost
// more than a frame); it starts afresh for each.
Item {
    id: pane
    property Server server: null
    property bool hasServers: false

    objectName: "detailPane"

    Loader {
        id: detailLoader
        anchors.fill: parent
        Component.onCompleted: show()

        function show() {
            if (pane.server === null)
                setSource("")
            else if (item !== null)
                item.server = pane.server
            else
                setSource("ServerDetail.qml", { server: pane.server })
        }
    }
    onServerChanged: detailLoader.show()

    EmptyDetail {
        anchors.fill: parent
        visible: pane.server === null
        hasAnyServer: pane.hasServers
    }
}
