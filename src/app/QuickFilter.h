/*
 * The quick filter chips and the raw names they are stored under, with all as the table's
 * fallback.
 */
#pragma once

#include "models/RawValues.h"

// The quick filter chips of the sidebar.
enum class QuickFilter { all, online, recent };

template <> struct RawValueTable<QuickFilter> {
    static constexpr QuickFilter fallback = QuickFilter::all;
    static constexpr std::array<RawValue<QuickFilter>, 3> entries{{
        {QuickFilter::all, "all"},
        {QuickFilter::online, "online"},
        {QuickFilter::recent, "recent"},
    }};
};
