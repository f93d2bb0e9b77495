#pragma once
// Date-time patterns of attribute types and of the time-format language lines: d dd ddd dddd ddddd dddddd,
// m mm mmm mmmm (minutes after an hour), yy yyyy, h hh, n nn, s ss, z zzz, t tt, am/pm a/p ampm, c, / and :,
// quoted text. Every other character is copied. Names and separators come from the locale provider.
#include <QDateTime>
#include <QString>

namespace DateTimePattern {

// The value formatted by pattern; an empty pattern formats as "c".
QString format(const QString &pattern, const QDateTime &value);

} // namespace DateTimePattern
