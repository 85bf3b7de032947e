import QtQuick

// A menu made when it is opened and dropped once it has closed, so that rows offering one (every
// group row, every server row on screen) carry none until then. `sourceComponent` is the menu;
// popup() takes what Menu.popup() takes.
Loader {
    id: loader
    property var placement: []

    active: false
    onLoaded: item.popup(...placement)

    function popup(...where) {
        placement = where
        if (item !== null)
            item.popup(...where)
        else
            active = true
    }

    Connections {
        target: loader.item
        // Not within the menu's own signal: it is destroyed after it has finished closing.
        function onClosed() { Qt.callLater(loader.deactivate) }
    }
    function deactivate() { active = false }
}
