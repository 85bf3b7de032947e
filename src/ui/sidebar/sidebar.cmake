# The sidebar: groups, tags, quick filters and the server list, with the rules behind them.
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc icu-i18n)

target_sources(tidewickcore PRIVATE
    ui/sidebar/GroupEditor.cpp ui/sidebar/GroupEditor.h
    ui/sidebar/GroupRowsModel.cpp ui/sidebar/GroupRowsModel.h
    ui/sidebar/ProbeAllModel.cpp ui/sidebar/ProbeAllModel.h
    ui/sidebar/SidebarModel.cpp ui/sidebar/SidebarModel.h
    ui/sidebar/SidebarRules.cpp ui/sidebar/SidebarRules.h
    ui/sidebar/VisibleServersModel.cpp ui/sidebar/VisibleServersModel.h
)
target_link_libraries(tidewickcore PUBLIC PkgConfig::ICU)

list(APPEND TIDEWICK_QML_FILES
    ui/sidebar/FilterChip.qml
    ui/sidebar/GroupDeleteAlert.qml
    ui/sidebar/GroupNameAlert.qml
    ui/sidebar/GroupRow.qml
    ui/sidebar/GroupSection.qml
    ui/sidebar/ServerList.qml
    ui/sidebar/ServerListEmptyState.qml
    ui/sidebar/ServerRow.qml
    ui/sidebar/ServerSection.qml
    ui/sidebar/Sidebar.qml
    ui/sidebar/SidebarFooter.qml
    ui/sidebar/TagFilterChip.qml
)
