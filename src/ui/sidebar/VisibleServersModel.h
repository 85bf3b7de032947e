#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class AppStore;
class Record;
class Server;
Q_MOC_INCLUDE("app/AppStore.h")

// The sidebar's server list: the store's visible servers as rows, changed row by row when the
// filters or the inventory change (so a list view keeps its delegates and scroll position), with
// what each row shows beside the server itself.
class VisibleServersModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // Whether the selected server is one of the rows (the list's focus ring sits on it then).
    Q_PROPERTY(bool listsSelection READ listsSelection NOTIFY listsSelectionChanged)

public:
    enum Role { ServerRole = Qt::UserRole + 1, SymbolRole, LastConnectedTextRole, SelectedRole };

    explicit VisibleServersModel(QObject *parent = nullptr);

    AppStore *store() const { return m_store; }
    void setStore(AppStore *store);
    int count() const { return int(m_rows.size()); }
    bool listsSelection() const { return m_listsSelection; }

    // Selects the server `step` rows away from the selected one (Up/Down in the list); the first
    // row when the selected server is not listed. Returns the row now selected, or -1.
    Q_INVOKABLE int moveSelection(int step);
    Q_INVOKABLE int rowOfSelection() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void storeChanged();
    void countChanged();
    void listsSelectionChanged();

private:
    void follow();
    void watchContext();
    void recordChanged(Record *record);
    void refreshRows(const QList<Server *> &servers, const QList<int> &roles);
    void selectionChanged();
    void indexRows();

    QPointer<AppStore> m_store;
    QList<Server *> m_rows;
    QHash<const Server *, int> m_rowOf;
    QPointer<Server> m_selected;
    bool m_listsSelection = false;
};
