/*
 * Checks three things: MarkdownInline::toRichText, which turns one line of inline markdown into
 * rich text; MarkdownInline::isOpenable; and MarkdownRowModel::openLink, which hands a link to the
 * desktop. Visible text is judged by loading the rich text into a QTextDocument and reading back
 * its plain text, so the tests pin down escaping and what a reader sees, not the exact markup. The
 * link tests register UrlRecorder as the handler for the mailto, https and file schemes, so opened
 * links are recorded instead of going to the system. The handlers are removed again before the
 * recorded URLs are compared.
 */
#include "ui/detail/MarkdownInline.h"
#include "ui/detail/MarkdownRowModel.h"

#include <QDesktopServices>
#include <QTextDocument>
#include <QtTest>

// Stands in for the desktop's browser and mail program: records what a link hands over.
class UrlRecorder : public QObject {
    Q_OBJECT

public:
    // Each URL received, in fully encoded form and in arrival order; the link test expects at most
    // one entry.
    QStringList opened;

public slots:
    // QDesktopServices::setUrlHandler calls this by its slot name "open", so it must stay a slot
    // under that name.
    void open(const QUrl &url) { opened.append(url.toString(QUrl::FullyEncoded)); }
};

class TestMarkdownInline : public QObject {
    Q_OBJECT

