#pragma once

// GLib before Qt: GDBus headers use "signals" as a name, which Qt defines as a keyword.
#include <gio/gio.h>

#include <QFileInfo>
#include <QProcess>

#include <vector>

#include <unistd.h>

// A Secret Service of the test's own: gnome-keyring-daemon with a fresh, unlocked login keyring
// under the test's temporary XDG folders, on a private session bus. The user's keyring is never
// touched.
class PrivateKeyring {
public:
    // Call first thing in main(): runs this test again inside its own dbus-run-session, which ends
    // the bus (and everything on it) when the test ends.
    static void reexecUnderPrivateBus(int argc, char **argv)
    {
        if (qEnvironmentVariableIsSet("TIDEWICK_PRIVATE_BUS") ||
            !QFileInfo::exists(QStringLiteral("/usr/bin/dbus-run-session")))
            return;
        ::setenv("TIDEWICK_PRIVATE_BUS", "1", 1);
        std::vector<char *> arguments{const_cast<char *>("dbus-run-session"), const_cast<char *>("--")};
        for (int i = 0; i < argc; ++i)
            arguments.push_back(argv[i]);
        arguments.push_back(nullptr);
        ::execv("/usr/bin/dbus-run-session", arguments.data());
    }

    ~PrivateKeyring()
    {
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.kill();
            m_daemon.waitForFinished(5000);
        }
    }

    // Starts the daemon (XDG folders must already point at the test's own); why it cannot, or empty.
    QString start()
    {
        if (!qEnvironmentVariableIsSet("TIDEWICK_PRIVATE_BUS"))
            return QStringLiteral("no private D-Bus session (dbus-run-session is missing)");
        if (!QFileInfo::exists(QStringLiteral("/usr/bin/gnome-keyring-daemon")))
            return QStringLiteral("gnome-keyring-daemon is not installed");
        m_daemon.start(QStringLiteral("/usr/bin/gnome-keyring-daemon"),
                       {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                        QStringLiteral("--components=secrets")});
        if (!m_daemon.waitForStarted(5000))
            return QStringLiteral("gnome-keyring-daemon did not start: ") + m_daemon.errorString();
        m_daemon.write("tidewick-test-keyring");
        m_daemon.closeWriteChannel();
        if (!waitForName("org.freedesktop.secrets", 10000))
            return QStringLiteral(
                "gnome-keyring-daemon did not take org.freedesktop.secrets on the private bus");
        return {};
    }

private:
    // Waits for a name to get an owner on the session bus, without activating anything.
    static bool waitForName(const char *name, int timeoutMs)
    {
        GDBusConnection *bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        if (!bus)
            return false;
        struct State {
            GMainLoop *loop;
            bool appeared = false;
            bool timedOut = false;
        } state{g_main_loop_new(nullptr, false)};
        const guint watch = g_bus_watch_name_on_connection(
            bus, name, G_BUS_NAME_WATCHER_FLAGS_NONE,
            [](GDBusConnection *, const gchar *, const gchar *, gpointer data) {
                auto *s = static_cast<State *>(data);
                s->appeared = true;
                g_main_loop_quit(s->loop);
            },
            nullptr, &state, nullptr);
        const guint timeout = g_timeout_add(
            guint(timeoutMs),
            [](gpointer data) -> gboolean {
                auto *s = static_cast<State *>(data);
                s->timedOut = true;
                g_main_loop_quit(s->loop);
                return G_SOURCE_REMOVE;
            },
            &state);
        g_main_loop_run(state.loop);
        if (!state.timedOut)
            g_source_remove(timeout);
        g_bus_unwatch_name(watch);
        g_main_loop_unref(state.loop);
        g_object_unref(bus);
        return state.appeared;
    }

    QProcess m_daemon;
};
