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
    // The slider's range is the one the settings keep a loaded size in.
    Q_PROPERTY(double fontSizeMinimum READ fontSizeMinimum CONSTANT)
    Q_PROPERTY(double fontSizeMaximum READ fontSizeMaximum CONSTANT)
    Q_PROPERTY(double fontSizeStep READ fontSizeStep CONSTANT)

public:
    using QObject::QObject;

    // 5, 10, 15, 30 and 60 seconds, and `current` in its place among them when it is not one.
    Q_INVOKABLE static QList<int> timeoutChoices(int current);
    static double fontSizeMinimum();
    static double fontSizeMaximum();
    static constexpr double fontSizeStep() { return 0.5; }
    // The nearest stop of the slider (a multiple of the step within the range) to a size it moved to.
    Q_INVOKABLE static double fontSizeStop(double size);
};
