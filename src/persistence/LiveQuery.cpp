/*
 * Keeps a list model of the records of one type that match one equality predicate, in sort order.
 * The constructor or QML sets the query fields. refresh turns them into a FetchDescriptor,
 * refetches from the context and reconnects to its insert, change and remove signals. After that,
 * follow and drop adjust single rows as those signals arrive, without refetching. While QML is
 * still building the object, edits only emit queryChanged, and one refresh runs on
 * componentComplete.
 */
#include "persistence/LiveQuery.h"

#include "persistence/ModelContext.h"

#include <QLoggingCategory>

#include <algorithm>
#include <array>

Q_DECLARE_LOGGING_CATEGORY(lcModelContext)

namespace {

// The QML names of the record types, searched both ways; a type not listed here reads as an empty
// name.
constexpr std::array<std::pair<RecordType, const char *>, 4> typeNames{{
    {RecordType::server, "Server"},
    {RecordType::group, "ServerGroup"},
    {RecordType::tag, "Tag"},
    {RecordType::session, "SessionRecord"},
}};

// QML's null and undefined mean "absent", as an invalid QVariant does in C++.
QVariant normalised(const QVariant &value)
{
    // QML null arrives as a valid QVariant holding nullptr. Both it and undefined become the
    // invalid QVariant that predicates read as absent.
    if (!value.isValid() || value.metaType().id() == QMetaType::Nullptr)
        return {};
    return value;
}

} // namespace

LiveQuery::LiveQuery(QObject *parent) : QAbstractListModel(parent)
{
}

LiveQuery::LiveQuery(ModelContext *context, RecordType type, const FetchDescriptor &descriptor,
                     QObject *parent)
    : QAbstractListModel(parent), m_context(context), m_type(type)
{
    if (descriptor.predicate) {
        m_filterKey = descriptor.predicate->property;
        m_filterValue = normalised(descriptor.predicate->value);
    }
    if (descriptor.sort) {
        m_sortKey = descriptor.sort->property;
        m_ascending = descriptor.sort->ascending;
    }
    // A query built from C++ gets no classBegin, and m_complete starts true, so the list is filled
    // at once.
    refresh();
}

QObject *LiveQuery::get(int row) const
{
    return row >= 0 && row < m_records.size() ? m_records[row] : nullptr;
}

void LiveQuery::setContext(ModelContext *context)
{
    if (m_context == context)
        return;
    m_context = context;
    queryWasEdited();
}

QString LiveQuery::recordTypeName() const
{
    for (const auto &[type, name] : typeNames) {
        if (type == m_type)
            return QString::fromLatin1(name);
    }
    return {};
}

void LiveQuery::setRecordTypeName(const QString &name)
{
    for (const auto &[type, typeName] : typeNames) {
        // An unknown name matches no entry and leaves the type as it was.
        if (name == QLatin1StringView(typeName) && type != m_type) {
            m_type = type;
            queryWasEdited();
        }
    }
}

QString LiveQuery::filterKey() const
{
    return QString::fromUtf8(m_filterKey);
}

void LiveQuery::setFilterKey(const QString &key)
{
    // The key is stored as UTF-8 bytes, so the comparison is made in that form.
    if (m_filterKey == key.toUtf8())
        return;
    m_filterKey = key.toUtf8();
    queryWasEdited();
}

QVariant LiveQuery::filterValue() const
{
    return m_filterValue;
}

void LiveQuery::setFilterValue(const QVariant &value)
{
    const QVariant normal = normalised(value);
    // A value of a different type counts as a change even when QVariant reports it as equal, so
    // the query is redone.
    if (m_filterValue == normal && m_filterValue.metaType() == normal.metaType())
        return;
    m_filterValue = normal;
    queryWasEdited();
}

QString LiveQuery::sortKey() const
{
    return QString::fromUtf8(m_sortKey);
}

void LiveQuery::setSortKey(const QString &key)
{
    if (m_sortKey == key.toUtf8())
        return;
    m_sortKey = key.toUtf8();
    queryWasEdited();
}

bool LiveQuery::ascending() const
{
    return m_ascending;
}

void LiveQuery::setAscending(bool ascending)
{
    if (m_ascending == ascending)
        return;
    m_ascending = ascending;
    queryWasEdited();
}

int LiveQuery::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : count();
}

