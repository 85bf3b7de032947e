#pragma once

#include "models/Clock.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// A window's own toast (the settings window's, a terminal window's): a newer message replaces an
// older one at once and stays its full time on the app's clock before the text clears.
class FeedbackToast : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    // The message reports a failure (a warning sign instead of the check); kept after the text
    // clears so that the leaving toast keeps its symbol.
    Q_PROPERTY(bool failure READ failure NOTIFY textChanged)

public:
    static constexpr int durationMs = 1600;

    explicit FeedbackToast(QObject *parent = nullptr);

    QString text() const { return m_text; }
    bool failure() const { return m_failure; }
    Q_INVOKABLE void show(const QString &text);
    Q_INVOKABLE void showFailure(const QString &text);

signals:
    void textChanged();

private:
    void setText(const QString &text, bool failure);

    QString m_text;
    bool m_failure = false;
    Alarm m_clear;
};
