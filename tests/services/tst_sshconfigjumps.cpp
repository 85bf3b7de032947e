/*
 * Checks that importing an ssh config with ProxyJump places each server and hop where OpenSSH's
 * own `ssh -G` resolution does, and that hops link to existing or new servers without altering
 * stored ones. sshResolves runs ssh against the same config file, and sshChain turns a ProxyJump
 * value into the ordered hop list ssh would walk. store seeds the database from compact
 * "name=user@host:port>jump" lines. import runs the importer's parse, plan and apply steps on the
 * main context. init gives each test a fresh environment and store, and cleanup closes the store
 * before the environment.
 */
#include "RealComponent.h"
#include "SshResolves.h"
#include "StoreFixture.h"
#include "TestEnvironment.h"
#include "services/SSHConfigImporter.h"

// ProxyJump in an imported ~/.ssh/config: every imported server and every hop of its chain goes
// where ssh itself would go with the same file, and the hops are linked to the servers that stand
// for them without changing a stored one.
class TestSSHConfigJumps : public QObject {
    Q_OBJECT

    // One destination as `ssh -G` prints it.
    struct Destination {
        QString host;
        QString user;
        qint64 port = 0;
        QString identityFile;
        QString proxyJump;
        // Records only whether a proxycommand key is printed, not its value; the import test then
        // expects an empty jump chain.
        bool usesProxyCommand = false;
    };

    std::unique_ptr<TestEnvironment> m_environment;
    // Recreated by init for every test, and reopened from the same file in hopsAreLinked to read
    // back what was saved.
    std::unique_ptr<ModelContainer> m_store;

    // `ssh -G -F config [-l user] [-p port] host`.
    static std::optional<Destination> sshResolves(const QString &config, const QString &host,
                                                  const QString &user, const QString &port)
    {
        // An empty user or port adds no option, so ssh takes those values from the config file
        // alone.
        QStringList arguments{QStringLiteral("-F"), config};
        if (!user.isEmpty())
            arguments << QStringLiteral("-l") << user;
        if (!port.isEmpty())
            arguments << QStringLiteral("-p") << port;
        // The host goes last as the destination; a nullopt result is passed straight up.
        const auto options = ::sshResolves(arguments << host);
        if (!options)
            return std::nullopt;
        // Keys ssh did not print come back as empty strings, and the port becomes 0 through
        // toLongLong.
        return Destination{options->value(QStringLiteral("hostname")),
                           options->value(QStringLiteral("user")),
                           options->value(QStringLiteral("port")).toLongLong(),
                           options->value(QStringLiteral("identityfile")),
                           options->value(QStringLiteral("proxyjump")),
                           options->contains(QStringLiteral("proxycommand"))};
    }

    // The hops ssh goes through for a ProxyJump value as ssh -G prints it ([user@]host[:port] or
    // [user@][host]:port, comma-separated). For a,b ssh runs "ssh -J a b", so b's own ProxyJump
    // gives way while a's own one still counts.
    static std::optional<QList<Destination>> sshChain(const QString &config, const QString &proxyJump,
                                                      int depth = 0)
    {
        // Bounds the recursion through first hops' own ProxyJump values, so a config whose jumps
        // loop gives nullopt instead of recursing forever.
        if (depth > 10)
            return std::nullopt;
        QList<Destination> chain;
        const QStringList hops = proxyJump.split(u',');
        for (qsizetype i = 0; i < hops.size(); ++i) {
            QString spec = hops.at(i);
            // Drops the six-character scheme prefix so the rest parses like a plain hop.
            if (spec.startsWith(QStringLiteral("ssh://")))
                spec = spec.mid(6);
            // The user is everything before the last '@', so "a@b@host:22" gives user "a@b" and
            // spec "host:22"; without '@', section(-1) leaves the spec whole.
            const QString user = spec.contains(u'@') ? spec.section(u'@', 0, -2) : QString();
            spec = spec.section(u'@', -1);
            QString host = spec;
            QString port;
            // A bracketed host, e.g. "[fe80::1]:2200", gives host "fe80::1" and port "2200"; with
            // no "]:" the port stays empty.
            if (spec.startsWith(u'[')) {
                host = spec.mid(1, spec.indexOf(u']') - 1);
                port = spec.section(QStringLiteral("]:"), 1);
            } else if (spec.contains(u':')) {
                host = spec.section(u':', 0, 0);
                port = spec.section(u':', 1);
            }
            const auto hop = sshResolves(config, host, user, port);
            if (!hop)
                return std::nullopt;
            // Only the first hop's own ProxyJump is followed, and its chain goes in front, so
            // "a,b" with a jumping via z yields [z, a, b]; later hops' own ProxyJump values are
            // ignored.
            if (i == 0 && !hop->proxyJump.isEmpty()) {
                const auto upstream = sshChain(config, hop->proxyJump, depth + 1);
                if (!upstream)
                    return std::nullopt;
                chain = *upstream;
            }
            chain.append(*hop);
        }
        return chain;
    }

