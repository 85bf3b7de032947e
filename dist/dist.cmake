# What `make install` puts on the desktop: the program, its menu entry, its icon and its
# AppStream description; and a test that installs into a temporary DESTDIR and validates them.
include(GNUInstallDirs)

install(TARGETS tidewick RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/dev.kelvar.tidewick.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/dev.kelvar.tidewick.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/dev.kelvar.tidewick.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

add_test(NAME desktop_install COMMAND ${CMAKE_CURRENT_LIST_DIR}/check-install.sh ${CMAKE_BINARY_DIR})
set_tests_properties(desktop_install PROPERTIES LABELS install)
