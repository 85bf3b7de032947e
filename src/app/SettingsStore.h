/*
 * Declares the settings object that QML reads and writes. Each property pairs a getter with a
 * setter that goes through writeThrough. Appearance reaches QML as raw text through private
 * accessors. The keys, defaults and ranges declared here are what the loaders apply at
 * construction.
 */
#pragma once

#include "app/AppearanceMode.h"
#include "app/Preferences.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The four user preferences. Loaded once with defaults and ranges; every write goes straight to
// the preferences file (also when the value is unchanged), and observers hear only of changes.
// Writes apply no range: the settings window keeps its controls inside them.
class SettingsStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application provides the settings.")
    Q_PROPERTY(QString appearance READ appearanceRaw WRITE setAppearanceRaw NOTIFY appearanceChanged)
    Q_PROPERTY(double terminalFontSize READ terminalFontSize WRITE setTerminalFontSize NOTIFY
                   terminalFontSizeChanged)
    Q_PROPERTY(int connectTimeoutSeconds READ connectTimeoutSeconds WRITE setConnectTimeoutSeconds NOTIFY
                   connectTimeoutSecondsChanged)
    Q_PROPERTY(bool autoProbeOnDetailOpen READ autoProbeOnDetailOpen WRITE setAutoProbeOnDetailOpen NOTIFY
                   autoProbeOnDetailOpenChanged)

public:
    // Keys in the single JSON object of the preferences file; renaming one leaves the value stored
    // under the old key unread.
    static constexpr const char *appearanceKey = "settings.appearance";
    static constexpr const char *terminalFontSizeKey = "settings.terminalFontSize";
    static constexpr const char *connectTimeoutSecondsKey = "settings.connectTimeoutSeconds";
    static constexpr const char *autoProbeOnDetailOpenKey = "settings.autoProbeOnDetailOpen";

    // Used only when nothing numeric is stored; it lies inside 11..16, so clamping leaves it
    // unchanged.
    static constexpr double defaultTerminalFontSize = 12.2;
    static constexpr double minimumTerminalFontSize = 11;
    static constexpr double maximumTerminalFontSize = 16;
    // Seconds: 10 when absent, and a stored value is clamped to 5..60.
    static constexpr int defaultConnectTimeoutSeconds = 10;
    static constexpr int minimumConnectTimeoutSeconds = 5;
    static constexpr int maximumConnectTimeoutSeconds = 60;

    explicit SettingsStore(Preferences defaults, QObject *parent = nullptr);

    AppearanceMode appearance() const { return m_appearance; }
    void setAppearance(AppearanceMode appearance);
    double terminalFontSize() const { return m_terminalFontSize; }
    void setTerminalFontSize(double size);
    int connectTimeoutSeconds() const { return m_connectTimeoutSeconds; }
    void setConnectTimeoutSeconds(int seconds);
    bool autoProbeOnDetailOpen() const { return m_autoProbeOnDetailOpen; }
    void setAutoProbeOnDetailOpen(bool enabled);

signals:
    void appearanceChanged();
    void terminalFontSizeChanged();
    void connectTimeoutSecondsChanged();
    void autoProbeOnDetailOpenChanged();

private:
    QString appearanceRaw() const { return rawValue(m_appearance); }
    // Text from QML is converted with fromRawValue first, so the file holds the raw name of the
    // resulting mode, not necessarily the text given.
    void setAppearanceRaw(const QString &raw) { setAppearance(fromRawValue<AppearanceMode>(raw)); }

    template <typename T>
    void writeThrough(T &field, const T &value, const char *key, const QJsonValue &stored,
                      void (SettingsStore::*changed)());

    // Declared before the loaded fields so it is initialised first, because the constructor reads
    // their values from it.
    Preferences m_defaults;
    AppearanceMode m_appearance;
    double m_terminalFontSize;
    int m_connectTimeoutSeconds;
    bool m_autoProbeOnDetailOpen;
};