    // An absent private key path compares as an empty string, matching a config with no
    // identityfile.
    static void compareWithSsh(const Server *server, const Destination &expected)
    {
        QCOMPARE(server->host(), expected.host);
        QCOMPARE(server->username(), expected.user);
        QCOMPARE(server->port(), expected.port);
        QCOMPARE(server->privateKeyPath().value_or(QString()), expected.identityFile);
    }

    // Fetches afresh on each call and returns the first server with that name, or nullptr.
    Server *storedServer(const QString &name) const
    {
        const auto servers = m_store->mainContext()->fetch<Server>();
        for (Server *server : *servers) {
            if (server->name() == name)
                return server;
        }
        return nullptr;
    }

    static QStringList names(const QList<Server *> &servers)
    {
        QStringList names;
        for (const Server *server : servers)
            names << server->name();
        return names;
    }

    // "name=user@host:port" or "name=user@host:port>jump host's name", stored in that order.
    void store(const QStringList &servers)
    {
        ModelContext &context = *m_store->mainContext();
        for (const QString &line : servers) {
            auto *server = new Server;
            server->setName(line.section(u'=', 0, 0));
            const QString address = line.section(u'=', 1).section(u'>', 0, 0);
            server->setUsername(address.section(u'@', 0, 0));
            server->setHost(address.section(u'@', 1).section(u':', 0, 0));
            server->setPort(address.section(u':', 1).toLongLong());
            if (line.contains(u'>'))
                server->setJumpServer(storedServer(line.section(u'>', 1)));
            context.insert(server);
            // Each server is saved before the next line is read, because a later line's jump
            // lookup runs through a fresh fetch.
            QVERIFY(context.save());
        }
    }

    // Plans against the store and imports, as the sheet does.
    void import(const QString &configText, SSHConfigImporter::ImportPlan &plan)
    {
        ModelContext &context = *m_store->mainContext();
        // The plan is built from the parsed config against every server stored now. It comes back
        // through the reference because QVERIFY can only return from a void function.
        plan = SSHConfigImporter::makePlan(SSHConfigImporter::parse(configText), *context.fetch<Server>());
        QVERIFY(SSHConfigImporter::apply(plan, context));
    }

private slots:
    void init()
    {
        m_environment = std::make_unique<TestEnvironment>();
        // The same path is reopened later in hopsAreLinked to read what apply saved.
        m_store = openStore(m_environment->path("store/Tidewick.sqlite"));
    }
    void cleanup()
    {
        // The store is closed before the environment whose directory holds its file.
        m_store.reset();
        m_environment.reset();
    }

    // A team's config of 14 aliases: ProxyJump chains of up to three hops, a user@host:port hop,
    // %h in HostName, several aliases on one Host line, Host * defaults, a Match block and one
    // ProxyCommand host (which connects directly once imported: its row says nothing of a chain).
    void everyImportedServerGoesWhereSshGoes_data()
    {
        QTest::addColumn<QString>("alias");
        for (const char *alias : {"bastion", "bastion-cn", "gw-edge", "web1", "web2", "web3", "db-primary",
                                  "db-replica", "legacy", "metrics", "nas", "old-router", "git", "ci-runner"})
            QTest::addRow("%s", alias) << QString::fromLatin1(alias);
    }
    void everyImportedServerGoesWhereSshGoes()
    {
        // The reason is empty, and the test runs, only when an ssh executable is found on the
        // path.
        REQUIRE_REAL_COMPONENT(QStandardPaths::findExecutable(QStringLiteral("ssh")).isEmpty()
                                   ? QStringLiteral("the OpenSSH client is not installed")
                                   : QString());
        QFETCH(QString, alias);
        // The same file feeds both the importer and ssh -F, so both read identical text.
        const QString config = QFINDTESTDATA("data/ssh_config_jump_hosts");
        QFile file(config);
        QVERIFY(file.open(QIODevice::ReadOnly));
        SSHConfigImporter::ImportPlan plan;
        import(QString::fromUtf8(file.readAll()), plan);

        // The alias is given without -l or -p, so ssh resolves it from the config alone.
        const auto expected = sshResolves(config, alias, {}, {});
        QVERIFY(expected);
        const Server *server = storedServer(alias);
        QVERIFY(server);
        compareWithSsh(server, *expected);

        const QList<Server *> chain = server->jumpChain();
        // A ProxyCommand host is imported as a direct connection, so it must have no jump chain.
        if (expected->usesProxyCommand) {
            QVERIFY(chain.isEmpty());
            return;
        }
        // No ProxyJump means zero expected hops. Otherwise a failed expansion is nullopt and stops
        // at the QVERIFY below.
        const auto hops =
            expected->proxyJump.isEmpty() ? QList<Destination>{} : sshChain(config, expected->proxyJump);
        QVERIFY(hops);
        // Sizes are compared first so that the index loop stays in range for both lists.
        QCOMPARE(chain.size(), hops->size());
        for (qsizetype i = 0; i < chain.size(); ++i)
            compareWithSsh(chain.at(i), hops->at(i));
    }

