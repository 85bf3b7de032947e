# The tray icon and its menu of recent servers, and the hand-over from a second launch.
find_package(Qt6 REQUIRED COMPONENTS Network)
target_sources(tidewickcore PRIVATE
    ui/tray/RecentServers.cpp ui/tray/RecentServers.h
    ui/tray/RunningInstance.cpp ui/tray/RunningInstance.h
    ui/tray/TrayIcon.cpp ui/tray/TrayIcon.h
    ui/tray/TrayMenu.cpp ui/tray/TrayMenu.h
)
target_include_directories(tidewickcore PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(tidewickcore PUBLIC Qt6::Network)

# The application's icon, also when it is not installed: the tray and the windows show it.
qt_add_resources(tidewickcore "tidewick_icon"
    PREFIX /tidewick
    BASE ${PROJECT_SOURCE_DIR}/dist
    FILES ${PROJECT_SOURCE_DIR}/dist/dev.kelvar.tidewick.svg
)
