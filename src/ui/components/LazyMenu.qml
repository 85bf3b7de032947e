import QtQuick
import QtQuick.Controls.Basic

// A menu made when it is opened and dropped once it has closed, so that rows offering one (every
// group row, every server row on screen) carry none until then. `sourceComponent` is the menu;
// popup() takes what Menu.popup() takes.
Loader {
    id: loader
    property var placement: []

    active: false
    onLoaded: (item as Menu).popup(...placement)

    function popup(...where) {
        placement = where
        if (item !== null)
            (item as Menu).popup(...where)
        else
            active = true
    }

    Connections {
        target: loader.item
        // Not within the menu's own signal: it is destroyed after it has finished closing.
        // (Qt 6.4 describes Qt.callLater to the linter as a property, not a function.)
        function onClosed() { Qt.callLater(loader.deactivate) } // qmllint disable type
    }
    function deactivate() { active = false }
}
