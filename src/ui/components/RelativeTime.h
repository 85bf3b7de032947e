#pragma once

#include <QDateTime>
#include <QString>

// "3 小时前", "昨天", "上周": a date against now in the largest calendar unit that differs, in
// words where the language has a name for it (ICU, Chinese, long style).
namespace RelativeTime {

QString format(const QDateTime &date, const QDateTime &now);

} // namespace RelativeTime
