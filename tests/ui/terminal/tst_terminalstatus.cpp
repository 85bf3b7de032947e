/*
 * Table-driven check of the three static TerminalStatus functions. Each data row pairs a phase
 * with an optional exit code and the expected label, colour and retry flag. The empty phase stands
 * for no session at all. The test slot fetches one row and compares text, colour and canRetry
 * against it. Only the failed and ended phases offer a retry.
 */
#include "ui/terminal/TerminalStatus.h"

#include <QtTest>

class TestTerminalStatus : public QObject {
    Q_OBJECT

private slots:
    void status_data()
    {
        QTest::addColumn<QString>("phase");
        // A QVariant rather than an int, so rows without an exit code can leave it invalid.
        QTest::addColumn<QVariant>("exitCode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<bool>("canRetry");
        QTest::newRow("no session") << QString() << QVariant() << QStringLiteral("正在准备终端")
                                    << QColor::fromRgbF(1, 1, 1, 0.40f) << false;
        QTest::newRow("connecting") << QStringLiteral("connecting") << QVariant()
                                    << QStringLiteral("正在连接…") << QColor::fromRgbF(1.0f, 0.70f, 0.25f)
                                    << false;
        QTest::newRow("connected") << QStringLiteral("connected") << QVariant() << QStringLiteral("已连接")
                                   << QColor::fromRgbF(0.204f, 0.78f, 0.349f) << false;
        // The failure label ends with the error text that status() passes to every row, joined
        // after " · ".
        QTest::newRow("failed") << QStringLiteral("failed") << QVariant()
                                << QStringLiteral("连接失败 · 端口拒绝")
                                << QColor::fromRgbF(1.0f, 0.42f, 0.37f) << true;
        QTest::newRow("ended") << QStringLiteral("ended") << QVariant() << QStringLiteral("已断开")
                               << QColor::fromRgbF(1, 1, 1, 0.35f) << true;
        // With a code, the ended label gains " · exit " and the number, so 130 gives the label
        // ending "exit 130". The colour and retry flag match the plain ended row.
        QTest::newRow("ended with code")
            << QStringLiteral("ended") << QVariant(130) << QStringLiteral("已断开 · exit 130")
            << QColor::fromRgbF(1, 1, 1, 0.35f) << true;
    }
    void status()
    {
        QFETCH(QString, phase);
        QFETCH(QVariant, exitCode);
        QFETCH(QString, text);
        QFETCH(QColor, color);
        QFETCH(bool, canRetry);
        // An invalid variant becomes nullopt; QVariant(130) becomes optional(130).
        const std::optional<int> code =
            exitCode.isValid() ? std::optional<int>(exitCode.toInt()) : std::nullopt;
        // Every row gets the same error text, but only the failed row's expected label contains
        // it.
        QCOMPARE(TerminalStatus::text(phase, QStringLiteral("端口拒绝"), code), text);
        QCOMPARE(TerminalStatus::color(phase), color);
        QCOMPARE(TerminalStatus::canRetry(phase), canRetry);
    }
};

QTEST_GUILESS_MAIN(TestTerminalStatus)
#include "tst_terminalstatus.moc"
