# The settings window: preferences, the database file, backups, and the way to the SSH import.
target_sources(tidewickcore PRIVATE
    ui/settings/FileReveal.cpp ui/settings/FileReveal.h
    ui/settings/PreferenceChoices.cpp ui/settings/PreferenceChoices.h
    ui/settings/SettingsActions.cpp ui/settings/SettingsActions.h
)

list(APPEND TIDEWICK_QML_FILES
    ui/settings/AppearancePicker.qml
    ui/settings/SettingsSection.qml
    ui/settings/SettingsWindow.qml
)
