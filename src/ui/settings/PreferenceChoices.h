#pragma once

#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// What the settings window's controls offer: the connect timeouts of the picker (with a stored
// value the list lacks, so the picker never shows a blank), and the font sizes the slider stops at.
class PreferenceChoices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    static constexpr double fontSizeStep = 0.5;

    // 5, 10, 15, 30 and 60 seconds, and `current` in its place among them when it is not one.
    Q_INVOKABLE static QList<int> timeoutChoices(int current);
    // The nearest stop of the slider (a multiple of 0.5 from 11 to 16) to a size it moved to.
    Q_INVOKABLE static double fontSizeStop(double size);
};
