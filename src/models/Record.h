#pragma once

#include <QObject>
#include <QUuid>

class RecordContext;

enum class RecordType { server, group, tag, session };

// Base of the four persisted record types: a stable UUID that is independent of the store's own
// identity, observable properties, and a hook that tells the owning context about every change.
class Record : public QObject {
    Q_OBJECT
    Q_PROPERTY(QUuid id READ id WRITE setId NOTIFY idChanged)

public:
    QUuid id() const { return m_id; }
    void setId(const QUuid &id);

    virtual RecordType recordType() const = 0;

    // The store's own identity of this record: 0 until a context takes it in.
    qint64 storeKey() const { return m_tracking.key; }

signals:
    void idChanged();

protected:
    Record();

    // Assigns and signals only when the value differs; returns whether it did.
    template <typename T, typename R> bool update(T &field, const T &value, void (R::*changed)())
    {
        if (field == value)
            return false;
        field = value;
        emit(static_cast<R *>(this)->*changed)();
        didChange();
        return true;
    }

    void didChange();
    RecordContext *context() const { return m_tracking.context; }

private:
    friend class ModelContext;

    enum class Tracking : quint8 { detached, clean, inserted, changed, deleted };
    struct TrackingState {
        RecordContext *context = nullptr;
        qint64 key = 0; // the store's own identity, 0 until inserted
        Tracking state = Tracking::detached;
        bool persisted = false; // a row exists in the store file
    };

    QUuid m_id = QUuid::createUuid();
    TrackingState m_tracking;
};
