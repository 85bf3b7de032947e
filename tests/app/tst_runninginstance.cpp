/*
 * Tests RunningInstance. The first instance's claim succeeds and later claims fail, each failed
 * claim making the first emit activationRequested. A leftover file at the socket path does not
 * block a claim, and privateFolder picks the socket's folder by the ownership and mode of what it
 * finds. Each test builds its own TestEnvironment; the folder tests point TMPDIR and
 * XDG_RUNTIME_DIR at folders inside it and put TMPDIR back through a scope guard. The two
 * ownership tests chown folders to another user, which needs root.
 */
#include "RealComponent.h"
#include "TestEnvironment.h"
#include "app/RunningInstance.h"

#include <QLocalServer>
#include <QScopeGuard>

#include <sys/stat.h>
#include <unistd.h>

// A second launch hands over to the first through a socket in a folder only this user can enter.
class TestRunningInstance : public QObject {
    Q_OBJECT

private:
    // The user that owns what "someone else" made.
    static constexpr uid_t otherUser = 65534;

    // All three calls must succeed. chmod after mkdir sets the exact mode, since mkdir's mode is
    // narrowed by the umask, and chown to another uid only works as root. A folder made before a
    // later call fails is left in place.
    static bool makeFolder(const QString &path, mode_t mode, uid_t owner)
    {
        const QByteArray name = QFile::encodeName(path);
        return ::mkdir(name.constData(), mode) == 0 && ::chmod(name.constData(), mode) == 0 &&
               ::chown(name.constData(), owner, owner) == 0;
    }

    // The per-user fallback folder the tests expect: tidewick- followed by the effective uid, e.g.
    // /tmp/tidewick-1000 for uid 1000 when TMPDIR is /tmp.
    static QString ownFolder(const QString &temporary)
    {
        return temporary + QStringLiteral("/tidewick-") + QString::number(::geteuid());
    }

private slots:
    void aSecondLaunchWakesTheFirst()
    {
        TestEnvironment environment;
        RunningInstance first;
        // The first claim wins. The second instance's failed claim reaches the first over the
        // socket, which shows as exactly one activationRequested.
        QVERIFY(first.claim());
        QSignalSpy woken(&first, &RunningInstance::activationRequested);
        RunningInstance second;
        QVERIFY(!second.claim());
        QVERIFY(woken.wait(5000));
        QCOMPARE(woken.size(), 1);
    }

    void aSocketLeftBehindIsTakenOver()
    {
        TestEnvironment environment;
        // An empty regular file put where the socket goes must not stop claim. The failed claim of
        // later then shows that a working socket now lives at that path.
        QFile stale(RunningInstance::defaultSocketPath());
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        RunningInstance instance;
        QVERIFY(instance.claim());
        RunningInstance later;
        QVERIFY(!later.claim());
    }

