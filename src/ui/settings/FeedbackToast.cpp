/*
 * Restarting the single-shot timer on every show gives the newest message the full duration before
 * its timeout clears the text.
 */
#include "FeedbackToast.h"

FeedbackToast::FeedbackToast(QObject *parent) : QObject(parent)
{
    m_clear.setSingleShot(true);
    m_clear.setInterval(durationMs);
    connect(&m_clear, &QTimer::timeout, this, [this] { setText({}); });
}

void FeedbackToast::show(const QString &text)
{
    setText(text);
    m_clear.start();
}

void FeedbackToast::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    emit textChanged();
}
