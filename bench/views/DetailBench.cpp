/*
 * Measures the server detail view in a real window: a selection change up to the first frame
 * showing that server's detail, a replaced note up to the frame that draws it, and for two very
 * large notes the first screen, resident memory and the reader's opening and scrolling to the end.
 * Each measurement starts a timer, makes the change through the store or the server, and waits
 * with FrameClock::frameWhere for the frame where the named visible items show the result. Settled
 * frames between runs keep one run's leftover work out of the next. Any missed frame or unexpected
 * count makes detail() return 1.
 */
#include "ViewBenches.h"

#include "BenchInventory.h"
#include "FrameClock.h"
#include "MarkdownSample.h"
#include "ResidentMemory.h"
#include "WindowFixture.h"

#include <cstdio>

namespace {

// The busy server's record count; detail() checks it before timing, to confirm the fill ran as
// written.
constexpr int sessionRecords = 200;
constexpr int selections = 60;
// Alternates between two samples, so each change really replaces the text.
constexpr int noteChanges = 12;

// Two servers beside the busy one carry notes too large to draw whole.
constexpr int bulletsServer = 1;
constexpr int paragraphServer = 2;

// The benchmark inventory, the first server with a long session history.
void fill(ModelContext *context)
{
    // With 0 as the second argument, as with sessionsPerServer in the export bench, the busy
    // server's records come only from the loop below, which keeps the count check exact.
    BenchInventory::generate(context, 0);
    const QList<Server *> servers = *context->fetch<Server>();
    servers[bulletsServer]->setNotes(MarkdownSample::bullets());
    servers[paragraphServer]->setNotes(MarkdownSample::paragraph());
    Server *busy = servers.front();
    const QDateTime start = QDateTime::fromString(QStringLiteral("2025-01-01T00:00:00Z"), Qt::ISODate);
    // Records start an hour apart and last 900 seconds each; every seventh one (s = 0, 7, …, 196)
    // exits with 1, so 29 of the 200 fail.
    for (int s = 0; s < sessionRecords; ++s) {
        auto *session = new SessionRecord;
        session->setStartedAt(start.addSecs(s * 3600));
        session->setEndedAt(start.addSecs(s * 3600 + 900));
        session->setDurationSeconds(900);
        session->setExitCode(s % 7 == 0 ? 1 : 0);
        session->setServer(busy);
        context->insert(session);
    }
}

// A frame still showing the previously selected server doesn't count, because the property must be
// this very object.
bool showsDetailOf(const WindowFixture &window, Server *server)
{
    QQuickItem *detail = window.findVisible(QStringLiteral("serverDetail"));
    return detail && detail->property("server").value<QObject *>() == server;
}

// A server whose note is too large to draw whole: selection to the frame with the note's first
// screen, the resident memory then, and its reader opened and scrolled to the end, each to its
// frame.
bool largeNote(WindowFixture &window, Server *server, Server *before, const char *what)
{
    // Selecting another server first and settling makes the timed selection a real change.
    window.store()->select(before);
    FrameClock::settle(window.window());
    const double residentBefore = residentMiB();
    QElapsedTimer timer;
    timer.start();
    window.store()->select(server);
    // The frame counts once the notes view is over 100 tall and its complete property is false,
    // that is, when the note is shown only in part.
    const bool shown = FrameClock::frameWhere(window.window(), [&] {
        QQuickItem *view = window.findVisible(QStringLiteral("notes"));
        return showsDetailOf(window, server) && view && view->height() > 100 &&
               !view->property("complete").toBool();
    });
    if (!shown)
        return false;
    const double firstScreenMs = FrameClock::milliseconds(timer);
    // Three more frames before reading memory, so allocations made just after the first frame are
    // included.
    FrameClock::settle(window.window(), 3);
    const double resident = residentMiB();

    timer.restart();
    window.click(window.findVisible(QStringLiteral("readWholeNote")));
    QQuickItem *rows = nullptr;
    const bool opened = FrameClock::frameWhere(window.window(), [&] {
        rows = window.findVisible(QStringLiteral("noteRows"));
        return rows && rows->property("count").toInt() > 0 && rows->height() > 100;
    });
    if (!opened)
        return false;
    const double readerMs = FrameClock::milliseconds(timer);
    FrameClock::settle(window.window(), 3);
    timer.restart();
    // Read after settling, once the rows exist; the index of the last row.
    const int last = rows->property("count").toInt() - 1;
    QMetaObject::invokeMethod(rows, "positionViewAtEnd");
    // positionViewAtEnd only asks for the move; the wait ends on the frame where itemAtIndex
    // returns a visible item for the last row.
    const bool atEnd = FrameClock::frameWhere(window.window(), [&] {
        QQuickItem *item = nullptr;
        return QMetaObject::invokeMethod(rows, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item),
                                         Q_ARG(int, last)) &&
               item && item->isVisible();
    });
    if (!atEnd)
        return false;
    const double endMs = FrameClock::milliseconds(timer);
    FrameClock::settle(window.window(), 3);
    const double residentAtEnd = residentMiB();
    // Closing the reader leaves the plain detail for the next call.
    window.key(Qt::Key_Escape);
    FrameClock::settle(window.window());