    // Which folder holds the socket: the runtime folder when it is this user's alone, else a folder
    // of this user's own in the temporary folder, and none at all rather than one someone else
    // made or can enter.
    void socketFolderRules_data()
    {
        QTest::addColumn<QString>("runtime");  // how XDG_RUNTIME_DIR is set up
        QTest::addColumn<QString>("own");      // what already stands at tidewick-<uid>
        QTest::addColumn<QString>("expected"); // "runtime", "own" or "" (no socket)
        QTest::addRow("private runtime folder") << "private"
                                                << ""
                                                << "runtime";
        QTest::addRow("no runtime folder") << "unset"
                                           << ""
                                           << "own";
        QTest::addRow("runtime folder open to all") << "open"
                                                    << ""
                                                    << "own";
        QTest::addRow("runtime folder of another user") << "other"
                                                        << ""
                                                        << "own";
        QTest::addRow("own folder made earlier") << "unset"
                                                 << "private"
                                                 << "own";
        QTest::addRow("own folder made by another user") << "unset"
                                                         << "other"
                                                         << "";
        QTest::addRow("own folder open to the group") << "unset"
                                                      << "group"
                                                      << "";
        QTest::addRow("own folder is a link") << "unset"
                                              << "link"
                                              << "";
        QTest::addRow("own folder is a file") << "unset"
                                              << "file"
                                              << "";
    }
    void socketFolderRules()
    {
        // The reason is empty only when running as root, since folders owned by another user can
        // only be made then.
        REQUIRE_REAL_COMPONENT(::getuid() == 0 ? QString()
                                               : QStringLiteral("folders of another user need root"));
        QFETCH(QString, runtime);
        QFETCH(QString, own);
        QFETCH(QString, expected);
        TestEnvironment environment;
        const QString temporary = environment.path("tmp");
        // A sticky folder open to all, like the usual temporary folder but owned by this user; the
        // tidewick-<uid> folder is looked for and made inside it.
        QVERIFY(makeFolder(temporary, 01777, ::geteuid()));
        const QByteArray earlierTemporary = qgetenv("TMPDIR");
        // TMPDIR is put back when the test leaves, including when a failed check returns early.
        const auto restore = qScopeGuard([&] { qputenv("TMPDIR", earlierTemporary); });
        qputenv("TMPDIR", QFile::encodeName(temporary));

        const QString runtimeFolder = environment.path("run");
        if (runtime == "unset")
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeFolder));
        // private is 0700 and ours, the only runtime case expected to be used. open is 01777 and
        // ours. other is 0700 but owned by another user, so neither of the last two may hold the
        // socket.
        if (runtime == "private")
            QVERIFY(makeFolder(runtimeFolder, 0700, ::geteuid()));
        else if (runtime == "open")
            QVERIFY(makeFolder(runtimeFolder, 01777, ::geteuid()));
        else if (runtime == "other")
            QVERIFY(makeFolder(runtimeFolder, 0700, otherUser));

        const QString ownPath = ownFolder(temporary);
        // private is a folder of ours made beforehand that must be reused. other, group (mode
        // 0770), a link to a folder elsewhere and a plain file each occupy the own folder's path,
        // and each must make privateFolder return an empty string rather than use or replace them.
        if (own == "private")
            QVERIFY(makeFolder(ownPath, 0700, ::geteuid()));
        else if (own == "other")
            QVERIFY(makeFolder(ownPath, 0700, otherUser));
        else if (own == "group")
            QVERIFY(makeFolder(ownPath, 0770, ::geteuid()));
        else if (own == "link")
            QVERIFY(makeFolder(environment.path("elsewhere"), 0700, ::geteuid()) &&
                    QFile::link(environment.path("elsewhere"), ownPath));
        else if (own == "file")
            QVERIFY(QFile(ownPath).open(QIODevice::WriteOnly));

        // Maps the expected column to a path: the runtime folder, tidewick-<uid> under the
        // temporary folder, or an empty string for no folder at all.
        const QString folder = expected == "runtime" ? runtimeFolder
                               : expected == "own"   ? ownPath
                                                     : QString();
        QCOMPARE(RunningInstance::privateFolder(), folder);
        // When the own folder is chosen it must be a real directory with mode exactly 0700. This
        // includes the rows where privateFolder created it. lstat is used so a link is not
        // followed.
        if (expected == "own") {
            struct stat info {};
            QCOMPARE(::lstat(QFile::encodeName(ownPath).constData(), &info), 0);
            QVERIFY(S_ISDIR(info.st_mode));
            QCOMPARE(info.st_mode & 07777, mode_t(0700));
        }
    }

    // Without a runtime folder, another user who made the shared places first (the temporary
    // folder's socket, a runtime folder named after this user) and listens there is never asked:
    // the launch neither ends on their answer nor tells them it started.
    void anotherUserCannotAnswerALaunch()
    {
        REQUIRE_REAL_COMPONENT(::getuid() == 0 ? QString()
                                               : QStringLiteral("folders of another user need root"));
        TestEnvironment environment;
        const QString temporary = environment.path("tmp");
        QVERIFY(makeFolder(temporary, 01777, ::geteuid()));
        const QByteArray earlierTemporary = qgetenv("TMPDIR");
        const auto restore = qScopeGuard([&] { qputenv("TMPDIR", earlierTemporary); });
        qputenv("TMPDIR", QFile::encodeName(temporary));
        qunsetenv("XDG_RUNTIME_DIR");
        // Mode 0777 lets this process put a socket inside, even though another user owns the
        // folder.
        QVERIFY(makeFolder(temporary + QStringLiteral("/runtime-root"), 0777, otherUser));
        QList<QLocalServer *> listeners;
        const auto closeAll = qScopeGuard([&] { qDeleteAll(listeners); });
        for (const QString &place : {temporary + QStringLiteral("/tidewick.socket"),
                                     temporary + QStringLiteral("/runtime-root/tidewick.socket")}) {
            auto *listener = new QLocalServer;
            listeners.append(listener);
            // WorldAccessOption lets any user connect, so only RunningInstance's choice of path
            // keeps it away from these two listeners.
            listener->setSocketOptions(QLocalServer::WorldAccessOption);
            QVERIFY2(listener->listen(place), qPrintable(listener->errorString()));
        }

        RunningInstance instance;
        QVERIFY(instance.claim());
        for (QLocalServer *listener : std::as_const(listeners))
            QVERIFY(!listener->waitForNewConnection(0) && !listener->hasPendingConnections());
        // The socket went into this user's own folder under TMPDIR instead of either shared place.
        QVERIFY(RunningInstance::defaultSocketPath().startsWith(ownFolder(temporary) + u'/'));
        RunningInstance later;
        // A second instance finds the first through the same private socket and fails to claim.
        QVERIFY(!later.claim());
    }
};

QTEST_MAIN(TestRunningInstance)
#include "tst_runninginstance.moc"