    static QString plain(const QString &richText)
    {
        // Round-tripping through QTextDocument decodes entities and applies then drops tags,
        // leaving what is displayed.
        QTextDocument document;
        document.setHtml(richText);
        return document.toPlainText();
    }

private slots:
    // What a person sees: styling characters go, everything else stays as typed.
    void visibleText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("visible");
        QTest::newRow("plain") << QStringLiteral("重启前先通知") << QStringLiteral("重启前先通知");
        QTest::newRow("emphasis") << QStringLiteral("a **b** *c* `d`") << QStringLiteral("a b c d");
        // Raw HTML must come out as the literal characters typed, so toRichText has to escape "<"
        // and "&" rather than pass tags through.
        QTest::newRow("raw html") << QStringLiteral("<b>x</b> <script>alert(1)</script>")
                                  << QStringLiteral("<b>x</b> <script>alert(1)</script>");
        // Images are not rendered. The block-level markers in the rows below also stay literal,
        // because toRichText only handles inline styling.
        QTest::newRow("image") << QStringLiteral("![logo](https://example.com/a.png)")
                               << QStringLiteral("![logo](https://example.com/a.png)");
        QTest::newRow("heading marker")
            << QStringLiteral("# not a heading") << QStringLiteral("# not a heading");
        QTest::newRow("list marker") << QStringLiteral("- x") << QStringLiteral("- x");
        QTest::newRow("numbered") << QStringLiteral("1. x") << QStringLiteral("1. x");
        QTest::newRow("fence") << QStringLiteral("```x") << QStringLiteral("```x");
        QTest::newRow("rule") << QStringLiteral("***") << QStringLiteral("***");
        QTest::newRow("leading space") << QStringLiteral(" word") << QStringLiteral(" word");
        // The rich text must keep runs of spaces and leading spaces that HTML would otherwise
        // collapse.
        QTest::newRow("inner spaces") << QStringLiteral("a   b") << QStringLiteral("a   b");
        QTest::newRow("link definition")
            << QStringLiteral("[a]: https://example.com") << QStringLiteral("[a]: https://example.com");
        // A link with a refused scheme still shows its label, just not as a link.
        QTest::newRow("blocked link text")
            << QStringLiteral("[run](javascript:alert(1))") << QStringLiteral("run");
        QTest::newRow("ampersand") << QStringLiteral("a & b < c") << QStringLiteral("a & b < c");
    }
    void visibleText()
    {
        QFETCH(QString, text);
        QFETCH(QString, visible);
        QCOMPARE(plain(MarkdownInline::toRichText(text)), visible);
    }

    void styling()
    {
        const QString html = MarkdownInline::toRichText(QStringLiteral("**b** *i* `c`"));
        QVERIFY(html.contains(QStringLiteral("<b>b</b>")));
        QVERIFY(html.contains(QStringLiteral("<i>i</i>")));
        QVERIFY(html.contains(QStringLiteral("<code>c</code>")));
    }

    void links_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isLink");
        // Only http, https and mailto targets become anchors; javascript, file and relative
        // targets give no "<a href=".
        QTest::newRow("https") << QStringLiteral("[a](https://example.com/x?y=1&z=2)") << true;
        QTest::newRow("http") << QStringLiteral("[a](http://example.com)") << true;
        QTest::newRow("mailto") << QStringLiteral("[a](mailto:ops@example.com)") << true;
        QTest::newRow("autolink") << QStringLiteral("<https://example.com>") << true;
        QTest::newRow("javascript") << QStringLiteral("[a](javascript:alert(1))") << false;
        QTest::newRow("file") << QStringLiteral("[a](file:///etc/passwd)") << false;
        QTest::newRow("relative") << QStringLiteral("[a](notes.md)") << false;
    }
    void links()
    {
        QFETCH(QString, text);
        QFETCH(bool, isLink);
        QCOMPARE(MarkdownInline::toRichText(text).contains(QStringLiteral("<a href=")), isLink);
        // Given the window's link colour, every link is drawn in it.
        const QString coloured = MarkdownInline::toRichText(text, QStringLiteral("#0f9f92"));
        // The colour goes into an inline style on the anchor itself, so the check matches the
        // closing quote and bracket right after it.
        QCOMPARE(coloured.contains(QStringLiteral(" style=\"color:#0f9f92\">")), isLink);
    }

    void openable_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("openable");
        // The scheme is matched without regard to case, so "HTTPS" passes. A bare host has no
        // scheme and fails.
        QTest::newRow("https") << QStringLiteral("HTTPS://example.com") << true;
        QTest::newRow("mailto") << QStringLiteral("mailto:a@example.com") << true;
        QTest::newRow("ssh") << QStringLiteral("ssh://example.com") << false;
        QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)") << false;
        QTest::newRow("none") << QStringLiteral("example.com") << false;
    }
    void openable()
    {
        QFETCH(QString, url);
        QFETCH(bool, openable);
        QCOMPARE(MarkdownInline::isOpenable(url), openable);
    }

    // A mailto link reaches the mail program with its subject and body only: the other fields are
    // orders to the mail program (attach a file, add a hidden recipient) that a note must not give.
    void linksOpenWithoutOrders_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("opened"); // empty: refused
        // The expected strings stay percent-encoded because UrlRecorder stores the URL in its
        // fully encoded form.
        QTest::newRow("mailto with subject and body")
            << "mailto:ops@example.com?subject=%E5%91%8A%E8%AD%A6&body=hi%20there"
            << "mailto:ops@example.com?subject=%E5%91%8A%E8%AD%A6&body=hi%20there";
        QTest::newRow("attachment dropped")
            << "mailto:ops@example.com?subject=x&attach=/root/.ssh/id_ed25519&body=y"
            << "mailto:ops@example.com?subject=x&body=y";
        QTest::newRow("recipients in fields dropped")
            << "mailto:ops@example.com?cc=a@example.org&bcc=b@example.org&to=c@example.org"
            << "mailto:ops@example.com";
        // Field names are matched after percent-decoding and without regard to case. "%61ttach"
        // and "Attachment" are dropped, while "SUBJECT" is kept and written back as "subject".
        QTest::newRow("field names in any case and encoded")
            << "mailto:ops@example.com?SUBJECT=x&%61ttach=/etc/shadow&Attachment=/etc/passwd"
            << "mailto:ops@example.com?subject=x";
        // Only "&" separates fields here. A ";" stays inside the subject value and is
        // percent-encoded along with the rest of it.
        QTest::newRow("separator inside a value stays in it")
            << "mailto:ops@example.com?subject=a;attach=/etc/passwd"
            << "mailto:ops@example.com?subject=a%3Battach%3D%2Fetc%2Fpasswd";
        QTest::newRow("mailto without fields") << "mailto:ops@example.com"
                                               << "mailto:ops@example.com";
        // The field filtering applies to mailto only: an https query passes unchanged, even with
        // an "attach" field.
        QTest::newRow("https keeps its query") << "https://example.com/x?attach=1&y=2"
                                               << "https://example.com/x?attach=1&y=2";
        QTest::newRow("file refused") << "file:///etc/passwd"
                                      << "";
    }
    void linksOpenWithoutOrders()
    {
        QFETCH(QString, link);
        QFETCH(QString, opened);
        UrlRecorder desktop;
        // While registered, QDesktopServices sends URLs of these schemes to the recorder's slot
        // instead of the system handlers.
        for (const QString scheme : {"mailto", "https", "file"})
            QDesktopServices::setUrlHandler(scheme, &desktop, "open");
        MarkdownRowModel document;
        // openLink returns whether it handed the link over. A refused link returns false and
        // records nothing.
        QCOMPARE(document.openLink(link), !opened.isEmpty());
        for (const QString scheme : {"mailto", "https", "file"})
            QDesktopServices::unsetUrlHandler(scheme);
        QCOMPARE(desktop.opened, opened.isEmpty() ? QStringList() : QStringList{opened});
    }
};

QTEST_MAIN(TestMarkdownInline)
#include "tst_markdowninline.moc"
