import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Tidewick

// A sheet: a modal popup centred on the window over a dimmed backdrop, showing the view in
// `source` while `presented`. The view dismisses itself (Escape included) through its own rules;
// `dismissed` reports a close from outside.
Popup {
    id: sheet
    property bool presented: false
    property url source

    signal dismissed()

    anchors.centerIn: T.Overlay.overlay
    modal: true
    focus: true
    padding: 0
    closePolicy: Popup.NoAutoClose
    visible: presented
    onClosed: if (presented) sheet.dismissed()

    T.Overlay.modal: Rectangle { color: Theme.backdrop }

    background: Rectangle {
        radius: 12
        color: Theme.windowBackground
        border.color: Theme.hairline
        border.width: 1
    }

    contentItem: Loader {
        active: sheet.presented
        source: sheet.source
        focus: true
    }
}