QVariant LiveQuery::data(const QModelIndex &index, int role) const
{
    // checkIndex rejects rows outside the list, so the indexing below stays in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) ||
        role != RecordRole) {
        return {};
    }
    return QVariant::fromValue(static_cast<QObject *>(m_records[index.row()]));
}

QHash<int, QByteArray> LiveQuery::roleNames() const
{
    return {{RecordRole, "record"}};
}

void LiveQuery::classBegin()
{
    // Until componentComplete, each property QML assigns only emits queryChanged instead of
    // refetching.
    m_complete = false;
}

void LiveQuery::componentComplete()
{
    m_complete = true;
    // One fetch with every property in place.
    refresh();
}

void LiveQuery::queryWasEdited()
{
    // Emitted even before completion, so bindings to the query properties still update.
    emit queryChanged();
    if (m_complete)
        refresh();
}

void LiveQuery::refresh()
{
    // Rebuilt from scratch each time. An empty key means no predicate or no sort, not one on an
    // empty name.
    m_descriptor = {};
    if (!m_filterKey.isEmpty())
        m_descriptor.predicate = Predicate{m_filterKey, m_filterValue};
    if (!m_sortKey.isEmpty())
        m_descriptor.sort = SortKey{m_sortKey, m_ascending};

    const qsizetype previousCount = m_records.size();
    beginResetModel();
    m_records.clear();
    if (m_context) {
        // Drops this model's existing connections to the context first, so repeated refreshes
        // never deliver a signal to follow or drop twice.
        disconnect(m_context, nullptr, this, nullptr);
        connect(m_context, &ModelContext::recordInserted, this, &LiveQuery::follow);
        connect(m_context, &ModelContext::recordChanged, this, &LiveQuery::follow);
        connect(m_context, &ModelContext::recordRemoved, this, &LiveQuery::drop);
        auto fetched = m_context->fetch(m_type, m_descriptor);
        // When the fetch fails, the list stays empty and only a warning is logged.
        if (fetched)
            m_records = *fetched;
        else
            qCWarning(lcModelContext) << "live query failed:" << fetched.error().description();
    }
    endResetModel();
    // The model is reset either way, but countChanged fires only when the size differs.
    if (m_records.size() != previousCount)
        emit countChanged();
}

qsizetype LiveQuery::insertionRow(const Record *record) const
{
    // lower_bound relies on m_records already being in descriptor order, which the fetch and every
    // insert and move here maintain. A record that sorts equal to existing ones lands before them.
    const auto position = std::lower_bound(m_records.cbegin(), m_records.cend(), record,
                                           [this](const Record *left, const Record *right) {
                                               return ModelContext::sortsBefore(*left, *right, m_descriptor);
                                           });
    return position - m_records.cbegin();
}

// Inserted or changed: the record joins, leaves, moves or just refreshes its row.
void LiveQuery::follow(Record *record)
{
    if (record->recordType() != m_type)
        return;
    // A record the context does not report as live is treated like one that fails the predicate.
    const bool wanted = m_context->isLive(record) && ModelContext::matches(*record, m_descriptor);
    const qsizetype row = m_records.indexOf(record);
    if (row < 0) {
        if (!wanted)
            return;
        const qsizetype target = insertionRow(record);
        beginInsertRows({}, int(target), int(target));
        m_records.insert(target, record);
        endInsertRows();
        emit countChanged();
        return;
    }
    if (!wanted) {
        drop(record);
        return;
    }
    // The record is taken out so its stale position cannot steer the binary search. It is then put
    // back at its old row, so the move below starts from the list the view still knows.
    m_records.removeAt(row);
    const qsizetype target = insertionRow(record);
    m_records.insert(row, record);
    // The destination counts rows before the move. Moving row 2 to end at index 4 passes 5; moving
    // it up to index 0 passes 0.
    if (target != row && beginMoveRows({}, int(row), int(row), {}, int(target < row ? target : target + 1))) {
        m_records.move(row, target);
        endMoveRows();
    }
    // Reported at the record's new row, since the changed property may be one the view shows.
    const QModelIndex changed = index(int(target));
    emit dataChanged(changed, changed);
}

void LiveQuery::drop(Record *record)
{
    // Records not in the list, whether of another type or never matching, are ignored.
    const qsizetype row = m_records.indexOf(record);
    if (row < 0)
        return;
    beginRemoveRows({}, int(row), int(row));
    m_records.removeAt(row);
    endRemoveRows();
    emit countChanged();
}
