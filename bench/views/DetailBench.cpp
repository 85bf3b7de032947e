#include "ViewBenches.h"

#include "BenchInventory.h"
#include "FrameClock.h"
#include "MarkdownSample.h"
#include "WindowFixture.h"

#include <cstdio>

namespace {

constexpr int sessionRecords = 200;
constexpr int selections = 60;
constexpr int noteChanges = 12;

// The benchmark inventory, the first server with a long session history.
void fill(ModelContext *context)
{
    BenchInventory::generate(context, 0);
    Server *busy = context->fetch<Server>()->front();
    const QDateTime start = QDateTime::fromString(QStringLiteral("2025-01-01T00:00:00Z"), Qt::ISODate);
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

bool showsDetailOf(const WindowFixture &window, Server *server)
{
    QQuickItem *detail = window.findVisible(QStringLiteral("serverDetail"));
    return detail && detail->property("server").value<QObject *>() == server;
}

} // namespace

int ViewBenches::detail()
{
    WindowFixture window(fill);
    if (!window.show())
        return 1;
    const QList<Server *> servers = *window.context()->fetch<Server>();
    Server *busy = servers.front();
    Server *other = servers[servers.size() / 2];
    if (busy->sessions().size() != sessionRecords)
        return 1;

    QList<double> selectionMs;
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
        inChangeMs << FrameClock::milliseconds(timer);
        const bool drawn = FrameClock::frameWhere(window.window(), [&] {
            QQuickItem *view = window.findVisible(QStringLiteral("notes"));
            return view && view->property("text").toString() == text && view->height() > 1000;
        });
        if (!drawn)
            return 1;
        notesMs << FrameClock::milliseconds(timer);
        FrameClock::settle(window.window(), 3);
    }
    std::printf(
        "a %lld KB note set on the shown server to the frame with it parsed and laid out, %d changes: "
        "p50 %.1f ms, p95 %.1f ms (goal: at most 50)\n",
        static_cast<long long>(notes[0].toUtf8().size() / 1024), noteChanges,
        FrameClock::percentile(notesMs, 0.5), FrameClock::percentile(notesMs, 0.95));
    // The change itself runs the bindings: the document's blocks and the items made for them;
    // the rest is polish, layout of the text and drawing.
    std::printf("  of which inside the change (parsing, items made): p50 %.1f ms\n",
                FrameClock::percentile(inChangeMs, 0.5));
    return 0;
}
