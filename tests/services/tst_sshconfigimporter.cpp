/*
 * Tests the ~/.ssh/config import from text to stored servers. parse turns config text into
 * ParsedHost entries following OpenSSH's first-value and pattern rules. parseFile and
 * loadDefaultConfig read the text from disk and refuse undecodable, non-regular or oversized
 * files. makePlan drops hosts already stored or repeated, and apply inserts the rest into a
 * ModelContext and saves them. Where the OpenSSH client is installed, parsed entries are compared
 * with what `ssh -G` resolves from the same file. Each test gets a fresh TestEnvironment, whose
 * paths hold the config and the store files.
 */
#include "RealComponent.h"
#include "SshResolves.h"
#include "StoreDump.h"
#include "TestEnvironment.h"
#include "services/SSHConfigImporter.h"

#include <QtConcurrent>

#include <sys/stat.h>

// The ~/.ssh/config import: what the parser makes of each kind of line, reading the file, the
// plan against stored servers and the servers it creates.
class TestSSHConfigImporter : public QObject {
    Q_OBJECT

private:
    using ParsedHost = SSHConfigImporter::ParsedHost;
    // Recreated in init before every test function, so files written by one test never reach the
    // next.
    std::unique_ptr<TestEnvironment> m_environment;

    // ParsedHost is filled in the order alias, host name, user, port, identity file; the jump
    // chain that can follow stays empty here.
    static ParsedHost host(const QString &alias, const QString &hostName, const QString &user,
                           qint64 port = 22, std::optional<QString> identityFile = std::nullopt)
    {
        return {alias, hostName, user, port, std::move(identityFile)};
    }

    // Used wherever no User line applies: parse falls back to currentUserName, so expected rows
    // use it too.
    static QString me() { return SSHConfigImporter::currentUserName(); }

    // A plan that creates these hosts, each connecting directly.
    static SSHConfigImporter::ImportPlan planOf(const QList<ParsedHost> &hosts)
    {
        SSHConfigImporter::ImportPlan plan;
        for (const ParsedHost &parsed : hosts)
            plan.newServers.append({parsed});
        return plan;
    }

