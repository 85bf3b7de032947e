#pragma once

#include <QVariant>

#include <optional>

// Optional values reach QML as null or the value itself.
template <typename T> QVariant toVariant(const std::optional<T> &value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}
