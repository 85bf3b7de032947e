#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// Legibility of text by WCAG 2.1's contrast ratio: how two opaque colours compare, and the
// nearest colour to a design colour that text may be drawn in against a given background.
class Contrast : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // WCAG AA for normal text; large text (18 px and more) needs only 3:1.
    static constexpr double normalText = 4.5;
    static constexpr double largeText = 3.0;

    // The relative luminance of an sRGB colour (its alpha is ignored).
    static double luminance(const QColor &color);
    // (lighter + 0.05) / (darker + 0.05), from 1 to 21.
    Q_INVOKABLE static double ratio(const QColor &first, const QColor &second);
    // `color` itself when it already reaches `minimum` against `background`; otherwise `color`
    // mixed towards black (on a light background) or white (on a dark one) in steps of 1 % until it
    // does, with a small margin for the edges of anti-aliased glyphs.
    Q_INVOKABLE static QColor legible(const QColor &color, const QColor &background,
                                      double minimum = normalText);
};
