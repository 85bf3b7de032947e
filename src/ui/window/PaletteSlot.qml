import QtQuick
import Tidewick

// The command palette over everything but the toast, present while App.store.isPalettePresented;
// it fades in and out over 0.16 s. The slot itself stays visible (it is empty and takes no input
// while closed), so that the palette's field can take the keys the moment it is created.
Item {
    id: slot
    property var servers

    Loader {
        id: loader
        anchors.fill: parent
        active: App.store.isPalettePresented || fade.running
        opacity: App.store.isPalettePresented ? 1 : 0
        Behavior on opacity {
            NumberAnimation { id: fade; duration: 160; easing.type: Easing.OutCubic }
        }
        // Qt 6.4 cannot make a bound component elsewhere than where it is written, so the linter is told
        // that this made-later part reads this file's ids (silenced line by line).
        sourceComponent: CommandPalette {
            servers: slot.servers // qmllint disable unqualified
        }
    }
}
