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

public:
    static constexpr int durationMs = 1600;

    explicit FeedbackToast(QObject *parent = nullptr);

    QString text() const { return m_text; }
    Q_INVOKABLE void show(const QString &text);

signals:
    void textChanged();

private:
    void setText(const QString &text);

    QString m_text;
    QTimer m_clear;
};
