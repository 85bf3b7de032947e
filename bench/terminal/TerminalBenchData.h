#pragma once

#include <QByteArray>

// About `bytes` of typical terminal output: plain text, SGR-coloured listings and Chinese lines,
// all lines shorter than 120 columns. The same data every time.
inline QByteArray terminalBenchData(qsizetype bytes)
{
    static const QByteArray lines[] = {
        "drwxr-xr-x  2 ops ops   4096 Mar  3 10:21 backups  -rw-r--r-- 1 ops ops 18432 nginx.conf\r\n",
        "\x1b[1;34mbin\x1b[0m  \x1b[1;32mdeploy.sh\x1b[0m  \x1b[36mlib\x1b[0m  \x1b[38;5;208mREADME\x1b[0m  "
        "\x1b[38;2;255;105;180mnotes.md\x1b[0m  \x1b[2m(dim)\x1b[0m \x1b[41;97m ERROR \x1b[0m done\r\n",
        "2026-03-03 10:21:07 [信息] 服务已启动，监听端口 8080，工作进程 4 个，配置文件 "
        "/etc/app/配置.yaml\r\n",
        "GET /api/v1/servers?page=2&size=50 HTTP/1.1 200 1532 \"-\" \"curl/7.88.1\" rt=0.004 uct=0.001\r\n",
        "\x1b[33m警告\x1b[0m：磁盘 /dev/sda1 使用率 \x1b[1;31m91%\x1b[0m，请及时清理日志与旧备份文件。\r\n",
    };
    QByteArray data;
    data.reserve(bytes + 256);
    for (size_t i = 0; data.size() < bytes; ++i)
        data += lines[i % std::size(lines)];
    return data;
}
