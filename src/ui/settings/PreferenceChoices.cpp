/*
 * Computes the settings controls' choices from fixed timeouts and the settings store's font size
 * limits.
 */
#include "ui/settings/PreferenceChoices.h"

#include "app/SettingsStore.h"

#include <algorithm>
#include <cmath>

QList<int> PreferenceChoices::timeoutChoices(int current)
{
    QList<int> choices{5, 10, 15, 30, 60};
    if (!choices.contains(current)) {
        // For 20, lower_bound lands on 30, giving 5, 10, 15, 20, 30, 60.
        choices.insert(std::lower_bound(choices.begin(), choices.end(), current), current);
    }
    return choices;
}

double PreferenceChoices::fontSizeMinimum()
{
    return SettingsStore::minimumTerminalFontSize;
}

double PreferenceChoices::fontSizeMaximum()
{
    return SettingsStore::maximumTerminalFontSize;
}

double PreferenceChoices::fontSizeStop(double size)
{
    // 13.3 is 26.6 steps, rounded to 27, so 13.5, and that is then clamped to the range.
    const double stop = std::round(size / fontSizeStep()) * fontSizeStep();
    return std::clamp(stop, fontSizeMinimum(), fontSizeMaximum());
}
