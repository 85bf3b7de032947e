import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tidewick

ApplicationWindow {
    id: window
    objectName: "main"
    width: 1200
    height: 800
    minimumWidth: 940
    minimumHeight: 620
    visible: true
    title: "Tidewick"

    // The start-up task: repairs and seeds the store once per process.
    Component.onCompleted: App.store.bootstrap(App.context)

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 12

        Label {
            text: "Tidewick"
            font.pointSize: 20
            font.bold: true
        }

        ListView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 6
            model: App.store.filteredServers
            delegate: RowLayout {
                required property var modelData
                spacing: 10

                Label {
                    text: modelData.name
                    font.pointSize: 11
                }
                Label {
                    text: modelData.hostLine
                    font.pointSize: 10
                    opacity: 0.5
                }
            }
        }
    }
}
