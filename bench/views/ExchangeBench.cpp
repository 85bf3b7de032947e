/*
 * Times exporting and importing a backup through SettingsActions with the main window open, and
 * compares each with BackupService doing the same work directly. runUntil starts the action from
 * the event loop and polls until it finishes, while a GapRecorder keeps the window drawing and
 * keeps the longest gap between frames, which shows whether the work stalls the window. The import
 * expects a file with the export's inventory, since it checks for serverCount × sessionsPerServer
 * records.
 */
#include "ViewBenches.h"

#include "BenchInventory.h"
#include "FrameClock.h"
#include "WindowFixture.h"
#include "services/AtomicFileWriter.h"
#include "services/BackupService.h"
#include "ui/settings/SettingsActions.h"

#include <cstdio>

#include <sys/stat.h>

namespace {

constexpr int sessionsPerServer = 10;
// Only printed beside the measured gap; nothing fails when it is exceeded.
constexpr double frameGapGoalMs = 250;

// Runs `start` from the event loop, as a click would, and turns the loop until `done`.
bool runUntil(const std::function<void()> &start, const std::function<bool()> &done, int timeoutMs = 120000)
{
    QEventLoop loop;
    QTimer poll;
    // done is checked only on these ticks, so the end of the work is seen up to a tick late.
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    // A zero-delay timer runs start inside loop.exec(), as a click would; polling begins only
    // after start returned.
    QTimer::singleShot(0, &loop, [&] {
        start();
        poll.start();
    });
    // Default 120 s; the timeout exits with 1, so runUntil returns false.
    QTimer::singleShot(timeoutMs, &loop, [&] { loop.exit(1); });
    return loop.exec() == 0;
}

void report(const char *what, double viewMs, double serviceMs, double gapMs, int frames,
            const char *blockingWhat, double blockingMs)
{
    std::printf("%s through the settings actions, window open: %.0f ms; the service alone: %.0f ms "
                "(view / service %.2f)\n",
                what, viewMs, serviceMs, viewMs / serviceMs);
    std::printf("  longest gap between two frames of the main window meanwhile (%d frames): %.0f ms "
                "(goal: at most %.0f)\n",
                frames, gapMs, frameGapGoalMs);
    std::printf("  %s, one call on the main thread: %.0f ms\n", blockingWhat, blockingMs);
}

} // namespace

int ViewBenches::exportBackup(const char *file)
{
    WindowFixture window([](ModelContext *context) { BenchInventory::generate(context, sessionsPerServer); });
    if (!window.show())
        return 1;
    FrameClock::settle(window.window());
    const QString path = QString::fromLocal8Bit(file);
    SettingsActions actions;
    actions.setContext(window.context());

    QElapsedTimer timer;
    bool started = false;
    double viewMs = 0;
    double blockingMs = 0;
    double gapMs = 0;
    int frames = 0;
    {
        // The recorder lives only in this block, so the service timing below runs without forced
        // redraws.
        FrameClock::GapRecorder gaps(window.window());
        const bool finished = runUntil(
            [&] {
                timer.start();
                actions.exportTo(QUrl::fromLocalFile(path));
                // How long exportTo keeps the main thread before returning; started is true only
                // if it then continues in the background.
                blockingMs = FrameClock::milliseconds(timer);
                started = actions.busy();
            },
            [&] { return started && !actions.busy(); });
        viewMs = FrameClock::milliseconds(timer);
        // One more presented frame, so the gap that spans the work's end is recorded.
        FrameClock::nextFrame(window.window());
        gapMs = gaps.longestMs();
        frames = gaps.frames();
        // A missing or empty file fails the bench.
        if (!finished || !QFileInfo(path).size())
            return 1;
    }

    timer.start();
    // The service path alone: build the document, encode it and write it atomically, owner read
    // and write only, to a side file that is removed afterwards.
    auto document = BackupService::makeDocument(*window.context());
    if (!document || document->sessions.size() != BenchInventory::serverCount * sessionsPerServer)
        return 1;
    if (!AtomicFileWriter::write(path + QStringLiteral(".service"), BackupService::encode(*document),
                                 S_IRUSR | S_IWUSR))
        return 1;
    const double serviceMs = FrameClock::milliseconds(timer);
    QFile::remove(path + QStringLiteral(".service"));
    report("export of 10,000 servers with 100,000 session records", viewMs, serviceMs, gapMs, frames,
           "collecting the document", blockingMs);
    return 0;
}

int ViewBenches::importBackup(const char *file)
{
    const QString path = QString::fromLocal8Bit(file);
    // No fill function: the import starts from an empty store.
    WindowFixture window;
    if (!window.show())
        return 1;
    FrameClock::settle(window.window());
    SettingsActions actions;
    actions.setContext(window.context());

    // Reading, checking and planning up to the confirmation, then applying after it: the time a
    // person spends reading the question is left out.
    QElapsedTimer timer;
    bool started = false;
    double viewMs = 0;
    double blockingMs = 0;
    double gapMs = 0;
    int frames = 0;
    {
        FrameClock::GapRecorder gaps(window.window());
        if (!runUntil(
                [&] {
                    timer.start();
                    actions.importFrom(QUrl::fromLocalFile(path));
                    started = actions.busy();
                },
                [&] { return started && actions.confirmingImport(); }))
            return 1;
        // The pause at the confirmation is left out: viewMs is the first phase, and the second is
        // added after confirmImport.
        viewMs = FrameClock::milliseconds(timer);
        if (!runUntil(
                [&] {
                    timer.start();
                    actions.confirmImport();
                    blockingMs = FrameClock::milliseconds(timer);
                },
                [&] { return !actions.confirmingImport() && !actions.busy(); }))
            return 1;
        viewMs += FrameClock::milliseconds(timer);
        FrameClock::nextFrame(window.window());
        gapMs = gaps.longestMs();
        frames = gaps.frames();
    }
    // The view's import must have brought in every session record of the backup.
    const qsizetype imported = window.context()->fetch<SessionRecord>()->size();
    if (imported != BenchInventory::serverCount * sessionsPerServer)
        return 1;

    // A separate, empty container, so the service plans against no existing servers, as the view's
    // import did.
    auto target = Persistence::openContainer(window.environment().path("service.sqlite"));
    if (!target)
        return 1;
    timer.start();
    auto document = BackupService::decodeFile(path);
    if (!document)
        return 1;
    const auto plan = BackupService::makePlan(*document, *(*target)->mainContext()->fetch<Server>());
    auto summary = BackupService::apply(std::move(*document), plan, *(*target)->mainContext());
    const double serviceMs = FrameClock::milliseconds(timer);
    // The service must import as many records as the view did, or the comparison fails.
    if (!summary || summary->importedSessions != imported)
        return 1;
    report("import of that backup into an empty store", viewMs, serviceMs, gapMs, frames,
           "confirming (the steps follow between frames)", blockingMs);
    return 0;
}
