# The tray icon and its menu of recent servers.
target_sources(tidewickcore PRIVATE
    ui/tray/RecentServers.cpp ui/tray/RecentServers.h
    ui/tray/TrayIcon.cpp ui/tray/TrayIcon.h
    ui/tray/TrayMenu.cpp ui/tray/TrayMenu.h
)

# The application's icon, also when it is not installed: the tray and the windows show it.
qt_add_resources(tidewickcore "tidewick_icon"
    PREFIX /tidewick
    BASE ${PROJECT_SOURCE_DIR}/dist
    FILES ${PROJECT_SOURCE_DIR}/dist/dev.kelvar.tidewick.svg
)
