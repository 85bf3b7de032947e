#include "ConnectionHints.h"

#include <array>

namespace ConnectionHints {

namespace {

struct Rule {
    const char *pattern;
    const char *hint;
};

constexpr char keyPathHint[] = "私钥文件不存在或不可读，请检查私钥路径。";
constexpr char timeoutHint[] = "连接超时，请检查网络、防火墙或端口。";

// After the authentication rule, which depends on the mode, in this order.
constexpr std::array<Rule, 7> rules{{
    {"no such identity", keyPathHint},
    {"no such file or directory", keyPathHint},
    {"host key verification failed", "主机指纹校验失败。请核对指纹后手动更新 known_hosts。"},
    {"could not resolve hostname", "无法解析主机名，请检查主机地址或 DNS。"},
    {"connection refused", "目标端口未开放或被拒绝，请检查端口与服务状态。"},
    {"connection timed out", timeoutHint},
    {"operation timed out", timeoutHint},
}};

} // namespace

std::optional<QString> message(const QString &output, AuthMode authMode)
{
    const QString text = output.toLower();
    if (text.contains(QLatin1StringView("permission denied"))) {
        return authMode == AuthMode::password
                   ? QStringLiteral("认证被拒绝。请检查已保存的密码。")
                   : QStringLiteral("认证被拒绝。请确认 ssh-agent 已加载对应密钥，或填写正确的私钥路径。");
    }
    for (const Rule &rule : rules) {
        if (text.contains(QLatin1StringView(rule.pattern)))
            return QString::fromUtf8(rule.hint);
    }
    return std::nullopt;
}

} // namespace ConnectionHints
