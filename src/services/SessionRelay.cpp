#include "SessionRelay.h"

SessionRelay::SessionRelay(QObject *receiver, ChunkHandler onChunk, ExitHandler onExit)
    : m_receiver(receiver), m_onChunk(std::move(onChunk)), m_onExit(std::move(onExit))
{
}

void SessionRelay::pushChunk(quint64 attempt, QByteArray chunk)
{
    push({attempt, std::move(chunk)});
}

void SessionRelay::pushExit(quint64 attempt, std::optional<int> code)
{
    push({attempt, Exit{code}});
}

void SessionRelay::push(Item item)
{
    {
        std::lock_guard guard(m_lock);
        m_items.push_back(std::move(item));
        if (m_scheduled)
            return;
        m_scheduled = true;
    }
    QMetaObject::invokeMethod(m_receiver, [this] { deliver(); }, Qt::QueuedConnection);
}

void SessionRelay::deliver()
{
    std::deque<Item> items;
    {
        std::lock_guard guard(m_lock);
        items.swap(m_items);
        m_scheduled = false;
    }
    for (Item &item : items) {
        if (auto *chunk = std::get_if<QByteArray>(&item.payload))
            m_onChunk(item.attempt, *chunk);
        else
            m_onExit(item.attempt, std::get<Exit>(item.payload).code);
    }
}
