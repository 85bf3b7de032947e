/*
 * Implements the session record. It stamps the start time at construction and gets its end details
 * from setters later. setServer detaches the session from its old server and attaches it to the
 * new one, and the destructor detaches it, so a server's session list does not keep a destroyed
 * session.
 */
#include "models/SessionRecord.h"

#include "models/Clock.h"
#include "models/OptionalVariant.h"
#include "models/Server.h"

SessionRecord::SessionRecord()
    : m_startedAt(Clock::current().now()), m_endReasonRaw(rawValue(SessionEndReason::exited))
{
}

SessionRecord::~SessionRecord()
{
    if (m_server)
        m_server->detachSession(this);
}

void SessionRecord::setStartedAt(const QDateTime &at)
{
    update(m_startedAt, at, &SessionRecord::startedAtChanged);
}

void SessionRecord::setEndedAt(const std::optional<QDateTime> &at)
{
    update(m_endedAt, at, &SessionRecord::endedAtChanged);
}

void SessionRecord::setDurationSeconds(const std::optional<qint64> &seconds)
{
    update(m_durationSeconds, seconds, &SessionRecord::durationSecondsChanged);
}

void SessionRecord::setExitCode(const std::optional<qint32> &code)
{
    update(m_exitCode, code, &SessionRecord::exitCodeChanged);
}

void SessionRecord::setEndReasonRaw(const QString &raw)
{
    update(m_endReasonRaw, raw, &SessionRecord::endReasonRawChanged);
}

SessionEndReason SessionRecord::endReason() const
{
    // A raw string that the table does not list decodes to the table's fallback value.
    return fromRawValue<SessionEndReason>(m_endReasonRaw);
}

void SessionRecord::setEndReason(SessionEndReason reason)
{
    setEndReasonRaw(rawValue(reason));
}

void SessionRecord::setServer(Server *server)
{
    // Returning early here avoids a second attach to the same server and an empty change signal.
    if (m_server == server)
        return;
    // The old server must drop the session before m_server is overwritten, or its list would keep
    // a session that now points elsewhere.
    if (m_server)
        m_server->detachSession(this);
    m_server = server;
    if (m_server)
        m_server->attachSession(this);
    emit serverChanged();
    didChange();
}

QVariant SessionRecord::endedAtVariant() const
{
    return toVariant(m_endedAt);
}

QVariant SessionRecord::durationSecondsVariant() const
{
    return toVariant(m_durationSeconds);
}

QVariant SessionRecord::exitCodeVariant() const
{
    return toVariant(m_exitCode);
}
