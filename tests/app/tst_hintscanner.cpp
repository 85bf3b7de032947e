/*
 * Checks that HintScanner gathers ssh output across scan() calls and returns at most one hint
 * until reset(). A phrase split between chunks is still matched, and a jump host's failure is
 * prefixed with that hop's name. Once the buffer passes limit characters, it is cut down to its
 * most recent text.
 */
#include "app/HintScanner.h"
#include "models/Server.h"

#include <QtTest>

// The one hint per attempt, found in accumulated output.
class TestHintScanner : public QObject {
    Q_OBJECT

    Server m_server;

private slots:
    void hintSplitAcrossChunksIsFound()
    {
        HintScanner scanner;
        // The chunk ends mid-word, so no hint yet. The next chunk finishes the phrase only when
        // joined to what was buffered.
        QVERIFY(!scanner.scan("ssh: connect to host h port 22: Connection ref", m_server));
        QCOMPARE(scanner.scan("used\r\n", m_server).value_or(QString()),
                 QStringLiteral("目标端口未开放或被拒绝，请检查端口与服务状态。"));
    }

    // A hop's failure, split across chunks, is still named after the hop.
    void hopNamedAcrossChunks()
    {
        Server jump;
        jump.setName(QStringLiteral("bastion"));
        jump.setHost(QStringLiteral("10.0.0.9"));
        jump.setPort(2200);
        // m_server is shared by every test function, so this pointer to a local Server is cleared
        // below, before jump goes out of scope.
        m_server.setJumpServer(&jump);
        HintScanner scanner;
        QVERIFY(!scanner.scan("ssh: connect to host 10.0.0.9 port 2200: Connection ref", m_server));
        QCOMPARE(scanner.scan("used\r\n", m_server).value_or(QString()),
                 QStringLiteral("跳板机「bastion」：目标端口未开放或被拒绝，请检查端口与服务状态。"));
        m_server.setJumpServer(nullptr);
    }

    void onlyOneHintPerAttempt()
    {
        HintScanner scanner;
        // After the first hint, a second matching phrase in the same attempt yields nothing until
        // reset() starts a new attempt.
        QVERIFY(scanner.scan("Connection refused", m_server));
        QVERIFY(!scanner.scan("Permission denied", m_server));
        scanner.reset();
        QVERIFY(scanner.scan("Permission denied", m_server));
    }

    void bufferCutToRecentText_data()
    {
        QTest::addColumn<qsizetype>("padding");
        QTest::addColumn<bool>("found");
        // The phrase is 18 characters. With padding = limit − 18 the text is exactly limit
        // characters and kept whole. One more character exceeds limit, the buffer is cut to its
        // last keep characters, and the phrase at its start is lost.
        const qsizetype phrase = QStringLiteral("connection refused").size();
        QTest::addRow("8192 characters are kept whole") << HintScanner::limit - phrase << true;
        QTest::addRow("8193 characters keep the last 4096") << HintScanner::limit - phrase + 1 << false;
    }
    void bufferCutToRecentText()
    {
        QFETCH(qsizetype, padding);
        QFETCH(bool, found);
        HintScanner scanner;
        const QString text = QStringLiteral("connection refused") + QString(padding, QLatin1Char('x'));
        QCOMPARE(scanner.scan(text, m_server).has_value(), found);
        // The buffer size shows which branch ran: untouched at limit, or trimmed to keep.
        QCOMPARE(scanner.buffer().size(), found ? HintScanner::limit : HintScanner::keep);
    }
};

QTEST_GUILESS_MAIN(TestHintScanner)
#include "tst_hintscanner.moc"
