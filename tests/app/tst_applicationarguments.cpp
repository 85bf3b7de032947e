/*
 * Tests how ApplicationArguments picks a Qt platform theme from the environment and the command
 * line, and how it rebuilds the argument list from that choice. The test case first starts a
 * private session bus with dbus-daemon, and each data row then points DBUS_SESSION_BUS_ADDRESS at
 * that bus or unsets it. Each row sets the environment, builds argv, constructs
 * ApplicationArguments and checks four things: the chosen theme, the rebuilt null-terminated
 * argument list, GDK_GL before applicationCreated() and GDK_GL after it. keepsThePersonsGdkGl
 * checks that a GDK_GL value already set is left alone.
 */
#include "app/ApplicationArguments.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Which platform theme the application asks Qt for, so that its file dialogs are the desktop's
// own: never against the person's choice, never GTK without an X11 or Wayland display (GTK would
// end the process), GTK's chooser when the session bus has no portal offering one; and GTK starts
// without OpenGL.
class TestApplicationArguments : public QObject {
    Q_OBJECT

    QTemporaryDir m_runtime;
    QProcess m_bus;
    QByteArray m_busAddress;

    // An empty value removes the variable rather than setting it to an empty string, so an empty
    // cell in the data table means the variable is absent.
    static void setOrUnset(const char *name, const QString &value)
    {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value.toUtf8());
    }

