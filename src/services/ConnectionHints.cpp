/*
 * Turns ssh's error output into a short hint for the user, or none. The first overload checks for
 * a denied login, with wording chosen by the auth mode, and then tries the fixed rules in order;
 * the first match wins. The server overload scans each output line against each hop of the jump
 * chain. A line that names a hop gets that hop's hint, prefixed with the hop's name; otherwise the
 * whole output is read with the target's auth mode.
 */
#include "services/ConnectionHints.h"

#include "models/Server.h"

#include <QStringList>

#include <array>

namespace ConnectionHints {

namespace {

// Patterns must be lower case, since they are matched against lower-cased output.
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

// Whether an output line (in lower case) is ssh's word about the hop rather than the target. A
// "user@host:" line that fits the target as well is the target's.
bool namesHop(const QString &line, const Server &hop, const Server &target)
{
    // The line arrives already lower-cased, so the hop's own fields are lowered to match it.
    const QString host = hop.host().toLower();
    const QString login = hop.username().toLower() + QLatin1Char('@') + host + QLatin1Char(':');
    const QString targetLogin =
        target.username().toLower() + QLatin1Char('@') + target.host().toLower() + QLatin1Char(':');
    // The three ways a line can name the hop: "host H port P:", "hostname H:", or a "user@host:"
    // that differs from the target's.
    return line.contains(QStringLiteral("host ") + host + QStringLiteral(" port ") +
                         QString::number(hop.port()) + QLatin1Char(':')) ||
           line.contains(QStringLiteral("hostname ") + host + QLatin1Char(':')) ||
           (line.contains(login) && login != targetLogin);
}

} // namespace

std::optional<QString> message(const QString &output, AuthMode authMode)
{
    const QString text = output.toLower();
    if (text.contains(QLatin1StringView("permission denied"))) {
        return authMode == AuthMode::password
                   ? QStringLiteral("认证被拒绝。请检查已保存的密码。")
                   : QStringLiteral("认证被拒绝。请确认 ssh-agent 已加载对应密钥，或填写正确的私钥路径。");
    }
    // Array order decides: output with both "no such file or directory" and "connection refused"
    // gets the key-path hint.
    for (const Rule &rule : rules) {
        if (text.contains(QLatin1StringView(rule.pattern)))
            return QString::fromUtf8(rule.hint);
    }
    return std::nullopt;
}

std::optional<QString> message(const QString &output, const Server &server)
{
    const QList<Server *> chain = server.jumpChain();
    if (!chain.isEmpty()) {
        const QStringList lines = output.toLower().split(QLatin1Char('\n'));
        // A line names a hop but yields no hint: scanning goes on with the next hop and the next
        // line.
        for (const QString &line : lines) {
            for (const Server *hop : chain) {
                if (!namesHop(line, *hop, server))
                    continue;
                if (const auto hint = message(line, hop->authMode()))
                    return QStringLiteral("跳板机「") + hop->name() + QStringLiteral("」：") + *hint;
            }
        }
    }
    // Reached with no chain, or when no hop-naming line produced a hint.
    return message(output, server.authMode());
}

} // namespace ConnectionHints
