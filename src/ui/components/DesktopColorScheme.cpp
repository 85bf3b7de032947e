/*
 * Tracks whether the desktop prefers dark. It starts from the palette, filters application palette
 * changes, and asks the portal asynchronously for its color-scheme while also subscribing to
 * SettingChanged. Once the portal answers, its value decides and palette changes are ignored; a
 * no-preference answer reads the palette at that moment. Every path goes through setPrefersDark(),
 * which emits only on change.
 */
#include "ui/components/DesktopColorScheme.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

// The portal wraps the value in one or two variants, depending on its version.
uint unwrap(QVariant value)
{
    // Each layer may wrap another variant. The loop stops at the first plain value, whose toUInt()
    // gives the scheme, or 0 (no preference) when it is not numeric.
    while (value.canConvert<QDBusVariant>() && value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value.toUInt();
}

} // namespace

DesktopColorScheme::DesktopColorScheme(QObject *parent) : QObject(parent)
{
    m_prefersDark = paletteIsDark();
    if (qGuiApp)
        qGuiApp->installEventFilter(this);
    askPortal();
}

void DesktopColorScheme::askPortal()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus the portal is never asked, and palette changes alone decide.
    if (!bus.isConnected())
        return;
    bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                SLOT(portalSettingChanged(QString, QString, QDBusVariant)));
    QDBusMessage read =
        QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
    read << appearanceGroup << colorSchemeKey;
    // Asked without waiting: a slow or missing portal must not hold up the first frame.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(read, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        QDBusPendingReply<QVariant> reply = *call;
        if (!reply.isError())
            applyPortalScheme(unwrap(reply.value()));
    });
}

void DesktopColorScheme::portalSettingChanged(const QString &group, const QString &key,
                                              const QDBusVariant &value)
{
    if (group == appearanceGroup && key == colorSchemeKey)
        applyPortalScheme(unwrap(value.variant()));
}

void DesktopColorScheme::applyPortalScheme(uint scheme)
{
    // Set even for no preference, so from here on the event filter stops following the palette; it
    // is read again only when the portal reports.
    m_portalAnswered = true;
    switch (PortalScheme(scheme)) {
    case PortalScheme::preferDark:
        setPrefersDark(true);
        break;
    case PortalScheme::preferLight:
        setPrefersDark(false);
        break;
    default:
        // No preference: the desktop's own palette decides.
        setPrefersDark(paletteIsDark());
        break;
    }
}

bool DesktopColorScheme::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == qGuiApp && event->type() == QEvent::ApplicationPaletteChange && !m_portalAnswered)
        setPrefersDark(paletteIsDark());
    return QObject::eventFilter(watched, event);
}

void DesktopColorScheme::setPrefersDark(bool dark)
{
    if (m_prefersDark == dark)
        return;
    m_prefersDark = dark;
    emit prefersDarkChanged();
}

bool DesktopColorScheme::paletteIsDark()
{
    if (!qGuiApp)
        return false;
    const QPalette palette = QGuiApplication::palette();
    // Dark means the window background is less light than its text, for example lightness 30
    // against 220.
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}
