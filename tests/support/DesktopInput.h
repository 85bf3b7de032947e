#pragma once

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QString>
#include <QStringList>

#include <optional>

// Acts on the X display as a person would, through xdotool (XTEST input), for windows QTest
// cannot reach because Qt did not draw them: the desktop's file chooser. The event loop keeps
// turning while xdotool runs, so the application answers the input as it arrives.
namespace DesktopInput {

// xdotool's output, or nothing when it failed or had not finished after `timeoutMs`.
inline std::optional<QString> xdotool(const QStringList &arguments, int timeoutMs = 10000)
{
    QProcess process;
    QSignalSpy finished(&process, &QProcess::finished);
    process.start(QStringLiteral("xdotool"), arguments);
    if (!finished.wait(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning().noquote() << "xdotool" << arguments << process.readAllStandardError();
        return std::nullopt;
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The id of the shown window titled exactly `title`, once it appears; empty when none did.
inline QString waitForWindow(const QString &title, int timeoutMs = 10000)
{
    const std::optional<QString> found =
        xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                 QStringLiteral("--name"), u'^' + title + u'$'},
                timeoutMs);
    return found ? found->section(u'\n', 0, 0).trimmed() : QString();
}

// Gives the window the keyboard (there is no window manager to do it).
inline bool focus(const QString &window)
{
    return xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}).has_value();
}

inline bool type(const QString &text)
{
    return xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text})
        .has_value();
}

// Keys in xdotool's names: "Return", "Escape", "ctrl+a".
inline bool key(const QString &keys)
{
    return xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("20"), keys})
        .has_value();
}

// The whole screen as a PNG under <build>/screenshots, whoever drew it; the path, or empty.
inline QString grabScreen(const QString &name)
{
    const QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(0);
    const QString folder = QStringLiteral(TIDEWICK_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    const QString path = folder + u'/' + name + QStringLiteral(".png");
    return !picture.isNull() && picture.save(path) ? path : QString();
}

} // namespace DesktopInput
