/*
 * Tests SettingsStore over a Preferences file at Preferences::defaultLocation, which the
 * environment places under its own config folder. A missing, damaged, mistyped, out-of-range or
 * hostile file loads as defaults or as values clamped to ranges. Each setter writes the file, but
 * only a change notifies, and writes go through a symbolic link but never replace a device node
 * behind one. init removes the settings folder before each test. load builds a new store from the
 * file on each call, so a second load shows what the next launch would see, and readValues
 * inspects the file apart from any store.
 */
#include "RealComponent.h"
#include "TestEnvironment.h"
#include "app/Preferences.h"
#include "app/SettingsStore.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

class TestSettingsStore : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void defaultsWithoutAFile();
    void defaultLocationFollowsTheConfigFolder();
    void loadsStoredValues_data();
    void loadsStoredValues();
    void damagedFileGivesDefaultsAndIsReplaced_data();
    void damagedFileGivesDefaultsAndIsReplaced();
    void wrongTypesKeepTheOtherKeys();
    void writesTypedValuesThatLoadAgain();
    void writesApplyNoRange();
    void everyWriteIsStoredButOnlyChangesNotify_data();
    void everyWriteIsStoredButOnlyChangesNotify();
    void hostileFileGivesDefaultsAtOnce_data();
    void hostileFileGivesDefaultsAtOnce();
    void writesThroughALinkButNeverOverADevice();

private:
    std::unique_ptr<SettingsStore> load() const;
    void writeFile(const QByteArray &contents) const;
    void writeValues(const QJsonObject &values) const;
    QJsonObject readValues() const;

    std::unique_ptr<TestEnvironment> m_environment;
    QString m_path;
};

void TestSettingsStore::initTestCase()
{
    // The environment lives for the whole run, so defaultLocation points into its config folder in
    // every test.
    m_environment = std::make_unique<TestEnvironment>();
}

// Every test starts without the folder, so the first write must create it.
void TestSettingsStore::init()
{
    m_path = Preferences::defaultLocation();
    // Removing the whole folder also clears FIFOs, links and device links left by an earlier test,
    // so none reaches the next one.
    QDir(QFileInfo(m_path).absolutePath()).removeRecursively();
}

std::unique_ptr<SettingsStore> TestSettingsStore::load() const
{
    // Each call reads the file again, so a test can compare the live store with what a fresh load
    // sees.
    return std::make_unique<SettingsStore>(Preferences(m_path));
}

void TestSettingsStore::writeFile(const QByteArray &contents) const
{
    // The folder is made here because init removed it.
    QVERIFY(QDir().mkpath(QFileInfo(m_path).absolutePath()));
    QFile file(m_path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(contents), contents.size());
}

void TestSettingsStore::writeValues(const QJsonObject &values) const
{
    writeFile(QJsonDocument(values).toJson());
}

// The file as another reader sees it; an empty object when it is missing or not a JSON object.
QJsonObject TestSettingsStore::readValues() const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    return document.object();
}

void TestSettingsStore::defaultsWithoutAFile()
{
    std::unique_ptr<SettingsStore> settings = load();
    // The defaults are system appearance, font size 12.2, a 10-second timeout and auto probe off.
    // Later tests expect the same values as the fallback for bad input.
    QCOMPARE(settings->appearance(), AppearanceMode::system);
    QCOMPARE(settings->terminalFontSize(), 12.2);
    QCOMPARE(settings->connectTimeoutSeconds(), 10);
    QVERIFY(!settings->autoProbeOnDetailOpen());
    // Reading alone writes nothing.
    QVERIFY(!QFile::exists(m_path));
}

void TestSettingsStore::defaultLocationFollowsTheConfigFolder()
{
    // The file sits at Tidewick/settings.json under the config folder the environment sets.
    QCOMPARE(Preferences::defaultLocation(), m_environment->path(u"config/Tidewick/settings.json"_s));
}

