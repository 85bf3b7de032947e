# The shared theme, small views, icons and the wrapping layout used by every view.
target_sources(tidewickcore PRIVATE
    ui/components/Appearance.cpp ui/components/Appearance.h
    ui/components/Contrast.cpp ui/components/Contrast.h
    ui/components/ChooserEnvironment.cpp ui/components/ChooserEnvironment.h
    ui/components/DesktopColorScheme.cpp ui/components/DesktopColorScheme.h
    ui/components/FeedbackToast.cpp ui/components/FeedbackToast.h
    ui/components/FileChooser.cpp ui/components/FileChooser.h
    ui/components/FlowLayout.cpp ui/components/FlowLayout.h
    ui/components/IconTable.cpp ui/components/IconTable.h
    ui/components/RelativeTime.cpp ui/components/RelativeTime.h
    ui/components/ReadOnlyTextKeys.cpp ui/components/ReadOnlyTextKeys.h
    ui/components/RecordLabels.cpp ui/components/RecordLabels.h
    ui/components/RecordTypes.h
    ui/components/MinuteClock.cpp ui/components/MinuteClock.h
    ui/components/SymbolIcon.cpp ui/components/SymbolIcon.h
)
target_link_libraries(tidewickcore PUBLIC Qt6::DBus PkgConfig::GIO)

qt_add_resources(tidewickcore "symbol_icons"
    PREFIX /icons
    BASE ui/components/icons
    FILES
        ui/components/icons/checkmark.circle.svg
        ui/components/icons/chevron.up.chevron.down.svg
        ui/components/icons/cylinder.split.1x2.svg
        ui/components/icons/ellipsis.circle.svg
        ui/components/icons/exclamationmark.triangle.svg
        ui/components/icons/line.3.horizontal.decrease.circle.svg
        ui/components/icons/server.rack.svg
        ui/components/icons/square.stack.3d.up.svg
        ui/components/icons/waveform.path.ecg.svg
        ui/components/icons/xmark.circle.fill.svg
)

set_source_files_properties(ui/components/Theme.qml PROPERTIES QT_QML_SINGLETON_TYPE TRUE)
list(APPEND TIDEWICK_QML_FILES
    ui/components/AlertDialog.qml
    ui/components/BorderedButton.qml
    ui/components/BrandMark.qml
    ui/components/CheckToggle.qml
    ui/components/ChoiceBox.qml
    ui/components/EnvPill.qml
    ui/components/HoverTip.qml
    ui/components/IconButton.qml
    ui/components/IconTile.qml
    ui/components/LazyMenu.qml
    ui/components/PopupMenu.qml
    ui/components/PopupMenuItem.qml
    ui/components/SoftShadow.qml
    ui/components/StatusDot.qml
    ui/components/Theme.qml
    ui/components/ToastView.qml
    ui/components/ToggleSwitch.qml
    ui/components/ValueSlider.qml
)
