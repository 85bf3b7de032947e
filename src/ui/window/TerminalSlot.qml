import QtQuick
import Tidewick

// Holds the terminal pane of App.store.terminalServer over the detail pane. A pane belongs to one
// server: when the server changes, the old pane goes (ending its session) and a new one comes.
// It enters scaling up from 0.995 and sliding in 10 px from the right while fading in; it leaves
// by fading out.
Item {
    id: slot
    property var pane: null
    property Server terminalServer: App.store.terminalServer

    onTerminalServerChanged: replacePane()
    Component.onCompleted: replacePane()

    function replacePane() {
        if (pane !== null && terminalServer !== null && pane.server === terminalServer)
            return
        if (pane !== null) {
            const leaving = pane
            pane = null
            leaving.leave()
        }
        if (terminalServer !== null)
            pane = paneComponent.createObject(slot, { server: terminalServer })
    }

    // Qt 6.4 cannot make a bound component elsewhere than where it is written, so the linter is told
    // that this made-later part reads this file's ids (silenced line by line).
    Component {
        id: paneComponent

        TerminalPane {
            id: terminal
            width: slot.width // qmllint disable unqualified
            height: slot.height // qmllint disable unqualified
            opacity: 0
            scale: 0.995
            transform: Translate { id: shift; x: 10 }
            Component.onCompleted: enter.start()

            function leave() {
                enabled = false
                enter.stop()
                exit.start()
            }

            ParallelAnimation {
                id: enter
                NumberAnimation { target: terminal; property: "opacity"; to: 1; duration: 320; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.22, 1, 0.36, 1, 1, 1] }
                NumberAnimation { target: terminal; property: "scale"; to: 1; duration: 320; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.22, 1, 0.36, 1, 1, 1] }
                NumberAnimation { target: shift; property: "x"; to: 0; duration: 320; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.22, 1, 0.36, 1, 1, 1] }
            }
            SequentialAnimation {
                id: exit
                NumberAnimation { target: terminal; property: "opacity"; to: 0; duration: 320; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.22, 1, 0.36, 1, 1, 1] }
                ScriptAction { script: terminal.destroy() }
            }
        }
    }
}
