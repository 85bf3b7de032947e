import QtQuick
import QtQuick.Layouts
import Tidewick

// What the detail shows without a displayed server: a hint to select one, the way out of filters
// that leave nothing, or the first steps when there is no server at all.
Item {
    id: empty
    property bool hasAnyServer: false

    readonly property string situation: !hasAnyServer ? "none"
                                      : (App.store.preventsAutoSelection && App.store.selectedServer === null) ? "awaiting"
                                      : "filtered"

    objectName: "emptyDetail"

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 60, 360)
        spacing: 10

        SymbolIcon {
            Layout.alignment: Qt.AlignHCenter
            visible: empty.situation !== "none"
            name: empty.situation === "awaiting" ? "sidebar.left" : "line.3.horizontal.decrease.circle"
            size: 30
            color: Theme.secondary
        }
        BrandMark {
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: 4
            visible: empty.situation === "none"
            size: 56
        }
        Text {
            objectName: "detailEmptyTitle"
            Layout.alignment: Qt.AlignHCenter
            text: empty.situation === "none" ? "还没有服务器"
                : empty.situation === "awaiting" ? "选择一台服务器" : "没有匹配的服务器"
            font: Theme.font(17, Font.DemiBold)
            color: Theme.primary
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: empty.situation === "none" ? "添加第一台服务器，写清它的用途，之后一键连上去。"
                : empty.situation === "awaiting" ? "从左侧列表选择一台机器，查看用途、状态与最近连接。"
                : App.store.quickFilter === "online" ? "还没有探活结果。打开服务器详情，点「检测」获取状态。"
                : "换一个分组或标签，或者清空搜索条件再看看。"
            font: Theme.font(12.5)
            color: Theme.secondary
            Accessible.name: text
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 4
            spacing: 8
            visible: empty.situation !== "awaiting"
            BorderedButton {
                objectName: "clearFilters"
                visible: empty.situation === "filtered"
                text: "清除筛选"
                onClicked: App.store.clearFilters()
            }
            BorderedButton {
                objectName: "emptyNewServer"
                visible: empty.situation === "none"
                text: "新增服务器"
                prominent: true
                onClicked: {
                    App.store.editingServer = null
                    App.store.isEditorPresented = true
                }
            }
            BorderedButton {
                visible: empty.situation === "none"
                text: "从 SSH 配置导入"
                onClicked: App.store.isSSHImportPresented = true
            }
        }
    }
}
