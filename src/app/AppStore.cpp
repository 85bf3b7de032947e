/*
 * Holds the main window's interface state: the selection, filters, search text, presented sheets,
 * terminal server and toast. From a live query of servers it derives the filtered list, the
 * selected server and the tag counts. Setters go through assign, which emits a change signal only
 * when the value really changes. Setters that affect the list call invalidate, which marks the
 * derived values dirty and queues one publishDerived for the next turn of the event loop. The
 * getters recompute lazily, and publishDerived emits only the values that differ from those last
 * published. observe supplies the servers, and bootstrap runs once per store to close interrupted
 * sessions and seed the built-in groups.
 */
#include "app/AppStore.h"

#include "models/Server.h"
#include "models/ServerEnvironment.h"
#include "models/ServerGroup.h"
#include "models/SessionRecord.h"
#include "models/Tag.h"
#include "persistence/LiveQuery.h"
#include "persistence/ModelContext.h"
#include "services/SecretServiceKeyring.h"

#include <QLocale>

#include <algorithm>

namespace {

// One seeded group: its environment, which also gives its name, and its colour as a hex string.
struct BuiltInGroup {
    ServerEnvironment environment;
    const char *colorHex;
};

// Seeded into an empty group table, in this order; the names are the environments' full labels.
constexpr std::array<BuiltInGroup, 4> builtInGroups{{
    {ServerEnvironment::production, "#FF6B5E"},
    {ServerEnvironment::staging, "#FFB340"},
    {ServerEnvironment::development, "#58A6FF"},
    {ServerEnvironment::infrastructure, "#A78BFA"},
}};

} // namespace

// The keyring starts as the owned Secret Service one. The collator orders tag names.
AppStore::AppStore(QObject *parent)
    : QObject(parent), m_desktopKeyring(std::make_unique<SecretServiceKeyring>()),
      m_keyring(m_desktopKeyring.get()), m_collator(QLocale(QLocale::Chinese, QLocale::China))
{
    // Numeric mode compares runs of digits by value, so "web2" sorts before "web10".
    m_collator.setNumericMode(true);
    // When the toast's alarm rings, the toast is cleared.
    connect(&m_toastEnd, &Alarm::rang, this, [this] { setToast(std::nullopt); });
}

AppStore::~AppStore() = default;

// Returns whether the value changed, so callers invalidate only on a real change. Assigning an
// equal value emits nothing.
template <typename T> bool AppStore::assign(T &field, const T &value, void (AppStore::*changed)())
{
    if (field == value)
        return false;
    field = value;
    emit(this->*changed)();
    return true;
}

void AppStore::setKeyring(Keyring *keyring)
{
    // Passing null restores the owned desktop keyring. That keyring lives as long as the store, so
    // the pointer stays valid.
    m_keyring = keyring ? keyring : m_desktopKeyring.get();
}

void AppStore::observe(ModelContext *context)
{
    // Dropping the old query and the cached texts removes every server pointer from the previous
    // context. The disconnect keeps the old context's signals from reaching this store.
    delete m_servers;
    m_servers = nullptr;
    m_searchableTexts.clear();
    if (m_context)
        disconnect(m_context, nullptr, this, nullptr);
    m_context = context;
    if (context) {
        m_servers = new LiveQuery(context, RecordType::server, {{}, SortKey{"createdAt", true}, {}}, this);
        // Any row change in the query counts as a change of the servers, so the tag counts are
        // recomputed too.
        connect(m_servers, &QAbstractItemModel::rowsInserted, this, [this] { invalidate(true); });
        connect(m_servers, &QAbstractItemModel::rowsRemoved, this, [this] { invalidate(true); });
        connect(m_servers, &QAbstractItemModel::rowsMoved, this, [this] { invalidate(true); });
        connect(m_servers, &QAbstractItemModel::modelReset, this, [this] { invalidate(true); });
        // Changes of a server, or of a tag or group it refers to, can change what is shown.
        connect(context, &ModelContext::recordChanged, this, &AppStore::listedRecordChanged);
        connect(context, &ModelContext::recordRemoved, this, &AppStore::listedRecordChanged);
        // Queued: a save held during an import is written as the import ends, and its failure is
        // the last word, after the import's own.
        connect(
            context, &ModelContext::heldSaveFailed, this,
            [this](const QString &description) { showFailure(QStringLiteral("保存失败：") + description); },
            Qt::QueuedConnection);
    }
    // Emitted even for a null context; in that case the list recomputes to empty.
    emit allServersChanged();
    invalidate(true);
}

