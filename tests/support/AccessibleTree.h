#pragma once

#include "XvfbDisplay.h"
#include "app/TidewickApp.h"

#include <QApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

// The application as a screen reader meets it: the AT-SPI tree that Qt publishes on the
// accessibility bus, read by a separate process through pyatspi (tests/support/accessible_tree.py)
// while the application's event loop keeps answering.
struct AccessibleNode {
    QString role;
    QString name;
    QString description;
    QStringList states;
    QList<AccessibleNode> children;

    bool showing() const { return states.contains(QStringLiteral("showing")); }

    static AccessibleNode fromJson(const QJsonObject &object)
    {
        AccessibleNode node{object.value(u"role").toString(),
                            object.value(u"name").toString(),
                            object.value(u"description").toString(),
                            {},
                            {}};
        for (const QJsonValue &state : object.value(u"states").toArray())
            node.states << state.toString();
        for (const QJsonValue &child : object.value(u"children").toArray())
            node.children << fromJson(child.toObject());
        return node;
    }

    // Every node below this one (depth first) that passes `test`.
    QList<const AccessibleNode *> findAll(const std::function<bool(const AccessibleNode &)> &test) const
    {
        QList<const AccessibleNode *> found;
        for (const AccessibleNode &child : children) {
            if (test(child))
                found << &child;
            found << child.findAll(test);
        }
        return found;
    }

    const AccessibleNode *find(const QString &role, const QString &name) const
    {
        const auto found =
            findAll([&](const AccessibleNode &node) { return node.role == role && node.name == name; });
        return found.isEmpty() ? nullptr : found.first();
    }

    QStringList namesOf(const QString &role) const
    {
        QStringList names;
        for (const AccessibleNode *node : findAll([&](const AccessibleNode &n) { return n.role == role; }))
            names << node->name;
        return names;
    }
};

namespace AccessibleTree {

inline QString reader()
{
    return QStringLiteral(TIDEWICK_TEST_SUPPORT_DIR "/accessible_tree.py");
}

// Why the tree cannot be read here, or empty.
inline QString whyMissing()
{
    if (!qEnvironmentVariableIsSet("TIDEWICK_ACCESSIBILITY_BUS"))
        return QStringLiteral("no private D-Bus session (dbus-run-session is missing)");
    if (!QFileInfo::exists(QStringLiteral("/usr/libexec/at-spi-bus-launcher")))
        return QStringLiteral("at-spi2-core is not installed");
    QProcess probe;
    probe.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import pyatspi")});
    if (!probe.waitForFinished(20000) || probe.exitCode() != 0)
        return QStringLiteral("python3-pyatspi is not installed");
    return {};
}

// This process's tree once `ready` holds for it (the bridge publishes changes as they come, so a
// fresh read may still show the last state for a moment); nothing when it never did.
inline std::optional<AccessibleNode> read(const std::function<bool(const AccessibleNode &)> &ready = {},
                                          int timeoutMs = 20000)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < timeoutMs) {
        QProcess process;
        QSignalSpy finished(&process, &QProcess::finished);
        process.start(QStringLiteral("/usr/bin/python3"),
                      {reader(), QString::number(QCoreApplication::applicationPid())});
        if (!finished.wait(timeoutMs)) {
            process.kill();
            process.waitForFinished();
            return std::nullopt;
        }
        if (process.exitCode() == 0) {
            const AccessibleNode tree =
                AccessibleNode::fromJson(QJsonDocument::fromJson(process.readAllStandardOutput()).object());
            if (!ready || ready(tree))
                return tree;
        }
        QTest::qWait(100);
    }
    return std::nullopt;
}

// Runs this test again inside dbus-run-session, with a runtime folder of its own for the
// accessibility bus, and removes that folder afterwards; returns the test's exit code. Returns
// nothing inside the private session, or where dbus-run-session is missing.
inline std::optional<int> runUnderPrivateBus(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet("TIDEWICK_ACCESSIBILITY_BUS") ||
        !QFileInfo::exists(QStringLiteral("/usr/bin/dbus-run-session")))
        return std::nullopt;
    QTemporaryDir runtime;
    if (!runtime.isValid())
        return std::nullopt;
    const pid_t child = fork();
    if (child == 0) {
        ::setenv("TIDEWICK_ACCESSIBILITY_BUS", "1", 1);
        ::setenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit().constData(), 1);
        std::vector<char *> arguments{const_cast<char *>("dbus-run-session"), const_cast<char *>("--")};
        for (int i = 0; i < argc; ++i)
            arguments.push_back(argv[i]);
        arguments.push_back(nullptr);
        ::execv("/usr/bin/dbus-run-session", arguments.data());
        _exit(127);
    }
    int status = 0;
    while (child > 0 && waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return child > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

} // namespace AccessibleTree

// main() for a test that reads the accessibility tree: a private session bus (the accessibility
// bus starts on it when Qt asks), a private X display, Qt's accessibility always on, then the
// application object with Qt's own platform theme (no desktop file chooser is needed here).
#define TIDEWICK_ACCESSIBILITY_TEST_MAIN(TestObject)                                                         \
    int main(int argc, char **argv)                                                                          \
    {                                                                                                        \
        if (const std::optional<int> exitCode = AccessibleTree::runUnderPrivateBus(argc, argv))              \
            return *exitCode;                                                                                \
        const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");                                          \
        XvfbDisplay display;                                                                                 \
        if (!display.whyMissing().isEmpty()) {                                                               \
            std::fprintf(stderr, "%s: %s\n", qgetenv("CI") == "true" ? "FAIL" : "SKIP",                      \
                         qPrintable(display.whyMissing()));                                                  \
            return qgetenv("CI") == "true" ? 1 : 0;                                                          \
        }                                                                                                    \
        /* The display leaves a bare session; this test needs its bus back. */                               \
        if (!bus.isEmpty())                                                                                  \
            qputenv("DBUS_SESSION_BUS_ADDRESS", bus);                                                        \
        qunsetenv("NO_AT_BRIDGE");                                                                           \
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");                                                    \
        QApplication app(argc, argv);                                                                        \
        TidewickApp::prepareApplication();                                                                   \
        TestObject test;                                                                                     \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&test, argc, argv);                                                              \
    }
