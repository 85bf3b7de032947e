#pragma once

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class ModelContext;
class Server;
Q_MOC_INCLUDE("persistence/ModelContext.h")
Q_MOC_INCLUDE("models/Server.h")

// The editor's "跳板机" choices: "不使用", then every server the edited one may go through (not
// itself, none whose chain passes back through it, none that would make the chain too long), in
// the order they were added, narrowed to the names that contain the search text.
class JumpServerChoices : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ModelContext *context READ context WRITE setContext NOTIFY contextChanged)
    // The server edited; null while adding one.
    Q_PROPERTY(Server *server READ server WRITE setServer NOTIFY serverChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // Whether there are enough servers to offer searching by name.
    Q_PROPERTY(bool searchable READ searchable NOTIFY countChanged)

public:
    enum Role { ServerIDRole = Qt::UserRole + 1, NameRole, DetailRole };
    // From this many servers to choose from on, the choices can be searched.
    static constexpr qsizetype searchableFrom = 8;

    explicit JumpServerChoices(QObject *parent = nullptr);

    // The servers `server` (null: a new one) may go through whose name contains `query`
    // (ignoring case), in the order of `servers`.
    static QList<Server *> eligible(const QList<Server *> &servers, const Server *server,
                                    const QString &query);

    ModelContext *context() const { return m_context; }
    void setContext(ModelContext *context);
    Server *server() const { return m_server; }
    void setServer(Server *server);
    QString query() const { return m_query; }
    void setQuery(const QString &query);
    int count() const { return int(m_rows.size()) + 1; }
    bool searchable() const { return m_eligibleCount >= searchableFrom; }

    // Reads the inventory again (the picker calls it as it opens).
    Q_INVOKABLE void refresh();
    // The row of the server with that id ("" for "不使用"), or -1 when it is not listed.
    Q_INVOKABLE int rowOf(const QString &serverID) const;
    // The id of the server on that row; "" for "不使用" and for a row that is not there.
    Q_INVOKABLE QString serverIDAt(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void contextChanged();
    void serverChanged();
    void queryChanged();
    void countChanged();

private:
    QList<Server *> servers() const;

    QPointer<ModelContext> m_context;
    QPointer<Server> m_server;
    QString m_query;
    QList<QPointer<Server>> m_rows; // without the leading "不使用"
    qsizetype m_eligibleCount = 0;
};
