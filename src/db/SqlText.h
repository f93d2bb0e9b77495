#pragma once
// Pieces of SQL statements made from values.
#include <QString>

namespace SqlText {

// Escapes a text for a quoted literal: \0 \n \r \\ ' " and Ctrl-Z get a backslash.
QString escape(const QString &text);
// The escaped text in single quotes.
QString quoted(const QString &text);
// A number with a point whatever the locale.
QString number(double v);
// True for a plain identifier: letters, digits, '_' and '$', at most 64 characters, not empty.
bool isIdentifier(const QString &name);
// The identifier in backticks (a backtick inside doubled). Callers check isIdentifier first where it matters.
QString identifier(const QString &name);

} // namespace SqlText
