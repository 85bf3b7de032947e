#pragma once

#include <QColor>
#include <QString>

#include <optional>

// The footer's status of a terminal pane: text and colour for each phase of its session, and
// whether reconnecting is offered. `phase` is the session's raw phase, empty before it exists.
namespace TerminalStatus {

QString text(const QString &phase, const QString &failureMessage, std::optional<int> exitCode);
QColor color(const QString &phase);
bool canRetry(const QString &phase);

} // namespace TerminalStatus