void TestSettingsStore::loadsStoredValues_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("stored"); // undefined: the key is absent
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("expected");

    // Keys come from the store's own constants, and the property column names the Qt property that
    // is read back, so each row checks one key on its own.
    const QString appearance = QString::fromLatin1(SettingsStore::appearanceKey);
    const QString fontSize = QString::fromLatin1(SettingsStore::terminalFontSizeKey);
    const QString timeout = QString::fromLatin1(SettingsStore::connectTimeoutSecondsKey);
    const QString autoProbe = QString::fromLatin1(SettingsStore::autoProbeOnDetailOpenKey);

    QTest::addRow("appearance dark") << appearance << QJsonValue(u"dark"_s) << "appearance"_ba
                                     << QVariant(u"dark"_s);
    QTest::addRow("appearance light")
        << appearance << QJsonValue(u"light"_s) << "appearance"_ba << QVariant(u"light"_s);
    QTest::addRow("appearance system")
        << appearance << QJsonValue(u"system"_s) << "appearance"_ba << QVariant(u"system"_s);
    // Appearance accepts only the exact lowercase words. Any other case, unknown word or JSON type
    // falls back to system rather than failing the load.
    QTest::addRow("appearance in other case")
        << appearance << QJsonValue(u"Dark"_s) << "appearance"_ba << QVariant(u"system"_s);
    QTest::addRow("appearance unknown")
        << appearance << QJsonValue(u"sepia"_s) << "appearance"_ba << QVariant(u"system"_s);
    QTest::addRow("appearance as a number")
        << appearance << QJsonValue(1) << "appearance"_ba << QVariant(u"system"_s);
    QTest::addRow("appearance absent")
        << appearance << QJsonValue(QJsonValue::Undefined) << "appearance"_ba << QVariant(u"system"_s);

    // Font size is clamped to 11..16 inclusive: 9 gives 11, 10.99 gives 11 and 16.01 gives 16. A
    // value of the wrong JSON type is not converted and gives the default 12.2.
    QTest::addRow("font size inside the range")
        << fontSize << QJsonValue(13.5) << "terminalFontSize"_ba << QVariant(13.5);
    QTest::addRow("font size 9 raised to 11")
        << fontSize << QJsonValue(9) << "terminalFontSize"_ba << QVariant(11.0);
    QTest::addRow("font size just below 11")
        << fontSize << QJsonValue(10.99) << "terminalFontSize"_ba << QVariant(11.0);
    QTest::addRow("font size 11") << fontSize << QJsonValue(11) << "terminalFontSize"_ba << QVariant(11.0);
    QTest::addRow("font size 16") << fontSize << QJsonValue(16) << "terminalFontSize"_ba << QVariant(16.0);
    QTest::addRow("font size just above 16")
        << fontSize << QJsonValue(16.01) << "terminalFontSize"_ba << QVariant(16.0);
    QTest::addRow("font size 20 lowered to 16")
        << fontSize << QJsonValue(20) << "terminalFontSize"_ba << QVariant(16.0);
    // A negative size is clamped like any other low one, so -4 gives 11.
    QTest::addRow("font size negative")
        << fontSize << QJsonValue(-4) << "terminalFontSize"_ba << QVariant(11.0);
    QTest::addRow("font size as text")
        << fontSize << QJsonValue(u"14"_s) << "terminalFontSize"_ba << QVariant(12.2);
    QTest::addRow("font size as a boolean")
        << fontSize << QJsonValue(true) << "terminalFontSize"_ba << QVariant(12.2);
    QTest::addRow("font size absent")
        << fontSize << QJsonValue(QJsonValue::Undefined) << "terminalFontSize"_ba << QVariant(12.2);

    // The timeout is an integer clamped to 5..60. Fractions are dropped toward zero before the
    // clamp (7.9 gives 7, 5.9 gives 5). 1e12, far past the int range, still ends at 60.
    QTest::addRow("timeout inside the range")
        << timeout << QJsonValue(30) << "connectTimeoutSeconds"_ba << QVariant(30);
    QTest::addRow("timeout 0 raised to 5")
        << timeout << QJsonValue(0) << "connectTimeoutSeconds"_ba << QVariant(5);
    QTest::addRow("timeout 3 raised to 5")
        << timeout << QJsonValue(3) << "connectTimeoutSeconds"_ba << QVariant(5);
    QTest::addRow("timeout 5") << timeout << QJsonValue(5) << "connectTimeoutSeconds"_ba << QVariant(5);
    QTest::addRow("timeout 6") << timeout << QJsonValue(6) << "connectTimeoutSeconds"_ba << QVariant(6);
    QTest::addRow("timeout 60") << timeout << QJsonValue(60) << "connectTimeoutSeconds"_ba << QVariant(60);
    QTest::addRow("timeout 120 lowered to 60")
        << timeout << QJsonValue(120) << "connectTimeoutSeconds"_ba << QVariant(60);
    QTest::addRow("timeout fraction truncated")
        << timeout << QJsonValue(7.9) << "connectTimeoutSeconds"_ba << QVariant(7);
    QTest::addRow("timeout 5.9 truncated to 5")
        << timeout << QJsonValue(5.9) << "connectTimeoutSeconds"_ba << QVariant(5);
    // -30 clamps to 5 like 0 and 3.
    QTest::addRow("timeout negative")
        << timeout << QJsonValue(-30) << "connectTimeoutSeconds"_ba << QVariant(5);
    QTest::addRow("timeout too large for an int")
        << timeout << QJsonValue(1e12) << "connectTimeoutSeconds"_ba << QVariant(60);
    // Text gives the default 10, not 30, so numbers inside strings are not read.
    QTest::addRow("timeout as text") << timeout << QJsonValue(u"30"_s) << "connectTimeoutSeconds"_ba
                                     << QVariant(10);
    QTest::addRow("timeout absent") << timeout << QJsonValue(QJsonValue::Undefined)
                                    << "connectTimeoutSeconds"_ba << QVariant(10);

    // Only a JSON boolean counts; the string true leaves the default off.
    QTest::addRow("auto probe on") << autoProbe << QJsonValue(true) << "autoProbeOnDetailOpen"_ba
                                   << QVariant(true);
    QTest::addRow("auto probe off") << autoProbe << QJsonValue(false) << "autoProbeOnDetailOpen"_ba
                                    << QVariant(false);
    QTest::addRow("auto probe as text")
        << autoProbe << QJsonValue(u"true"_s) << "autoProbeOnDetailOpen"_ba << QVariant(false);
    QTest::addRow("auto probe absent")
        << autoProbe << QJsonValue(QJsonValue::Undefined) << "autoProbeOnDetailOpen"_ba << QVariant(false);
}

