#pragma once

#include <QObject>
#include <QString>

// One tag chip of the sidebar: a tag name and how many servers carry it.
struct TagCount {
    Q_GADGET
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(int count MEMBER count)

public:
    QString name;
    int count = 0;

    friend bool operator==(const TagCount &, const TagCount &) = default;
};
