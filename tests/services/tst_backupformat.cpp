/*
 * Tests BackupService::encode and decode, and FlatSessionReader::read, at the level of raw bytes.
 * validFile builds a document whose single group, tag, server and session reference each other.
 * setField and setRoot return edits that data rows apply to that document before bytes serialises
 * it. The test functions check several things: the exact text encode writes, and that decode reads
 * it back equal. They also check which lenient inputs still decode and which files fail as
 * unreadable with one fixed message. Finally they check which files parse but fail validation with
 * a message naming the first problem.
 */
#include "services/BackupService.h"
#include "services/FlatSessionReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <functional>
#include <limits>

// The backup file as bytes: how a document is written, which files read back, and why the others
// are refused, each with its exact message.
class TestBackupFormat : public QObject {
    Q_OBJECT

private:
    // Fixed upper-case identifiers, so rows can find them in the serialised text and compare them
    // with what encode writes.
    static inline const QString groupId = QStringLiteral("0F8B3C1E-2D4A-4B6C-8E9F-A1B2C3D4E5F6");
    static inline const QString tagId = QStringLiteral("7E6D5C4B-3A29-4817-8695-A4B3C2D1E0F9");
    static inline const QString serverId = QStringLiteral("3C2B1A09-8F7E-4D6C-B5A4-938271605F4E");
    static inline const QString sessionId = QStringLiteral("6A1D7C55-0B2E-4E8F-9A3B-C4D5E6F70819");

    using Edit = std::function<void(QJsonObject &)>;

    // The ids tie the server to the group and tag and the session to the server, so a refusal in
    // any row comes from that row's edits. Optional server fields such as privateKeyPath and
    // lastLatencyMs are left out, while required ones are present even when empty.
    static QJsonObject validFile()
    {
        const QJsonObject group{{"id", groupId}, {"name", "生产"}, {"sortIndex", 0}};
        const QJsonObject tag{{"id", tagId}, {"name", "db"}};
        const QJsonObject server{
            {"id", serverId},
            {"name", "上海-01"},
            {"host", "10.0.0.5"},
            {"domain", ""},
            {"port", 22},
            {"username", "root"},
            {"environment", "prod"},
            {"authMode", "keyAgent"},
            {"notes", ""},
            {"owner", ""},
            {"osVersion", ""},
            {"region", ""},
            {"createdAt", "2025-03-01T08:30:00Z"},
            {"updatedAt", "2025-03-01T08:30:00Z"},
            {"groupID", groupId},
            {"tagIDs", QJsonArray{tagId}},
        };
        const QJsonObject session{{"id", sessionId},
                                  {"startedAt", "2025-03-01T09:00:00Z"},
                                  {"endReason", "exited"},
                                  {"serverID", serverId}};
        return {{"version", 1},
                {"exportedAt", "2025-03-01T10:00:00Z"},
                {"groups", QJsonArray{group}},
                {"tags", QJsonArray{tag}},
                {"servers", QJsonArray{server}},
                {"sessions", QJsonArray{session}}};
    }

    // Changes one field of the first record of an array (or of the root when the array is empty).
    static Edit setField(const char *array, const char *key, QJsonValue value)
    {
        return [=](QJsonObject &root) {
            QJsonArray records = root.value(QLatin1String(array)).toArray();
            QJsonObject record = records.first().toObject();
            // Undefined removes the key; any other value, null included, replaces it. This is how
            // rows tell a missing key from a null one.
            if (value.isUndefined())
                record.remove(QLatin1String(key));
            else
                record.insert(QLatin1String(key), value);
            // Qt's JSON containers are values, so the changed record must be put back into the
            // array and the array back into the root, or the edit is lost.
            records.replace(0, record);
            root.insert(QLatin1String(array), records);
        };
    }
    static Edit setRoot(const char *key, QJsonValue value)
    {
        return [=](QJsonObject &root) {
            // Same convention as setField: Undefined removes the key, anything else sets it.
            if (value.isUndefined())
                root.remove(QLatin1String(key));
            else
                root.insert(QLatin1String(key), value);
        };
    }

    static QString failure(const Expected<BackupDocument, BackupService::ImportError> &result)
    {
        // Empty on success, otherwise the error's description, used as the failure text of
        // QVERIFY2.
        return result ? QString() : result.error().description();
    }

    // Indented output, which the text-replacing rows rely on: they search for forms like
    // "\"port\": 22", with one space after the colon.
    static QByteArray bytes(const QJsonObject &root) { return QJsonDocument(root).toJson(); }