void TestSettingsStore::loadsStoredValues()
{
    QFETCH(QString, key);
    QFETCH(QJsonValue, stored);
    QFETCH(QByteArray, property);
    QFETCH(QVariant, expected);

    QJsonObject values;
    // An undefined value leaves the key out, so the absent rows write an empty object.
    if (!stored.isUndefined())
        values.insert(key, stored);
    writeValues(values);

    std::unique_ptr<SettingsStore> settings = load();
    // QObject::property goes through the Qt property, so appearance reads back as its text while
    // the other three read back as numbers or a boolean.
    QCOMPARE(settings->property(property.constData()), expected);
}

void TestSettingsStore::damagedFileGivesDefaultsAndIsReplaced_data()
{
    QTest::addColumn<QByteArray>("contents");

    // No row can be read as a JSON object: plain text, JSON cut off partway, nothing at all, a
    // top-level array, and bytes that are not text.
    QTest::addRow("not JSON") << "appearance = dark\n"_ba;
    QTest::addRow("cut off mid-write") << "{\n    \"settings.appearance\": \"dark\",\n    \"settings.ter"_ba;
    QTest::addRow("empty file") << QByteArray();
    QTest::addRow("array instead of object") << "[\"dark\", 14]"_ba;
    // The length 5 is given so the leading zero byte does not end the array.
    QTest::addRow("binary") << QByteArray("\x00\xff\xfe{\x01", 5);
}

