#pragma once

#include <QByteArray>
#include <QVariant>

#include <optional>

// An equality test of one property against a value. An invalid QVariant means "is absent";
// a relationship ("group", "server") compares with the related record as a QObject pointer.
struct Predicate {
    QByteArray property;
    QVariant value;

    static Predicate equals(QByteArray property, QVariant value)
    {
        return {std::move(property), std::move(value)};
    }
    static Predicate isAbsent(QByteArray property) { return {std::move(property), QVariant()}; }
};

struct SortKey {
    QByteArray property;
    bool ascending = true;
};

// What a fetch or a live query asks for. Without a sort, records come in the store's own order.
struct FetchDescriptor {
    std::optional<Predicate> predicate;
    std::optional<SortKey> sort;
    std::optional<qsizetype> limit;
};