void AppStore::listedRecordChanged(Record *record)
{
    // A server change drops only that server's cached text. A tag change drops the cached text of
    // every server carrying the tag, because tag names are part of that text. A group change only
    // invalidates, and a session change returns without invalidating.
    switch (record->recordType()) {
    case RecordType::server:
        m_searchableTexts.remove(static_cast<Server *>(record));
        break;
    case RecordType::tag:
        for (Server *server : static_cast<Tag *>(record)->servers())
            m_searchableTexts.remove(server);
        break;
    case RecordType::group:
        break;
    case RecordType::session:
        return;
    }
    invalidate(true);
}

void AppStore::setSelectedServerID(const QUuid &id)
{
    if (assign(m_selectedServerID, id, &AppStore::selectedServerIDChanged))
        invalidate(false);
}

void AppStore::setGroupSelection(const GroupSelection &selection)
{
    if (assign(m_groupSelection, selection, &AppStore::groupSelectionChanged))
        invalidate(false);
}

void AppStore::setTagFilter(const std::optional<QString> &tag)
{
    if (assign(m_tagFilter, tag, &AppStore::tagFilterChanged))
        invalidate(false);
}

void AppStore::setSearchText(const QString &text)
{
    if (assign(m_searchText, text, &AppStore::searchTextChanged))
        invalidate(false);
}

void AppStore::setPreventsAutoSelection(bool prevents)
{
    if (assign(m_preventsAutoSelection, prevents, &AppStore::preventsAutoSelectionChanged))
        invalidate(false);
}

void AppStore::setEditorPresented(bool presented)
{
    // Presenting the editor does not affect the list, so nothing is invalidated.
    assign(m_isEditorPresented, presented, &AppStore::isEditorPresentedChanged);
}

void AppStore::setEditingServer(Server *server)
{
    // Compared by pointer; presentNewServerEditor passes null to mean a new server.
    if (m_editingServer == server)
        return;
    m_editingServer = server;
    emit editingServerChanged();
}

void AppStore::setSSHImportPresented(bool presented)
{
    assign(m_isSSHImportPresented, presented, &AppStore::isSSHImportPresentedChanged);
}

void AppStore::setTerminalServer(Server *server)
{
    if (m_terminalServer == server)
        return;
    m_terminalServer = server;
    emit terminalServerChanged();
}

void AppStore::setPalettePresented(bool presented)
{
    assign(m_isPalettePresented, presented, &AppStore::isPalettePresentedChanged);
}

void AppStore::setToast(const std::optional<QString> &text, bool failure)
{
    // A cleared toast keeps its kind, so that its symbol does not change while it slides away.
    const bool kindChanges = text && failure != m_toastIsFailure;
    if (text)
        m_toastIsFailure = failure;
    if (!assign(m_toast, text, &AppStore::toastChanged) && kindChanges)
        emit toastChanged();
}

void AppStore::setDidBootstrap(bool done)
{
    assign(m_didBootstrap, done, &AppStore::didBootstrapChanged);
}

QVariant AppStore::tagFilterVariant() const
{
    return m_tagFilter ? QVariant(*m_tagFilter) : QVariant();
}

QString AppStore::quickFilterRaw() const
{
    return rawValue(m_quickFilter);
}

void AppStore::select(Server *server)
{
    if (!server)
        return;
    // Selecting closes any open terminal. openTerminal instead sets the selection first, so
    // listeners of terminalServerChanged already see the selection set.
    setTerminalServer(nullptr);
    setPreventsAutoSelection(false);
    setSelectedServerID(server->id());
}

void AppStore::openTerminal(Server *server)
{
    if (!server)
        return;
    setPreventsAutoSelection(false);
    setSelectedServerID(server->id());
    setTerminalServer(server);
}

void AppStore::toggleTag(const QString &name)
{
    setPreventsAutoSelection(false);
    // Toggling the active tag clears it. Choosing another tag also widens the group selection back
    // to all.
    if (m_tagFilter == name) {
        setTagFilter(std::nullopt);
        return;
    }
    setTagFilter(name);
    setGroupSelection(GroupSelection::all());
}

void AppStore::setQuickFilter(QuickFilter filter)
{
    if (assign(m_quickFilter, filter, &AppStore::quickFilterChanged))
        invalidate(false);
    // Auto-selection is allowed again even when the filter did not change.
    setPreventsAutoSelection(false);
}

