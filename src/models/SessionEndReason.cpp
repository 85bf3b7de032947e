/*
 * Gives the Chinese display text for each session end reason; a value outside the four gives an
 * empty string.
 */
#include "models/SessionEndReason.h"

QString label(SessionEndReason reason)
{
    switch (reason) {
    case SessionEndReason::exited:
        return QStringLiteral("正常退出");
    case SessionEndReason::userClosed:
        return QStringLiteral("用户断开");
    case SessionEndReason::appQuit:
        return QStringLiteral("应用退出");
    case SessionEndReason::interrupted:
        return QStringLiteral("异常结束");
    }
    return {};
}
