#include "HintScanner.h"

#include <QtTest>

// The one hint per attempt, found in accumulated output.
class TestHintScanner : public QObject {
    Q_OBJECT

private slots:
    void hintSplitAcrossChunksIsFound()
    {
        HintScanner scanner;
        QVERIFY(!scanner.scan("ssh: connect to host h port 22: Connection ref", AuthMode::keyAgent));
        QCOMPARE(scanner.scan("used\r\n", AuthMode::keyAgent).value_or(QString()),
                 QStringLiteral("目标端口未开放或被拒绝，请检查端口与服务状态。"));
    }

    void onlyOneHintPerAttempt()
    {
        HintScanner scanner;
        QVERIFY(scanner.scan("Connection refused", AuthMode::keyAgent));
        QVERIFY(!scanner.scan("Permission denied", AuthMode::keyAgent));
        scanner.reset();
        QVERIFY(scanner.scan("Permission denied", AuthMode::keyAgent));
    }

    void bufferCutToRecentText_data()
    {
        QTest::addColumn<qsizetype>("padding");
        QTest::addColumn<bool>("found");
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
        QCOMPARE(scanner.scan(text, AuthMode::keyAgent).has_value(), found);
        QCOMPARE(scanner.buffer().size(), found ? HintScanner::limit : HintScanner::keep);
    }
};

QTEST_GUILESS_MAIN(TestHintScanner)
#include "tst_hintscanner.moc"
