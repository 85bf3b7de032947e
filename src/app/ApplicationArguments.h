#pragma once

#include <QByteArray>

#include <vector>

// The command line the application object is made with: the process's own, plus the platform
// theme that gives the desktop's own open and save dialogs.
//
// Qt draws native file dialogs only through its platform theme, which it picks once, from the
// desktop's name alone: GNOME and its relatives get GTK's, every other session (a bare X server,
// most tiling desktops, a test display) a theme without dialogs, and Qt Quick's own dialog then
// needs modules a stock install lacks. Qt's portal theme, on the other hand, answers every file
// dialog through the portal and silently cancels it when no portal serves one. So, unless the
// person chose a theme (QT_QPA_PLATFORMTHEME or -platformtheme), ask for the portal's theme when
// the session bus has a portal offering a file chooser, else for GTK's. A missing plugin costs
// nothing: Qt then falls back to its usual choice, and QFileDialog to Qt's own dialog.
class ApplicationArguments {
public:
    ApplicationArguments(int argc, char **argv);
    ApplicationArguments(const ApplicationArguments &) = delete;
    ApplicationArguments &operator=(const ApplicationArguments &) = delete;

    // For QApplication, which keeps both for its whole life.
    int &count() { return m_count; }
    char **values() { return m_pointers.data(); }

    // The theme asked for, or empty when Qt's own choice stands.
    const QByteArray &platformTheme() const { return m_platformTheme; }

    // GTK starts with the application object and probes OpenGL as it opens the display, which
    // on a machine without a GPU driver loads Mesa's LLVM (about 45 MB) for nothing: GTK only
    // draws the file chooser here, without OpenGL. So GDK_GL=disable is set while the object is
    // made (unless the person set GDK_GL); call this once it exists, so that the programs the
    // application starts do not inherit it.
    void applicationCreated();

private:
    std::vector<QByteArray> m_arguments;
    std::vector<char *> m_pointers;
    int m_count = 0;
    QByteArray m_platformTheme;
    bool m_gdkGlDisabled = false;
};
