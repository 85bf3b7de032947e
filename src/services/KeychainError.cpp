/*
 * Text for a keyring error: a fixed hint when no service answers, else the service's message, else
 * its code.
 */
#include "services/KeychainError.h"

QString KeychainError::description() const
{
    if (kind == Kind::serviceUnavailable)
        return QStringLiteral(
            "没有正在运行的密钥环服务（Secret Service），密码未保存。请启动 GNOME 密钥环、KWallet 或 "
            "KeePassXC 后重试。");
    if (!message.isEmpty())
        return message;
    return QStringLiteral("密钥环错误 ") + QString::number(code);
}
