/*
 * Sets the identifier through update() and forwards every change to the owning context, when there
 * is one.
 */
#include "models/Record.h"

#include "models/RecordContext.h"

Record::Record() = default;

void Record::setId(const QUuid &id)
{
    update(m_id, id, &Record::idChanged);
}

void Record::didChange()
{
    if (m_tracking.context)
        m_tracking.context->recordDidChange(*this);
}
