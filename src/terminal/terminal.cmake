# The terminal emulator item: libvterm state, our own screen and scrollback, keyboard, selection, renderer.
pkg_check_modules(VTERM REQUIRED IMPORTED_TARGET vterm)

target_sources(tidewickcore PRIVATE
    terminal/TerminalBoxDrawing.cpp terminal/TerminalBoxDrawing.h
    terminal/TerminalCell.h
    terminal/TerminalEmulator.cpp terminal/TerminalEmulator.h
    terminal/TerminalFind.cpp terminal/TerminalFind.h
    terminal/TerminalFindAccessible.cpp terminal/TerminalFindAccessible.h
    terminal/TerminalKeyboard.cpp terminal/TerminalKeyboard.h
    terminal/TerminalLine.cpp terminal/TerminalLine.h
    terminal/TerminalPackedLine.cpp terminal/TerminalPackedLine.h
    terminal/TerminalReflow.cpp terminal/TerminalReflow.h
    terminal/TerminalRenderer.cpp terminal/TerminalRenderer.h
    terminal/TerminalScreen.cpp terminal/TerminalScreen.h
    terminal/TerminalScrollback.cpp terminal/TerminalScrollback.h
    terminal/TerminalSelection.cpp terminal/TerminalSelection.h
    terminal/TerminalStreamRewriter.cpp terminal/TerminalStreamRewriter.h
    terminal/TerminalText.h
    terminal/TerminalTheme.cpp terminal/TerminalTheme.h
    terminal/TerminalView.cpp terminal/TerminalView.h
    terminal/TerminalViewFind.cpp
    terminal/TerminalViewKeys.cpp
    terminal/TerminalViewMouse.cpp
    terminal/TerminalViewPaint.cpp
    terminal/TerminalViewSelection.cpp
)
target_link_libraries(tidewickcore PUBLIC PkgConfig::VTERM)
