#pragma once

#include <QtTest>

// A test that needs a real component (sshd, a keyring, root for a throwaway account) skips with
// the reason on a developer's machine that lacks it, and fails with CI=true, where it must run.
#define REQUIRE_REAL_COMPONENT(whyMissing)                                                                   \
    do {                                                                                                     \
        const QString reason_ = (whyMissing);                                                                \
        if (!reason_.isEmpty()) {                                                                            \
            if (qgetenv("CI") == "true")                                                                     \
                QFAIL(qPrintable(reason_));                                                                  \
            QSKIP(qPrintable(reason_));                                                                      \
        }                                                                                                    \
    } while (false)
