import QtQuick
import QtQuick.Layouts
import Tidewick

// The window's own title bar: window buttons, the mark and name, the search box, the primary menu
// and the avatar. Its empty space drags the window; a double click maximises or restores it.
Item {
    id: bar
    required property var window

    implicitHeight: 42
    Accessible.role: Accessible.TitleBar
    Accessible.name: "Tidewick"

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        onPressed: bar.window.startSystemMove()
        onDoubleClicked: bar.window.visibility === Window.Maximized ? bar.window.showNormal() : bar.window.showMaximized()
    }

    WindowButtons {
        x: 5
        anchors.verticalCenter: parent.verticalCenter
        window: bar.window
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 78
        anchors.rightMargin: 16
        spacing: 11

        BrandMark {
            size: 18
        }
        Text {
            text: "Tidewick"
            font: Theme.font(13, Font.DemiBold, 0.2)
            color: Theme.primary
            Accessible.ignored: true
        }
        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: 16
        }
        SearchBox {}
        PrimaryMenu {}
        AvatarBadge {}
    }
}