void TestSettingsStore::damagedFileGivesDefaultsAndIsReplaced()
{
    QFETCH(QByteArray, contents);
    writeFile(contents);

    std::unique_ptr<SettingsStore> settings = load();
    QCOMPARE(settings->appearance(), AppearanceMode::system);
    QCOMPARE(settings->terminalFontSize(), 12.2);
    QCOMPARE(settings->connectTimeoutSeconds(), 10);
    QVERIFY(!settings->autoProbeOnDetailOpen());

    // The first write replaces the damaged file with an object holding only the written key;
    // nothing of the old contents survives.
    settings->setConnectTimeoutSeconds(25);
    const QJsonObject expected{{QString::fromLatin1(SettingsStore::connectTimeoutSecondsKey), 25}};
    QCOMPARE(readValues(), expected);
    QCOMPARE(load()->connectTimeoutSeconds(), 25);
}

void TestSettingsStore::wrongTypesKeepTheOtherKeys()
{
    // One valid key, three keys of the wrong type and one key the store does not know.
    writeValues({
        {QString::fromLatin1(SettingsStore::appearanceKey), u"light"_s},
        {QString::fromLatin1(SettingsStore::terminalFontSizeKey), u"big"_s},
        {QString::fromLatin1(SettingsStore::connectTimeoutSecondsKey), QJsonArray{30}},
        {QString::fromLatin1(SettingsStore::autoProbeOnDetailOpenKey), u"yes"_s},
        {u"window.width"_s, 900},
    });

    std::unique_ptr<SettingsStore> settings = load();
    QCOMPARE(settings->appearance(), AppearanceMode::light);
    QCOMPARE(settings->terminalFontSize(), 12.2);
    QCOMPARE(settings->connectTimeoutSeconds(), 10);
    QVERIFY(!settings->autoProbeOnDetailOpen());

    // Writing one setting keeps the valid appearance and the unknown window.width key in the file
    // alongside the new value.
    settings->setAutoProbeOnDetailOpen(true);
    const QJsonObject written = readValues();
    QCOMPARE(written.value(QString::fromLatin1(SettingsStore::autoProbeOnDetailOpenKey)), QJsonValue(true));
    QCOMPARE(written.value(QString::fromLatin1(SettingsStore::appearanceKey)), QJsonValue(u"light"_s));
    QCOMPARE(written.value(u"window.width"_s), QJsonValue(900));

    // A fresh load shows the defaults for the three mistyped keys, together with the new
    // auto-probe value.
    std::unique_ptr<SettingsStore> reloaded = load();
    QCOMPARE(reloaded->appearance(), AppearanceMode::light);
    QCOMPARE(reloaded->terminalFontSize(), 12.2);
    QCOMPARE(reloaded->connectTimeoutSeconds(), 10);
    QVERIFY(reloaded->autoProbeOnDetailOpen());
}

void TestSettingsStore::writesTypedValuesThatLoadAgain()
{
    {
        // The store is destroyed at the end of this block, and the file read afterwards must
        // already hold all four values.
        std::unique_ptr<SettingsStore> settings = load();
        settings->setAppearance(AppearanceMode::dark);
        settings->setTerminalFontSize(14.5);
        settings->setConnectTimeoutSeconds(42);
        settings->setAutoProbeOnDetailOpen(true);
    }

    const QJsonObject written = readValues();
    QCOMPARE(written.value(QString::fromLatin1(SettingsStore::appearanceKey)), QJsonValue(u"dark"_s));
    QCOMPARE(written.value(QString::fromLatin1(SettingsStore::terminalFontSizeKey)), QJsonValue(14.5));
    const QJsonValue timeout = written.value(QString::fromLatin1(SettingsStore::connectTimeoutSecondsKey));
    // JSON numbers are doubles, so the timeout is checked as a double that holds exactly 42.
    QVERIFY(timeout.isDouble());
    QCOMPARE(timeout.toInteger(-1), 42);
    QCOMPARE(written.value(QString::fromLatin1(SettingsStore::autoProbeOnDetailOpenKey)), QJsonValue(true));

    std::unique_ptr<SettingsStore> reloaded = load();
    QCOMPARE(reloaded->appearance(), AppearanceMode::dark);
    QCOMPARE(reloaded->terminalFontSize(), 14.5);
    QCOMPARE(reloaded->connectTimeoutSeconds(), 42);
    QVERIFY(reloaded->autoProbeOnDetailOpen());
}

