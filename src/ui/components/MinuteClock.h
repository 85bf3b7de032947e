#pragma once

#include "models/Clock.h"

#include <QDateTime>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// One clock for every relative text of the windows ("3 分钟前", "上次连接 昨天", "已到期"): `now`
// moves at each turn of the wall-clock minute, so texts bound to it refresh together, midnight
// included. One instance per process, shared by the views and their models; the minutes are those
// of the app's clock (models/Clock.h), so a test clock turns them too.
class MinuteClock : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QDateTime now READ now NOTIFY ticked)

public:
    static MinuteClock *shared();
    static MinuteClock *create(QQmlEngine *, QJSEngine *engine);

    QDateTime now() const { return m_now; }

    // Reads the time again and tells everyone (its alarm does this at each minute; a test calls it
    // after putting its own clock in place).
    void tick();

signals:
    void ticked();

private:
    MinuteClock();
    void scheduleNext();

    QDateTime m_now;
    Alarm m_nextMinute;
};