    // loadDefaultConfig reads the file written here, so the environment's path stands in for the
    // home folder. QFile closes when it leaves scope, so the data is written before the caller
    // reads it.
    void writeConfig(const QByteArray &contents)
    {
        QDir().mkpath(m_environment->path(".ssh"));
        QFile file(m_environment->path(".ssh/config"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    // The entry as ssh itself resolves it from the same file: `ssh -G` prints the options it would
    // use and connects nowhere. Only the first IdentityFile is kept, like the import does.
    static std::optional<ParsedHost> asSshReadsIt(const QString &config, const QString &alias)
    {
        // Gives the options as a map keyed by the lower-case names ssh -G prints, or nothing when
        // ssh fails for this alias.
        const auto options = sshResolves({QStringLiteral("-F"), config, alias});
        if (!options)
            return std::nullopt;
        // The jump chain stays empty, so the configs compared with ssh contain no ProxyJump.
        ParsedHost resolved{alias, options->value(QStringLiteral("hostname")),
                            options->value(QStringLiteral("user")),
                            options->value(QStringLiteral("port")).toLongLong(), std::nullopt};
        // Set only when ssh printed one; the caller uses it to fill in an entry whose parse gave
        // no key.
        if (options->contains(QStringLiteral("identityfile")))
            resolved.identityFile = options->value(QStringLiteral("identityfile"));
        return resolved;
    }

private slots:
    void init() { m_environment = std::make_unique<TestEnvironment>(); }

    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<ParsedHost>>("hosts");
        const QString user = me();
        QTest::addRow("all four keywords") << "Host web\n  HostName 10.0.0.5\n  User deploy\n  Port 2222\n"
                                           << QList{host("web", "10.0.0.5", "deploy", 2222)};
        // The keyword and value may be split by "=" with or without spaces, and keywords are
        // matched in any case; no User line, so the current user is taken.
        QTest::addRow("equals signs") << "Host=web\nHostName = 10.0.0.5\nport=2222\n"
                                      << QList{host("web", "10.0.0.5", user, 2222)};
        // With only an alias, the host name defaults to the alias and the port to 22.
        QTest::addRow("defaults") << "Host web\n" << QList{host("web", "web", user)};
        QTest::addRow("keywords in any case") << "HOST web\nhOsTnAmE h\n" << QList{host("web", "h", user)};
        // One Host line with two aliases gives one entry per alias, both with Port 2200.
        QTest::addRow("every alias of a line")
            << "Host web db\n  Port 2200\n"
            << QList{host("web", "web", user, 2200), host("db", "db", user, 2200)};
        // A "!" pattern only excludes; it names no host of its own.
        QTest::addRow("negated pattern names no host") << "Host !web\n" << QList<ParsedHost>{};
        // "Host * !web" matches db but not web, so only db takes User ops, and web falls back to
        // the current user.
        QTest::addRow("negated pattern rules its host out")
            << "Host * !web\n  User ops\nHost web db\n"
            << QList{host("web", "web", user), host("db", "db", "ops")};
        // "web-?" matches web-1 but not db, so only web-1 takes HostName x, while "*" gives both
        // root; the wildcard lines themselves give no entries.
        QTest::addRow("wildcard blocks apply to the hosts they match")
            << "Host *\n User root\nHost web-?\n HostName x\nHost db web-1\n"
            << QList{host("db", "db", "root"), host("web-1", "x", "root")};
        // A later "Host *" supplies the port db lacks but cannot replace User postgres, because
        // the first value wins.
        QTest::addRow("defaults at the end fill in what is left")
            << "Host db\n  User postgres\nHost *\n  User deploy\n  Port 2200\n"
            << QList{host("db", "db", "postgres", 2200)};
        // a is named in two blocks: User alice comes first for a, and the second block's Port 2200
        // fills in both; entries appear in order of first mention.
        QTest::addRow("a host named on two lines")
            << "Host a\n  User alice\nHost b a\n  User bob\n  Port 2200\n"
            << QList{host("a", "a", "alice", 2200), host("b", "b", "bob", 2200)};
        // HostName may use %h for the name given to ssh and %% for a percent sign; ssh then uses
        // the host name in lower case.
        QTest::addRow("percent h and percent percent")
            << "Host web1 web2\n  HostName %h.int.example\nHost odd\n  HostName a%%b\n"
            << QList{host("web1", "web1.int.example", user), host("web2", "web2.int.example", user),
                     host("odd", "a%b", user)};
        // %h is replaced by the alias and the whole host name is then lower-cased, so Web gives
        // web.example.com and DB gives db, while each alias keeps its case.
        QTest::addRow("host name in lower case")
            << "Host Web\n  HostName %h.Example.COM\nHost DB\n"
            << QList{host("Web", "web.example.com", user), host("DB", "db", user)};
        // Any other "%" sequence, or a trailing lone "%", drops the entry: a and b are left out
        // and only c remains.
        QTest::addRow("another percent sequence in host name")
            << "Host a\n  HostName %p.example\nHost b\n  HostName b%\nHost c\n"
            << QList{host("c", "c", user)};
        // Only whole numbers from 1 to 65535 count: 0, 70000, "ssh", -22 and 22.0 are skipped, so
        // 2200 is a's first valid port; a leading "+" is accepted, giving b 2022.
        QTest::addRow("invalid ports are ignored")
            << "Host a\nPort 0\nPort 70000\nPort ssh\nPort -22\nPort 22.0\nPort 2200\nHost b\nPort +2022\n"
            << QList{host("a", "a", user, 2200), host("b", "b", user, 2022)};
        // ssh takes the first value of each keyword and ignores the lines that repeat it.
        QTest::addRow("first value of each keyword")
            << "Host a\nIdentityFile ~/.ssh/one\nIdentityFile ~/.ssh/two\nHostName x\nHostName y\n"
               "User alice\nUser admin\nPort 2200\nPort 2300\n"
            << QList{host("a", "x", "alice", 2200, QStringLiteral("~/.ssh/one"))};
        // The first-value rule applies to each entry separately, so b's first User is bob even
        // after a set alice.
        QTest::addRow("first values counted per entry")
            << "Host a\nUser alice\nHost b\nUser bob\nUser admin\n"
            << QList{host("a", "a", "alice"), host("b", "b", "bob")};
        // Lines before any Host line apply to every entry, like a global block.
        QTest::addRow("lines before the first host apply to every host")
            << "User admin\nPort 2222\nHost a\n"
            << QList{host("a", "a", "admin", 2222)};
        // "#" starts a comment only at the start of a word; inside a word it is kept, so "b#c" is
        // an alias and "z"#w joins into z#w after the quotes are removed.
        QTest::addRow("comments and blank lines")
            << "# Host hidden\n\n   \t\nHost a # comment here\n  #User x\nHost b#c\n  User \"z\"#w\n"
            << QList{host("a", "a", user), host("b#c", "b#c", "z#w")};
        // A Match block's lines apply to the connections it selects, never to the entry above.
        QTest::addRow("match block ends the entry")
            << "Host web\nHostName web.example\nUser alice\nMatch host db.example\nUser admin\n"
               "HostName evil.example\nPort 2300\nIdentityFile ~/.ssh/evil\n"
            << QList{host("web", "web.example", "alice")};
        // Port 2300 after "Match all" reaches neither a nor b; b takes 2200 only from its own
        // block.
        QTest::addRow("lines after a match belong to the next host only")
            << "Host a\nMatch all\nPort 2300\nHost b\nPort 2200\n"
            << QList{host("a", "a", user), host("b", "b", user, 2200)};
        QTest::addRow("keyword match in any case") << "Host a\nmATCH user x\nUser admin\n"
                                                   << QList{host("a", "a", user)};
        // Unlike Match, Include does not end the entry, so User later still applies to a.
        QTest::addRow("include keeps the entry") << "Host a\nInclude other\nUser later\n"
                                                 << QList{host("a", "a", "later")};
        // ProxyJump becomes a hop list. A hop naming a configured alias (j) takes that entry's
        // host name and key and has its flag set; a literal user@[address]:port hop is split into
        // user, bare IPv6 address and port with the flag cleared. j is also imported as an entry
        // of its own.
        QTest::addRow("proxy jump becomes the chain")
            << "Host a\n  ProxyJump j,ops@[fe80::1]:2200\nHost j\n  HostName 10.0.0.1\n  IdentityFile "
               "~/.ssh/j\n"
            << QList{ParsedHost{"a",
                                "a",
                                user,
                                22,
                                std::nullopt,
                                {{"j", true, "10.0.0.1", user, 22, QStringLiteral("~/.ssh/j")},
                                 {"ops@[fe80::1]:2200", false, "fe80::1", "ops", 2200, std::nullopt}}},
                     host("j", "10.0.0.1", user, 22, QStringLiteral("~/.ssh/j"))};
        // Separators and quotes as OpenSSH reads them.
        QTest::addRow("tab separates keyword and value")
            << "Host a\nUser\tadmin\n\tPort 2\nHostName\t\t10.0.0.9\n"
            << QList{host("a", "10.0.0.9", "admin", 2)};
        // A quoted value keeps its inner spaces and loses its quotes, so "a b" is both the alias
        // and the host name.
        QTest::addRow("quoted values keep spaces and lose quotes")
            << "Host \"a b\"\nUser \"root\"\nIdentityFile \"~/My Keys/id\"\n"
            << QList{host("a b", "a b", "root", 22, QStringLiteral("~/My Keys/id"))};
        // An "=" inside quotes belongs to the value and does not split it.
        QTest::addRow("equals sign inside quotes kept") << "Host a\nHostName=\"x=y\"\n"
                                                        << QList{host("a", "x=y", user)};
        // "" counts as no value: Host "" names nothing, and HostName "" and User "" leave the
        // defaults.
        QTest::addRow("empty quotes are no value") << "Host \"\"\nHost a\nHostName \"\"\nUser \"\"\n"
                                                   << QList{host("a", "a", user)};
        // An unclosed quote makes the whole line ignored, not the entry, so a keeps the current
        // user.
        QTest::addRow("open quote ignores the line") << "Host a\nUser \"root\n"
                                                     << QList{host("a", "a", user)};
        // Values no real server has leave their entry out.
        QTest::addRow("control character in host name")
            << "Host a\nHostName 10.0.0.5\x1b]52;c;eA==\x07\nHost b\n"
            << QList{host("b", "b", user)};
        QTest::addRow("control character in alias") << "Host a\x1b[2J\nHost b\n"
                                                    << QList{host("b", "b", user)};
        QTest::addRow("C1 control in user")
            << QStringLiteral("Host a\nUser r\u009boot\nHost b\n") << QList{host("b", "b", user)};
        QTest::addRow("right-to-left override in host name")
            << QStringLiteral("Host a\nHostName \u202Emoc.elpmaxe\nHost b\n") << QList{host("b", "b", user)};
        QTest::addRow("isolate in user")
            << QStringLiteral("Host a\nUser ro\u2067ot\nHost b\n") << QList{host("b", "b", user)};
        QTest::addRow("left-to-right mark in identity file")
            << QStringLiteral("Host a\nIdentityFile ~/.ssh/\u200Eid\nHost b\n")
            << QList{host("b", "b", user)};
        QTest::addRow("line separator in alias")
            << QStringLiteral("Host a\u2028b\nHost b\n") << QList{host("b", "b", user)};
        // A 256-character host name drops its entry while 255 characters is accepted, so 255 is
        // the limit.
        QTest::addRow("host name longer than any real one")
            << "Host a\nHostName " + QString(256, QLatin1Char('h')) + "\nHost b\nHostName " +
                   QString(255, QLatin1Char('h')) + "\n"
            << QList{host("b", QString(255, QLatin1Char('h')), user)};
        // A keyword without a value is ignored; a bare "Host" starts no entry.
        QTest::addRow("keyword without value") << "Host\nHost a\nUser\n" << QList{host("a", "a", user)};
        // A repeated alias gives one entry, not two.
        QTest::addRow("a repeated alias once") << "Host a\nHost a\n" << QList{host("a", "a", user)};
        // The CR before each LF is stripped, so "b" and port 22 are read cleanly.
        QTest::addRow("line ends with CR LF") << "Host a\r\nHostName b\r\nPort 22\r\n"
                                              << QList{host("a", "b", user)};
        // Comments and wildcard-only blocks give an empty list rather than an error.
        QTest::addRow("nothing usable") << "# only a comment\nHost *\n" << QList<ParsedHost>{};
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QList<ParsedHost>, hosts);
        QCOMPARE(SSHConfigImporter::parse(text), hosts);
    }

    // Every imported entry reaches the machine that ssh itself would reach with the same file.
    void entriesAgreeWithSsh_data()
    {
        QTest::addColumn<QByteArray>("config");
        // Each config covers a rule parse must share with ssh: a Match after the entry, repeated
        // keywords, and separators and quotes, including a Match for a user that does not exist.
        QTest::addRow("match block after the entry")
            << QByteArray("Host web\n  HostName web.example\n  User alice\n  IdentityFile ~/.ssh/web\n"
                          "Match host db.example\n  User admin\n  HostName evil.example\n  Port 2300\n"
                          "  IdentityFile ~/.ssh/evil\n");
        QTest::addRow("repeated keywords")
            << QByteArray("Host web\n HostName web.example\n HostName other.example\n User alice\n"
                          " User admin\n Port 2200\n Port 2300\n IdentityFile ~/.ssh/one\n"
                          " IdentityFile ~/.ssh/two\n");
        QTest::addRow("separators and several entries")
            << QByteArray("Host=a\nHostName = a.example\nUser\tdeploy\nPort \"2222\"\n"
                          "Host b c\n  Port=+2022\n  User \"ops\"\n  Port 2023\n"
                          "Match user nobody-here\n  Port 2300\nHost d\n");
    }
    void entriesAgreeWithSsh()
    {
        // The reason is non-empty only when findExecutable finds no ssh on the PATH.
        REQUIRE_REAL_COMPONENT(QStandardPaths::findExecutable(QStringLiteral("ssh")).isEmpty()
                                   ? QStringLiteral("the OpenSSH client is not installed")
                                   : QString());
        QFETCH(QByteArray, config);
        const QString path = m_environment->path("ssh_config");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(config);
        file.close();
        const QList<ParsedHost> hosts = SSHConfigImporter::parse(QString::fromUtf8(config));
        QVERIFY(!hosts.isEmpty());
        // Taken by copy so its identity file can be filled in without changing hosts.
        for (ParsedHost parsed : hosts) {
            const auto resolved = asSshReadsIt(path, parsed.alias);
            QVERIFY2(resolved, qPrintable(parsed.alias));
            // Without an IdentityFile ssh lists its default keys, which the import leaves unset.
            if (!parsed.identityFile)
                parsed.identityFile = resolved->identityFile;
            // Compares alias, host name, user, port, key and the empty chain, as ssh -G resolved
            // them.
            QCOMPARE(parsed, *resolved);
        }
    }

    void loadDefaultConfigReadsTheHomeFolder()
    {
        // Before any file exists, the error is fileNotFound, and its message is fixed text.
        QCOMPARE(SSHConfigImporter::loadDefaultConfig().error(),
                 SSHConfigImporter::ImportError::fileNotFound());
        QCOMPARE(SSHConfigImporter::ImportError::fileNotFound().description(),
                 QStringLiteral("没有找到 ~/.ssh/config 文件。可以先创建一个，再回到这里导入。"));

        // A file with only "Host *" gives no entries, reported as noValidHosts rather than an
        // empty list.
        writeConfig("Host *\n  User root\n");
        const auto empty = SSHConfigImporter::loadDefaultConfig();
        QCOMPARE(empty.error(), SSHConfigImporter::ImportError::noValidHosts());
        QCOMPARE(empty.error().description(),
                 QStringLiteral("SSH 配置文件里没有可导入的 Host 条目（含通配符的条目会被跳过）。"));

        // A non-ASCII alias is accepted; without a User line the current user is taken.
        writeConfig("Host 数据库\n  HostName db.example.cn\n");
        const auto hosts = SSHConfigImporter::loadDefaultConfig();
        QVERIFY(hosts);
        QCOMPARE(*hosts, QList{host(QStringLiteral("数据库"), "db.example.cn", me())});
    }

    void unreadableFilesFail()
    {
        // 0xff 0xfe is not valid UTF-8, so the file is refused as readFailed rather than parsed
        // with replacement characters.
        writeConfig("Host a\n  User \xff\xfe\n");
        const auto notText = SSHConfigImporter::parseFile(m_environment->path(".ssh/config"));
        QCOMPARE(notText.error().kind(), SSHConfigImporter::ImportError::Kind::readFailed);
        QVERIFY(notText.error().description().startsWith(QStringLiteral("无法读取 SSH 配置文件：")));

        // A directory in place of the file also fails as readFailed.
        const auto folder = SSHConfigImporter::parseFile(m_environment->path(".ssh"));
        QCOMPARE(folder.error().kind(), SSHConfigImporter::ImportError::Kind::readFailed);
    }

    // A FIFO or a device in place of the file is refused at once (a FIFO without a writer would
    // block the read for ever, /dev/zero would fill the memory), and so is a file no real
    // configuration comes near in size.
    void onlyRegularFilesOfSensibleSizeAreRead_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addRow("FIFO") << "fifo";
        QTest::addRow("link to /dev/zero") << "zero";
        QTest::addRow("larger than 16 MiB") << "large";
    }
    void onlyRegularFilesOfSensibleSizeAreRead()
    {
        QFETCH(QString, kind);
        QDir().mkpath(m_environment->path(".ssh"));
        const QString path = m_environment->path(".ssh/config");
        if (kind == "fifo") {
            // A FIFO with no writer, where a plain read would wait for ever.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == "zero") {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // One byte over maxConfigBytes; only the size matters, since the content is all zero
            // bytes.
            QVERIFY(file.resize(SSHConfigImporter::maxConfigBytes + 1));
        }
        // A blocking read would never come back: the read runs beside the test, which waits with a
        // time limit.
        auto result = QtConcurrent::run([] { return SSHConfigImporter::loadDefaultConfig(); });
        QTRY_VERIFY_WITH_TIMEOUT(result.isFinished(), 5000);
        const auto hosts = result.result();
        QVERIFY(!hosts);
        QCOMPARE(hosts.error().kind(), SSHConfigImporter::ImportError::Kind::readFailed);
        // The FIFO and the /dev/zero link share one message, so the link is followed and the
        // target refused as not a regular file before any read; the oversized file gets its own
        // message.
        const QString expected =
            kind == "large"
                ? QStringLiteral("无法读取 SSH 配置文件：文件过大（超过 16 MiB）")
                : QStringLiteral("无法读取 SSH 配置文件：这不是普通文件（可能是管道或设备），不能读取");
        QCOMPARE(hosts.error().description(), expected);
    }