// The settings window keeps its controls inside the ranges; the ranges apply at the next launch.
void TestSettingsStore::writesApplyNoRange()
{
    std::unique_ptr<SettingsStore> settings = load();
    // The setters keep 30 and 2 as given, outside the 11..16 and 5..60 ranges, and the live store
    // reports them unchanged.
    settings->setTerminalFontSize(30);
    settings->setConnectTimeoutSeconds(2);
    QCOMPARE(settings->terminalFontSize(), 30.0);
    QCOMPARE(settings->connectTimeoutSeconds(), 2);
    QCOMPARE(readValues().value(QString::fromLatin1(SettingsStore::terminalFontSizeKey)), QJsonValue(30));

    // The clamps run on load: 30 becomes 16 and 2 becomes 5.
    std::unique_ptr<SettingsStore> nextLaunch = load();
    QCOMPARE(nextLaunch->terminalFontSize(), 16.0);
    QCOMPARE(nextLaunch->connectTimeoutSeconds(), 5);
}

void TestSettingsStore::everyWriteIsStoredButOnlyChangesNotify_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("newValue");
    QTest::addColumn<QJsonValue>("storedNewValue");

    // One row per property: the value set through the property system, and the JSON value then
    // expected under its key in the file.
    QTest::addRow("appearance") << "appearance"_ba << QString::fromLatin1(SettingsStore::appearanceKey)
                                << QVariant(u"dark"_s) << QJsonValue(u"dark"_s);
    QTest::addRow("font size") << "terminalFontSize"_ba
                               << QString::fromLatin1(SettingsStore::terminalFontSizeKey) << QVariant(15.5)
                               << QJsonValue(15.5);
    QTest::addRow("timeout") << "connectTimeoutSeconds"_ba
                             << QString::fromLatin1(SettingsStore::connectTimeoutSecondsKey) << QVariant(30)
                             << QJsonValue(30);
    QTest::addRow("auto probe") << "autoProbeOnDetailOpen"_ba
                                << QString::fromLatin1(SettingsStore::autoProbeOnDetailOpenKey)
                                << QVariant(true) << QJsonValue(true);
}

void TestSettingsStore::everyWriteIsStoredButOnlyChangesNotify()
{
    QFETCH(QByteArray, property);
    QFETCH(QString, key);
    QFETCH(QVariant, newValue);
    QFETCH(QJsonValue, storedNewValue);

    std::unique_ptr<SettingsStore> settings = load();
    const QMetaObject *meta = settings->metaObject();
    // The property and its notify signal are looked up by name, so one test body covers all four
    // settings.
    const QMetaProperty metaProperty = meta->property(meta->indexOfProperty(property.constData()));
    QSignalSpy changed(settings.get(), metaProperty.notifySignal());

    // Writing the current (default) value stores it without telling anyone.
    const QVariant initial = metaProperty.read(settings.get());
    QVERIFY(metaProperty.write(settings.get(), initial));
    QCOMPARE(changed.count(), 0);
    // Even an unchanged value creates the file, which init had removed.
    QVERIFY(readValues().contains(key));

    QVERIFY(metaProperty.write(settings.get(), newValue));
    QCOMPARE(metaProperty.read(settings.get()), newValue);
    // A different value notifies exactly once, and both the live property and the file hold it.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(readValues().value(key), storedNewValue);

    // The same value again: written once more (the file comes back), still no notification.
    QVERIFY(QFile::remove(m_path));
    QVERIFY(metaProperty.write(settings.get(), newValue));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(readValues().value(key), storedNewValue);
}

// The settings are read before the window appears: a FIFO in place of the file (which blocks an
// open until someone writes), a link to /dev/zero (which never ends) and a file far larger than
// the application writes give the defaults at once. The load runs in a child process with a
// memory limit, so that a load that hangs or reads without end fails the test instead of hanging
// it or filling the machine's memory.
void TestSettingsStore::hostileFileGivesDefaultsAtOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addRow("FIFO") << "fifo";
    QTest::addRow("link to /dev/zero") << "zero";
    // The large file holds valid JSON with the dark appearance, so a read of it would be noticed
    // as a wrong result.
    QTest::addRow("larger than 1 MiB") << "large";
}

