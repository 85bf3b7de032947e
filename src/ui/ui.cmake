# The views, one folder per role; each folder's fragment adds its QML files and view models.
# The desktop application above them wires the windows, the tray and the start-up together.
target_sources(tidewickcore PRIVATE ui/DesktopApp.cpp ui/DesktopApp.h)
foreach(view IN ITEMS components window sidebar detail terminal editor palette settings import tray)
    include(${CMAKE_CURRENT_LIST_DIR}/${view}/${view}.cmake)
endforeach()
