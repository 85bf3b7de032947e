#pragma once

#include <QString>

// About 100 KB of a long note in every block kind the detail draws: headings, paragraphs with
// inline styling and links, bullet and numbered lists, quotes, fenced code and dividers. `variant`
// changes the words, so that two samples differ everywhere.
namespace MarkdownSample {

inline QString make(int variant = 0, qsizetype bytes = 100 * 1024)
{
    QString text;
    for (int section = 0; text.toUtf8().size() < bytes; ++section) {
        const QString n = QString::number(section * 7 + variant);
        text += QStringLiteral("## 第 %1 节：部署与巡检\n\n").arg(n);
        text +=
            QStringLiteral("这台服务器承载 **核心服务** 的第 %1 组实例，维护窗口在每周二凌晨；变更前请先在 "
                           "`staging-%1` 上验证，并参考 [运维手册](https://wiki.example.com/ops/%1)。"
                           "磁盘使用率超过 *80%* 时需要清理 `/var/log` 下的旧日志。\n\n")
                .arg(n);
        text +=
            QStringLiteral("- 负责人：运维二组（值班电话见 *通讯录*）\n- 备份：每日 03:00 全量，保留 %1 天\n"
                           "- 监控：`node_exporter` 与 **告警规则 v%1**\n\n")
                .arg(n);
        text += QStringLiteral("1. 登录跳板机\n2. 执行 `sudo systemctl restart app-%1`\n3. 检查 `curl -s "
                               "localhost:8080/health` 的返回\n\n")
                    .arg(n);
        text += QStringLiteral("> 注意：第 %1 次故障复盘指出，重启前必须先摘除负载均衡上的节点。\n\n").arg(n);
        text +=
            QStringLiteral(
                "```\nrsync -av /srv/data/ backup-%1:/srv/data/\ntail -n 200 /var/log/app/%1.log\n```\n\n")
                .arg(n);
        text += QStringLiteral("---\n\n");
    }
    return text;
}

// About 1 MB of one bullet list, `count` items.
inline QString bullets(int count = 100000)
{
    QString text;
    text.reserve(count * 11);
    for (int item = 1; item <= count; ++item)
        text += QStringLiteral("- 条目 %1\n").arg(item, 6, 10, QChar(u'0'));
    return text;
}

// One paragraph of about `bytes` in UTF-8, without a line break, some words styled.
inline QString paragraph(qsizetype bytes = 10 * 1000 * 1000)
{
    const QString words[] = {QStringLiteral("the "),       QStringLiteral("**disk** "),
                             QStringLiteral("log "),       QStringLiteral("rotates "),
                             QStringLiteral("`nightly` "), QStringLiteral("and ")};
    QString text;
    text.reserve(bytes);
    for (int word = 0; text.size() < bytes; ++word)
        text += words[word % 6];
    return text;
}

} // namespace MarkdownSample
