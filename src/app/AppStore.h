#pragma once

#include "app/GroupSelection.h"
#include "app/QuickFilter.h"
#include "app/TagCount.h"
#include "models/Clock.h"
#include "models/Server.h"
#include "persistence/ModelContext.h"

#include <QCollator>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <memory>
#include <optional>

class Keyring;
class LiveQuery;
class Record;
Q_MOC_INCLUDE("persistence/LiveQuery.h")
class ServerGroup;
Q_MOC_INCLUDE("models/ServerGroup.h")

// The main window's transient state (selection, filters, search, open sheets, the open terminal,
// the toast) and the rules that turn it and the store's servers into what the window shows.
// Nothing here is saved: every launch starts fresh. Main thread only.
class AppStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application provides the store.")
    Q_PROPERTY(
        QUuid selectedServerID READ selectedServerID WRITE setSelectedServerID NOTIFY selectedServerIDChanged)
    Q_PROPERTY(GroupSelection groupSelection READ groupSelection WRITE setGroupSelection NOTIFY
                   groupSelectionChanged)
    Q_PROPERTY(QVariant tagFilter READ tagFilterVariant NOTIFY tagFilterChanged)
    Q_PROPERTY(QString quickFilter READ quickFilterRaw NOTIFY quickFilterChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(bool preventsAutoSelection READ preventsAutoSelection WRITE setPreventsAutoSelection NOTIFY
                   preventsAutoSelectionChanged)
    Q_PROPERTY(bool isEditorPresented READ isEditorPresented WRITE setEditorPresented NOTIFY
                   isEditorPresentedChanged)
    Q_PROPERTY(Server *editingServer READ editingServer WRITE setEditingServer NOTIFY editingServerChanged)
    Q_PROPERTY(bool isSSHImportPresented READ isSSHImportPresented WRITE setSSHImportPresented NOTIFY
                   isSSHImportPresentedChanged)
    Q_PROPERTY(
        Server *terminalServer READ terminalServer WRITE setTerminalServer NOTIFY terminalServerChanged)
    Q_PROPERTY(bool isPalettePresented READ isPalettePresented WRITE setPalettePresented NOTIFY
                   isPalettePresentedChanged)
    Q_PROPERTY(QString toast READ toastText NOTIFY toastChanged)
    // The shown toast reports something that did not happen (drawn with a warning, not a check).
    Q_PROPERTY(bool toastIsFailure READ toastIsFailure NOTIFY toastChanged)
    Q_PROPERTY(bool didBootstrap READ didBootstrap NOTIFY didBootstrapChanged)
    Q_PROPERTY(QList<Server *> filteredServers READ filteredServers NOTIFY filteredServersChanged)
    Q_PROPERTY(QList<TagCount> tagCounts READ tagCounts NOTIFY tagCountsChanged)
    Q_PROPERTY(Server *selectedServer READ selectedServer NOTIFY selectedServerChanged)
    Q_PROPERTY(LiveQuery *allServers READ allServers NOTIFY allServersChanged)

public:
    static constexpr std::chrono::milliseconds toastDuration{1600};

    explicit AppStore(QObject *parent = nullptr);
    ~AppStore() override;

    // The servers the derived values are computed from: all of this context's, by creation time.
    void observe(ModelContext *context);

    // Where the servers' passwords live: the desktop keyring, unless a test gives another (kept
    // by the caller, who outlives the store's use of it; null gives the desktop keyring back).
    Keyring &keyring() const { return *m_keyring; }
    void setKeyring(Keyring *keyring);

    QUuid selectedServerID() const { return m_selectedServerID; }
    void setSelectedServerID(const QUuid &id);
    GroupSelection groupSelection() const { return m_groupSelection; }
    void setGroupSelection(const GroupSelection &selection);
    std::optional<QString> tagFilter() const { return m_tagFilter; }
    void setTagFilter(const std::optional<QString> &tag);
    QuickFilter quickFilter() const { return m_quickFilter; }
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    bool preventsAutoSelection() const { return m_preventsAutoSelection; }
    void setPreventsAutoSelection(bool prevents);
    bool isEditorPresented() const { return m_isEditorPresented; }
    void setEditorPresented(bool presented);
    Server *editingServer() const { return m_editingServer; }
    void setEditingServer(Server *server);
    bool isSSHImportPresented() const { return m_isSSHImportPresented; }
    void setSSHImportPresented(bool presented);
    Server *terminalServer() const { return m_terminalServer; }
    void setTerminalServer(Server *server);
    bool isPalettePresented() const { return m_isPalettePresented; }
    void setPalettePresented(bool presented);
    std::optional<QString> toast() const { return m_toast; }
    bool toastIsFailure() const { return m_toastIsFailure; }
    bool didBootstrap() const { return m_didBootstrap; }

    Q_INVOKABLE void select(Server *server);
    Q_INVOKABLE void openTerminal(Server *server);
    Q_INVOKABLE void toggleTag(const QString &name);
    void setQuickFilter(QuickFilter filter);
    Q_INVOKABLE void clearFilters();
    Q_INVOKABLE void showToast(const QString &text);
    // The same toast for something that failed or was refused.
    Q_INVOKABLE void showFailure(const QString &text);
    // Opens the editor for a new server.
    Q_INVOKABLE void presentNewServerEditor();

    // Start-up repair, once per process: closes session records an earlier run left open and
    // seeds the built-in groups into an empty group table.
    Q_INVOKABLE void bootstrap(ModelContext *context);
    static ServerGroup *fetchGroup(const QString &name, ModelContext *context);
    // Returns the group of that (trimmed) name, creating it when there is none; does not save.
    static ServerGroup *createGroup(const QString &name, ModelContext *context);

    const QList<Server *> &filteredServers() const;
    const QList<TagCount> &tagCounts() const;
    Server *selectedServer() const;
    // Every server of the observed context, by creation time, unfiltered.
    LiveQuery *allServers() const { return m_servers; }

signals:
    void selectedServerIDChanged();
    void groupSelectionChanged();
    void tagFilterChanged();
    void quickFilterChanged();
    void searchTextChanged();
    void preventsAutoSelectionChanged();
    void isEditorPresentedChanged();
    void editingServerChanged();
    void isSSHImportPresentedChanged();
    void terminalServerChanged();
    void isPalettePresentedChanged();
    void toastChanged();
    void didBootstrapChanged();
    void filteredServersChanged();
    void tagCountsChanged();
    void selectedServerChanged();
    void allServersChanged();

private:
    template <typename T> bool assign(T &field, const T &value, void (AppStore::*changed)());

    QVariant tagFilterVariant() const;
    QString quickFilterRaw() const;
    QString toastText() const { return m_toast.value_or(QString()); }
    void setToast(const std::optional<QString> &text, bool failure = false);
    void setDidBootstrap(bool done);

    void listedRecordChanged(Record *record);
    void invalidate(bool serversChanged);
    void publishDerived();
    void recomputeList() const;
    bool isVisible(const Server &server, const QString &query) const;
    const QString &searchableText(const Server &server) const;
    QList<TagCount> countTags() const;

    QUuid m_selectedServerID;
    GroupSelection m_groupSelection;
    std::optional<QString> m_tagFilter;
    QuickFilter m_quickFilter = QuickFilter::all;
    QString m_searchText;
    bool m_preventsAutoSelection = false;
    bool m_isEditorPresented = false;
    QPointer<Server> m_editingServer;
    bool m_isSSHImportPresented = false;
    QPointer<Server> m_terminalServer;
    bool m_isPalettePresented = false;
    std::optional<QString> m_toast;
    bool m_toastIsFailure = false;
    bool m_didBootstrap = false;
    Alarm m_toastEnd;

    QPointer<ModelContext> m_context;
    std::unique_ptr<Keyring> m_desktopKeyring;
    Keyring *m_keyring;
    LiveQuery *m_servers = nullptr;
    QCollator m_collator;
    mutable QHash<const Server *, QString> m_searchableTexts;
    mutable bool m_listDirty = true;
    mutable bool m_tagCountsDirty = true;
    mutable QList<Server *> m_filteredServers;
    mutable QList<TagCount> m_tagCounts;
    mutable QPointer<Server> m_selectedServer;
    bool m_publishScheduled = false;
    QList<Server *> m_publishedServers;
    QList<TagCount> m_publishedTagCounts;
    QPointer<Server> m_publishedSelection;
};
