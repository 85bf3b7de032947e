# The command palette and the ranking behind it.
target_sources(tidewickcore PRIVATE
    ui/palette/PaletteModel.cpp ui/palette/PaletteModel.h
    ui/palette/PaletteRanking.cpp ui/palette/PaletteRanking.h
)

list(APPEND TIDEWICK_QML_FILES
    ui/palette/CommandPalette.qml
    ui/palette/PaletteKeyHint.qml
    ui/palette/PaletteRow.qml
)
