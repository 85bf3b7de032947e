/*
 * Lists the ways a session can end and the raw strings that are stored for them.
 */
#pragma once

#include "models/RawValues.h"

enum class SessionEndReason { exited, userClosed, appQuit, interrupted };

template <> struct RawValueTable<SessionEndReason> {
    /* fallback is the value the table declares for stored strings it does not list. */
    static constexpr SessionEndReason fallback = SessionEndReason::interrupted;
    static constexpr std::array<RawValue<SessionEndReason>, 4> entries{{
        {SessionEndReason::exited, "exited"},
        {SessionEndReason::userClosed, "userClosed"},
        {SessionEndReason::appQuit, "appQuit"},
        {SessionEndReason::interrupted, "interrupted"},
    }};
};

QString label(SessionEndReason reason);