    // Values chosen to test the encoder: a slash and CJK in the name, and a line break in notes.
    // createdAt carries milliseconds that must be dropped, and the key path is empty but must
    // still be written. The latency is the largest qint64, which a double cannot hold exactly.
    static ServerDTO sampleServer()
    {
        ServerDTO server;
        server.id = QUuid::fromString(serverId);
        server.name = QStringLiteral("上海/数据库");
        server.host = QStringLiteral("10.0.0.5");
        server.port = 22;
        server.username = QStringLiteral("root");
        server.environment = QStringLiteral("prod");
        server.authMode = QStringLiteral("password");
        server.privateKeyPath = QStringLiteral("");
        server.notes = QStringLiteral("# 说明\n主库，勿重启");
        server.createdAt =
            QDateTime::fromString(QStringLiteral("2025-03-01T08:30:00.678Z"), Qt::ISODateWithMs);
        server.updatedAt = server.createdAt;
        server.lastLatencyMs = std::numeric_limits<qint64>::max();
        return server;
    }

private slots:
    void encodeWritesTheFixedForm()
    {
        BackupDocument document;
        // 16:30:00.999+08:00 is 08:30:00.999 in UTC. The check below expects "08:30:00Z", so
        // encode converts to UTC and drops the milliseconds rather than rounding up to 08:30:01.
        document.exportedAt =
            QDateTime::fromString(QStringLiteral("2025-03-01T16:30:00.999+08:00"), Qt::ISODateWithMs);
        document.servers << sampleServer();
        const QByteArray file = BackupService::encode(document);
        const QString text = QString::fromUtf8(file);

        // The slash is written escaped as \/, while the CJK text stays raw UTF-8.
        QVERIFY2(text.contains(QStringLiteral("\"name\": \"上海\\/数据库\"")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("主库，勿重启")));
        QVERIFY(text.contains(QStringLiteral("\"exportedAt\": \"2025-03-01T08:30:00Z\"")));
        QVERIFY(text.contains(QStringLiteral("\"createdAt\": \"2025-03-01T08:30:00Z\"")));
        QVERIFY(text.contains(QStringLiteral("\"id\": \"") + serverId + u'"'));
        // All 19 digits must appear, so the value is written as an integer and not through a
        // double.
        QVERIFY(text.contains(QStringLiteral("\"lastLatencyMs\": 9223372036854775807")));
        QVERIFY(text.contains(QStringLiteral("\"privateKeyPath\": \"\"")));
        // sampleServer sets no tags, yet the empty list is still written, opened on a line of its
        // own.
        QVERIFY(text.contains(QStringLiteral("\"tagIDs\": [\n")));
        // Absent optional values, here the group and the expiry date, are left out rather than
        // written as null.
        QVERIFY(!text.contains(QStringLiteral("null")));
        QVERIFY(!text.contains(QStringLiteral("groupID")));
        QVERIFY(!text.contains(QStringLiteral("expiryDate")));
        QVERIFY(!text.contains(QStringLiteral("\\u")));

        // Keys of every object in sorted order, one member per line.
        const QStringList keys = {"authMode",       "createdAt", "domain", "environment", "host",    "id",
                                  "lastLatencyMs",  "name",      "notes",  "osVersion",   "owner",   "port",
                                  "privateKeyPath", "region",    "tagIDs", "updatedAt",   "username"};
        // Each key is searched for only after the previous key's position, starting at "servers",
        // which proves sorted order inside the server. A missing key gives -1, and a misplaced one
        // an index not above previous; either fails the check.
        qsizetype previous = text.indexOf(QStringLiteral("\"servers\""));
        for (const QString &key : keys) {
            const qsizetype at = text.indexOf(u'"' + key + QStringLiteral("\": "), previous);
            QVERIFY2(at > previous, qPrintable(key));
            previous = at;
        }
        // Root keys are sorted too: exportedAt, groups, servers, sessions, tags, version.
        QVERIFY(text.indexOf(QStringLiteral("\"exportedAt\"")) < text.indexOf(QStringLiteral("\"groups\"")));
        QVERIFY(text.indexOf(QStringLiteral("\"servers\"")) < text.indexOf(QStringLiteral("\"sessions\"")));
        QVERIFY(text.indexOf(QStringLiteral("\"tags\"")) < text.indexOf(QStringLiteral("\"version\"")));
    }

