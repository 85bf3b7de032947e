/*
 * Table-driven checks of EditorRules' text rules. Each _data method lists typed inputs with the
 * message or value expected, and its twin fetches one row at a time and compares what EditorRules
 * returns. Port rows pin both the message and whether the text parses, so portMessage, isValidPort
 * and parsePort must agree with one another. Host and control-character rows pin only the message,
 * an empty string standing for no message. Tag rows check addableTag against the tags already on
 * the form, and normalizedTags is checked once on a mixed list. The Chinese messages are compared
 * exactly, so rewording them in EditorRules means changing them here too.
 */
#include "ui/editor/EditorRules.h"

#include <QtTest>

// What the editor accepts as typed: ports, hosts, control characters and tags.
class TestEditorRules : public QObject {
    Q_OBJECT

private slots:
    // Only ASCII digits with an optional leading plus are accepted, from 1 to 65535. A leading
    // zero is fine and reads as the same number. Any other sign, stray letters or surrounding
    // space give the range message, never the empty one.
    void port_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<qint64>("value"); // 0: not saved
        const QString range = QStringLiteral("端口需要在 1–65535 之间");
        QTest::addRow("plain") << "22"
                               << "" << qint64(22);
        QTest::addRow("plus sign") << "+22"
                                   << "" << qint64(22);
        QTest::addRow("leading zero") << "022"
                                      << "" << qint64(22);
        QTest::addRow("upper bound") << "65535"
                                     << "" << qint64(65535);
        // A leading space is refused with the range message, while text of spaces only gets the
        // empty message. Blankness is therefore judged apart from parsing, and a single space does
        // not make the text blank.
        QTest::addRow("space before") << " 22" << range << qint64(0);
        QTest::addRow("zero") << "0" << range << qint64(0);
        QTest::addRow("above range") << "65536" << range << qint64(0);
        QTest::addRow("negative") << "-22" << range << qint64(0);
        QTest::addRow("letter after") << "22a" << range << qint64(0);
        QTest::addRow("sign only") << "+" << range << qint64(0);
        // Twenty digits overflow qint64, yet the row still expects the range message and no value.
        QTest::addRow("too large for 64 bits") << "99999999999999999999" << range << qint64(0);
        // Full-width digits count as digits to Unicode but are still refused, so only ASCII digits
        // parse.
        QTest::addRow("full-width digits") << "２２" << range << qint64(0);
        QTest::addRow("empty") << ""
                               << "端口不能为空" << qint64(0);
        QTest::addRow("spaces only") << "   "
                                     << "端口不能为空" << qint64(0);
    }
    // value_or(QString()) turns "no message" into the empty string the rows use. parsePort is
    // compared only for valid rows, since invalid ones carry 0.
    void port()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(qint64, value);
        QCOMPARE(EditorRules::portMessage(typed).value_or(QString()), message);
        QCOMPARE(EditorRules::isValidPort(typed), value != 0);
        if (value)
            QCOMPARE(EditorRules::parsePort(typed), std::optional<qint64>(value));
    }

    // Whitespace at the ends, a trailing newline included, is accepted. Whitespace inside the host
    // is refused whatever its kind, tab and ideographic space included.
    void host_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        const QString protocol = QStringLiteral("只填写主机名或 IP，不要带协议前缀");
        QTest::addRow("address") << "10.0.0.5"
                                 << "";
        QTest::addRow("spaces around") << "  db.example.com \n"
                                       << "";
        QTest::addRow("empty") << ""
                               << "";
        QTest::addRow("inner space") << "db example.com"
                                     << "主机地址不能包含空格";
        QTest::addRow("inner tab") << "db\texample.com"
                                   << "主机地址不能包含空格";
        QTest::addRow("ideographic space") << "db　example.com"
                                           << "主机地址不能包含空格";
        QTest::addRow("at sign") << "root@db"
                                 << "主机地址不能包含 @";
        // With both an @ and a scheme present, the @ message is the one given, so hostMessage must
        // test for @ before the protocol prefix.
        QTest::addRow("at sign beats protocol") << "ssh://root@db"
                                                << "主机地址不能包含 @";
        QTest::addRow("scheme") << "sftp://db" << protocol;
        // The prefix check ignores case and catches "ssh:" with or without slashes, but only at
        // the start: "my-ssh:22" has no message.
        QTest::addRow("ssh colon") << "ssh:db" << protocol;
        QTest::addRow("upper case") << "SSH://db" << protocol;
        QTest::addRow("mixed case") << "sSh:db" << protocol;
        QTest::addRow("ssh inside a name") << "my-ssh:22"
                                           << "";
        // Characters that would make the host read otherwise than ssh gets it.
        const QString control = QStringLiteral("主机地址不能包含控制字符");
        // Both C0 controls such as ESC and invisible format characters, meaning bidi overrides,
        // marks and isolates, count as control characters.
        QTest::addRow("escape") << "db\x1b[2J" << control;
        QTest::addRow("right-to-left override") << QStringLiteral("\u202Emoc.elpmaxe") << control;
        QTest::addRow("left-to-right mark") << QStringLiteral("db\u200E.example") << control;
        QTest::addRow("pop directional isolate") << QStringLiteral("db.example\u2069") << control;
        QTest::addRow("Arabic letter mark") << QStringLiteral("\u061Cdb") << control;
        // A line separator counts as whitespace here, so the host gets the space message. In the
        // domain field the same character is reported as a control character.
        QTest::addRow("line separator") << QStringLiteral("db\u2028x") << "主机地址不能包含空格";
        // Right-to-left letters are allowed; only the invisible direction controls are refused.
        QTest::addRow("right-to-left letters") << QStringLiteral("مثال.example") << "";
    }
    void host()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QCOMPARE(EditorRules::hostMessage(typed).value_or(QString()), message);
    }

    // Each row fills a FormSnapshot's username, domain, key path and auth mode, with at most one
    // bad character in one field. The expected message names that field.
    void controlCharacters_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("keyPath");
        QTest::addColumn<QString>("authModeRaw");
        QTest::addColumn<QString>("message");
        QTest::addRow("plain") << "deploy"
                               << "db.internal"
                               << "~/.ssh/id"
                               << "keyAgent"
                               << "";
        // Line breaks, tabs and paragraph separators at either end are trimmed before the check,
        // so they raise no message.
        QTest::addRow("line break at the ends is trimmed") << "deploy\n"
                                                           << "\tdb.internal"
                                                           << "~/.ssh/id\u2029"
                                                           << "keyAgent"
                                                           << "";
        QTest::addRow("escape in user") << "root\x1b]52;c;eA==\x07"
                                        << ""
                                        << ""
                                        << "keyAgent"
                                        << "登录用户不能包含控制字符";
        QTest::addRow("override in user") << QStringLiteral("ro\u202Eot") << ""
                                          << ""
                                          << "keyAgent"
                                          << "登录用户不能包含控制字符";
        QTest::addRow("embedding in domain") << "deploy" << QStringLiteral("a\u202Ab") << ""
                                             << "keyAgent"
                                             << "域名不能包含控制字符";
        QTest::addRow("line separator in domain") << "deploy" << QStringLiteral("a\u2028b") << ""
                                                  << "keyAgent"
                                                  << "域名不能包含控制字符";
        QTest::addRow("isolate in key path") << "deploy"
                                             << "" << QStringLiteral("~/.ssh/\u2066id") << "keyAgent"
                                             << "私钥路径不能包含控制字符";
        // The key path is checked only in a mode that uses it: in password mode the same path with
        // an isolate gives no message.
        QTest::addRow("key path not kept in password mode")
            << "deploy"
            << "" << QStringLiteral("~/.ssh/\u2066id") << "password"
            << "";
    }
    void controlCharacters()
    {
        QFETCH(QString, username);
        QFETCH(QString, domain);
        QFETCH(QString, keyPath);
        QFETCH(QString, authModeRaw);
        QFETCH(QString, message);
        FormSnapshot form;
        form.username = username;
        form.domain = domain;
        form.privateKeyPath = keyPath;
        form.authModeRaw = authModeRaw;
        QCOMPARE(EditorRules::controlCharacterMessage(form).value_or(QString()), message);
    }

    // A tag is trimmed and kept to 12 characters, counted as the user sees them. Two-unit emoji
    // count once each, and so does e plus a combining accent, so QString::size is not the measure.
    void tag_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QString>("added"); // empty: refused
        QTest::addRow("trimmed") << " 数据库 \n" << QStringList{} << "数据库";
        QTest::addRow("12 Chinese characters")
            << "一二三四五六七八九十甲乙" << QStringList{} << "一二三四五六七八九十甲乙";
        QTest::addRow("13 Chinese characters") << "一二三四五六七八九十甲乙丙" << QStringList{} << "";
        QTest::addRow("12 emoji of two code units each") << "🔑🔑🔑🔑🔑🔑🔑🔑🔑🔑🔑🔑" << QStringList{} << "🔑🔑🔑🔑🔑🔑🔑🔑🔑🔑🔑🔑";
        QTest::addRow("combining marks count once")
            << "e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301"
            << QStringList{}
            << "e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301";
        // A form holds at most eight tags: seven leave room for an eighth, but eight refuse a
        // ninth.
        QTest::addRow("ninth") << "九" << QStringList{"1", "2", "3", "4", "5", "6", "7", "8"} << "";
        QTest::addRow("eighth") << "八" << QStringList{"1", "2", "3", "4", "5", "6", "7"} << "八";
        // Duplicates are refused only on an exact match, so "Prod" is added beside "prod".
        QTest::addRow("duplicate") << "prod" << QStringList{"prod"} << "";
        QTest::addRow("differs by case") << "Prod" << QStringList{"prod"} << "Prod";
        QTest::addRow("blank") << "   " << QStringList{} << "";
    }
    void tag()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, tags);
        QFETCH(QString, added);
        // addableTag gives the trimmed tag to add, or nothing when refused; value_or maps refusal
        // to the empty string in the rows.
        QCOMPARE(EditorRules::addableTag(typed, tags).value_or(QString()), added);
    }

    // Entries are trimmed, blank ones are dropped and copies that match after trimming merge, and
    // the rest come back sorted. U+FFFD is expected ahead of U+1F511. That is code-point order; in
    // plain UTF-16 unit order the emoji's surrogate pair would sort first.
    void normalizedTags()
    {
        QCOMPARE(EditorRules::normalizedTags({" web", "web ", "  ", "db", "\U0001F511", "\uFFFD"}),
                 (QStringList{"db", "web", "\uFFFD", "\U0001F511"}));
    }
};

// No QApplication is needed: the rules are plain functions with no window.
QTEST_GUILESS_MAIN(TestEditorRules)
#include "tst_editorrules.moc"
