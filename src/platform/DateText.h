#pragma once
// Date texts: the database form "yyyy-mm-dd", the dotted form "dd.mm.yyyy" and the regional display form.
#include "DateValue.h"

#include <QString>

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
