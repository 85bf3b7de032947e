import QtQuick
import Tidewick

// The environment's short label on a tinted rounded rectangle.
Rectangle {
    id: pill
    property string environment: "dev"   // the raw value of the server's environment
    property string label: ""             // its short label ("生产", "测试", …)

    readonly property color tint: Theme.environmentColor(environment)
    implicitWidth: text.implicitWidth + 12
    implicitHeight: text.implicitHeight + 3
    radius: 4
    color: Theme.withAlpha(tint, 0.13)

    Accessible.role: Accessible.StaticText
    Accessible.name: label

    Text {
        id: text
        anchors.centerIn: parent
        text: pill.label
        color: Theme.environmentTextColor(pill.environment)
        font: Theme.font(9.5, Font.DemiBold)
    }
}
