/*
 * Declares the two authentication modes, their raw stored names with keyAgent as the table's
 * fallback, and the label lookup.
 */
#pragma once

#include "models/RawValues.h"

enum class AuthMode { keyAgent, password };

template <> struct RawValueTable<AuthMode> {
    static constexpr AuthMode fallback = AuthMode::keyAgent;
    static constexpr std::array<RawValue<AuthMode>, 2> entries{{
        {AuthMode::keyAgent, "keyAgent"},
        {AuthMode::password, "password"},
    }};
};

QString label(AuthMode mode);
