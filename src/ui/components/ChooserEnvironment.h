#pragma once

#include <QByteArray>

#include <optional>

typedef struct _GSettings GSettings;

// What the desktop's file chooser needs from the process while it is open, put back as it was
// when this object goes.
//
// Language: GTK's chooser runs inside this process and translates itself through gettext, which
// follows LANGUAGE. The application speaks Chinese whatever the session's language, so LANGUAGE
// says zh_CN from before the dialog is built until it closes, and only then: programs the
// application starts keep the person's own language.
//
// Hidden files: GTK's chooser (and the portal's GTK chooser) reads whether to show them from
// the person's GTK settings and writes them back when it closes. The setting is switched on
// for the chooser and the person's own value restored afterwards.
class ChooserEnvironment {
public:
    ChooserEnvironment();
    ~ChooserEnvironment();
    ChooserEnvironment(const ChooserEnvironment &) = delete;
    ChooserEnvironment &operator=(const ChooserEnvironment &) = delete;

    // Only for the desktop's chooser: Qt's own dialog shows hidden files by itself.
    void showHiddenFiles();

private:
    std::optional<QByteArray> m_language;
    GSettings *m_gtkSettings = nullptr;
    bool m_hiddenShown = false;
};
