/*
 * Gives the Chinese display text for each environment, in a long form (fullLabel) and a short form
 * (shortLabel). For infrastructure, both forms are the same text.
 */
#include "models/ServerEnvironment.h"

QString fullLabel(ServerEnvironment environment)
{
    switch (environment) {
    case ServerEnvironment::production:
        return QStringLiteral("生产环境");
    case ServerEnvironment::staging:
        return QStringLiteral("测试环境");
    case ServerEnvironment::development:
        return QStringLiteral("开发环境");
    case ServerEnvironment::infrastructure:
        return QStringLiteral("基础设施");
    }
    // This is reached only for a value outside the four enumerators, such as a cast integer, and
    // gives an empty string.
    return {};
}

QString shortLabel(ServerEnvironment environment)
{
    switch (environment) {
    case ServerEnvironment::production:
        return QStringLiteral("生产");
    case ServerEnvironment::staging:
        return QStringLiteral("测试");
    case ServerEnvironment::development:
        return QStringLiteral("开发");
    case ServerEnvironment::infrastructure:
        return QStringLiteral("基础设施");
    }
    // As in fullLabel, an out-of-range value gives an empty string.
    return {};
}
