// GLib's headers go first: Qt's keyword macros clash with them.
#include <gio/gio.h>

#include "app/ApplicationArguments.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

#include <cstring>
#include <memory>

namespace {

// How long start-up waits for the portal to say whether it offers a file chooser. A portal that
// has not answered by then is taken as absent, and GTK's dialog serves instead.
constexpr int portalTimeoutMs = 1000;

// The value of Qt's option "-name value" (Qt also takes "--name value").
QByteArray optionValue(int argc, char **argv, const char *name)
{
    for (int i = 1; i + 1 < argc; ++i) {
        const char *argument = argv[i];
        if (std::strncmp(argument, "--", 2) == 0)
            ++argument;
        if (argument[0] == '-' && std::strcmp(argument + 1, name) == 0)
            return argv[i + 1];
    }
    return {};
}

// GTK runs only on X11 and Wayland, and ends the process when it cannot open the display.
bool onDesktopDisplay(int argc, char **argv)
{
    QByteArray platform = optionValue(argc, argv, "platform");
    if (platform.isEmpty())
        platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb") && !platform.startsWith("wayland"))
        return false;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// The session bus as the desktop announces it. Without an announced bus the answer is "none":
// GLib would otherwise start a bus of its own through dbus-launch.
QByteArray sessionBusAddress()
{
    const QByteArray announced = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (!announced.isEmpty())
        return announced;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(QDir(runtime).filePath(QStringLiteral("bus"))).exists())
        return "unix:path=" + QFile::encodeName(QDir(runtime).filePath(QStringLiteral("bus")));
    return {};
}

struct GObjectDeleter {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct GErrorDeleter {
    void operator()(GError *error) const { g_error_free(error); }
};

// Asked before the application object exists, so through GLib's D-Bus client on a connection
// of its own that is closed again at once.
bool portalOffersFileChooser()
{
    const QByteArray address = sessionBusAddress();
    if (address.isEmpty())
        return false;
    GError *rawError = nullptr;
    std::unique_ptr<GDBusConnection, GObjectDeleter> bus(g_dbus_connection_new_for_address_sync(
        address.constData(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &rawError));
    std::unique_ptr<GError, GErrorDeleter> error(rawError);
    if (!bus)
        return false;
    GVariant *reply = g_dbus_connection_call_sync(
        bus.get(), "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
        "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", "org.freedesktop.portal.FileChooser", "version"), G_VARIANT_TYPE("(v)"),
        G_DBUS_CALL_FLAGS_NONE, portalTimeoutMs, nullptr, &rawError);
    error.reset(rawError);
    g_dbus_connection_close_sync(bus.get(), nullptr, nullptr);
    if (!reply)
        return false;
    g_variant_unref(reply);
    return true;
}

QByteArray chosenPlatformTheme(int argc, char **argv)
{
    if (!optionValue(argc, argv, "platformtheme").isEmpty() ||
        !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORMTHEME"))
        return {};
    if (!onDesktopDisplay(argc, argv))
        return {};
    return portalOffersFileChooser() ? QByteArrayLiteral("xdgdesktopportal") : QByteArrayLiteral("gtk3");
}

} // namespace

ApplicationArguments::ApplicationArguments(int argc, char **argv)
    : m_platformTheme(chosenPlatformTheme(argc, argv))
{
    for (int i = 0; i < argc; ++i)
        m_arguments.emplace_back(argv[i]);
    if (!m_platformTheme.isEmpty()) {
        m_arguments.emplace_back("-platformtheme");
        m_arguments.push_back(m_platformTheme);
    }
    for (QByteArray &argument : m_arguments)
        m_pointers.push_back(argument.data());
    m_count = int(m_arguments.size());
    m_pointers.push_back(nullptr);
    if (!m_platformTheme.isEmpty() && !qEnvironmentVariableIsSet("GDK_GL")) {
        qputenv("GDK_GL", "disable");
        m_gdkGlDisabled = true;
    }
}

void ApplicationArguments::applicationCreated()
{
    if (m_gdkGlDisabled)
        qunsetenv("GDK_GL");
    m_gdkGlDisabled = false;
}
