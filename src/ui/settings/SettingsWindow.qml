import QtQuick
import QtQuick.Controls.Basic
import Tidewick

// The settings window, a second window sharing the store and settings. App.showSettings()
// creates it once and shows and raises it.
ApplicationWindow {
    objectName: "settings"
    width: 560
    height: 520
    title: "设置"
    color: Theme.windowBackground

    Text {
        anchors.centerIn: parent
        text: "设置"
        font: Theme.font(15, Font.DemiBold)
        color: Theme.primary
    }
}
