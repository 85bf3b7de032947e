import QtQuick
import Tidewick

// The detail of the displayed server, or an empty state. The window gives it the server (null
// when none is shown) and whether any server exists; it is disabled while a terminal pane covers
// it. Each server gets a detail of its own, so its flags and a pending automatic probe start
// afresh.
Item {
    id: pane
    property QtObject server: null
    property bool hasServers: false

    objectName: "detailPane"

    Loader {
        id: detailLoader
        property QtObject shown: null

        anchors.fill: parent
        Component.onCompleted: show()

        function show() {
            if (shown === pane.server && (shown === null || item !== null))
                return
            shown = pane.server
            if (shown === null)
                setSource("")
            else
                setSource("ServerDetail.qml", { server: shown })
        }
    }
    onServerChanged: detailLoader.show()

    EmptyDetail {
        anchors.fill: parent
        visible: pane.server === null
        hasAnyServer: pane.hasServers
    }
}
