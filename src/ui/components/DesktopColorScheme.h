#pragma once

#include <QObject>

class QDBusVariant;

// Whether the desktop prefers dark windows: the colour-scheme setting of the desktop portal,
// followed live; without a portal, the lightness of the application's palette.
class DesktopColorScheme : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool prefersDark READ prefersDark NOTIFY prefersDarkChanged)

public:
    // The portal's values of org.freedesktop.appearance color-scheme.
    enum class PortalScheme : uint { noPreference = 0, preferDark = 1, preferLight = 2 };

    explicit DesktopColorScheme(QObject *parent = nullptr);

    bool prefersDark() const { return m_prefersDark; }

    // A scheme the portal reported (at start or when it changes).
    void applyPortalScheme(uint scheme);

signals:
    void prefersDarkChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void portalSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void askPortal();
    void setPrefersDark(bool dark);
    static bool paletteIsDark();

    bool m_prefersDark = false;
    bool m_portalAnswered = false;
};
