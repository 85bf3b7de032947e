#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QJSEngine;
class QQmlEngine;

// One clock for every relative text of the windows ("3 分钟前", "上次连接 昨天", "已到期"): `now`
// moves at each turn of the wall-clock minute, so texts bound to it refresh together, midnight
// included. One instance per process, shared by the views and their models.
class MinuteClock : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QDateTime now READ now NOTIFY ticked)

public:
    static MinuteClock *shared();
    static MinuteClock *create(QQmlEngine *, QJSEngine *engine);

    QDateTime now() const { return m_now; }

    // Reads the time again and tells everyone (the timer does this at each minute; tests call it
    // after setting their own source of time).
    void tick();
    void setSource(std::function<QDateTime()> source);

signals:
    void ticked();

private:
    MinuteClock();
    void scheduleNext();

    std::function<QDateTime()> m_source;
    QDateTime m_now;
    QTimer m_timer;
};
