/*
 * Table-driven checks of ConnectionHints::message, which turns ssh client output into a hint for
 * the user, or into no hint at all. The first table pairs raw output with an auth mode. It covers
 * case-insensitive matching, a denial that outranks a refusal in the same output, and ordinary
 * session text that earns nothing. The second table builds a target behind two jump hosts. It
 * checks that a failure naming a hop's user@host, or its host and port, gets that hop's name as a
 * prefix and is judged by that hop's own auth mode, while everything else counts as the target's.
 */
#include "models/Server.h"
#include "services/ConnectionHints.h"

#include <QtTest>

// Which hint, if any, the ssh client's output earns.
class TestConnectionHints : public QObject {
    Q_OBJECT

private slots:
    // The output column holds raw client text. The mode column holds AuthMode cast to int so it
    // fits a test column. The hint column holds the expected text, empty when no hint applies.
    void message_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("hint");
        const QString passwordHint = "认证被拒绝。请检查已保存的密码。";
        const QString agentHint = "认证被拒绝。请确认 ssh-agent 已加载对应密钥，或填写正确的私钥路径。";
        const QString keyPathHint = "私钥文件不存在或不可读，请检查私钥路径。";
        const QString timeoutHint = "连接超时，请检查网络、防火墙或端口。";
        const QString refused = "目标端口未开放或被拒绝，请检查端口与服务状态。";
        // The same denial text gives the password hint or the agent hint depending only on the
        // mode column, because this overload is given a mode and no Server.
        const QString denied = "deploy@10.0.0.5: Permission denied (publickey,password).\r\n";
        QTest::addRow("denied, password mode") << denied << int(AuthMode::password) << passwordHint;
        QTest::addRow("denied, key agent mode") << denied << int(AuthMode::keyAgent) << agentHint;
        QTest::addRow("no such identity") << "Warning: Identity file /k not accessible: No such identity"
                                          << int(AuthMode::keyAgent) << keyPathHint;
        // Ordinary remote command output that says "No such file or directory" still earns the key
        // path hint, so the match depends on the text alone, not on where it came from.
        QTest::addRow("no such file from a remote command")
            << "cat: x: No such file or directory" << int(AuthMode::keyAgent) << keyPathHint;
        QTest::addRow("host key") << "Host key verification failed." << int(AuthMode::keyAgent)
                                  << "主机指纹校验失败。请核对指纹后手动更新 known_hosts。";
        QTest::addRow("resolve") << "ssh: Could not resolve hostname nowhere: Name or service not known"
                                 << int(AuthMode::keyAgent) << "无法解析主机名，请检查主机地址或 DNS。";
        QTest::addRow("refused in upper case") << "CONNECTION REFUSED" << int(AuthMode::keyAgent) << refused;
        // Output holding both a refusal and a denial gives the password hint even though the
        // refusal comes first, so a denial is checked ahead of a refusal.
        QTest::addRow("denied wins over refused")
            << "Connection refused\nPermission denied" << int(AuthMode::password) << passwordHint;
        QTest::addRow("connection timed out")
            << "connect to host h port 22: Connection timed out" << int(AuthMode::keyAgent) << timeoutHint;
        QTest::addRow("operation timed out")
            << "OPERATION TIMED OUT" << int(AuthMode::keyAgent) << timeoutHint;
        // Empty output and a login banner ending in a prompt both produce no hint. value_or below
        // turns that empty optional into an empty QString for the comparison.
        QTest::addRow("empty") << "" << int(AuthMode::keyAgent) << QString();
        QTest::addRow("login banner")
            << "Linux web01 6.1.0 #1 SMP\r\nLast login: Mon\r\n$ " << int(AuthMode::password) << QString();
    }
    void message()
    {
        QFETCH(QString, output);
        QFETCH(int, mode);
        QFETCH(QString, hint);
        // AuthMode(mode) rebuilds the enum from the int column. Because of value_or, an optional
        // holding an empty string would compare the same as no hint.
        QCOMPARE(ConnectionHints::message(output, AuthMode(mode)).value_or(QString()), hint);
    }

    // The target deploy@10.0.0.5 (key) behind edge ops@10.1.0.1:22 (key) and bastion
    // root@10.1.0.2:2222 (password).
    void messageThroughJumpHosts_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("hint");
        const QString refused = "目标端口未开放或被拒绝，请检查端口与服务状态。";
        QTest::addRow("first hop refused")
            << "ssh: connect to host 10.1.0.1 port 22: Connection refused\r\n"
               "kex_exchange_identification: Connection closed by remote host\r\n"
            << "跳板机「edge」：" + refused;
        QTest::addRow("password hop denied, with its own mode")
            << "root@10.1.0.2: Permission denied (password).\r\n"
            << "跳板机「bastion」：认证被拒绝。请检查已保存的密码。";
        QTest::addRow("hop not resolved")
            << "ssh: Could not resolve hostname 10.1.0.1: Name or service not known\r\n"
            << "跳板机「edge」：无法解析主机名，请检查主机地址或 DNS。";
        QTest::addRow("the target's own denial")
            << "deploy@10.0.0.5: Permission denied (publickey).\r\n"
            << "认证被拒绝。请确认 ssh-agent 已加载对应密钥，或填写正确的私钥路径。";
        // Port 2200 on edge's host matches no hop's host-and-port pair, so the refusal is treated
        // as the target's and gets no prefix.
        QTest::addRow("same host, another port: the target's")
            << "ssh: connect to host 10.1.0.1 port 2200: Connection refused" << refused;
        // A channel open failure names no host at all, so it is attributed to the target.
        QTest::addRow("refused through the last hop: the target's")
            << "channel 0: open failed: connect failed: Connection refused\r\nstdio forwarding failed"
            << refused;
    }
    void messageThroughJumpHosts()
    {
        QFETCH(QString, output);
        QFETCH(QString, hint);
        // edge keeps the default port and auth mode. The first-hop row depends on that default
        // port being 22.
        Server edge;
        edge.setName("edge");
        edge.setUsername("ops");
        edge.setHost("10.1.0.1");
        Server bastion;
        bastion.setName("bastion");
        bastion.setUsername("root");
        bastion.setHost("10.1.0.2");
        bastion.setPort(2222);
        bastion.setAuthModeRaw(rawValue(AuthMode::password));
        // The chain runs target → bastion → edge through raw pointers, so these stack objects must
        // stay alive until the message call below.
        bastion.setJumpServer(&edge);
        Server target;
        target.setUsername("deploy");
        target.setHost("10.0.0.5");
        target.setJumpServer(&bastion);
        // This overload takes the target Server, so it can walk the jump chain and use each hop's
        // own auth mode.
        QCOMPARE(ConnectionHints::message(output, target).value_or(QString()), hint);
    }
};

QTEST_GUILESS_MAIN(TestConnectionHints)
#include "tst_connectionhints.moc"