    void encodeWritesEveryRecordInSortedKeyOrder()
    {
        BackupDocument document;
        document.exportedAt = QDateTime::fromString(QStringLiteral("2025-03-01T08:30:00Z"), Qt::ISODate);
        // The id is parsed from lower case, yet the expected text has it in upper case: encode
        // chooses the case.
        document.groups << GroupDTO{QUuid::fromString(groupId.toLower()), QStringLiteral("运维/基础"), -3,
                                    QStringLiteral("#FF6B5E")};
        document.tags << TagDTO{QUuid::fromString(tagId), QStringLiteral("a\"b\\c\t\x01")};
        // The end is 42999 ms after the start, and the expected endedAt is 08:30:42Z: the 999 ms
        // are dropped, not rounded to 43.
        document.sessions << SessionRecordDTO{QUuid::fromString(sessionId),
                                              document.exportedAt,
                                              document.exportedAt.addMSecs(42999),
                                              42,
                                              -1,
                                              QStringLiteral("exited"),
                                              QUuid::fromString(serverId)};
        // Exact lines pin four-space indents and one member per line. They also show the empty
        // servers array as an opening and a closing line.
        const QStringList expected = {
            "{",
            "    \"exportedAt\": \"2025-03-01T08:30:00Z\",",
            "    \"groups\": [",
            "        {",
            "            \"colorHex\": \"#FF6B5E\",",
            "            \"id\": \"0F8B3C1E-2D4A-4B6C-8E9F-A1B2C3D4E5F6\",",
            "            \"name\": \"运维\\/基础\",",
            "            \"sortIndex\": -3",
            "        }",
            "    ],",
            "    \"servers\": [",
            "    ],",
            "    \"sessions\": [",
            "        {",
            "            \"durationSeconds\": 42,",
            "            \"endReason\": \"exited\",",
            "            \"endedAt\": \"2025-03-01T08:30:42Z\",",
            "            \"exitCode\": -1,",
            "            \"id\": \"6A1D7C55-0B2E-4E8F-9A3B-C4D5E6F70819\",",
            "            \"serverID\": \"3C2B1A09-8F7E-4D6C-B5A4-938271605F4E\",",
            "            \"startedAt\": \"2025-03-01T08:30:00Z\"",
            "        }",
            "    ],",
            "    \"tags\": [",
            "        {",
            "            \"id\": \"7E6D5C4B-3A29-4817-8695-A4B3C2D1E0F9\",",
            "            \"name\": \"a\\\"b\\\\c\\t\\u0001\"",
            "        }",
            "    ],",
            "    \"version\": 1",
            "}",
        };
        // The text ends with a line feed, which splitting turns into one last empty string.
        QCOMPARE(QString::fromUtf8(BackupService::encode(document)).split(u'\n'),
                 expected + QStringList{QString()});
    }

    void decodeReadsWhatEncodeWrote()
    {
        BackupDocument document;
        document.exportedAt = QDateTime::fromString(QStringLiteral("2025-03-01T08:30:00Z"), Qt::ISODate);
        document.groups << GroupDTO{QUuid::fromString(groupId), QStringLiteral("生产"), -7,
                                    QStringLiteral("#FF6B5E")};
        document.tags << TagDTO{QUuid::fromString(tagId), QStringLiteral("a/b")};
        ServerDTO server = sampleServer();
        server.createdAt = QDateTime::fromString(QStringLiteral("2025-03-01T08:30:00Z"), Qt::ISODate);
        server.updatedAt = server.createdAt;
        server.groupID = QUuid::fromString(groupId);
        server.tagIDs = {QUuid::fromString(tagId)};
        server.jumpServerID = QUuid::fromString(sessionId); // decoding does not check what it names
        // One second before the Unix epoch, a negative timestamp that must survive the round trip.
        server.expiryDate = QDateTime::fromString(QStringLiteral("1969-12-31T23:59:59Z"), Qt::ISODate);
        document.servers << server;
        // The smallest qint64 duration, the smallest qint32 exit code and an end reason outside
        // the usual values must all come back unchanged.
        document.sessions << SessionRecordDTO{QUuid::fromString(sessionId),
                                              server.createdAt,
                                              server.updatedAt,
                                              std::numeric_limits<qint64>::min(),
                                              std::numeric_limits<qint32>::min(),
                                              QStringLiteral("somethingNew"),
                                              server.id};

        const auto decoded = BackupService::decode(BackupService::encode(document));
        QVERIFY2(decoded, qPrintable(failure(decoded)));
        // Whole-document equality means decode reads back everything encode wrote. Dates here are
        // whole seconds because milliseconds would not survive.
        QCOMPARE(*decoded, document);
    }

