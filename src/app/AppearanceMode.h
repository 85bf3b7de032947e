#pragma once

#include "models/RawValues.h"

// Whether the windows follow the desktop's light or dark scheme or force one of them.
enum class AppearanceMode { system, dark, light };

template <> struct RawValueTable<AppearanceMode> {
    static constexpr AppearanceMode fallback = AppearanceMode::system;
    static constexpr std::array<RawValue<AppearanceMode>, 3> entries{{
        {AppearanceMode::system, "system"},
        {AppearanceMode::dark, "dark"},
        {AppearanceMode::light, "light"},
    }};
};
