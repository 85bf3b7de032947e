/*
 * Drives the server editor form through its public setters and save() against a real SQLite store
 * file in a temporary environment and an in-memory keyring. It then checks the form's own
 * properties, the AppStore's presentation and toast, the keyring's contents and counts read
 * straight from the file. Each test builds a fresh Fixture, which wires the store to keyring and
 * context and marks the editor presented. It then calls begin with nullptr for a new server or
 * with an existing Server before touching any field. Data-driven rows carry pointers to the form's
 * setters and signals through the two metatypes declared below.
 */
#include "MemoryKeyring.h"
#include "StoreFixture.h"
#include "TestEnvironment.h"
#include "app/AppStore.h"
#include "persistence/LiveQuery.h"
#include "ui/editor/ServerForm.h"

#include <pwd.h>

// A text field's setter, for the tables that change one field or another.
using TextField = void (ServerForm::*)(const QString &);
// Registers the setter-pointer type so QTest::addColumn and QFETCH can carry it in data tables.
Q_DECLARE_METATYPE(TextField)
using FormSignal = void (ServerForm::*)();
// The same registration for pointers to the form's parameterless notify signals, which QSignalSpy
// takes directly in its constructor.
Q_DECLARE_METATYPE(FormSignal)

// The editor's form against a real store file and a keyring in memory (the Secret Service has
// tests of its own): seeding, the unsaved-changes guard, the checks, and every step of the save.
class TestServerForm : public QObject {
    Q_OBJECT

    struct Fixture {
        // Members are built in declaration order, and each of path, container and context uses the
        // one before it, so the environment must stay first.
        TestEnvironment environment;
        QString path = environment.path("store.sqlite");
        std::unique_ptr<ModelContainer> container = openStore(path);
        ModelContext *context = container->mainContext();
        MemoryKeyring keyring;
        AppStore store;
        // Members are destroyed in reverse order, so the form goes before the store and the store
        // before the keyring and container it points to.
        ServerForm form;

        Fixture()
        {
            store.setKeyring(&keyring);
            store.observe(context);
            // The editor is marked presented up front so tests can see save, cancel and discard
            // close it, or leave it open on refusal.
            store.setEditorPresented(true);
            form.setStore(&store);
            form.setContext(context);
        }
        // The destructor body runs before any member is destroyed, so the store stops observing
        // the context while the container still exists.
        ~Fixture() { store.observe(nullptr); }

        // Inserts into the context without saving; callers that need the row in the file call
        // context->save() themselves. The username matches fill's default user.
        Server *addServer(const QString &name, const QString &host, int order = 0)
        {
            auto *server = new Server;
            server->setName(name);
            server->setHost(host);
            server->setUsername("deploy");
            // addSecs(order) gives servers built with order 0, 1, 2 increasing creation times from
            // one fixed base.
            server->setCreatedAt(QDateTime(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC).addSecs(order));
            context->insert(server);
            return server;
        }
        // Sets only host and user, so the port stays at the form's default of 22.
        void fill(const QString &host, const QString &user = "deploy")
        {
            form.setHost(host);
            form.setUsername(user);
        }
        // Reads the file itself, so it counts only what a save committed, never inserts still
        // pending in the context.
        qint64 savedServers() { return queryInteger(path, "SELECT count(*) FROM servers"); }
    };

    // Whether any file under the folder holds these bytes: the store, its journal, anything.
    static bool filesContain(const QString &folder, const QByteArray &bytes)
    {
        // Hidden takes in dotfiles and Subdirectories makes the walk recursive.
        QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            // A file that cannot be opened is skipped rather than failing the search.
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(bytes))
                return true;
        }
        return false;
    }