void TestSettingsStore::hostileFileGivesDefaultsAtOnce()
{
    QFETCH(QString, kind);
    QVERIFY(QDir().mkpath(QFileInfo(m_path).absolutePath()));
    // Each kind puts something else at the settings path: a FIFO with mode 0600, a link to
    // /dev/zero, or a valid file padded past 1 MiB.
    if (kind == "fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(m_path).constData(), 0600), 0);
    } else if (kind == "zero") {
        QVERIFY(QFile::link(u"/dev/zero"_s, m_path));
    } else {
        // Valid, and dark: only the size keeps it from being read.
        QJsonObject values{{QString::fromLatin1(SettingsStore::appearanceKey), u"dark"_s},
                           {u"padding"_s, QString(1024 * 1024, u'x')}};
        writeValues(values);
    }

    // The load runs in a forked child, so a hang or an endless read affects only the child, which
    // the parent can kill.
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // An address-space limit of 1 << 30 bytes (1 GiB) makes an endless read run out of memory
        // inside the child instead of filling the machine.
        const rlimit memory{rlim_t(1) << 30, rlim_t(1) << 30};
        ::setrlimit(RLIMIT_AS, &memory);
        // The child exits 0 only with the default appearance and font size; reading the dark value
        // from the large file would make it exit 1. _exit leaves without running the exit handlers
        // copied from the parent.
        const SettingsStore settings{Preferences(m_path)};
        ::_exit(settings.appearance() == AppearanceMode::system && settings.terminalFontSize() == 12.2 ? 0
                                                                                                       : 1);
    }
    int status = 0;
    bool ended = false;
    // hasEnded latches once waitpid has reaped the child, so later calls do not wait on a pid that
    // is already gone.
    const auto hasEnded = [&] { return ended = ended || ::waitpid(child, &status, WNOHANG) == child; };
    // If the child is still running when the test leaves, for example after the timeout, it is
    // killed and reaped so no process outlives the test.
    const auto reap = qScopeGuard([&] {
        if (!hasEnded()) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
        }
    });
    // The child has ten seconds to end; it has no timeout of its own.
    QTRY_VERIFY_WITH_TIMEOUT(hasEnded(), 10000);
    // An abort, such as a failed allocation under the memory limit, ends the child with a signal
    // and fails here.
    QVERIFY2(WIFEXITED(status), "the load ended with a signal");
    QCOMPARE(WEXITSTATUS(status), 0);
}

// A setting written through a link rewrites the file the link leads to and leaves the link; a
// link to a device is not followed into replacing the device (as root that would replace the
// system's /dev/null or /dev/zero with a plain file).
void TestSettingsStore::writesThroughALinkButNeverOverADevice()
{
    // Creating a device node with mknod needs root.
    REQUIRE_REAL_COMPONENT(::getuid() == 0 ? QString() : u"making a device node needs root"_s);
    QVERIFY(QDir().mkpath(QFileInfo(m_path).absolutePath()));
    const QString elsewhere = m_environment->path("dotfiles/settings.json");
    QVERIFY(QDir().mkpath(QFileInfo(elsewhere).absolutePath()));
    QVERIFY(QFile::link(elsewhere, m_path));
    // Writing through the link must update the file under dotfiles and leave the settings path as
    // a link.
    load()->setAppearance(AppearanceMode::dark);
    QVERIFY(QFileInfo(m_path).isSymLink());
    // A fresh load reads dark back through the link.
    QCOMPARE(load()->appearance(), AppearanceMode::dark);

    // A twin of /dev/null in the test's own folder.
    const QString device = m_environment->path("null");
    // Any node left from an earlier run is removed first, since mknod fails when the path already
    // exists.
    QFile::remove(device);
    QCOMPARE(::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(1, 3)), 0);
    QVERIFY(QFile::remove(m_path));
    QVERIFY(QFile::link(device, m_path));
    // Afterwards the device is still a character device rather than a regular file, and the
    // settings path is still a link.
    load()->setAppearance(AppearanceMode::light);
    struct stat info {};
    QCOMPARE(::lstat(QFile::encodeName(device).constData(), &info), 0);
    QVERIFY(S_ISCHR(info.st_mode));
    QVERIFY(QFileInfo(m_path).isSymLink());
}

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