    // How the hops are linked: to an entry of the same run, to a stored server by name or by
    // address, or to a server made for the hop; a stored server whose chain is not the one asked
    // for is left as it is and the hop gets a server of its own.
    void hopsAreLinked_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("config");
        QTest::addColumn<QStringList>("chain");   // names along the imported app's chain
        QTest::addColumn<QStringList>("created"); // every new server, in the plan's order
        QTest::addColumn<QString>("route");       // what the sheet says of app

        // Every row's app entry ends in "ProxyJump ", so each row appends only the hop value and a
        // newline.
        const QString app = QStringLiteral("Host app\n  HostName 10.1.0.5\n  ProxyJump ");
        QTest::addRow("entry of the same run")
            << QStringList{} << "Host bastion\n  HostName 10.0.0.1\n" + app + "bastion\n"
            << QStringList{"bastion"} << QStringList{"bastion", "app"} << "经由 bastion";
        QTest::addRow("stored server of that name")
            << QStringList{"堡垒机=ops@10.0.0.1:22"} << app + "堡垒机\n"
            << QStringList{"堡垒机"} << QStringList{"app"} << "经由 堡垒机";
        QTest::addRow("stored server of that user@host:port")
            << QStringList{"gw=ops@10.0.0.1:2200"} << app + "ops@10.0.0.1:2200\n"
            << QStringList{"gw"} << QStringList{"app"} << "经由 gw";
        QTest::addRow("stored server behind the address of an ssh:// hop")
            << QStringList{"gw=ops@10.0.0.1:2200"} << app + "ssh://ops@10.0.0.1:2200\n"
            << QStringList{"gw"} << QStringList{"app"} << "经由 gw";
        QTest::addRow("hop that matches nothing")
            << QStringList{} << app + "admin@198.51.100.4:2200\n"
            << QStringList{"admin@198.51.100.4:2200"} << QStringList{"app", "admin@198.51.100.4:2200"}
            << "经由 admin@198.51.100.4:2200";
        QTest::addRow("two entries share a hop made once")
            << QStringList{} << app + "gw\nHost app2\n  HostName 10.1.0.6\n  ProxyJump gw\n"
            << QStringList{"gw"} << QStringList{"app", "app2", "gw"} << "经由 gw";
        // Stored bastion goes via gw, but the config asks for bastion directly, so a new server is
        // made with the direct suffix and stored bastion keeps gw.
        QTest::addRow("stored hop going through another chain")
            << QStringList{"gw=ops@10.0.0.1:22", "bastion=ops@10.0.0.2:22>gw"} << app + "bastion\n"
            << QStringList{"bastion（直连）"} << QStringList{"app", "bastion（直连）"}
            << "经由 bastion（直连）";
        // The requested gw,bastion chain equals stored bastion's own chain, so both are reused and
        // only app is created.
        QTest::addRow("stored chain that is the one asked for")
            << QStringList{"gw=ops@10.0.0.1:22", "bastion=ops@10.0.0.2:22>gw"} << app + "gw,bastion\n"
            << QStringList{"gw", "bastion"} << QStringList{"app"} << "经由 bastion";
        QTest::addRow("entry of the run reached through another hop")
            << QStringList{} << "Host gw\nHost bastion\n  ProxyJump gw\n" + app + "x@10.9.9.9,bastion\n"
            << QStringList{"x@10.9.9.9", "bastion（经由 x@10.9.9.9）"}
            << QStringList{"gw", "bastion", "app", "x@10.9.9.9", "bastion（经由 x@10.9.9.9）"}
            << "经由 bastion（经由 x@10.9.9.9）";
        QTest::addRow("five hops") << QStringList{} << app + "h1,h2,h3,h4,h5\n"
                                   << QStringList{"h1", "h2", "h3", "h4", "h5"}
                                   << QStringList{"app", "h1", "h2", "h3", "h4", "h5"} << "经由 h5";
        // A chain longer than five hops is not linked at all, and the route text warns that app
        // will connect directly.
        QTest::addRow("six hops") << QStringList{} << app + "h1,h2,h3,h4,h5,h6\n"
                                  << QStringList{} << QStringList{"app"} << "ProxyJump 超过 5 跳，将直连";
        // Only one hop is listed, but following the first hops' own chains gives six, so the limit
        // applies. The a-entries are still created as entries.
        QTest::addRow("six hops through the first hops' own chains")
            << QStringList{}
            << app + "a5\nHost a5\n  ProxyJump a4\nHost a4\n  ProxyJump a3\nHost a3\n  ProxyJump a2\n"
                     "Host a2\n  ProxyJump a1\nHost a1\n  ProxyJump a0\nHost a0\n"
            << QStringList{} << QStringList{"app", "a5", "a4", "a3", "a2", "a1", "a0"}
            << "ProxyJump 超过 5 跳，将直连";
        // app jumps via b and b jumps via app, so no chain is linked.
        QTest::addRow("cycle") << QStringList{} << app + "b\nHost b\n  ProxyJump app\n"
                               << QStringList{} << QStringList{"app", "b"} << "ProxyJump 成环，将直连";
        QTest::addRow("itself") << QStringList{} << app + "app\n"
                                << QStringList{} << QStringList{"app"} << "ProxyJump 成环，将直连";
        // ssh keeps the first value it obtains, so "none" in Host app wins over the Host *
        // default, and no route is shown.
        QTest::addRow("ProxyJump none") << QStringList{} << app + "none\nHost *\n  ProxyJump bastion\n"
                                        << QStringList{} << QStringList{"app"} << QString();
        // The earlier ProxyCommand wins over the ProxyJump, so app gets no chain and no route
        // text.
        QTest::addRow("ProxyCommand before ProxyJump")
            << QStringList{} << "Host app\n  ProxyCommand nc %h %p\n  ProxyJump bastion\n"
            << QStringList{} << QStringList{"app"} << QString();
        // A non-numeric port makes the hop unrecognisable, so app connects directly with a
        // warning.
        QTest::addRow("malformed hop") << QStringList{} << app + "gw:ssh\n"
                                       << QStringList{} << QStringList{"app"} << "ProxyJump 无法识别，将直连";
    }
    void hopsAreLinked()
    {
        QFETCH(QStringList, stored);
        QFETCH(QString, config);
        QFETCH(QStringList, chain);
        QFETCH(QStringList, created);
        QFETCH(QString, route);
        store(stored);
        const auto before = m_store->mainContext()->fetch<Server>();
        // Records each stored server's jump name, empty when it has none, to check after the
        // import that none changed.
        QHash<QString, QString> storedJumps;
        for (const Server *server : *before)
            storedJumps.insert(server->name(),
                               server->jumpServer() ? server->jumpServer()->name() : QString());

        SSHConfigImporter::ImportPlan plan;
        import(config, plan);
        QStringList planned;
        for (const auto &server : plan.newServers) {
            planned << server.host.alias;
            // Only app's route text is checked; the other planned servers are just listed.
            if (server.host.alias == u"app")
                QCOMPARE(SSHConfigImporter::routeText(server), route);
        }
        QCOMPARE(planned, created);

        // What was saved, read back from the file.
        m_store = openStore(m_environment->path("store/Tidewick.sqlite"));
        const Server *imported = storedServer(QStringLiteral("app"));
        QVERIFY(imported);
        QCOMPARE(names(imported->jumpChain()), chain);
        const auto after = m_store->mainContext()->fetch<Server>();
        // Every stored server remains, and each planned one was saved exactly once.
        QCOMPARE(after->size(), stored.size() + created.size());
        for (const Server *server : *after) {
            if (storedJumps.contains(server->name())) {
                QCOMPARE(server->jumpServer() ? server->jumpServer()->name() : QString(),
                         storedJumps.value(server->name()));
            }
        }
    }

    // A second import of the same config adds nothing: entries, hops and servers made for a
    // chain are all found again.
    void importingTwiceAddsNothing()
    {
        const QString config = QStringLiteral("Host gw\nHost bastion\n  ProxyJump gw\n"
                                              "Host app\n  ProxyJump x@10.9.9.9,bastion\n");
        SSHConfigImporter::ImportPlan first;
        import(config, first);
        QCOMPARE(first.newServers.size(), 5);
        SSHConfigImporter::ImportPlan second;
        import(config, second);
        QVERIFY(second.newServers.isEmpty());
        // The three Host entries are found again and counted as skipped, and the hop servers are
        // matched without being created again.
        QCOMPARE(second.skipped, 3);
        QCOMPARE(m_store->mainContext()->fetch<Server>()->size(), 5);
    }
};

// Builds a main that runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestSSHConfigJumps)
#include "tst_sshconfigjumps.moc"
