import QtQuick
import Tidewick

// The window's keys. A terminal with focus keeps plain Ctrl+letters and Escape for the shell, so
// the Ctrl+Shift forms reach the same commands from there.
Item {
    id: commands
    required property var window

    Shortcut {
        sequences: ["Ctrl+N", "Ctrl+Shift+N"]
        enabled: commands.enabled
        onActivated: App.store.presentNewServerEditor()
    }
    Shortcut {
        sequences: ["Ctrl+K", "Ctrl+Shift+K"]
        enabled: commands.enabled
        onActivated: App.store.isPalettePresented = !App.store.isPalettePresented
    }
    // The terminal keeps plain Ctrl+W for the shell (it claims the key while it has focus);
    // anywhere else it closes the pane, as Ctrl+Shift+W does everywhere.
    Shortcut {
        sequence: "Ctrl+W"
        enabled: commands.enabled && App.store.terminalServer !== null
        onActivated: App.store.terminalServer = null
    }
    Shortcut {
        sequence: "Ctrl+,"
        onActivated: App.showSettings()
    }
    Shortcut {
        sequence: "Ctrl+Q"
        onActivated: if (App.requestQuit()) Qt.quit()
    }
    // Escape in a text field clears or leaves that field; it never closes the terminal pane.
    readonly property bool editingText: window.activeFocusItem instanceof TextInput
                                        || window.activeFocusItem instanceof TextEdit

    // One step back per press: the palette first, then the terminal pane.
    Shortcut {
        sequence: "Escape"
        enabled: commands.enabled && (App.store.isPalettePresented
                                      || (App.store.terminalServer !== null && !commands.editingText))
        onActivated: {
            if (App.store.isPalettePresented) {
                App.store.isPalettePresented = false
                // The palette's field gives up the keys while it fades out, so that a second
                // Escape closes the pane.
                if (commands.window.activeFocusItem)
                    commands.window.activeFocusItem.focus = false
            } else
                App.store.terminalServer = null
        }
    }
}