    // A machine counts as stored or repeated by host, user and port: db matches the stored server,
    // and web-alias repeats web. The user is compared case-sensitively, so Root stays new, as does
    // port 2222, which leaves two skipped.
    void planSkipsStoredAndRepeatedMachines()
    {
        auto store = openStore(m_environment->path("store/Tidewick.sqlite"));
        auto *stored = new Server;
        stored->setName(QStringLiteral("生产库"));
        stored->setHost(QStringLiteral("10.0.0.5"));
        stored->setPort(22);
        stored->setUsername(QStringLiteral("root"));
        // Inserted but not saved; makePlan receives it directly in the stored list.
        store->mainContext()->insert(stored);

        const QList<ParsedHost> hosts = {host("db", "10.0.0.5", "root"), host("web", "10.0.0.6", "root"),
                                         host("web-alias", "10.0.0.6", "root"),
                                         host("web2", "10.0.0.6", "Root"),
                                         host("web3", "10.0.0.6", "root", 2222)};
        const auto plan = SSHConfigImporter::makePlan(hosts, {stored});
        QCOMPARE(plan.newServers, planOf({hosts[1], hosts[3], hosts[4]}).newServers);
        QCOMPARE(plan.skipped, 2);
    }

    void applyCreatesOneServerPerHost()
    {
        const QString path = m_environment->path("store/Tidewick.sqlite");
        auto store = openStore(path);
        ModelContext &context = *store->mainContext();
        const QDateTime before = QDateTime::currentDateTimeUtc();
        // apply saves what it inserts, so the context has no pending changes afterwards.
        const auto created = SSHConfigImporter::apply(
            planOf({host("web", "10.0.0.6", "deploy", 2222, QStringLiteral("~/.ssh/id_web")),
                    host("db", "db", "root")}),
            context);
        QVERIFY(created);
        QCOMPARE(*created, 2);
        QVERIFY(!context.hasChanges());

        const auto servers = *context.fetch<Server>();
        QCOMPARE(servers.size(), 2);
        const Server *web = servers.first();
        QCOMPARE(web->name(), QStringLiteral("web"));
        QCOMPARE(web->host(), QStringLiteral("10.0.0.6"));
        QCOMPARE(web->port(), 2222);
        QCOMPARE(web->username(), QStringLiteral("deploy"));
        // Fields a config entry does not carry get defaults: an empty domain, environment "dev",
        // keyAgent auth, no notes, group, tags or expiry.
        QCOMPARE(web->domain(), QString());
        QCOMPARE(web->environmentRaw(), QStringLiteral("dev"));
        QCOMPARE(web->authModeRaw(), QStringLiteral("keyAgent"));
        // The key path is stored as written, with its "~" not expanded.
        QCOMPARE(web->privateKeyPath(), QStringLiteral("~/.ssh/id_web"));
        QCOMPARE(servers.last()->privateKeyPath(), std::nullopt);
        QVERIFY(web->notes().isEmpty() && web->owner().isEmpty() && web->osVersion().isEmpty() &&
                web->region().isEmpty());
        QCOMPARE(web->expiryDate(), std::nullopt);
        QCOMPARE(web->group(), nullptr);
        QVERIFY(web->tags().isEmpty());
        // createdAt and updatedAt are one timestamp, no earlier than the start of the test.
        QVERIFY(web->createdAt() >= before && web->updatedAt() == web->createdAt());
        QVERIFY(servers.first()->id() != servers.last()->id());
    }