    std::printf("%s: selection to the frame with its first screen %.1f ms (goal: at most 100); resident "
                "%.0f MB then (%+.0f MB), %.0f MB after reading to the end (goal: bounded); reader open "
                "%.1f ms, to the end %.1f ms\n",
                what, firstScreenMs, resident, resident - residentBefore, residentAtEnd, readerMs, endMs);
    return true;
}

} // namespace

int ViewBenches::detail()
{
    WindowFixture window(fill);
    if (!window.show())
        return 1;
    const QList<Server *> servers = *window.context()->fetch<Server>();
    Server *busy = servers.front();
    // The ordinary server the selections alternate with, and the one largeNote selects before each
    // large note.
    Server *other = servers[servers.size() / 2];
    if (busy->sessions().size() != sessionRecords)
        return 1;

    QList<double> selectionMs;
    // Even i selects the busy server and odd i the other, so each of the 60 selections changes the
    // detail.
    for (int i = 0; i < selections; ++i) {
        Server *target = i % 2 == 0 ? busy : other;
        QElapsedTimer timer;
        timer.start();
        window.store()->select(target);
        if (!FrameClock::frameWhere(window.window(), [&] { return showsDetailOf(window, target); }))
            return 1;
        selectionMs << FrameClock::milliseconds(timer);
        FrameClock::settle(window.window(), 3);
    }
    std::printf("selection change to the frame with that server's detail (%d records beside an ordinary "
                "server), %d changes: p50 %.1f ms, p95 %.1f ms (goal: at most 16)\n",
                sessionRecords, selections, FrameClock::percentile(selectionMs, 0.5),
                FrameClock::percentile(selectionMs, 0.95));

    window.store()->select(busy);
    FrameClock::settle(window.window());
    const QString notes[] = {MarkdownSample::make(0), MarkdownSample::make(1)};
    QList<double> notesMs;
    QList<double> inChangeMs;
    for (int i = 0; i < noteChanges; ++i) {
        const QString &text = notes[i % 2];
        QElapsedTimer timer;
        timer.start();
        busy->setNotes(text);
        // Time until setNotes returns, which covers the synchronous binding work; the same timer
        // goes on to the drawn frame for notesMs.
        inChangeMs << FrameClock::milliseconds(timer);
        const bool drawn = FrameClock::frameWhere(window.window(), [&] {
            QQuickItem *view = window.findVisible(QStringLiteral("notes"));
            // Comparing with the exact string set keeps a frame still showing the previous variant
            // from counting.
            return view && view->property("text").toString() == text && view->height() > 100;
        });
        if (!drawn)
            return 1;
        notesMs << FrameClock::milliseconds(timer);
        FrameClock::settle(window.window(), 3);
    }
    std::printf("a %lld KB note set on the shown server to the frame with its first screen, %d changes: "
                "p50 %.1f ms, p95 %.1f ms (goal: at most 50)\n",
                static_cast<long long>(notes[0].toUtf8().size() / 1024), noteChanges,
                FrameClock::percentile(notesMs, 0.5), FrameClock::percentile(notesMs, 0.95));
    // The change itself runs the bindings: the document's blocks and the items made for them;
    // the rest is polish, layout of the text and drawing.
    std::printf("  of which inside the change (parsing, items made): p50 %.1f ms\n",
                FrameClock::percentile(inChangeMs, 0.5));

    // The paragraph note is measured only if the bullet note succeeded.
    if (!largeNote(window, servers[bulletsServer], other, "a 1 MB note of 100,000 bullets") ||
        !largeNote(window, servers[paragraphServer], other, "a 10 MB note of one paragraph"))
        return 1;
    return 0;
}