private slots:

    void newServerStartsFromDefaults_data()
    {
        QTest::addColumn<bool>("hasDevelopmentGroup");
        QTest::addRow("with a 开发环境 group") << true;
        QTest::addRow("without") << false;
    }
    void newServerStartsFromDefaults()
    {
        QFETCH(bool, hasDevelopmentGroup);
        Fixture fixture;
        // The group is built in both rows so its ID is known. When not inserted it is deleted, and
        // the ternary below reads group->id() only in the row where it still lives.
        auto *group = new ServerGroup(QUuid::createUuid(), "开发环境", 0, std::nullopt);
        if (hasDevelopmentGroup)
            fixture.context->insert(group);
        else
            delete group;
        // begin(nullptr) starts a new server. The form then picks the 开发环境 group when one exists
        // and an empty QUuid when none does.
        fixture.form.begin(nullptr);
        QCOMPARE(fixture.form.selectedGroupID(), hasDevelopmentGroup ? group->id() : QUuid());
        QCOMPARE(fixture.form.port(), "22");
        // The default user is the login name of the process's own uid, looked up with getpwuid.
        QCOMPARE(fixture.form.username(), QString::fromLocal8Bit(getpwuid(getuid())->pw_name));
        QCOMPARE(fixture.form.environmentRaw(), "dev");
        // Expiry defaults to a year after today; only the date part is compared, so the time of
        // day cannot make this flaky.
        QCOMPARE(fixture.form.expiryDate().date(), QDate::currentDate().addYears(1));
        // Seeded defaults are the baseline for dirtiness, so a fresh form is clean.
        QVERIFY(!fixture.form.isDirty());
        // Closing a form nobody touched asks nothing.
        fixture.form.cancel();
        QVERIFY(!fixture.form.showDiscardAlert());
        QVERIFY(!fixture.store.isEditorPresented());
    }

    void unsavedChangesAreGuarded()
    {
        Fixture fixture;
        // The server is never saved here; the form reads it straight from memory.
        Server *server = fixture.addServer("api", "10.0.0.5");
        server->setTags({new Tag(QUuid::createUuid(), "web"), new Tag(QUuid::createUuid(), "db")});
        fixture.form.begin(server);
        // Tags set as web then db come back as db, web, so the form seeds them sorted.
        QCOMPARE(fixture.form.tags(), (QStringList{"db", "web"}));
        QVERIFY(!fixture.form.isDirty());
        fixture.form.setNotes("x");
        QVERIFY(fixture.form.isDirty());
        fixture.form.cancel();
        // Cancel on a dirty form raises the discard alert instead of closing, so the editor stays
        // presented.
        QVERIFY(fixture.form.showDiscardAlert());
        QVERIFY(fixture.store.isEditorPresented());
        // keepEditing only hides the alert; what was typed survives.
        fixture.form.keepEditing();
        QVERIFY(!fixture.form.showDiscardAlert());
        QCOMPARE(fixture.form.notes(), "x");
        // Changing it back makes the form clean again.
        fixture.form.setNotes("");
        // Dirtiness compares against the seeded values, not whether any setter ran, so restoring
        // the original notes clears it.
        QVERIFY(!fixture.form.isDirty());
        fixture.form.setHost("10.0.0.6");
        fixture.form.cancel();
        // Discard closes without writing. The server's host is untouched because edits reach the
        // Server only through save.
        fixture.form.discard();
        QVERIFY(!fixture.store.isEditorPresented());
        QCOMPARE(server->host(), "10.0.0.5");
    }

    // A field's change is signalled once, by its own signal and the checks' one; the value the
    // field already holds signals nothing.
    void aFieldSignalsOnlyItsChanges_data()
    {
        QTest::addColumn<TextField>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<FormSignal>("signal");
        // Each row pairs a setter with the signal it must fire once. The jump-host row expects
        // jumpServerNameChanged because setting the ID changes the displayed name.
        QTest::addRow("host") << TextField(&ServerForm::setHost) << "db"
                              << FormSignal(&ServerForm::hostChanged);
        QTest::addRow("port") << TextField(&ServerForm::setPort) << "2222"
                              << FormSignal(&ServerForm::portChanged);
        QTest::addRow("the jump host, and its name")
            << TextField(&ServerForm::setJumpServerID) << QUuid::createUuid().toString(QUuid::WithoutBraces)
            << FormSignal(&ServerForm::jumpServerNameChanged);
    }
    void aFieldSignalsOnlyItsChanges()
    {
        QFETCH(TextField, field);
        QFETCH(QString, value);
        QFETCH(FormSignal, signal);
        Fixture fixture;
        fixture.form.begin(nullptr);
        QSignalSpy own(&fixture.form, signal);
        QSignalSpy checks(&fixture.form, &ServerForm::checksChanged);
        // nameChanged stands by as a signal no row's setter may emit.
        QSignalSpy another(&fixture.form, &ServerForm::nameChanged);
        (fixture.form.*field)(value);
        QCOMPARE(own.count(), 1);
        QCOMPARE(checks.count(), 1);
        QVERIFY(fixture.form.isDirty());
        (fixture.form.*field)(value);
        QCOMPARE(own.count(), 1);
        QCOMPARE(checks.count(), 1);
        QCOMPARE(another.count(), 0);
    }

    void tagInput()
    {
        Fixture fixture;
        fixture.form.begin(nullptr);
        // The padded input is trimmed, so the tag added is prod, and typing prod again is then a
        // duplicate.
        fixture.form.setTagInput(" prod ");
        fixture.form.addTag();
        fixture.form.setTagInput("prod");
        QVERIFY(!fixture.form.canAddTag());
        fixture.form.addTag(); // Return on a duplicate clears the field and adds nothing
        QCOMPARE(fixture.form.tagInput(), "");
        QCOMPARE(fixture.form.tags(), QStringList{"prod"});
        // Removing by name empties the list.
        fixture.form.removeTag("prod");
        QVERIFY(fixture.form.tags().isEmpty());
    }

    void saveRefusesInvalidInput_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("footer"); // before the save
        // One range message serves zero, a leading space and, after save, an empty port.
        const QString range = QStringLiteral("端口需要在 1–65535 之间");
        QTest::addRow("port out of range") << "db"
                                           << "deploy"
                                           << "0" << range << range;
        QTest::addRow("port with a space") << "db"
                                           << "deploy"
                                           << " 22" << range << range;
        // An empty port has its own footer text while typing, but save reports the range message
        // instead.
        QTest::addRow("empty port") << "db"
                                    << "deploy"
                                    << "" << range << "端口不能为空";
        // Whitespace-only host or user leaves the footer empty before saving; only save reports
        // the pair as missing.
        QTest::addRow("no host") << "  "
                                 << "deploy"
                                 << "22"
                                 << "主机地址与登录用户不能为空"
                                 << "";
        QTest::addRow("no user") << "db"
                                 << " "
                                 << "22"
                                 << "主机地址与登录用户不能为空"
                                 << "";
        QTest::addRow("inner space") << "d b"
                                     << "deploy"
                                     << "22"
                                     << "主机地址不能包含空格"
                                     << "主机地址不能包含空格";
        // An upper-case scheme prefix is still caught.
        QTest::addRow("protocol") << "SSH://db"
                                  << "deploy"
                                  << "22"
                                  << "只填写主机名或 IP，不要带协议前缀"
                                  << "只填写主机名或 IP，不要带协议前缀";
        // U+202E is the Unicode right-to-left override, refused as a control character in the
        // host.
        QTest::addRow("override in host") << QStringLiteral("\u202Emoc.elpmaxe") << "deploy"
                                          << "22"
                                          << "主机地址不能包含控制字符"
                                          << "主机地址不能包含控制字符";
        // U+2067 is a Unicode bidirectional isolate, refused the same way in the user.
        QTest::addRow("isolate in user") << "db" << QStringLiteral("ro\u2067ot") << "22"
                                         << "登录用户不能包含控制字符"
                                         << "登录用户不能包含控制字符";
    }
    void saveRefusesInvalidInput()
    {
        QFETCH(QString, host);
        QFETCH(QString, user);
        QFETCH(QString, port);
        QFETCH(QString, error);
        QFETCH(QString, footer);
        Fixture fixture;
        fixture.form.begin(nullptr);
        fixture.fill(host, user);
        fixture.form.setPort(port);
        QVERIFY(!fixture.form.isValid());
        QCOMPARE(fixture.form.footerMessage(), footer);
        // save(false) runs the checks. On invalid input it sets errorMessage, which the footer
        // then shows in place of its own text, and leaves the sheet open.
        fixture.form.save(false);
        QCOMPARE(fixture.form.errorMessage(), error);
        QCOMPARE(fixture.form.footerMessage(), error);
        QVERIFY(fixture.store.isEditorPresented());
        // Nothing was inserted into the context, so a refused save leaves nothing for a later save
        // to pick up.
        QVERIFY(!fixture.context->hasChanges());
        QCOMPARE(fixture.savedServers(), 0);
    }

    void savesANewServer()
    {
        Fixture fixture;
        fixture.form.begin(nullptr);
        // Host and user arrive padded and are stored trimmed.
        fixture.fill("  db.example.com ", " ops ");
        // A leading plus parses to 2222 and is accepted, while a leading space is refused in the
        // table above.
        fixture.form.setPort("+2222");
        fixture.form.setDomain(" db.internal ");
        // Notes are stored verbatim, padding and trailing newline included.
        fixture.form.setNotes("  跑 **MySQL**\n");
        // A whitespace-only key path is stored as no path at all.
        fixture.form.setPrivateKeyPath("  ");
        QVERIFY(fixture.form.isValid());
        fixture.form.save(false);
        QCOMPARE(fixture.form.errorMessage(), "");
        QVERIFY(!fixture.store.isEditorPresented());
        // A new server's toast names its host.
        QCOMPARE(fixture.store.toast(), std::optional<QString>("已添加 db.example.com"));
        QCOMPARE(fixture.savedServers(), 1);
        // After save the store selects the server just written.
        Server *saved = fixture.store.selectedServer();
        QVERIFY(saved);
        QCOMPARE(saved->name(), "db.example.com"); // an empty name takes the host
        QCOMPARE(saved->host(), "db.example.com");
        QCOMPARE(saved->username(), "ops");
        QCOMPARE(saved->port(), 2222);
        QCOMPARE(saved->domain(), "db.internal");
        QCOMPARE(saved->notes(), "  跑 **MySQL**\n");
        QCOMPARE(saved->privateKeyPath(), std::nullopt);
        // Without an auth mode chosen, the server gets keyAgent.
        QCOMPARE(saved->authModeRaw(), "keyAgent");
    }

    void warnsBeforeSaving_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("keyPath");
        QTest::addColumn<QString>("warning");
        const QString missing = QStringLiteral("私钥文件不存在：~/.ssh/没有这个");
        const QString duplicate = QStringLiteral("已存在同名服务器「api」，仍可继续保存。");
        QTest::addRow("same name as another") << false << "api"
                                              << "" << duplicate;
        // The warning quotes the path as typed, tilde and all.
        QTest::addRow("missing key file, tilde kept") << false << "new"
                                                      << "~/.ssh/没有这个" << missing;
        // The name is trimmed before the duplicate check, and both warnings come joined by a
        // newline, key-file first.
        QTest::addRow("both, key file first") << false << " api "
                                              << "~/.ssh/没有这个" << missing + "\n" + duplicate;
        // The key file made under the environment's folder is found through ~, so tilde resolves
        // to that folder here.
        QTest::addRow("existing key file") << false << "new"
                                           << "~/.ssh/id_ed25519"
                                           << "";
        // Editing the server that already holds the name is no duplicate.
        QTest::addRow("editing keeps its own name") << true << "api"
                                                    << ""
                                                    << "";
    }
    void warnsBeforeSaving()
    {
        QFETCH(bool, editing);
        QFETCH(QString, name);
        QFETCH(QString, keyPath);
        QFETCH(QString, warning);
        Fixture fixture;
        // An empty key file is enough; only its existence is checked.
        QDir().mkpath(fixture.environment.path(".ssh"));
        QFile key(fixture.environment.path(".ssh/id_ed25519"));
        QVERIFY(key.open(QIODevice::WriteOnly));
        Server *existing = fixture.addServer("api", "10.0.0.5");
        // Saved so the duplicate check can see it and savedServers starts at 1.
        QVERIFY(fixture.context->save());
        fixture.form.begin(editing ? existing : nullptr);
        fixture.fill("10.0.0.9");
        fixture.form.setName(name);
        fixture.form.setPrivateKeyPath(keyPath);
        fixture.form.save(false);
        if (warning.isEmpty()) {
            QVERIFY(!fixture.store.isEditorPresented());
            return;
        }
        QVERIFY(fixture.form.showWarningAlert());
        QCOMPARE(fixture.form.warningMessage(), warning);
        QCOMPARE(fixture.form.errorMessage(), "");
        // A raised warning holds the save back entirely; the file still has only the existing row.
        QCOMPARE(fixture.savedServers(), 1);
        // save(true) skips the warnings and writes. Every row reaching here adds a new server,
        // hence two rows.
        fixture.form.save(true); // "仍然保存"
        QVERIFY(!fixture.form.showWarningAlert());
        QVERIFY(!fixture.store.isEditorPresented());
        QCOMPARE(fixture.savedServers(), 2);
    }

    // The jump host is seeded from the server, counts as an unsaved change, reaches the file, and
    // "不使用" takes it away again.
    void jumpHostIsSeededAndSaved()
    {
        Fixture fixture;
        Server *bastion = fixture.addServer("堡垒机", "192.0.2.1", 0);
        Server *other = fixture.addServer("备用堡垒机", "192.0.2.2", 1);
        Server *server = fixture.addServer("db", "10.0.0.5", 2);
        server->setJumpServer(bastion);
        server->setLastProbeAt(QDateTime::currentDateTimeUtc());
        server->setLastLatencyMs(12);
        QVERIFY(fixture.context->save());
        // The LEFT JOIN gives 1 when db's jump host is 备用堡垒机 and 0 for another one. With no jump
        // host j.name is NULL, so coalesce yields -1.
        const auto jumpOfDb = [&] {
            return queryInteger(fixture.path,
                                "SELECT coalesce(j.name = '备用堡垒机', -1) FROM servers s "
                                "LEFT JOIN servers j ON j.pk = s.jumpServerPk WHERE s.name = 'db'");
        };

        fixture.form.begin(server);
        // The ID is compared as a UUID string without braces, the form's format for this field.
        QCOMPARE(fixture.form.jumpServerID(), bastion->id().toString(QUuid::WithoutBraces));
        QCOMPARE(fixture.form.jumpServerName(), "堡垒机");
        QVERIFY(!fixture.form.isDirty());
        // Changing the jump host both dirties the form and updates the shown name.
        fixture.form.setJumpServerID(other->id().toString(QUuid::WithoutBraces));
        QVERIFY(fixture.form.isDirty());
        QCOMPARE(fixture.form.jumpServerName(), "备用堡垒机");
        fixture.form.save(false);
        QCOMPARE(fixture.form.errorMessage(), "");
        QCOMPARE(server->jumpServer(), other);
        QCOMPARE(jumpOfDb(), 1);
        // The last probe went another way.
        QCOMPARE(server->lastLatencyMs(), std::nullopt);

        ServerForm again;
        again.setStore(&fixture.store);
        again.setContext(fixture.context);
        // The first save closed the editor, so it is presented again before the second form
        // begins.
        fixture.store.setEditorPresented(true);
        again.begin(server);
        // An empty ID means no jump host, shown as 不使用.
        again.setJumpServerID(QString());
        QCOMPARE(again.jumpServerName(), "不使用");
        again.save(false);
        QCOMPARE(again.errorMessage(), "");
        QCOMPARE(server->jumpServer(), nullptr);
        QCOMPARE(jumpOfDb(), -1);
    }

    // The choice is checked again when saving: the picker listed it before something changed.
    void saveRefusesAJumpHostThatNoLongerFits_data()
    {
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QString>("error");
        QTest::addRow("deleted meanwhile") << true << "所选跳板机已不存在，请重新选择。";
        QTest::addRow("now goes through the edited server")
            << false << "不能经由「b」连接：跳板机不能绕回这台服务器，且最多 5 跳。";
    }
    void saveRefusesAJumpHostThatNoLongerFits()
    {
        QFETCH(bool, deleted);
        QFETCH(QString, error);
        Fixture fixture;
        Server *a = fixture.addServer("a", "192.0.2.1", 0);
        Server *b = fixture.addServer("b", "192.0.2.2", 1);
        QVERIFY(fixture.context->save());
        fixture.form.begin(a);
        // The choice is made while b is still a valid jump host for a.
        fixture.form.setJumpServerID(b->id().toString(QUuid::WithoutBraces));
        if (deleted)
            fixture.context->remove(b);
        else
            b->setJumpServer(a);
        QVERIFY(fixture.context->save());
        fixture.form.save(false);
        QCOMPARE(fixture.form.errorMessage(), error);
        QVERIFY(fixture.store.isEditorPresented());
        // a keeps no jump host, and the context holds no pending change from the refused save.
        QCOMPARE(a->jumpServer(), nullptr);
        QVERIFY(!fixture.context->hasChanges());
    }

    void tagsAreResolvedByName()
    {
        Fixture fixture;
        Server *other = fixture.addServer("other", "10.0.0.5");
        auto *web = new Tag(QUuid::createUuid(), "web");
        other->setTags({web});
        QVERIFY(fixture.context->save());
        fixture.form.begin(nullptr);
        fixture.fill("10.0.0.6");
        // "web " and " web" trim to one name and the blank entry is dropped, leaving web and 数据库.
        fixture.form.setTags(QStringList{"web ", " web", "   ", "数据库"});
        fixture.form.save(false);
        Server *saved = fixture.store.selectedServer();
        QVERIFY(saved && saved != other);
        QCOMPARE(saved->tags().size(), 2);
        QCOMPARE(saved->tags()[0], web); // reused, not duplicated
        QCOMPARE(saved->tags()[1]->name(), "数据库");
        // The existing web Tag is reused, so the file holds just two tags.
        QCOMPARE(queryInteger(fixture.path, "SELECT count(*) FROM tags"), 2);
    }

    void probeResultsFollowTheConnection_data()
    {
        QTest::addColumn<TextField>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("cleared");
        // Only port and host count as a new connection. A host that trims to the same value, the
        // user and the notes keep the probe results.
        QTest::addRow("port") << TextField(&ServerForm::setPort) << "2222" << true;
        QTest::addRow("host") << TextField(&ServerForm::setHost) << "10.0.0.7" << true;
        QTest::addRow("host with spaces around only")
            << TextField(&ServerForm::setHost) << " 10.0.0.5 " << false;
        QTest::addRow("notes") << TextField(&ServerForm::setNotes) << "重启前先通知" << false;
        QTest::addRow("user") << TextField(&ServerForm::setUsername) << "root" << false;
    }
    void probeResultsFollowTheConnection()
    {
        QFETCH(TextField, field);
        QFETCH(QString, value);
        QFETCH(bool, cleared);
        Fixture fixture;
        Server *server = fixture.addServer("api", "10.0.0.5");
        // The probe time and latency are saved so save has something to clear or keep.
        server->setLastProbeAt(utc("2026-03-01T08:00:00.000Z"));
        server->setLastLatencyMs(12);
        QVERIFY(fixture.context->save());
        fixture.form.begin(server);
        (fixture.form.*field)(value);
        fixture.form.save(false);
        QCOMPARE(fixture.form.errorMessage(), "");
        QCOMPARE(fixture.store.toast(), std::optional<QString>("已保存修改"));
        QCOMPARE(server->lastProbeAt().has_value(), !cleared);
        QCOMPARE(server->lastLatencyMs().has_value(), !cleared);
    }

    void typedExpiry_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("date"); // invalid: refused, the date stays
        QTest::newRow("as shown") << "2027/3/31" << QDate(2027, 3, 31);
        QTest::newRow("padded, with spaces") << " 2027/03/09 " << QDate(2027, 3, 9);
        QTest::newRow("iso") << "2027-03-31" << QDate(2027, 3, 31);
        QTest::newRow("no such day") << "2027/2/30" << QDate();
        QTest::newRow("words") << "明年" << QDate();
        QTest::newRow("empty") << "" << QDate();
    }
    void typedExpiry()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, date);
        Fixture fixture;
        fixture.form.begin(nullptr);
        const QDate before = fixture.form.expiryDate().date();
        // setExpiryText returns whether the text parsed; refused text leaves the date as it was.
        QCOMPARE(fixture.form.setExpiryText(typed), date.isValid());
        const QDate shown = date.isValid() ? date : before;
        QCOMPARE(fixture.form.expiryDate().date(), shown);
        // The text is year/month/day without padding, so the padded row reads back as 2027/3/9.
        QCOMPARE(fixture.form.expiryText(),
                 QStringLiteral("%1/%2/%3").arg(shown.year()).arg(shown.month()).arg(shown.day()));
    }

    void expiryAndGroup()
    {
        Fixture fixture;
        Server *server = fixture.addServer("api", "10.0.0.5");
        server->setExpiryDate(utc("2027-05-01T00:00:00.000Z"));
        auto *ops = new ServerGroup(QUuid::createUuid(), "运维", 0, std::nullopt);
        fixture.context->insert(ops);
        QVERIFY(fixture.context->save());
        fixture.form.begin(server);
        // A stored expiry date seeds hasExpiry as on.
        QVERIFY(fixture.form.hasExpiry());
        // Inline creation with a taken name selects that group and makes no second one.
        fixture.form.setShowNewGroupField(true);
        // The name is trimmed before matching, so it finds 运维.
        fixture.form.setNewGroupName(" 运维 ");
        fixture.form.createGroup();
        QCOMPARE(fixture.form.selectedGroupID(), ops->id());
        QVERIFY(!fixture.form.showNewGroupField());
        fixture.form.setNewGroupName("数据平台");
        // The field is hidden now, yet createGroup still uses newGroupName and adds the new group.
        fixture.form.createGroup();
        // Counted from the file, so createGroup writes the group at once, before the server is
        // saved.
        QCOMPARE(queryInteger(fixture.path, "SELECT count(*) FROM serverGroups"), 2);
        fixture.form.setHasExpiry(false);
        fixture.form.save(false);
        QCOMPARE(server->expiryDate(), std::nullopt);
        // The group created last is the one selected, and turning hasExpiry off clears the stored
        // date.
        QCOMPARE(server->group()->name(), "数据平台");
    }

    void passwordLivesInTheKeyring()
    {
        Fixture fixture;
        fixture.form.begin(nullptr);
        fixture.fill("10.0.0.5");
        fixture.form.setPrivateKeyPath("~/.ssh/id_rsa");
        fixture.form.setAuthModeRaw("password");
        QVERIFY(!fixture.form.isValid()); // no password typed, none stored
        // Once typed, the password makes password mode valid.
        fixture.form.setPassword("运维 secret 1");
        QVERIFY(fixture.form.isValid());
        fixture.form.save(false); // the key path is not stored in password mode, so no warning
        QCOMPARE(fixture.form.errorMessage(), "");
        Server *server = fixture.store.selectedServer();
        QVERIFY(server);
        // In password mode the typed key path is not stored.
        QCOMPARE(server->privateKeyPath(), std::nullopt);
        QCOMPARE(fixture.keyring.password(server->id()), std::optional<QString>("运维 secret 1"));
        // The password appears in no file under the root: not the store, not its journal.
        QVERIFY(!filesContain(fixture.environment.root(), "secret 1"));

        // Editing with the field left empty keeps the stored password.
        ServerForm keep;
        keep.setStore(&fixture.store);
        keep.setContext(fixture.context);
        // The previous save closed the editor, so it is presented again for this form.
        fixture.store.setEditorPresented(true);
        keep.begin(server);
        // A stored password counts, so an empty password field is valid when editing.
        QVERIFY(keep.hadStoredPassword());
        QVERIFY(keep.isValid());
        keep.setNotes("改了说明");
        keep.save(false);
        QCOMPARE(keep.errorMessage(), "");
        QCOMPARE(fixture.keyring.password(server->id()), std::optional<QString>("运维 secret 1"));

        // Switching to key mode removes it.
        ServerForm toKey;
        toKey.setStore(&fixture.store);
        toKey.setContext(fixture.context);
        fixture.store.setEditorPresented(true);
        toKey.begin(server);
        // Leaving password mode deletes the keyring entry on save.
        toKey.setAuthModeRaw("keyAgent");
        toKey.save(false);
        QCOMPARE(toKey.errorMessage(), "");
        QCOMPARE(server->authModeRaw(), "keyAgent");
        QCOMPARE(fixture.keyring.password(server->id()), std::nullopt);
    }

    // The keyring goes first: when it refuses, neither a new server nor the edited one changes
    // in memory or in the file, and the form keeps what was typed for the next attempt.
    void keyringRefusalTouchesNothing_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addRow("new server") << false;
        QTest::addRow("edited server") << true;
    }
    void keyringRefusalTouchesNothing()
    {
        QFETCH(bool, editing);
        Fixture fixture;
        Server *existing = fixture.addServer("api", "10.0.0.5");
        QVERIFY(fixture.context->save());
        // The in-memory keyring now fails writes with this error, as a locked collection would.
        fixture.keyring.refuse(
            {KeychainError::Kind::failed, 2, "Cannot create an item in a locked collection"});
        fixture.form.begin(editing ? existing : nullptr);
        fixture.fill("10.0.0.6");
        fixture.form.setAuthModeRaw("password");
        fixture.form.setPassword("s3cret");
        // A new tag rides along to show that tag creation is rolled back too.
        fixture.form.setTags(QStringList{"新标签"});
        fixture.form.save(false);
        // The error is a fixed prefix followed by the keyring's own message.
        QCOMPARE(fixture.form.errorMessage(), "无法写入密钥环：Cannot create an item in a locked collection");
        QVERIFY(fixture.store.isEditorPresented());
        QVERIFY(!fixture.context->hasChanges());
        QCOMPARE(existing->host(), "10.0.0.5");
        QCOMPARE(existing->authModeRaw(), "keyAgent");
        QCOMPARE(fixture.savedServers(), 1);
        QCOMPARE(queryInteger(fixture.path, "SELECT count(*) FROM tags"), 0);
        // The typed password survives for the next attempt.
        QCOMPARE(fixture.form.password(), "s3cret");
    }

    void storeFailureKeepsTheSheet()
    {
        Fixture fixture;
        // The trigger aborts every insert into servers, so the write fails at the store itself.
        QVERIFY(executeSql(fixture.path, "CREATE TRIGGER refuse BEFORE INSERT ON servers BEGIN "
                                         "SELECT RAISE(ABORT, 'refused'); END"));
        fixture.form.begin(nullptr);
        fixture.fill("10.0.0.5");
        fixture.form.save(false);
        QVERIFY(fixture.form.errorMessage().startsWith("保存失败："));
        QVERIFY(fixture.store.isEditorPresented());
        // The context has no pending changes, so whatever the failed save staged was rolled back.
        QVERIFY(!fixture.context->hasChanges()); // nothing half-made waits for a later save
        // The store's server list, read through its live query, shows nothing either.
        QCOMPARE(fixture.store.allServers()->count(), 0);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestServerForm)

#include "tst_serverform.moc"