    // Another process (a second import of the same config) stored the hosts after this import
    // planned: apply sees them under the store's write lock and adds nothing twice.
    void applySkipsHostsAnotherProcessStoredMeanwhile()
    {
        const QString path = m_environment->path("shared/Tidewick.sqlite");
        // Two containers on one file stand for two processes sharing the store.
        auto mine = openStore(path);
        auto other = openStore(path);
        const QList<SSHConfigImporter::ParsedHost> hosts{host("web", "10.0.0.6", "deploy", 2222),
                                                         host("db", "db", "root")};
        const auto stored = mine->mainContext()->fetch<Server>();
        const auto plan = SSHConfigImporter::makePlan(hosts, *stored);
        QCOMPARE(plan.newServers.size(), 2);
        // other stores web after mine has planned both hosts, so mine's plan is already stale.
        QCOMPARE(*SSHConfigImporter::apply(planOf({hosts.first()}), *other->mainContext()), 1);

        // apply checks the store again while writing, so only db is added and the count is 1.
        const auto created = SSHConfigImporter::apply(plan, *mine->mainContext());
        QVERIFY(created);
        QCOMPARE(*created, 1);
        QCOMPARE(queryInteger(path, "SELECT count(*) FROM servers"), 2);
        // mine's context now fetches web too, which it did not create.
        QCOMPARE(mine->mainContext()->fetch<Server>()->size(), 2); // and the window shows both
    }

