import QtQuick
import Tidewick

// App.store.toast at the bottom centre, 22 px up; it moves in from the bottom edge while fading
// in, and leaves the same way (ease-out, 0.2 s).
Item {
    id: overlay
    readonly property bool shown: App.store.toast.length > 0
    property string lastText: ""
    property bool lastIsFailure: false

    Connections {
        target: App.store
        function onToastChanged() {
            if (App.store.toast.length > 0) {
                overlay.lastText = App.store.toast
                overlay.lastIsFailure = App.store.toastIsFailure
            }
        }
    }

    ToastView {
        id: toast
        objectName: "toast"
        text: overlay.lastText
        failure: overlay.lastIsFailure
        // The text stays while the toast slides away; screen readers hear only a shown toast.
        Accessible.ignored: !overlay.shown
        anchors.horizontalCenter: parent.horizontalCenter
        y: overlay.shown ? overlay.height - height - 22 : overlay.height
        opacity: overlay.shown ? 1 : 0
        Behavior on y { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
        Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
    }
}
