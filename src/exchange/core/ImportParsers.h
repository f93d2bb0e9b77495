#pragma once
// Reading the cells of imported exchange files: numbers, dates, times and predecessor references, under the
// regional settings of the locale provider.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <optional>

namespace ImportParsers {

// Keeps the digits and the decimal separator, drops everything else, and reads the rest; 0 when that fails.
// Never negative.
double textToNumber(const QString &text, QChar decimalSeparator);

// The date a cell names: the short date form of the whole text (its numbers, or the form as the locale writes
// it, month names included), else the word around the first date separator, else day, month name (the
// locale's, or the English ones the C locale writes) and year among blank-separated words. Nothing when none
// of these reads.
// twoDigitYear, when given, tells whether the year was written in two digits and placed by the 50-year rule.
std::optional<QDate> readDate(const QString &text, bool *twoDigitYear = nullptr);
// readDate at 00:00, or the current moment when the text names no date.
QDateTime textToDate(const QString &text, const QDateTime &now);

// The date as a statement stores it: "yyyy-MM-dd".
QString isoDate(const QDate &d);

// A time of day written as h:mm or h:mm:ss with the locale's time separator or ':'; nothing otherwise.
std::optional<QTime> readTime(const QString &text);

// The row number of one predecessor reference: the whole text as digits, or leading digits followed by the
// first two characters of linkCode. 0 when the reference is not usable.
int textToPredecessorRow(const QString &text, const QString &linkCode);

// A completion fraction ("0.57", "1,000") as a whole percentage, rounded to the nearest; 0 when unreadable.
int fractionToPercent(const QString &text, QChar decimalSeparator);

} // namespace ImportParsers