    void failedSaveLeavesNothingOfTheImport()
    {
        const QString path = m_environment->path("store/Tidewick.sqlite");
        auto store = openStore(path);
        ModelContext &context = *store->mainContext();
        auto *kept = new Server;
        kept->setName(QStringLiteral("kept"));
        context.insert(kept);
        QVERIFY(context.save());
        const QString before = storeDump(path);
        // The trigger refuses every insert into servers, so the save inside apply must fail.
        QVERIFY(executeSql(path, "CREATE TRIGGER refuse BEFORE INSERT ON servers "
                                 "BEGIN SELECT RAISE(ABORT, 'refused by test'); END;"));

        const auto failed =
            SSHConfigImporter::apply(planOf({host("a", "a", "root"), host("b", "b", "root")}), context);
        QVERIFY(!failed);
        // The failure is reported as writeFailed, and the inserted servers are dropped again: the
        // context has no changes and still holds only kept.
        QCOMPARE(failed.error().kind(), StoreError::Kind::writeFailed);
        QVERIFY(!context.hasChanges());
        QCOMPARE(context.fetch<Server>()->size(), 1);
        // With the trigger gone, a further save writes nothing and the dump equals the one taken
        // before, so no half-done insert was left pending.
        QVERIFY(executeSql(path, "DROP TRIGGER refuse;"));
        QVERIFY(context.save());
        QCOMPARE(storeDump(path), before);
    }
};

QTEST_GUILESS_MAIN(TestSSHConfigImporter)
#include "tst_sshconfigimporter.moc"
