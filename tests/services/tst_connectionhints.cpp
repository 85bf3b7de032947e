#include "ConnectionHints.h"

#include <QtTest>

// Which hint, if any, the ssh client's output earns.
class TestConnectionHints : public QObject {
    Q_OBJECT

private slots:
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
        const QString denied = "deploy@10.0.0.5: Permission denied (publickey,password).\r\n";
        QTest::addRow("denied, password mode") << denied << int(AuthMode::password) << passwordHint;
        QTest::addRow("denied, key agent mode") << denied << int(AuthMode::keyAgent) << agentHint;
        QTest::addRow("no such identity") << "Warning: Identity file /k not accessible: No such identity"
                                          << int(AuthMode::keyAgent) << keyPathHint;
        QTest::addRow("no such file from a remote command")
            << "cat: x: No such file or directory" << int(AuthMode::keyAgent) << keyPathHint;
        QTest::addRow("host key") << "Host key verification failed." << int(AuthMode::keyAgent)
                                  << "主机指纹校验失败。请核对指纹后手动更新 known_hosts。";
        QTest::addRow("resolve") << "ssh: Could not resolve hostname nowhere: Name or service not known"
                                 << int(AuthMode::keyAgent) << "无法解析主机名，请检查主机地址或 DNS。";
        QTest::addRow("refused in upper case") << "CONNECTION REFUSED" << int(AuthMode::keyAgent) << refused;
        QTest::addRow("denied wins over refused")
            << "Connection refused\nPermission denied" << int(AuthMode::password) << passwordHint;
        QTest::addRow("connection timed out")
            << "connect to host h port 22: Connection timed out" << int(AuthMode::keyAgent) << timeoutHint;
        QTest::addRow("operation timed out")
            << "OPERATION TIMED OUT" << int(AuthMode::keyAgent) << timeoutHint;
        QTest::addRow("empty") << "" << int(AuthMode::keyAgent) << QString();
        QTest::addRow("login banner")
            << "Linux web01 6.1.0 #1 SMP\r\nLast login: Mon\r\n$ " << int(AuthMode::password) << QString();
    }
    void message()
    {
        QFETCH(QString, output);
        QFETCH(int, mode);
        QFETCH(QString, hint);
        QCOMPARE(ConnectionHints::message(output, AuthMode(mode)).value_or(QString()), hint);
    }
};

QTEST_GUILESS_MAIN(TestConnectionHints)
#include "tst_connectionhints.moc"
