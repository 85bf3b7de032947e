/*
 * Checks AskPassInstaller::ensureScript against a fresh TestEnvironment for each test. It checks
 * the path the call returns, the exact bytes and 0700 modes of the script and of both directories
 * above it, and that a later call restores edited text and loosened permissions. It also checks
 * that a failure reports the blocked path with a message. Results are read back through QFile and
 * stat rather than through the installer.
 */
#include "TestEnvironment.h"
#include "services/AskPassInstaller.h"

#include <QtTest>

#include <sys/stat.h>

// The askpass script: its place, text, mode, and that it is rewritten whole every time.
class TestAskPassInstaller : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestEnvironment> m_environment;

    // Keeps only the permission and special bits (07777), so the file-type bits do not enter the
    // comparison. A failed stat leaves info zeroed, so the mode reads 0 and the comparison fails
    // instead of crashing.
    static mode_t modeOf(const QString &path)
    {
        struct stat info {};
        ::stat(QFile::encodeName(path).constData(), &info);
        return info.st_mode & 07777;
    }

private slots:
    // A new environment before every test, so each first ensureScript call finds no script from an
    // earlier test.
    void init() { m_environment = std::make_unique<TestEnvironment>(); }

    void writesScriptWithModes()
    {
        auto path = AskPassInstaller::ensureScript();
        QVERIFY2(path, path ? "" : qPrintable(path.error().description()));
        QCOMPARE(*path, m_environment->path("data/Tidewick/askpass/askpass.sh"));
        QFile file(*path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QCOMPARE(text, AskPassInstaller::scriptText().toUtf8());
        QVERIFY(text.startsWith("#!/bin/sh\n"));
        QVERIFY(text.contains("exec /usr/bin/secret-tool lookup service \"dev.kelvar.tidewick.password\" "
                              "account \"$TIDEWICK_ACCOUNT\""));
        // Together with the byte comparison above, this pins scriptText itself to end without a
        // line break.
        QVERIFY(!text.endsWith('\n'));
        QCOMPARE(modeOf(*path), mode_t(0700));
        QCOMPARE(modeOf(m_environment->path("data/Tidewick/askpass")), mode_t(0700));
        QCOMPARE(modeOf(m_environment->path("data/Tidewick")), mode_t(0700));
        // Hidden files are listed too, so anything left beside the script while writing it would
        // make this list longer than one name.
        QCOMPARE(QDir(m_environment->path("data/Tidewick/askpass")).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"askpass.sh"});
    }

    void repairsAnEditedScript()
    {
        auto first = AskPassInstaller::ensureScript();
        QVERIFY(first);
        QFile file(*first);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\necho stolen\n");
        file.close();
        // Owner read and write plus other read, not 0700, so the second call has to reset the mode
        // as well as the text.
        QFile::setPermissions(*first,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
        auto second = AskPassInstaller::ensureScript();
        QVERIFY(second);
        QCOMPARE(*second, *first);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), AskPassInstaller::scriptText());
        QCOMPARE(modeOf(*second), mode_t(0700));
    }

    void reportsWhyItCannotWrite()
    {
        QFile blocker(m_environment->path("blocked"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // A regular file stands where the data home should be a directory, so nothing can be
        // created beneath it. The error's path must start at that file.
        qputenv("XDG_DATA_HOME", blocker.fileName().toUtf8());
        auto path = AskPassInstaller::ensureScript();
        QVERIFY(!path);
        QVERIFY(path.error().path.startsWith(blocker.fileName()));
        QVERIFY(!path.error().message.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestAskPassInstaller)
#include "tst_askpassinstaller.moc"
