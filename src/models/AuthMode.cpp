/*
 * Maps each authentication mode to its display text; unknown values give empty.
 */
#include "models/AuthMode.h"

QString label(AuthMode mode)
{
    switch (mode) {
    case AuthMode::keyAgent:
        return QStringLiteral("SSH Key / agent");
    case AuthMode::password:
        return QStringLiteral("密码");
    }
    return {};
}
