/*
 * Checks KeychainError::description, and how SecretServiceKeyring behaves when no session bus can
 * be reached. initTestCase points the bus address at a socket path that is never created. After
 * that, a save must fail with serviceUnavailable and a readable message, and a read must find
 * nothing. A remove must stay silent, and no file under the test's root may hold the password.
 */
#include "TestEnvironment.h"
#include "services/SecretServiceKeyring.h"

#include <QtTest>

// What the editor shows behind "无法写入密钥环：", and that without a Secret Service nothing is
// stored anywhere else. The session bus address points at a socket that does not exist.
class TestKeychainError : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestEnvironment> m_environment;

private slots:
    void initTestCase()
    {
        m_environment = std::make_unique<TestEnvironment>();
        // The socket path lies inside the test's own directory and is never created, so every
        // attempt to reach the session bus fails.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + m_environment->path("no-bus").toUtf8());
        qunsetenv("DISPLAY");
    }

    void description_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");
        QTest::addRow("the service's own message")
            << int(KeychainError::Kind::failed) << 2 << "Cannot create an item in a locked collection"
            << "Cannot create an item in a locked collection";
        // When the service gives an empty message, description falls back to a fixed prefix
        // followed by the numeric code, 7 here.
        QTest::addRow("no message: the code") << int(KeychainError::Kind::failed) << 7 << ""
                                              << "密钥环错误 7";
    }
    void description()
    {
        QFETCH(int, kind);
        QFETCH(int, code);
        QFETCH(QString, message);
        QFETCH(QString, expected);
        // The extra parentheses stop the commas in the braced initializer from being read as
        // separate QCOMPARE macro arguments.
        QCOMPARE((KeychainError{KeychainError::Kind(kind), code, message}.description()), expected);
    }

    void saveWithoutSecretServiceFailsClearly()
    {
        SecretServiceKeyring keyring;
        const QUuid server = QUuid::createUuid();
        auto saved = keyring.save(server, QStringLiteral("s3cret-密码"));
        QVERIFY(!saved);
        QCOMPARE(saved.error().kind, KeychainError::Kind::serviceUnavailable);
        QVERIFY(saved.error().description().startsWith(QStringLiteral("没有正在运行的密钥环服务")));
        QVERIFY(!keyring.password(server));
        keyring.remove(server); // reports nothing

        // No fallback file anywhere under the test's home.
        QDirIterator files(m_environment->root(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            // Searching for the ASCII part "s3cret" keeps the check independent of how the rest of
            // the password might be encoded in a file.
            QVERIFY(!file.readAll().contains("s3cret"));
        }
    }
};

QTEST_GUILESS_MAIN(TestKeychainError)
#include "tst_keychainerror.moc"
