#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <variant>

// Carries a session's output chunks and exit report from its reader thread to the thread of a
// receiver object, one by one and in order. The receiver's thread is woken when the reader runs
// out of output (flush), every batchSize chunks during a flood, and for the exit report, rather
// than once per chunk, so a flood of output costs few event-loop rounds and typing none.
// Items still waiting when the receiver is destroyed are dropped with it; the owner must stop the
// reader thread before the relay goes.
class SessionRelay {
public:
    using ChunkHandler = std::function<void(quint64 attempt, const QByteArray &chunk)>;
    using ExitHandler = std::function<void(quint64 attempt, std::optional<int> code)>;

    static constexpr std::size_t batchSize = 16;
    // The longest one delivery keeps the receiver's thread busy before it yields to its event loop.
    static constexpr qint64 deliveryBudgetMs = 25;

    SessionRelay(QObject *receiver, ChunkHandler onChunk, ExitHandler onExit);

    // Any thread. The attempt number travels with the item so that the receiver can drop what an
    // earlier attempt left behind.
    void pushChunk(quint64 attempt, QByteArray chunk);
    void pushExit(quint64 attempt, std::optional<int> code);
    // Any thread: hands on whatever waits.
    void flush();

private:
    struct Exit {
        std::optional<int> code;
    };
    struct Item {
        quint64 attempt;
        std::variant<QByteArray, Exit> payload;
    };

    void push(Item item, bool wake);
    void deliver();

    QObject *m_receiver;
    ChunkHandler m_onChunk;
    ExitHandler m_onExit;
    std::mutex m_lock;
    std::deque<Item> m_items; // guarded by m_lock
    bool m_scheduled = false; // guarded by m_lock: a delivery is already on its way
};
