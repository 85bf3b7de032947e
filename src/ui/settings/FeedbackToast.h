#pragma once

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

// The settings window's own toast: a newer message replaces an older one at once and stays its
// full time before the text clears.
class FeedbackToast : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Settings actions own their toast.")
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
    QTimer m_clear;
};
