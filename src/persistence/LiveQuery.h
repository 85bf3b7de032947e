/*
 * Declares the QML list model that mirrors a filtered, sorted set of records from a ModelContext.
 * All query properties share queryChanged, and count has its own signal. As a QQmlParserStatus,
 * the model holds back its fetch until QML has set every property. Records reach views through the
 * single "record" role, or through get() from script.
 */
#pragma once

#include "models/Record.h"
#include "persistence/FetchDescriptor.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

class ModelContext;
Q_MOC_INCLUDE("persistence/ModelContext.h")

// An always-current, ordered list of the records of one type that pass an equality predicate,
// for views. It follows inserts, deletes and property changes as they happen, before any save.
//
// From QML:  LiveQuery { context: App.context; recordType: "Server"; sortKey: "createdAt" }
class LiveQuery : public QAbstractListModel, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(ModelContext *context READ context WRITE setContext NOTIFY queryChanged)
    Q_PROPERTY(QString recordType READ recordTypeName WRITE setRecordTypeName NOTIFY queryChanged)
    Q_PROPERTY(QString filterKey READ filterKey WRITE setFilterKey NOTIFY queryChanged)
    Q_PROPERTY(QVariant filterValue READ filterValue WRITE setFilterValue NOTIFY queryChanged)
    Q_PROPERTY(QString sortKey READ sortKey WRITE setSortKey NOTIFY queryChanged)
    Q_PROPERTY(bool ascending READ ascending WRITE setAscending NOTIFY queryChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    // The only role; data returns an empty QVariant for any other.
    enum Role { RecordRole = Qt::UserRole + 1 };

    explicit LiveQuery(QObject *parent = nullptr);
    LiveQuery(ModelContext *context, RecordType type, const FetchDescriptor &descriptor,
              QObject *parent = nullptr);

    const QList<Record *> &records() const { return m_records; }
    // An out-of-range row gives null.
    Q_INVOKABLE QObject *get(int row) const;
    int count() const { return int(m_records.size()); }

    ModelContext *context() const { return m_context; }
    void setContext(ModelContext *context);
    QString recordTypeName() const;
    void setRecordTypeName(const QString &name);
    QString filterKey() const;
    void setFilterKey(const QString &key);
    QVariant filterValue() const;
    void setFilterValue(const QVariant &value);
    QString sortKey() const;
    void setSortKey(const QString &key);
    bool ascending() const;
    void setAscending(bool ascending);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void classBegin() override;
    void componentComplete() override;

signals:
    void queryChanged();
    void countChanged();

private:
    void queryWasEdited();
    void refresh();
    void follow(Record *record);
    void drop(Record *record);
    qsizetype insertionRow(const Record *record) const;

    // A QPointer, so a context destroyed first reads as null instead of dangling.
    QPointer<ModelContext> m_context;
    RecordType m_type = RecordType::server;
    QByteArray m_filterKey;
    QVariant m_filterValue;
    QByteArray m_sortKey;
    bool m_ascending = true;
    // Rebuilt by each refresh from the fields above. follow and insertionRow use it, so they apply
    // the query as of the last refresh, not edits made before completion.
    FetchDescriptor m_descriptor;
    // Kept in the descriptor's order, as fetched and as insertionRow maintains it.
    QList<Record *> m_records;
    // Starts true so construction from C++ refreshes at once; QML's classBegin sets it false until
    // componentComplete.
    bool m_complete = true;
};
