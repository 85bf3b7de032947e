/*
 * Loads the four settings from the preferences with their defaults and ranges. Every setter goes
 * through writeThrough, which assigns the field, stores the value under its key, which rewrites
 * the file, and emits the signal only when the value differed.
 */
#include "app/SettingsStore.h"

#include <algorithm>
#include <cmath>

namespace {

AppearanceMode loadAppearance(const QJsonValue &stored)
{
    // A stored value that is not text gives system; a text is converted by fromRawValue.
    return stored.isString() ? fromRawValue<AppearanceMode>(stored.toString()) : AppearanceMode::system;
}

double loadTerminalFontSize(const QJsonValue &stored)
{
    const double size = stored.isDouble() ? stored.toDouble() : SettingsStore::defaultTerminalFontSize;
    // A stored size outside the range is clamped, so 30 becomes 16 and 8 becomes 11; a missing or
    // non-number value gives 12.2.
    return std::clamp(size, SettingsStore::minimumTerminalFontSize, SettingsStore::maximumTerminalFontSize);
}

// A stored fraction is truncated; the range is applied before converting so that a huge number
// cannot overflow.
int loadConnectTimeoutSeconds(const QJsonValue &stored)
{
    // For example, 7.9 truncates to 7, 1e12 clamps to 60 before the int conversion, and -3 clamps
    // to 5.
    const double seconds = stored.isDouble() ? std::trunc(stored.toDouble())
                                             : double(SettingsStore::defaultConnectTimeoutSeconds);
    return int(std::clamp(seconds, double(SettingsStore::minimumConnectTimeoutSeconds),
                          double(SettingsStore::maximumConnectTimeoutSeconds)));
}

} // namespace

SettingsStore::SettingsStore(Preferences defaults, QObject *parent)
    : QObject(parent), m_defaults(std::move(defaults)),
      m_appearance(loadAppearance(m_defaults.value(QLatin1StringView(appearanceKey)))),
      m_terminalFontSize(loadTerminalFontSize(m_defaults.value(QLatin1StringView(terminalFontSizeKey)))),
      m_connectTimeoutSeconds(
          loadConnectTimeoutSeconds(m_defaults.value(QLatin1StringView(connectTimeoutSecondsKey)))),
      m_autoProbeOnDetailOpen(m_defaults.value(QLatin1StringView(autoProbeOnDetailOpenKey)).toBool(false))
{
}

template <typename T>
void SettingsStore::writeThrough(T &field, const T &value, const char *key, const QJsonValue &stored,
                                 void (SettingsStore::*changed)())
{
    const bool differs = field != value;
    field = value;
    // Stored even when the value is the same, so every setter call rewrites the file.
    m_defaults.setValue(QLatin1StringView(key), stored);
    if (differs)
        emit(this->*changed)();
}

void SettingsStore::setAppearance(AppearanceMode appearance)
{
    // The file keeps the mode's raw name, not its enum number.
    writeThrough(m_appearance, appearance, appearanceKey, rawValue(appearance),
                 &SettingsStore::appearanceChanged);
}

void SettingsStore::setTerminalFontSize(double size)
{
    // No clamping here, so a size outside 11..16 is stored as given and read back clamped at the
    // next start.
    writeThrough(m_terminalFontSize, size, terminalFontSizeKey, size,
                 &SettingsStore::terminalFontSizeChanged);
}

void SettingsStore::setConnectTimeoutSeconds(int seconds)
{
    writeThrough(m_connectTimeoutSeconds, seconds, connectTimeoutSecondsKey, seconds,
                 &SettingsStore::connectTimeoutSecondsChanged);
}

void SettingsStore::setAutoProbeOnDetailOpen(bool enabled)
{
    writeThrough(m_autoProbeOnDetailOpen, enabled, autoProbeOnDetailOpenKey, enabled,
                 &SettingsStore::autoProbeOnDetailOpenChanged);
}
