#pragma once
// Durations with units and costs as texts: two decimals with the regional decimal separator, no grouping;
// a duration is followed by a blank and its unit name. The parsers refuse by answering false and then change
// none of their out arguments.
#include "WorkCalendar.h"

#include <QString>
#include <array>

namespace DurationText {

// The unit names shown after a number, the same in every language; the days name ends in a blank.
const std::array<QString, 6> &unitNames();
// The name of unit, empty for a value that is no unit.
QString unitName(int unit);

bool isDigitChar(QChar c);
// Latin letters and the Cyrillic letters of the Windows-1251 code page (А-я, Ё, ё).
bool isLetterChar(QChar c);

// value in fixed notation with exactly two decimals.
QString numberText(double value);
// numberText, a blank and the unit name.
QString durationText(double value, int unit);
// value given in unit expressed in toUnit by the hours per unit of cal (minutes 1/60, hours 1 whatever cal
// says); a value that is no unit counts as hours.
double convert(const TWorkCalendar &cal, double value, int unit, int toUnit);

// A typed duration: a number (digits and at most one regional separator, no sign), then optionally blanks and
// a word that begins a unit name or begins with one (minutes before months). unit is the unit the word names,
// -1 when there is no word.
bool parseDuration(const QString &text, double &value, int &unit);
// A typed cost: an optional leading minus, digits and at most one separator; whatever follows is ignored.
bool parseCost(const QString &text, double &value);

} // namespace DurationText
