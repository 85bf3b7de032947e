import QtQuick
import QtQuick.Layouts
import Tidewick

// What the list shows when no server passes: why, and the way out.
Item {
    id: empty
    required property SidebarModel model

    ColumnLayout {
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -12
        width: Math.min(parent.width - 32, implicitWidth)
        spacing: 9

        SymbolIcon {
            Layout.alignment: Qt.AlignHCenter
            name: empty.model.emptySymbol
            size: 26
            color: Theme.quaternary
        }
        Text {
            objectName: "emptyTitle"
            Layout.alignment: Qt.AlignHCenter
            text: empty.model.emptyTitle
            font: Theme.font(12)
            color: Theme.secondary
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            objectName: "probeHint"
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: empty.width - 32
            visible: empty.model.showsProbeHint
            text: "打开服务器详情，点「检测」获取状态。"
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font: Theme.font(10.5)
            color: Theme.tertiary
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        BorderedButton {
            objectName: "emptyAction"
            Layout.alignment: Qt.AlignHCenter
            text: empty.model.emptyActionTitle
            onClicked: empty.model.runEmptyAction()
        }
    }
}