private slots:
    // A session bus of the test's own, with nothing on it and nothing it could start.
    void initTestCase()
    {
        QVERIFY(m_runtime.isValid());
        QFile config(m_runtime.filePath(QStringLiteral("bus.conf")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        // The bus listens only in a socket directory inside the temporary directory and names no
        // service directories, so nothing can be activated on it. Its default policy allows every
        // send and own, so a client is never refused.
        config.write(
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
            " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig><type>session</type><listen>unix:dir=" +
            m_runtime.path().toUtf8() +
            "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
            "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/>"
            "</policy></busconfig>\n");
        config.close();
        // --nofork keeps the daemon as the child that terminate() reaches, and --print-address
        // writes the bus address to stdout as a single line.
        m_bus.start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                     QStringLiteral("--print-address")});
        QVERIFY2(m_bus.waitForStarted(), "dbus-daemon is not installed");
        // Polls until the address line has arrived, then keeps it trimmed for the rows that want a
        // bus.
        QTRY_VERIFY(m_bus.canReadLine());
        m_busAddress = m_bus.readLine().trimmed();
    }

    void cleanupTestCase()
    {
        // Waiting for the exit keeps the daemon from outliving the test process.
        m_bus.terminate();
        m_bus.waitForFinished();
    }

    // An empty theme, platform or display cell means the variable is unset, and an empty expected
    // theme means no theme may be added. For example, the row "X11, a bus without portal" has
    // platform xcb, DISPLAY :5 and the empty bus, and expects gtk3.
    void choosesTheThemeForTheDialogs_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("personsTheme");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("display");
        QTest::addColumn<bool>("sessionBus");
        QTest::addColumn<QString>("expected");
        QTest::addRow("X11, no session bus") << QStringList() << ""
                                             << ""
                                             << ":5" << false << "gtk3";
        QTest::addRow("X11, a bus without portal") << QStringList() << ""
                                                   << "xcb"
                                                   << ":5" << true << "gtk3";
        QTest::addRow("the person's theme") << QStringList() << "qt6ct"
                                            << ""
                                            << ":5" << true << "";
        QTest::addRow("the person's option") << QStringList{"-platformtheme", "qt6ct"} << ""
                                             << ""
                                             << ":5" << false << "";
        QTest::addRow("the person's --option") << QStringList{"--platformtheme", "qt6ct"} << ""
                                               << ""
                                               << ":5" << false << "";
        // The offscreen platform, whether it comes from the environment or from -platform, gets no
        // theme even though a display is set.
        QTest::addRow("offscreen") << QStringList() << ""
                                   << "offscreen"
                                   << ":5" << false << "";
        QTest::addRow("-platform offscreen") << QStringList{"-platform", "offscreen"} << ""
                                             << ""
                                             << ":5" << false << "";
        // Without DISPLAY or WAYLAND_DISPLAY no theme is chosen, because GTK would end the
        // process.
        QTest::addRow("no display") << QStringList() << ""
                                    << "xcb"
                                    << "" << false << "";
    }

    void choosesTheThemeForTheDialogs()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, personsTheme);
        QFETCH(QString, platform);
        QFETCH(QString, display);
        QFETCH(bool, sessionBus);
        QFETCH(QString, expected);
        setOrUnset("QT_QPA_PLATFORMTHEME", personsTheme);
        setOrUnset("QT_QPA_PLATFORM", platform);
        setOrUnset("DISPLAY", display);
        // Always unset, so that only DISPLAY decides whether a display exists.
        qunsetenv("WAYLAND_DISPLAY");
        setOrUnset("DBUS_SESSION_BUS_ADDRESS", sessionBus ? QString::fromUtf8(m_busAddress) : QString());
        // Points at a path that this test never creates, so no bus can be found under the runtime
        // directory when the address variable is unset.
        qputenv("XDG_RUNTIME_DIR", m_runtime.filePath(QStringLiteral("no-bus-here")).toUtf8());
        // Cleared so that the later check sees only what the constructor set.
        qunsetenv("GDK_GL");

        // Holds the argument bytes for the whole test, because argv keeps raw pointers into these
        // elements.
        QList<QByteArray> given{"tidewick"};
        for (const QString &option : options)
            given << option.toUtf8();
        std::vector<char *> argv;
        for (QByteArray &argument : given)
            argv.push_back(argument.data());
        // argv carries no trailing null here, so the count is passed explicitly.
        ApplicationArguments arguments(int(argv.size()), argv.data());

        QCOMPARE(QString::fromUtf8(arguments.platformTheme()), expected);
        QList<QByteArray> made;
        for (int i = 0; i < arguments.count(); ++i)
            made << arguments.values()[i];
        // values() must be null-terminated right after count() entries.
        QVERIFY(arguments.values()[arguments.count()] == nullptr);
        // The rebuilt list is the given arguments with "-platformtheme <theme>" appended when a
        // theme was chosen. For example, "X11, no session bus" becomes tidewick -platformtheme
        // gtk3.
        if (!expected.isEmpty())
            given << "-platformtheme" << expected.toUtf8();
        QCOMPARE(made, given);

        // GTK starts without OpenGL, and only GTK: programs started later do not inherit that.
        QCOMPARE(qgetenv("GDK_GL"), expected.isEmpty() ? QByteArray() : QByteArrayLiteral("disable"));
        // applicationCreated() removes the GDK_GL that the constructor set.
        arguments.applicationCreated();
        QVERIFY(!qEnvironmentVariableIsSet("GDK_GL"));
    }

    void keepsThePersonsGdkGl()
    {
        qunsetenv("QT_QPA_PLATFORMTHEME");
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("DISPLAY", ":5");
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("GDK_GL", "always");
        // The session bus is unset and DISPLAY is :5, so gtk3 is chosen while the person's own
        // GDK_GL of "always" survives both the constructor and applicationCreated().
        char program[] = "tidewick";
        char *argv[] = {program, nullptr};
        ApplicationArguments arguments(1, argv);
        QCOMPARE(arguments.platformTheme(), QByteArrayLiteral("gtk3"));
        QCOMPARE(qgetenv("GDK_GL"), QByteArrayLiteral("always"));
        arguments.applicationCreated();
        QCOMPARE(qgetenv("GDK_GL"), QByteArrayLiteral("always"));
    }
};

QTEST_GUILESS_MAIN(TestApplicationArguments)
#include "tst_applicationarguments.moc"
