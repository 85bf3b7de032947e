/*
 * Times the command palette's search field and the opening of the server editor in a window
 * holding the benchmark inventory. Typed keys go straight to the window as events, each timed to
 * the next presented frame, with an untimed frame after it. Once the palette is hidden, Ctrl+N
 * opens the editor, timed to the frame where the name field has focus, and the store then closes
 * it.
 */
#include "ViewBenches.h"

#include "BenchInventory.h"
#include "FrameClock.h"
#include "WindowFixture.h"

#include <cstdio>

namespace {

constexpr int rounds = 6;
constexpr int typedLength = 8;
constexpr int editorOpenings = 12;

// Walks up from the focused item through its parents, so focus on any child of the named item
// counts.
bool focusInside(QQuickWindow *window, const QString &objectName)
{
    for (QQuickItem *item = window->activeFocusItem(); item; item = item->parentItem()) {
        if (item->objectName() == objectName)
            return true;
    }
    return false;
}

// Key 0 with text types a character; Backspace is sent with empty text.
void sendText(QQuickWindow *window, int key, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(window, &press);
    QCoreApplication::sendEvent(window, &release);
}

} // namespace

int ViewBenches::palette()
{
    WindowFixture window([](ModelContext *context) { BenchInventory::generate(context, 0); });
    if (!window.show())
        return 1;
    QQuickWindow *quickWindow = window.window();
    const QList<Server *> servers = *window.context()->fetch<Server>();

    window.store()->setPalettePresented(true);
    if (!FrameClock::frameWhere(quickWindow,
                                [&] { return focusInside(quickWindow, QStringLiteral("paletteField")); }))
        return 1;
    FrameClock::settle(quickWindow);
    // Each round types the start of another server's name, a growing query, then erases it.
    QList<double> keyMs;
    for (int round = 0; round < rounds; ++round) {
        // Multiples of 1777 spread the picks over the list (with 10,000 servers: 0, 1777, 3554, …,
        // 8885); names are cut to 8 characters.
        const QString name = servers[(round * 1777) % servers.size()]->name().left(typedLength);
        // The first name.size() keys type, the rest erase with Backspace, so each round leaves the
        // field empty.
        for (int i = 0; i < 2 * name.size(); ++i) {
            const bool erase = i >= name.size();
            QElapsedTimer timer;
            timer.start();
            sendText(quickWindow, erase ? Qt::Key_Backspace : 0, erase ? QString() : QString(name[i]));
            if (!FrameClock::nextFrame(quickWindow))
                return 1;
            keyMs << FrameClock::milliseconds(timer);
            // An untimed frame, so leftover work isn't charged to the next key.
            FrameClock::nextFrame(quickWindow);
            // After the last typed character the field must hold the whole prefix; otherwise the
            // keys were lost.
            if (i == name.size() - 1 &&
                window.findVisible(QStringLiteral("paletteField"))->property("text") != name)
                return 1;
        }
    }
    std::printf(
        "keystroke in the palette field to the frame with the new results, 10,000 servers, %lld keys: "
        "p50 %.1f ms, p95 %.1f ms (goal: p95 at most 16)\n",
        static_cast<long long>(keyMs.size()), FrameClock::percentile(keyMs, 0.5),
        FrameClock::percentile(keyMs, 0.95));
    // The palette must be gone from the window before the editor timing starts.
    window.store()->setPalettePresented(false);
    if (!FrameClock::frameWhere(quickWindow,
                                [&] { return !window.findVisible(QStringLiteral("palettePanel")); }))
        return 1;
    FrameClock::settle(quickWindow);

    QList<double> editorMs;
    for (int i = 0; i < editorOpenings; ++i) {
        QElapsedTimer timer;
        timer.start();
        window.key(Qt::Key_N, Qt::ControlModifier);
        if (!FrameClock::frameWhere(quickWindow,
                                    [&] { return focusInside(quickWindow, QStringLiteral("nameField")); }))
            return 1;
        editorMs << FrameClock::milliseconds(timer);
        // Closing through the store, not a key, so only the opening is timed.
        window.store()->setEditorPresented(false);
        if (!FrameClock::frameWhere(quickWindow,
                                    [&] { return !window.findVisible(QStringLiteral("serverEditor")); }))
            return 1;
        FrameClock::settle(quickWindow);
    }
    std::printf("Ctrl+N to the editor's first frame with the name field focused, %d openings: p50 %.1f ms, "
                "p95 %.1f ms (goal: at most 100)\n",
                editorOpenings, FrameClock::percentile(editorMs, 0.5),
                FrameClock::percentile(editorMs, 0.95));
    return 0;
}
