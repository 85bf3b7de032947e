import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tidewick

// Everything about one server: identity and actions, live status with the probe, notes, the
// information grid, recent sessions and the delete button. The pane keeps one detail and hands it
// each server it shows; every new server starts afresh: menus, alerts and sheets closed, scrolled
// to the top, and its own automatic probe.
Item {
    id: detail
    required property Server server

    objectName: "serverDetail"

    function connect() { App.store.openTerminal(detail.server) }
    function connectInNewWindow() { App.terminalWindows.open(detail.server) }
    function copyCommand() { actions.copy(detail.server.sshCommand, "已复制 ssh 命令") }
    function edit() {
        App.store.editingServer = detail.server
        App.store.isEditorPresented = true
    }
    function probe() { probeRunner.probe(detail.server) }

    // The server the detail last started for; null until it is complete.
    property Server startedFor: null

    function startAfresh() {
        startedFor = server
        moreMenu.close()
        deleteConfirm.close()
        recordsSheet.active = false
        noteReader.active = false
        scroll.contentItem.contentY = 0
        probeRunner.moveOn()
        if (App.settings.autoProbeOnDetailOpen)
            probe()
    }

    Component.onCompleted: {
        startedFor = server
        if (App.settings.autoProbeOnDetailOpen)
            probe()
    }
    onServerChanged: if (startedFor !== null && startedFor !== server) startAfresh()

    ServerDetailModel {
        id: info
        server: detail.server
    }
    DetailActions {
        id: actions
        store: App.store
        context: App.context
    }
    ProbeRunner {
        id: probeRunner
        objectName: "probeRunner"
        store: App.store
        context: App.context
    }

    // The detail is disabled under a terminal pane, and so are these.
    Shortcut { sequences: ["Ctrl+Return", "Ctrl+Enter"]; enabled: detail.enabled; onActivated: detail.connect() }
    Shortcut { sequences: ["Ctrl+Shift+Return", "Ctrl+Shift+Enter"]; enabled: detail.enabled; onActivated: detail.connectInNewWindow() }
    Shortcut { sequence: "Ctrl+Alt+C"; enabled: detail.enabled; onActivated: detail.copyCommand() }
    Shortcut { sequence: "Ctrl+E"; enabled: detail.enabled; onActivated: detail.edit() }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Header
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 28
            Layout.rightMargin: 28
            Layout.topMargin: 20
            Layout.bottomMargin: 20
            spacing: 18

            // Identity: takes what the actions leave; the name and the subtitle elide instead of
            // pushing the actions out of the pane (the host in the middle, the system at its end).
            ColumnLayout {
                Layout.alignment: Qt.AlignTop
                Layout.fillWidth: true
                spacing: 7

                RowLayout {
                    spacing: 8
                    EnvPill { environment: detail.server.environmentRaw; label: detail.server.environmentShortLabel }
                    Text {
                        objectName: "lastConnection"
                        text: info.lastConnectionLine
                        font: Theme.font(10.5)
                        color: Theme.tertiary
                        Accessible.name: text
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 9
                    Text {
                        objectName: "serverName"
                        Layout.fillWidth: true
                        Layout.maximumWidth: Math.ceil(implicitWidth)
                        text: detail.server.name
                        font: Theme.font(22, Font.DemiBold, -0.35)
                        color: Theme.primary
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    StatusDot { connectionState: detail.server.connectionStateName; size: 7 }
                    Item { Layout.fillWidth: true }
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.maximumWidth: Math.ceil(implicitWidth)
                        spacing: 2
                        CopyText {
                            Layout.fillWidth: true
                            Layout.minimumWidth: Math.min(implicitWidth, 28)
                            Layout.maximumWidth: Math.ceil(implicitWidth)
                            text: detail.server.username
                            elide: Text.ElideRight
                            hint: "点击复制登录用户"
                            onClicked: actions.copy(detail.server.username, "已复制登录用户")
                        }
                        // A lone thin glyph reads fainter than words in the same colour.
                        HeaderText { text: "@"; color: Theme.primary }
                        CopyText {
                            objectName: "hostButton"
                            Layout.fillWidth: true
                            Layout.minimumWidth: Math.min(implicitWidth, 60)
                            Layout.maximumWidth: Math.ceil(implicitWidth)
                            text: detail.server.host
                            elide: Text.ElideMiddle
                            hint: "点击复制主机地址"
                            onClicked: actions.copy(detail.server.host, "已复制主机地址")
                        }
                    }
                    SepDot {}
                    HeaderText { text: "port " + detail.server.port } // qmllint disable type
                    SepDot { visible: info.routeText.length > 0 }
                    HeaderText {
                        objectName: "jumpRoute"
                        visible: info.routeText.length > 0
                        Layout.fillWidth: true
                        Layout.minimumWidth: Math.min(implicitWidth, 60)
                        Layout.maximumWidth: Math.ceil(implicitWidth)
                        text: info.routeText
                        elide: Text.ElideRight
                        Accessible.name: info.routeChainText
                        MouseArea { id: routeArea; anchors.fill: parent; hoverEnabled: true }
                        HoverTip { text: info.routeChainText; hovered: routeArea.containsMouse }
                    }
                    SepDot {}
                    HeaderText {
                        objectName: "osVersion"
                        Layout.fillWidth: true
                        Layout.minimumWidth: Math.min(implicitWidth, 60)
                        Layout.maximumWidth: Math.ceil(implicitWidth)
                        text: info.systemText
                        elide: Text.ElideRight
                    }
                    Item { Layout.fillWidth: true }
                }
            }

            // The actions keep their size; the identity gives way.
            RowLayout {
                Layout.alignment: Qt.AlignTop
                Layout.fillWidth: false
                Layout.minimumWidth: implicitWidth
                spacing: 8
                BorderedButton {
                    objectName: "connectButton"
                    text: "连接"
                    symbol: "terminal"
                    prominent: true
                    toolTip: "在右侧打开终端 (Ctrl+Enter)"
                    onClicked: detail.connect()
                }
                BorderedButton {
                    objectName: "copyButton"
                    text: "复制"
                    symbol: "doc.on.doc"
                    toolTip: "复制 ssh 命令 (Ctrl+Alt+C)"
                    onClicked: detail.copyCommand()
                }
                BorderedButton {
                    objectName: "editButton"
                    text: "编辑"
                    symbol: "square.and.pencil"
                    toolTip: "编辑服务器 (Ctrl+E)"
                    onClicked: detail.edit()
                }
                IconButton {
                    id: moreButton
                    objectName: "moreButton"
                    symbol: "ellipsis.circle"
                    toolTip: "更多"
                    iconSize: 14
                    onClicked: moreMenu.popup(moreButton, 0, moreButton.height + 4)
                }
            }
        }

        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.hairline }

        ScrollView {
            id: scroll
            objectName: "detailScroll"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            ScrollBar.vertical.policy: ScrollBar.AsNeeded

            // A control the Tab key reaches below the fold scrolls into sight.
            Connections {
                target: detail.Window.window
                function onActiveFocusItemChanged() {
                    const flickable = scroll.contentItem as Flickable
                    const focused = detail.Window.activeFocusItem
                    if (!focused || !focused.activeFocusOnTab)
                        return
                    let inside = focused
                    while (inside && inside !== flickable.contentItem)
                        inside = inside.parent
                    if (!inside)
                        return
                    const top = focused.mapToItem(flickable.contentItem, 0, 0).y - 12
                    const bottom = top + focused.height + 24
                    if (top < flickable.contentY)
                        flickable.contentY = Math.max(0, top)
                    else if (bottom > flickable.contentY + flickable.height)
                        flickable.contentY = Math.min(bottom - flickable.height, flickable.contentHeight - flickable.height)
                }
            }

            ColumnLayout {
                width: scroll.availableWidth
                spacing: 12

                // Status strip
                RowLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 28
                    Layout.rightMargin: 28
                    Layout.topMargin: 16
                    spacing: 16

                    StripItem {
                        title: "状态"
                        RowLayout {
                            spacing: 6
                            StatusDot { connectionState: detail.server.connectionStateName; size: 7 }
                            Text {
                                text: info.stateText
                                font: Theme.font(12.8, Font.Medium)
                                color: info.stateKnown ? Theme.primary : Theme.secondary
                                Accessible.role: Accessible.StaticText
                                Accessible.name: "状态：" + text
                            }
                        }
                    }
                    StripBar {}
                    StripItem {
                        title: "延时"
                        RowLayout {
                            spacing: 6
                            Text {
                                objectName: "latency"
                                text: detail.server.latencyText
                                font: Theme.font(12.8, Font.Medium)
                                color: info.probedWithoutAnswer ? Theme.productionText : Theme.secondary
                                Accessible.role: Accessible.StaticText
                                Accessible.name: "延时：" + text
                            }
                            // The first jump host was measured in place of this server.
                            Text {
                                objectName: "probeRoute"
                                visible: text.length > 0
                                text: detail.server.probeRouteText
                                font: Theme.font(10.5)
                                color: Theme.secondary
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                            }
                        }
                    }
                    StripBar {}
                    StripItem {
                        title: "认证"
                        Text {
                            text: info.authModeText
                            font: Theme.font(12.8, Font.Medium)
                            color: Theme.primary
                            Accessible.role: Accessible.StaticText
                            Accessible.name: "认证：" + text
                        }
                    }
                    StripBar {}
                    StripItem {
                        Layout.fillWidth: true
                        Layout.minimumWidth: Math.min(implicitWidth, 48)
                        Layout.maximumWidth: Math.ceil(implicitWidth)
                        title: "负责人"
                        Text {
                            width: parent.width
                            elide: Text.ElideRight
                            text: info.ownerText
                            font: Theme.font(12.8, Font.Medium)
                            color: info.hasOwner ? Theme.primary : Theme.secondary
                            Accessible.role: Accessible.StaticText
                            Accessible.name: "负责人：" + text
                        }
                    }
                    Item { Layout.fillWidth: true }
                    Button {
                        id: probeButton
                        objectName: "probeButton"
                        Layout.minimumWidth: implicitWidth
                        Layout.rightMargin: 14
                        implicitHeight: 24
                        leftPadding: 8
                        rightPadding: 8
                        enabled: !probeRunner.isProbing
                        hoverEnabled: true
                        Accessible.name: "检测"
                        Accessible.onPressAction: probeButton.clicked()
                        HoverTip {
                            text: "手动检测一次连通性与时延"
                            hovered: probeButton.hovered
                            pressed: probeButton.pressed
                        }
                        onClicked: detail.probe()
                        background: Rectangle {
                            radius: 6
                            color: probeButton.down ? Theme.surfaceStrong : probeButton.hovered ? Theme.surface : "transparent"
                        }
                        contentItem: RowLayout {
                            spacing: 5
                            opacity: probeRunner.isProbing ? 0 : 1
                            SymbolIcon { name: "waveform.path.ecg"; size: 12; color: Theme.accent }
                            Text { text: "检测"; font: Theme.font(12); color: Theme.accentText }
                        }
                        BusyIndicator {
                            anchors.centerIn: parent
                            width: 16
                            height: 16
                            running: probeRunner.isProbing
                            visible: running
                        }
                    }
                }

                DetailCard {
                    Layout.fillWidth: true
                    Layout.leftMargin: 28
                    Layout.rightMargin: 28
                    title: "作用与说明"
                    icon: "doc.text"
                    actionTitle: "编辑"
                    onAction: detail.edit()

                    Loader {
                        width: parent.width
                        sourceComponent: info.hasNotes ? notesView : noNotes
                    }
                    // Made by a Loader, which in Qt 6.4 cannot make a bound component: the linter cannot
                    // see this file's ids in what it makes (silenced line by line). Qt 6.4's linter does
                    // not know 64-bit integers or lists of our records either (silenced where read).
                    Component {
                        id: notesView
                        MarkdownView {
                            objectName: "notes"
                            text: detail.server.notes // qmllint disable unqualified
                            onReadAll: noteReader.active = true // qmllint disable unqualified
                        }
                    }
                    Component {
                        id: noNotes
                        ColumnLayout {
                            spacing: 9
                            Text {
                                text: "写清楚这台机器的作用、能不能重启、日志在哪。"
                                font: Theme.font(12.8)
                                color: Theme.secondary
                            }
                            BorderedButton { text: "添加说明"; onClicked: detail.edit() } // qmllint disable unqualified
                        }
                    }
                }

                DetailCard {
                    Layout.fillWidth: true
                    Layout.leftMargin: 28
                    Layout.rightMargin: 28
                    title: "基础信息"
                    icon: "info.circle"

                    ColumnLayout {
                        width: parent.width
                        spacing: 0

                        GridLayout {
                            Layout.fillWidth: true
                            columns: 3
                            rowSpacing: 14
                            columnSpacing: 12
                            InfoItem { title: "主机地址"; value: detail.server.host; monospaced: true }
                            InfoItem { title: "域名"; value: info.domainText; monospaced: true }
                            InfoItem { title: "端口 / 用户"; value: detail.server.port + " · " + detail.server.username; monospaced: true } // qmllint disable type
                            InfoItem { title: "分组"; value: info.groupText }
                            InfoItem { title: "负责人"; value: info.ownerText }
                            InfoItem { title: "所在地域"; value: info.regionText }
                            InfoItem { title: "系统版本"; value: info.osVersionText }
                            InfoItem {
                                objectName: "expiry"
                                title: "到期时间"
                                value: info.expiryText
                                valueColor: info.expired ? Theme.stagingText : Theme.primary
                            }
                            InfoItem { title: "最近连接"; value: info.lastConnectionText }
                            InfoItem {
                                objectName: "jumpRouteItem"
                                visible: info.routeText.length > 0
                                title: "跳板机"
                                value: info.routeText
                                fullText: info.routeChainText
                            }
                        }
                        FlowLayout {
                            Layout.fillWidth: true
                            Layout.topMargin: 14
                            visible: detail.server.tags.length > 0 // qmllint disable type
                            spacing: 6
                            lineSpacing: 6
                            Repeater {
                                model: detail.server.tags // qmllint disable type
                                Rectangle {
                                    id: tag
                                    required property Tag modelData
                                    implicitWidth: chip.implicitWidth + 16
                                    implicitHeight: chip.implicitHeight + 5
                                    radius: 6
                                    color: Theme.surfaceStrong
                                    border.color: Theme.hairline
                                    border.width: 1
                                    Text {
                                        id: chip
                                        anchors.centerIn: parent
                                        text: "#" + tag.modelData.name
                                        font: Theme.font(10.8)
                                        color: Theme.secondary
                                        Accessible.name: text
                                    }
                                }
                            }
                        }
                        RowLayout {
                            objectName: "keyRow"
                            Layout.topMargin: 10
                            visible: info.keyPath.length > 0
                            spacing: 6
                            Text { text: "私钥"; font: Theme.font(11.2); color: Theme.tertiary }
                            Text {
                                Layout.fillWidth: true
                                text: info.keyPath
                                font: Theme.monospaceFont(11.2)
                                color: Theme.secondary
                                elide: Text.ElideMiddle
                                Accessible.role: Accessible.StaticText
                                Accessible.name: "私钥：" + text
                            }
                        }
                    }
                }

                DetailCard {
                    Layout.fillWidth: true
                    Layout.leftMargin: 28
                    Layout.rightMargin: 28
                    title: "最近连接"
                    icon: "clock"
                    actionTitle: "全部记录"
                    onAction: recordsSheet.active = true

                    ColumnLayout {
                        width: parent.width
                        spacing: 0
                        Text {
                            visible: info.recentSessions.length === 0 // qmllint disable type
                            Layout.fillWidth: true
                            text: "还没有连接记录。连接服务器后会自动记录时间与时长。"
                            font: Theme.font(12.2)
                            color: Theme.secondary
                            wrapMode: Text.Wrap
                        }
                        Repeater {
                            objectName: "recentSessions"
                            model: info.recentSessions // qmllint disable type
                            ColumnLayout {
                                id: session
                                required property SessionRecord modelData
                                required property int index
                                Layout.fillWidth: true
                                spacing: 0
                                Rectangle { visible: session.index > 0; Layout.fillWidth: true; implicitHeight: 1; color: Theme.hairline }
                                RowLayout {
                                    Layout.fillWidth: true
                                    Layout.topMargin: 6
                                    Layout.bottomMargin: 6
                                    spacing: 10
                                    IconTile { systemName: "terminal"; size: 20 }
                                    ColumnLayout {
                                        spacing: 1
                                        Text { text: DetailFormat.startText(session.modelData.startedAt, false); font: Theme.font(11.8); color: Theme.primary }
                                        Text { text: DetailFormat.durationText(session.modelData.durationSeconds); font: Theme.font(10.4); color: Theme.tertiary }
                                    }
                                    Item { Layout.fillWidth: true }
                                    Text {
                                        text: DetailFormat.exitText(session.modelData.exitCode, false)
                                        font: Theme.monospaceFont(10)
                                        color: session.modelData.exitCode === 0 ? Theme.successText : Theme.productionText
                                    }
                                }
                            }
                        }
                    }
                }

                RowLayout {
                    Layout.leftMargin: 28
                    Layout.topMargin: 4
                    BorderedButton {
                        objectName: "deleteButton"
                        text: "删除服务器"
                        symbol: "trash"
                        destructive: true
                        onClicked: deleteConfirm.open()
                    }
                }
                Item { implicitHeight: 10 }
            }
        }
    }

    PopupMenu {
        id: moreMenu
        objectName: "moreMenu"
        implicitWidth: 200
        PopupMenuItem {
            objectName: "connectInNewWindow"
            text: "在新窗口中连接"
            shortcutText: "Ctrl+Shift+Enter"
            onTriggered: detail.connectInNewWindow()
        }
        MenuSeparator {}
        PopupMenuItem { text: "复制主机地址"; onTriggered: actions.copy(detail.server.host, "已复制主机地址") }
        PopupMenuItem { text: "复制登录用户"; onTriggered: actions.copy(detail.server.username, "已复制登录用户") }
        PopupMenuItem {
            objectName: "copyKeyPath"
            text: "复制私钥路径"
            visible: info.keyPath.length > 0
            height: visible ? implicitHeight : 0
            onTriggered: actions.copy(info.keyPath, "已复制私钥路径")
        }
        MenuSeparator {}
        PopupMenuItem {
            text: "删除服务器"
            destructive: true
            onTriggered: deleteConfirm.open()
        }
    }

    AlertDialog {
        id: deleteConfirm
        objectName: "deleteConfirm"
        title: "删除 " + detail.server.name + "？"
        // Read when it opens: other servers may have named this one as their jump host meanwhile.
        message: visible ? actions.deleteMessage(detail.server) : ""
        confirmText: "删除"
        destructive: true
        onAccepted: actions.deleteServer(detail.server)
    }

    // The sheets are made when asked for and dropped when closed: a server with many records or a
    // large note costs nothing until then.
    SheetLoader {
        id: recordsSheet
        sourceComponent: SessionRecordsSheet { detail: info } // qmllint disable unqualified
    }
    SheetLoader {
        id: noteReader
        sourceComponent: NoteReaderSheet { server: detail.server } // qmllint disable unqualified
    }

    component SheetLoader: Loader {
        id: sheetLoader
        active: false
        onLoaded: (item as Popup).open()
        Connections {
            target: sheetLoader.item
            // Not within the popup's own signal: it is destroyed after it has finished closing.
            // (Qt 6.4 describes Qt.callLater to the linter as a property, not a function.)
            function onClosed() { Qt.callLater(sheetLoader.deactivate) } // qmllint disable type
        }
        function deactivate() { active = false }
    }
    component HeaderText: Text {
        font: Theme.monospaceFont(11.5)
        color: Theme.secondary
        Accessible.name: text
    }
    component CopyText: HeaderText {
        id: copyText
        property string hint
        signal clicked()
        Accessible.role: Accessible.Button
        Accessible.onPressAction: copyText.clicked()
        MouseArea {
            id: area
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: copyText.clicked()
        }
        HoverTip {
            // An elided value is shown whole above the hint.
            text: copyText.truncated ? copyText.text + "\n" + copyText.hint : copyText.hint
            hovered: area.containsMouse
            pressed: area.pressed
        }
    }
    // A caption over one value; only the owner gives way when the strip is short of room.
    component StripItem: ColumnLayout {
        id: strip
        property string title
        default property alias value: holder.data
        Layout.fillWidth: false
        Layout.minimumWidth: implicitWidth
        spacing: 4
        Text { text: strip.title; font: Theme.font(10.5); color: Theme.tertiary }
        Item {
            id: holder
            Layout.fillWidth: true
            implicitWidth: children.length > 0 ? children[0].implicitWidth : 0
            implicitHeight: children.length > 0 ? children[0].implicitHeight : 0
        }
    }
    component StripBar: Rectangle { implicitWidth: 1; implicitHeight: 26; color: Theme.hairline }
    component InfoItem: ColumnLayout {
        id: infoItem
        property string title
        property string value
        // The value in full, for the hover text and the screen reader, when the shown one is short.
        property string fullText
        property bool monospaced: false
        property color valueColor: Theme.primary
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        spacing: 3
        Text { text: infoItem.title; font: Theme.font(10.5); color: Theme.tertiary }
        Text {
            Layout.fillWidth: true
            text: infoItem.value
            font: infoItem.monospaced ? Theme.monospaceFont(11.2) : Theme.font(12.2)
            color: infoItem.valueColor
            elide: Text.ElideRight
            Accessible.role: Accessible.StaticText
            Accessible.name: infoItem.title + "：" + (infoItem.fullText.length > 0 ? infoItem.fullText : text)
            MouseArea { id: valueArea; anchors.fill: parent; hoverEnabled: infoItem.fullText.length > 0 }
            HoverTip { text: infoItem.fullText; hovered: valueArea.containsMouse }
        }
    }
}
