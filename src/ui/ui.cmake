# The views, one folder per role; each folder's fragment adds its QML files and view models.
foreach(view IN ITEMS components window sidebar detail terminal editor palette settings import tray)
    include(${CMAKE_CURRENT_LIST_DIR}/${view}/${view}.cmake)
endforeach()
