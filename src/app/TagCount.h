#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// One tag chip of the sidebar: a tag name and how many servers carry it.
struct TagCount {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(int count MEMBER count)

public:
    QString name;
    int count = 0;

    friend bool operator==(const TagCount &, const TagCount &) = default;
};
