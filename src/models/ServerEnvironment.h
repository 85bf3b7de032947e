#pragma once

#include "models/RawValues.h"

enum class ServerEnvironment { production, staging, development, infrastructure };

template <> struct RawValueTable<ServerEnvironment> {
    static constexpr ServerEnvironment fallback = ServerEnvironment::development;
    static constexpr std::array<RawValue<ServerEnvironment>, 4> entries{{
        {ServerEnvironment::production, "prod"},
        {ServerEnvironment::staging, "stage"},
        {ServerEnvironment::development, "dev"},
        {ServerEnvironment::infrastructure, "infra"},
    }};
};

// "生产环境": used by the editor and as the names of the built-in groups.
QString fullLabel(ServerEnvironment environment);
// "生产": used by the environment pill.
QString shortLabel(ServerEnvironment environment);