    // Each row replaces one piece of validFile's text with another form the reader must accept.
    void decodeAcceptsTheReadersFreedoms_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addRow("lower-case identifiers") << serverId.toUtf8() << serverId.toLower().toUtf8();
        QTest::addRow("null optional group")
            << QByteArray("\"groupID\": \"") + groupId.toUtf8() + "\"" << QByteArray("\"groupID\": null");
        QTest::addRow("unknown keys")
            << QByteArray("\"version\": 1") << QByteArray("\"version\": 1, \"future\": {\"x\": [1]}");
        QTest::addRow("escaped slash") << QByteArray("\"name\": \"db\"") << QByteArray("\"name\": \"d\\/b\"");
        // 17:00:00+08:00 is 09:00:00Z, the instant startedAt is compared against below.
        QTest::addRow("time offset") << QByteArray("\"2025-03-01T09:00:00Z\"")
                                     << QByteArray("\"2025-03-01T17:00:00+08:00\"");
        // Version 0 is accepted; version 2 is refused in newerVersionIsRefusedWithItsNumber.
        QTest::addRow("version 0") << QByteArray("\"version\": 1") << QByteArray("\"version\": 0");
        QTest::addRow("export time far away")
            << QByteArray("\"2025-03-01T10:00:00Z\"") << QByteArray("\"9999-12-31T23:59:59Z\"");
        // 22.0 reads as port 22, whereas 22.5 is refused in unreadableFilesAreRefusedWhole.
        QTest::addRow("integral number as decimal")
            << QByteArray("\"port\": 22") << QByteArray("\"port\": 22.0");
    }
    void decodeAcceptsTheReadersFreedoms()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QByteArray file = bytes(validFile());
        // Guards the row itself: if from no longer appeared in the text, replace would change
        // nothing and the row would pass untested.
        QVERIFY2(file.contains(from), file.constData());
        file.replace(from, to);
        const auto decoded = BackupService::decode(file);
        QVERIFY2(decoded, qPrintable(failure(decoded)));
        QCOMPARE(decoded->servers.size(), 1);
        QCOMPARE(decoded->servers.first().id, QUuid::fromString(serverId));
        QCOMPARE(decoded->sessions.first().startedAt,
                 QDateTime::fromString(QStringLiteral("2025-03-01T09:00:00Z"), Qt::ISODate));
        QCOMPARE(decoded->servers.first().port, 22);
        // These two rows change a value the shared checks above do not cover, so each gets its own
        // comparison.
        if (QTest::currentDataTag() == QByteArrayLiteral("null optional group"))
            QCOMPARE(decoded->servers.first().groupID, std::nullopt);
        if (QTest::currentDataTag() == QByteArrayLiteral("escaped slash"))
            QCOMPARE(decoded->tags.first().name, QStringLiteral("d/b"));
    }

    // Session records written the plain way are read straight from their bytes; whatever that quick
    // reading returns must be what the general rules make of the same text, and everything unusual
    // is left to the general rules.
    void quickSessionReadingAgreesWithTheGeneralRules_data()
    {
        QTest::addColumn<QByteArray>("record");
        // quick says whether FlatSessionReader must return a record; when false it must return
        // nothing, leaving the record to SessionRecordDTO::fromJson.
        QTest::addColumn<bool>("quick");
        const QByteArray ids = "\"id\": \"6F1C5A2E-1111-4222-8333-944455556666\", "
                               "\"serverID\": \"7E6D5C4B-2222-4333-8444-A55566667777\", ";
        QTest::addRow("every field")
            << "{" + ids +
                   "\"startedAt\": \"2025-03-01T09:00:00Z\", "
                   "\"endedAt\": \"2025-03-01T09:10:00+08:00\", \"durationSeconds\": 600, "
                   "\"exitCode\": -1, \"endReason\": \"exited\"}"
            << true;
        // A lower-case id, nulls for optional fields and an unknown key with a plain number all
        // stay on the quick path.
        QTest::addRow("nulls and lower case") << "{" + QByteArray(ids).replace("6F1C5A2E", "6f1c5a2e") +
                                                     "\"startedAt\": \"2025-03-01T09:00:00Z\", "
                                                     "\"endedAt\": null, \"exitCode\": null, "
                                                     "\"endReason\": \"crashed\", \"x\": 1}"
                                              << true;
        QTest::addRow("escape in a value") << "{" + ids +
                                                  "\"startedAt\": \"2025-03-01T09:00:00Z\", "
                                                  "\"endReason\": \"\\u0065xited\"}"
                                           << false;
        // A repeated key is not read quickly, whichever value the general rules keep.
        QTest::addRow("key twice") << "{" + ids +
                                          "\"startedAt\": \"2025-03-01T09:00:00Z\", "
                                          "\"endReason\": \"exited\", \"endReason\": \"appQuit\"}"
                                   << false;
        QTest::addRow("nested unknown value") << "{" + ids +
                                                     "\"startedAt\": \"2025-03-01T09:00:00Z\", "
                                                     "\"endReason\": \"exited\", \"x\": [1]}"
                                              << false;
        // 2147483648 is 2^31, one past the largest qint32.
        QTest::addRow("exit code beyond 32 bits")
            << "{" + ids +
                   "\"startedAt\": \"2025-03-01T09:00:00Z\", "
                   "\"exitCode\": 2147483648, \"endReason\": \"exited\"}"
            << false;
        QTest::addRow("date as number")
            << "{" + ids + "\"startedAt\": 1740817800, \"endReason\": \"exited\"}" << false;
        QTest::addRow("missing end reason")
            << "{" + ids + "\"startedAt\": \"2025-03-01T09:00:00Z\"}" << false;
    }
    void quickSessionReadingAgreesWithTheGeneralRules()
    {
        QFETCH(QByteArray, record);
        QFETCH(bool, quick);
        const auto fast = FlatSessionReader::read(record);
        // Only the rows marked quick may produce a record; the others must yield nothing.
        QCOMPARE(fast.has_value(), quick);
        const QJsonDocument json = QJsonDocument::fromJson(record);
        const auto general = json.isObject() ? SessionRecordDTO::fromJson(json.object()) : std::nullopt;
        // When the quick reader answers, its record must equal what fromJson makes of the same
        // bytes; when it does not, only its absence is checked.
        if (fast)
            QCOMPARE(fast, general);
    }

    // Half a surrogate pair is no character: it reads as the replacement character, so whatever
    // was read can be written and read again unchanged.
    void loneSurrogatesReadAsReplacementCharacters()
    {
        QByteArray file = bytes(validFile());
        QVERIFY(file.contains("\"name\": \"db\""));
        file.replace("\"name\": \"db\"", "\"name\": \"d\\uDDDDb\\uD800\"");
        const auto decoded = BackupService::decode(file);
        QVERIFY2(decoded, qPrintable(failure(decoded)));
        QCOMPARE(decoded->tags.first().name, QStringLiteral("d\uFFFDb\uFFFD"));
        // The decoded name holds only U+FFFD in place of the surrogates, so writing and reading it
        // again gives the same document.
        const auto again = BackupService::decode(BackupService::encode(*decoded));
        QVERIFY(again);
        QCOMPARE(*again, *decoded);
    }

    // Every row must end in the same unreadable error, whether the bytes are not JSON at all or
    // the JSON has the wrong shape, types or values.
    void unreadableFilesAreRefusedWhole_data()
    {
        QTest::addColumn<QByteArray>("file");
        const QByteArray valid = bytes(validFile());
        const auto edited = [](const Edit &edit) {
            QJsonObject root = validFile();
            edit(root);
            return bytes(root);
        };
        QTest::addRow("empty") << QByteArray();
        QTest::addRow("not JSON") << QByteArray("Tidewick");
        // Half of the indented text stops inside an object, so the JSON never closes.
        QTest::addRow("truncated") << valid.left(valid.size() / 2);
        QTest::addRow("array at the root") << QByteArray("[]");
        // A complete object followed by more bytes is refused, not read as its first object.
        QTest::addRow("garbage after the object") << valid + "{}";
        // The bytes 0xFF and 0xFE never occur in UTF-8.
        QTest::addRow("invalid UTF-8") << QByteArray(valid).replace("上海", "\xff\xfe");
        QTest::addRow("missing version") << edited(setRoot("version", QJsonValue::Undefined));
        QTest::addRow("missing export time") << edited(setRoot("exportedAt", QJsonValue::Undefined));
        QTest::addRow("missing sessions") << edited(setRoot("sessions", QJsonValue::Undefined));
        QTest::addRow("null servers") << edited(setRoot("servers", QJsonValue::Null));
        QTest::addRow("servers not an array") << edited(setRoot("servers", QJsonObject()));
        QTest::addRow("server not an object") << edited(setRoot("servers", QJsonArray{1}));
        // domain is required even though its value may be empty: validFile has "domain": "", and
        // without the key the file is unreadable.
        QTest::addRow("server without domain")
            << edited(setField("servers", "domain", QJsonValue::Undefined));
        // Null is refused for a required key, whereas for the optional groupID it means no group.
        QTest::addRow("required key null") << edited(setField("servers", "host", QJsonValue::Null));
        QTest::addRow("port as text") << edited(setField("servers", "port", "22"));
        QTest::addRow("port with a fraction") << edited(setField("servers", "port", 22.5));
        QTest::addRow("name as number") << edited(setField("servers", "name", 7));
        QTest::addRow("tag ids not an array") << edited(setField("servers", "tagIDs", tagId));
        QTest::addRow("tag id malformed") << edited(setField("servers", "tagIDs", QJsonArray{"7E6D5C4B"}));
        // The braced form is refused even though QUuid::fromString would accept it.
        QTest::addRow("server id with braces") << edited(setField("servers", "id", u'{' + serverId + u'}'));
        QTest::addRow("group id malformed") << edited(setField("groups", "id", "not-a-uuid"));
        QTest::addRow("tag without name") << edited(setField("tags", "name", QJsonValue::Undefined));
        // Dates need an explicit zone and whole seconds; 08:30:00.5Z is refused even though encode
        // itself never writes fractions.
        QTest::addRow("date without zone") << edited(setField("servers", "createdAt", "2025-03-01T08:30:00"));
        QTest::addRow("date with fraction")
            << edited(setField("servers", "createdAt", "2025-03-01T08:30:00.5Z"));
        QTest::addRow("date impossible") << edited(setField("servers", "createdAt", "2025-02-30T08:30:00Z"));
        // 9999-12-31T23:59:59-01:00 is 10000-01-01T00:59:59 in UTC, and 0001-01-01T00:00:00+01:00
        // is 0000-12-31T23:00:00 in UTC; both fall outside years 1 to 9999.
        QTest::addRow("date beyond year 9999 in UTC")
            << edited(setField("servers", "createdAt", "9999-12-31T23:59:59-01:00"));
        QTest::addRow("date before year 1 in UTC")
            << edited(setField("servers", "createdAt", "0001-01-01T00:00:00+01:00"));
        // A Unix time number is not read as a date; only strings are.
        QTest::addRow("date as number") << edited(setField("sessions", "startedAt", 1740817800));
        // 2^31 as a double, one past the largest qint32.
        QTest::addRow("exit code beyond 32 bits") << edited(setField("sessions", "exitCode", 2147483648.0));
        QTest::addRow("version as text") << edited(setRoot("version", "1"));
        // 1e400 is beyond the range of a double.
        QTest::addRow("huge number") << QByteArray(valid).replace("\"port\": 22", "\"port\": 1e400");
        // 9223372036854775808 is 2^63, one past the largest qint64.
        QTest::addRow("integer beyond 64 bits")
            << QByteArray(valid).replace("\"port\": 22", "\"port\": 9223372036854775808");
        // Qt would read these as the nearest 64-bit integer: they are refused, not clamped.
        QTest::addRow("latency below 64 bits") << QByteArray(valid).replace(
            "\"port\": 22", "\"port\": 22, \"lastLatencyMs\": -9223372036854775809");
        // 9007199254740993 is 2^53 + 1, which a double cannot hold, so the ".0" form cannot be
        // read as that exact integer.
        QTest::addRow("latency past 2^53 with a fraction") << QByteArray(valid).replace(
            "\"port\": 22", "\"port\": 22, \"lastLatencyMs\": 9007199254740993.0");
        // 100000 nested empty arrays under an unknown key: the nesting alone makes the file
        // unreadable, even though an unknown key is otherwise ignored.
        QTest::addRow("deep nesting")
            << QByteArray(valid).replace("\"version\": 1", "\"x\": " + QByteArray(100000, '[') +
                                                               QByteArray(100000, ']') + ", \"version\": 1");
    }
    void unreadableFilesAreRefusedWhole()
    {
        QFETCH(QByteArray, file);
        const auto decoded = BackupService::decode(file);
        QVERIFY(!decoded);
        // Compared with unreadable() and its exact text, so no row reports where or why parsing
        // stopped.
        QCOMPARE(decoded.error(), BackupService::ImportError::unreadable());
        QCOMPARE(decoded.error().description(),
                 QStringLiteral("无法读取备份文件，请确认它是 Tidewick 导出的 JSON 文件。"));
    }

    // A higher version gets its own kind, and the message carries both the file's version and the
    // supported one.
    void newerVersionIsRefusedWithItsNumber()
    {
        QJsonObject root = validFile();
        root.insert(QLatin1String("version"), 2);
        const auto decoded = BackupService::decode(bytes(root));
        QVERIFY(!decoded);
        QCOMPARE(decoded.error().kind(), BackupService::ImportError::Kind::unsupportedVersion);
        QCOMPARE(decoded.error().description(),
                 QStringLiteral("备份文件版本 v2 高于当前应用支持的 v1，请先升级 Tidewick 再导入。"));
    }

    // Where a row makes two edits, the message must name the one checked first. This fixes host
    // before user, port before environment, auth mode before group, and group before tags.
    void validationNamesTheFirstProblem_data()
    {
        QTest::addColumn<QList<Edit>>("edits");
        QTest::addColumn<QString>("message");
        // The message names the server by its name from validFile, in corner brackets.
        const QString prefix = QStringLiteral("备份文件校验未通过：「上海-01」");
        // A host of only spaces and tabs counts as missing.
        QTest::addRow("host of spaces and tabs")
            << QList<Edit>{setField("servers", "host", " \t ")} << prefix + "缺少主机地址";
        QTest::addRow("host before user")
            << QList<Edit>{setField("servers", "host", ""), setField("servers", "username", "")}
            << prefix + "缺少主机地址";
        QTest::addRow("user") << QList<Edit>{setField("servers", "username", "\t")}
                              << prefix + "缺少登录用户";
        QTest::addRow("port zero") << QList<Edit>{setField("servers", "port", 0)}
                                   << prefix + "端口 0 超出 1–65535 范围";
        QTest::addRow("port too large")
            << QList<Edit>{setField("servers", "port", 65536), setField("servers", "environment", "x")}
            << prefix + "端口 65536 超出 1–65535 范围";
        // Environment matching is case-sensitive: "Prod" is refused where validFile's "prod"
        // decodes.
        QTest::addRow("environment in other case")
            << QList<Edit>{setField("servers", "environment", "Prod")} << prefix + "环境标记无法识别";
        QTest::addRow("auth mode") << QList<Edit>{setField("servers", "authMode", "key"),
                                                  setField("servers", "groupID", tagId)}
                                   << prefix + "认证方式无法识别";
        QTest::addRow("dangling group") << QList<Edit>{setField("servers", "groupID", tagId),
                                                       setField("servers", "tagIDs", QJsonArray{groupId})}
                                        << prefix + "引用了备份中不存在的分组";
        QTest::addRow("dangling tag")
            << QList<Edit>{setField("servers", "tagIDs", QJsonArray{tagId, groupId})}
            << prefix + "引用了备份中不存在的标签";
        // A session names no server in its message, since the one it points at is not in the file.
        QTest::addRow("dangling session")
            << QList<Edit>{setField("sessions", "serverID", groupId)}
            << QStringLiteral("备份文件校验未通过：连接记录引用了备份中不存在的服务器");
        // What is handed to ssh, copied or printed must be what it looks like.
        QTest::addRow("NUL in host") << QList<Edit>{setField("servers", "host",
                                                             QStringLiteral("10.0.0.5\u0000.evil"))}
                                     << prefix + "主机地址含有控制字符";
        // ESC and BEL are C0 control characters, refused in the user name like NUL in the host.
        QTest::addRow("escape sequence in user")
            << QList<Edit>{setField("servers", "username", "root\x1b]52;c;eA==\x07")}
            << prefix + "登录用户含有控制字符";
        // U+009B is a C1 control character, refused just as the C0 ones are.
        QTest::addRow("C1 control in domain")
            << QList<Edit>{setField("servers", "domain", QStringLiteral("a\u009bb"))}
            << prefix + "域名含有控制字符";
        QTest::addRow("line break in key path")
            << QList<Edit>{setField("servers", "privateKeyPath", "~/.ssh/id\nx")}
            << prefix + "私钥路径含有控制字符";
        // Invisible marks that make a value read in another order than ssh gets it.
        QTest::addRow("right-to-left override in host")
            << QList<Edit>{setField("servers", "host", QStringLiteral("\u202Emoc.elpmaxe"))}
            << prefix + "主机地址含有控制字符";
        // U+2066 and U+200F are a direction isolate and a right-to-left mark. Both are refused in
        // host, user and domain, and U+061C likewise in the key path.
        QTest::addRow("isolate in user")
            << QList<Edit>{setField("servers", "username", QStringLiteral("ro\u2066ot"))}
            << prefix + "登录用户含有控制字符";
        QTest::addRow("right-to-left mark in domain")
            << QList<Edit>{setField("servers", "domain", QStringLiteral("a\u200Fb"))}
            << prefix + "域名含有控制字符";
        QTest::addRow("Arabic letter mark in key path")
            << QList<Edit>{setField("servers", "privateKeyPath", QStringLiteral("~/.ssh/\u061Cid"))}
            << prefix + "私钥路径含有控制字符";
        // U+2028 and U+2029 break lines without being C0 or C1 controls, and are refused all the
        // same.
        QTest::addRow("line separator in host")
            << QList<Edit>{setField("servers", "host", QStringLiteral("db\u2028evil"))}
            << prefix + "主机地址含有控制字符";
        QTest::addRow("paragraph separator in user")
            << QList<Edit>{setField("servers", "username", QStringLiteral("root\u2029"))}
            << prefix + "登录用户含有控制字符";
        // The negative value appears in the message; zero passes in validationLetsTheRestPass.
        QTest::addRow("negative latency")
            << QList<Edit>{setField("servers", "lastLatencyMs", -5)} << prefix + "延迟 -5 ms 不能为负数";
        // 256 characters, one past the limit; 255 passes in validationLetsTheRestPass.
        QTest::addRow("host no real server has")
            << QList<Edit>{setField("servers", "host", QString(256, QLatin1Char('h')))}
            << prefix + "主机地址超过 255 个字符";
        // 1025 characters, one past the limit, and the whole name is repeated in the message.
        QTest::addRow("name no real server has")
            << QList<Edit>{setField("servers", "name", QString(1025, QLatin1Char('n')))}
            << QStringLiteral("备份文件校验未通过：「") + QString(1025, QLatin1Char('n')) +
                   "」名称超过 1024 个字符";
    }
    void validationNamesTheFirstProblem()
    {
        QFETCH(QList<Edit>, edits);
        QFETCH(QString, message);
        QJsonObject root = validFile();
        for (const Edit &edit : edits)
            edit(root);
        const auto decoded = BackupService::decode(bytes(root));
        QVERIFY(!decoded);
        QCOMPARE(decoded.error().kind(), BackupService::ImportError::Kind::invalid);
        QCOMPARE(decoded.error().description(), message);
    }

    // Each row must still decode. The limits are exact boundaries, and the name may hold control
    // sequences, direction marks or nothing at all, all of which are refused in host, user, domain
    // and key path. Unknown end reasons and repeated ids are accepted too.
    void validationLetsTheRestPass_data()
    {
        QTest::addColumn<QList<Edit>>("edits");
        QTest::addRow("host of 255 characters")
            << QList<Edit>{setField("servers", "host", QString(255, QLatin1Char('h')))};
        QTest::addRow("escape sequence in name") << QList<Edit>{setField("servers", "name", "\x1b[2J")};
        QTest::addRow("empty name") << QList<Edit>{setField("servers", "name", "")};
        QTest::addRow("unknown end reason") << QList<Edit>{setField("sessions", "endReason", "crashed")};
        QTest::addRow("highest port") << QList<Edit>{setField("servers", "port", 65535)};
        QTest::addRow("zero latency") << QList<Edit>{setField("servers", "lastLatencyMs", 0)};
        QTest::addRow("right-to-left text in host")
            << QList<Edit>{setField("servers", "host", QStringLiteral("مثال.example"))};
        QTest::addRow("right-to-left override in name")
            << QList<Edit>{setField("servers", "name", QStringLiteral("\u202Eweb"))};
        // The server record is appended a second time, so two servers share one id and both point
        // at the same group and tag.
        QTest::addRow("duplicate identifiers") << QList<Edit>{[](QJsonObject &root) {
            QJsonArray servers = root.value(QLatin1String("servers")).toArray();
            servers.append(servers.first());
            root.insert(QLatin1String("servers"), servers);
        }};
    }
    void validationLetsTheRestPass()
    {
        QFETCH(QList<Edit>, edits);
        QJsonObject root = validFile();
        for (const Edit &edit : edits)
            edit(root);
        const auto decoded = BackupService::decode(bytes(root));
        QVERIFY2(decoded, qPrintable(failure(decoded)));
    }
};

QTEST_GUILESS_MAIN(TestBackupFormat)
#include "tst_backupformat.moc"
