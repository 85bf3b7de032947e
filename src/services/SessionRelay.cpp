#include "services/SessionRelay.h"

#include <QElapsedTimer>

SessionRelay::SessionRelay(QObject *receiver, ChunkHandler onChunk, ExitHandler onExit)
    : m_receiver(receiver), m_onChunk(std::move(onChunk)), m_onExit(std::move(onExit))
{
}

void SessionRelay::pushChunk(quint64 attempt, QByteArray chunk)
{
    push({attempt, std::move(chunk)}, false);
}

void SessionRelay::pushExit(quint64 attempt, std::optional<int> code)
{
    push({attempt, Exit{code}}, true);
}

void SessionRelay::flush()
{
    {
        std::lock_guard guard(m_lock);
        if (m_items.empty() || m_scheduled)
            return;
        m_scheduled = true;
    }
    QMetaObject::invokeMethod(
        m_receiver, [this] { deliver(); }, Qt::QueuedConnection);
}

void SessionRelay::push(Item item, bool wake)
{
    {
        std::lock_guard guard(m_lock);
        m_items.push_back(std::move(item));
        if (m_scheduled || (!wake && m_items.size() < batchSize))
            return;
        m_scheduled = true;
    }
    QMetaObject::invokeMethod(
        m_receiver, [this] { deliver(); }, Qt::QueuedConnection);
}

void SessionRelay::deliver()
{
    // Items that arrive while a batch is being handled join the next round of this same call
    // instead of waking the receiver's thread again, for a while: after deliveryBudget the call
    // ends and another is queued, so that a program that never stops writing (`yes`) leaves the
    // receiver's thread time to draw and to take keys (Ctrl+C).
    QElapsedTimer busy;
    busy.start();
    for (;;) {
        std::deque<Item> items;
        {
            std::lock_guard guard(m_lock);
            if (m_items.empty()) {
                m_scheduled = false;
                return;
            }
            if (busy.elapsed() >= deliveryBudgetMs) {
                QMetaObject::invokeMethod(
                    m_receiver, [this] { deliver(); }, Qt::QueuedConnection);
                return;
            }
            items.swap(m_items);
        }
        for (Item &item : items) {
            if (auto *chunk = std::get_if<QByteArray>(&item.payload))
                m_onChunk(item.attempt, *chunk);
            else
                m_onExit(item.attempt, std::get<Exit>(item.payload).code);
        }
    }
}