void AppStore::clearFilters()
{
    setSearchText(QString());
    setQuickFilter(QuickFilter::all);
    setGroupSelection(GroupSelection::all());
    setTagFilter(std::nullopt);
    setPreventsAutoSelection(false);
}

void AppStore::showToast(const QString &text)
{
    setToast(text);
    m_toastEnd.setIn(toastDuration); // setting it again forgets the previous toast's end
}

void AppStore::showFailure(const QString &text)
{
    setToast(text, true);
    m_toastEnd.setIn(toastDuration);
}

void AppStore::presentNewServerEditor()
{
    setEditingServer(nullptr);
    setEditorPresented(true);
}

void AppStore::bootstrap(ModelContext *context)
{
    // Only a non-null context sets the flag, so a call with null leaves bootstrap to a later call.
    if (m_didBootstrap || !context)
        return;
    setDidBootstrap(true);

    // Sessions a crash or a forced quit left open end where they started, with no duration.
    if (auto open = context->fetch<SessionRecord>({Predicate::isAbsent("endedAt"), {}, {}}); open) {
        // Each session without an end gets an end equal to its start and is marked interrupted.
        for (SessionRecord *session : std::as_const(*open)) {
            session->setEndedAt(session->startedAt());
            session->setDurationSeconds(std::nullopt);
            session->setEndReason(SessionEndReason::interrupted);
        }
        // Saves only when at least one session was closed.
        if (!open->isEmpty())
            context->saveOrLog("the end of interrupted sessions");
    }

    auto anyGroup = context->fetch<ServerGroup>({{}, {}, 1});
    // A failed fetch or any existing group stops the seeding. Only an empty table gets the four
    // groups, with sort indexes 0 to 3.
    if (!anyGroup || !anyGroup->isEmpty())
        return;
    for (qsizetype i = 0; i < qsizetype(builtInGroups.size()); ++i) {
        const BuiltInGroup &group = builtInGroups[std::size_t(i)];
        context->insert(new ServerGroup(QUuid::createUuid(), fullLabel(group.environment), i,
                                        QString::fromLatin1(group.colorHex)));
    }
    context->saveOrLog("the built-in groups");
}

ServerGroup *AppStore::fetchGroup(const QString &name, ModelContext *context)
{
    if (!context)
        return nullptr;
    // Exact name match; only the first match is fetched.
    auto groups = context->fetch<ServerGroup>({Predicate::equals("name", name), {}, 1});
    return groups && !groups->isEmpty() ? groups->first() : nullptr;
}

ServerGroup *AppStore::createGroup(const QString &name, ModelContext *context)
{
    // The name is trimmed, and an existing group with that name is returned rather than
    // duplicated.
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || !context)
        return nullptr;
    if (ServerGroup *existing = fetchGroup(trimmed, context))
        return existing;
    // -1 only when there are no groups: existing indexes may all be negative.
    std::optional<qint64> largestIndex;
    if (auto groups = context->fetch<ServerGroup>(); groups) {
        for (const ServerGroup *group : std::as_const(*groups))
            largestIndex = std::max(largestIndex.value_or(group->sortIndex()), group->sortIndex());
    }
    // Indexes -5 and -2 give -1; with no groups the new index is 0. The group is inserted here but
    // not saved.
    auto *group = new ServerGroup(QUuid::createUuid(), trimmed, largestIndex.value_or(-1) + 1, std::nullopt);
    context->insert(group);
    return group;
}

// Derived values are recomputed on demand and announced once per turn of the event loop, so a
// burst of changes (an import of thousands of servers) costs one recomputation, not thousands.
void AppStore::invalidate(bool serversChanged)
{
    // The list is always marked dirty, but the tag counts only when servers or their records
    // changed.
    m_listDirty = true;
    if (serversChanged)
        m_tagCountsDirty = true;
    // The flag holds back further queued calls until publishDerived runs.
    if (m_publishScheduled)
        return;
    m_publishScheduled = true;
    QMetaObject::invokeMethod(this, &AppStore::publishDerived, Qt::QueuedConnection);
}

void AppStore::publishDerived()
{
    // The flag is cleared first, so an invalidation made by a handler of the signals below
    // schedules a new turn.
    m_publishScheduled = false;
    // Lists are compared by content, so a recomputation that yields the same servers emits
    // nothing.
    if (filteredServers() != m_publishedServers) {
        m_publishedServers = filteredServers();
        emit filteredServersChanged();
    }
    if (tagCounts() != m_publishedTagCounts) {
        m_publishedTagCounts = tagCounts();
        emit tagCountsChanged();
    }
    if (selectedServer() != m_publishedSelection) {
        m_publishedSelection = selectedServer();
        emit selectedServerChanged();
    }
}

