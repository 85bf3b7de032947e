/*
 * Checks the relay that carries a session's output and exit from another thread to a receiver. A
 * producer thread pushes numbered chunks and then an exit, and the callbacks must run on the
 * receiver's thread, in push order, with the attempt number passed through. A second test destroys
 * the receiver while items are still pending and expects none of them to reach a callback.
 */
#include "services/SessionRelay.h"

#include <QtTest>

#include <thread>

// Items pushed from another thread reach the receiver's thread one by one, in order, and die with
// the receiver.
class TestSessionRelay : public QObject {
    Q_OBJECT

private slots:
    void deliversEveryItemInOrderOnTheReceiversThread()
    {
        QObject receiver;
        QList<QByteArray> chunks;
        QList<std::optional<int>> exits;
        bool onReceiverThread = true;
        QEventLoop loop;
        SessionRelay relay(
            &receiver,
            [&](quint64, const QByteArray &chunk) {
                onReceiverThread = onReceiverThread && QThread::currentThread() == receiver.thread();
                chunks << chunk;
            },
            [&](quint64 attempt, std::optional<int> code) {
                exits << code;
                QCOMPARE(attempt, quint64(7));
                loop.quit();
            });
        std::thread producer([&relay] {
            for (int i = 0; i < 5000; ++i)
                relay.pushChunk(7, QByteArray::number(i));
            relay.pushExit(7, 3);
        });
        // The exit callback quits this loop, so it returns only once the exit is delivered; the
        // chunks were pushed before the exit, so all 5000 must already be recorded, in order, by
        // then.
        loop.exec();
        producer.join();
        QVERIFY(onReceiverThread);
        QCOMPARE(chunks.size(), 5000);
        for (int i = 0; i < chunks.size(); ++i)
            QCOMPARE(chunks.at(i), QByteArray::number(i));
        QCOMPARE(exits, (QList<std::optional<int>>{3}));
    }

    void pendingItemsDieWithTheReceiver()
    {
        int delivered = 0;
        {
            QObject receiver;
            SessionRelay relay(
                &receiver, [&](quint64, const QByteArray &) { ++delivered; },
                [&](quint64, std::optional<int>) { ++delivered; });
            relay.pushChunk(1, "late");
            relay.flush();
            relay.pushExit(1, 0);
        }
        // Runs whatever is still queued for the receiver, which is already gone. Delivered stays
        // zero, so neither the chunk pushed before flush() nor the exit pushed after it reached a
        // callback.
        QCoreApplication::processEvents();
        QCOMPARE(delivered, 0);
    }
};

QTEST_GUILESS_MAIN(TestSessionRelay)
#include "tst_sessionrelay.moc"
