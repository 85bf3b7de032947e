/*
 * Turns a session's phase into the footer's text, colour and retry offer; each function compares
 * the phase with the same four values in turn, and any other phase, the empty one before a session
 * exists included, falls through to the preparing state.
 */
#include "ui/terminal/TerminalStatus.h"

namespace TerminalStatus {

QString text(const QString &phase, const QString &failureMessage, std::optional<int> exitCode)
{
    if (phase == QStringLiteral("connecting"))
        return QStringLiteral("正在连接…");
    if (phase == QStringLiteral("connected"))
        return QStringLiteral("已连接");
    if (phase == QStringLiteral("failed"))
        return QStringLiteral("连接失败 · ") + failureMessage;
    // The exit code shows only when the session reported one; an exit code of 0 still shows,
    // because an optional holding zero is engaged.
    if (phase == QStringLiteral("ended"))
        return exitCode ? QStringLiteral("已断开 · exit %1").arg(*exitCode) : QStringLiteral("已断开");
    return QStringLiteral("正在准备终端");
}

QColor color(const QString &phase)
{
    if (phase == QStringLiteral("connecting"))
        return QColor::fromRgbF(1.0f, 0.70f, 0.25f);
    if (phase == QStringLiteral("connected"))
        return QColor::fromRgbF(0.204f, 0.78f, 0.349f);
    if (phase == QStringLiteral("failed"))
        return QColor::fromRgbF(1.0f, 0.42f, 0.37f);
    if (phase == QStringLiteral("ended"))
        return QColor::fromRgbF(1, 1, 1, 0.35f);
    return QColor::fromRgbF(1, 1, 1, 0.40f);
}

bool canRetry(const QString &phase)
{
    return phase == QStringLiteral("failed") || phase == QStringLiteral("ended");
}

} // namespace TerminalStatus
