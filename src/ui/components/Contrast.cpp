/*
 * Implements WCAG relative luminance and contrast ratio. legible() drops alpha, then mixes the
 * colour towards black or white in 1 % steps until its ratio clears the minimum plus a margin.
 */
#include "ui/components/Contrast.h"

#include <cmath>

namespace {

double linear(double channel)
{
    // Converts one sRGB channel in 0 to 1 to linear light; below 0.04045 the curve is a straight
    // line.
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

QColor mixed(const QColor &color, const QColor &towards, double amount)
{
    return QColor::fromRgbF(float(color.redF() + (towards.redF() - color.redF()) * amount),
                            float(color.greenF() + (towards.greenF() - color.greenF()) * amount),
                            float(color.blueF() + (towards.blueF() - color.blueF()) * amount));
}

// Rendering rounds channels and smooths glyph edges; aiming a little above the line keeps the
// drawn text above it.
constexpr double margin = 0.15;

} // namespace

double Contrast::luminance(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

double Contrast::ratio(const QColor &first, const QColor &second)
{
    const double a = luminance(first);
    const double b = luminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor Contrast::legible(const QColor &color, const QColor &background, double minimum)
{
    const QColor opaque =
        QColor::fromRgbF(color.toRgb().redF(), color.toRgb().greenF(), color.toRgb().blueF());
    if (ratio(opaque, background) >= minimum + margin)
        return opaque;
    // Backgrounds above 0.18 luminance count as light and get darker text; a white background
    // (1.0), for example, mixes towards black.
    const QColor towards = luminance(background) > 0.18 ? QColor(Qt::black) : QColor(Qt::white);
    for (int step = 1; step <= 100; ++step) {
        const QColor candidate = mixed(opaque, towards, step / 100.0);
        if (ratio(candidate, background) >= minimum + margin)
            return candidate;
    }
    // Reached only when even pure black or white misses the target; that extreme is returned
    // anyway.
    return towards;
}