const QList<Server *> &AppStore::filteredServers() const
{
    recomputeList();
    return m_filteredServers;
}

const QList<TagCount> &AppStore::tagCounts() const
{
    // Computed only when read while dirty.
    if (m_tagCountsDirty) {
        m_tagCountsDirty = false;
        m_tagCounts = countTags();
    }
    return m_tagCounts;
}

Server *AppStore::selectedServer() const
{
    recomputeList();
    return m_selectedServer;
}

void AppStore::recomputeList() const
{
    // The derived members change inside this const method; a clean list returns at once.
    if (!m_listDirty)
        return;
    m_listDirty = false;

    m_filteredServers.clear();
    m_selectedServer = nullptr;
    if (!m_servers)
        return;
    // The query is trimmed and lower-cased to match the lower-cased search text: "  Web " becomes
    // "web".
    const QString query = m_searchText.trimmed().toLower();
    for (Record *record : m_servers->records()) {
        auto *server = static_cast<Server *>(record);
        if (isVisible(*server, query))
            m_filteredServers.append(server);
        // The selection is looked up by id among all servers, visible or not. If no server has
        // that id and auto-selection is not prevented, the first visible server is selected.
        if (!m_selectedServerID.isNull() && server->id() == m_selectedServerID && !m_selectedServer)
            m_selectedServer = server;
    }
    // A selected server stays displayed even when the filters hide it from the list.
    if (!m_selectedServer && !m_preventsAutoSelection && !m_filteredServers.isEmpty())
        m_selectedServer = m_filteredServers.first();
}

bool AppStore::isVisible(const Server &server, const QString &query) const
{
    // A plain substring match against the cached text; it is checked before the group and tag
    // tests.
    if (!query.isEmpty() && !searchableText(server).contains(query))
        return false;
    if (!m_groupSelection.includes(server))
        return false;
    // The tag must match by exact name.
    if (m_tagFilter) {
        const QList<Tag *> tags = server.tags();
        if (std::none_of(tags.cbegin(), tags.cend(),
                         [&](const Tag *tag) { return tag->name() == *m_tagFilter; }))
            return false;
    }
    switch (m_quickFilter) {
    case QuickFilter::all:
        return true;
    case QuickFilter::online: {
        const ConnectionState state = server.connectionState();
        // A warning state still counts as online.
        return state == ConnectionState::online || state == ConnectionState::warning;
    }
    case QuickFilter::recent:
        // Recent means the server has been connected at least once.
        return server.lastConnectedAt().has_value();
    }
    // Reached only for a value outside the enum's cases.
    return true;
}

// What the search looks through: name, host, domain, user, owner, region and the tag names,
// joined by single spaces (so a query can span two fields) and lower-cased. Cached per server.
const QString &AppStore::searchableText(const Server &server) const
{
    // The cache is keyed by server pointer. listedRecordChanged drops entries from it, and observe
    // clears it.
    auto cached = m_searchableTexts.find(&server);
    if (cached != m_searchableTexts.end())
        return *cached;
    QStringList tagNames;
    const QList<Tag *> tags = server.tags();
    for (const Tag *tag : tags)
        tagNames << tag->name();
    const QStringList fields{server.name(),  server.host(),   server.domain(),    server.username(),
                             server.owner(), server.region(), tagNames.join(u' ')};
    // Name "db" and host "Alpha" start the text as "db alpha", so the query "db al" matches across
    // the two fields.
    return *m_searchableTexts.insert(&server, fields.join(u' ').toLower());
}

QList<TagCount> AppStore::countTags() const
{
    if (!m_servers)
        return {};
    // Counts are keyed by tag name, so two tags with the same name are counted together.
    QHash<QString, int> counts;
    for (const Record *record : m_servers->records()) {
        const QList<Tag *> tags = static_cast<const Server *>(record)->tags();
        for (const Tag *tag : tags)
            ++counts[tag->name()];
    }
    QList<TagCount> result;
    result.reserve(counts.size());
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        result.append({it.key(), it.value()});
    // Collator order comes first, with ties broken by plain string comparison, so names the
    // collator deems equal still get a fixed order.
    std::sort(result.begin(), result.end(), [this](const TagCount &left, const TagCount &right) {
        const int order = m_collator.compare(left.name, right.name);
        return order != 0 ? order < 0 : left.name < right.name;
    });
    return result;
}
