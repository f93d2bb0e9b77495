#pragma once
// Date texts: the database form "yyyy-mm-dd", the dotted form "dd.mm.yyyy" and the regional display form.
#include "DateValue.h"

#include <QDate>
#include <QString>
#include <QStringList>

// "yyyy-mm-dd"; an invalid date gives an empty text.
QString DateToSQLText(const QDate &d);
QString DateToSQLText(TDateTime d);
QString DateToDotText(TDateTime d);
QString DateToDisplayText(TDateTime d);
// "0000-00-00" and texts shorter than 10 characters give the current moment. Throws EConvertError otherwise
// when the parts make no date.
TDateTime SQLTextToDate(const QString &text);
// Exactly 10 characters: shown in the short date format; any other length unchanged. Throws EConvertError.
QString DotTextToDisplayText(const QString &text);
// As above, formatted "d mmm".
QString DotTextToDayMonth(const QString &text);
QString TextBeforeComma(const QString &text);
// The display texts of the dates whose short form is longest in the locale: the 28th of every month of a
// year (two-digit days, every month name), so that a field sized for them shows any date whole.
QStringList LongestDisplayDates();
// The character count of the longest of them.
int LongestDisplayDateLength();
// The year of a date written with the last two digits of its year (yy 0 to 99): the century that puts the
// date within 50 years of today, as the card reads one.
int TwoDigitYear(int yy, int month, int day, const QDate &today = QDate::currentDate());
