/*
 * Each show sets the text and sets the alarm again for 1600 ms, so a newer message replaces the
 * old one and gets its full time before the alarm clears it.
 */
#include "ui/components/FeedbackToast.h"

FeedbackToast::FeedbackToast(QObject *parent) : QObject(parent)
{
    // Clearing passes the current failure flag, which leaves it unchanged.
    connect(&m_clear, &Alarm::rang, this, [this] { setText({}, m_failure); });
}

void FeedbackToast::show(const QString &text)
{
    setText(text, false);
    m_clear.setIn(std::chrono::milliseconds(durationMs));
}

void FeedbackToast::showFailure(const QString &text)
{
    setText(text, true);
    m_clear.setIn(std::chrono::milliseconds(durationMs));
}

void FeedbackToast::setText(const QString &text, bool failure)
{
    const bool kindChanges = !text.isEmpty() && failure != m_failure;
    if (m_text == text && !kindChanges)
        return;
    m_text = text;
    if (!text.isEmpty())
        m_failure = failure;
    emit textChanged();
}
