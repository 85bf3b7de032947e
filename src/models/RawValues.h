#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>

// Enumerations that are stored and exported as raw strings. Each enumeration specialises
// RawValueTable with its cases in order and the case an unknown raw string reads as.
template <typename E> struct RawValue {
    E value;
    const char *raw;
};

template <typename E> struct RawValueTable;

template <typename E> QString rawValue(E value)
{
    for (const auto &entry : RawValueTable<E>::entries) {
        if (entry.value == value)
            return QString::fromLatin1(entry.raw);
    }
    return QString::fromLatin1(RawValueTable<E>::entries.front().raw);
}

// Exact, case-sensitive match; anything else is the enumeration's fallback.
template <typename E> E fromRawValue(QStringView raw)
{
    for (const auto &entry : RawValueTable<E>::entries) {
        if (raw == QLatin1StringView(entry.raw))
            return entry.value;
    }
    return RawValueTable<E>::fallback;
}
