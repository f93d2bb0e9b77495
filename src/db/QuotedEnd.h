#pragma once
// Where a quoted text of a statement ends, for the scanners that look at statement text from outside.
#include <QString>

namespace SqlText {

// The index of the quote that closes the quoted text opened at t[open]: a doubled quote, or a quote after a
// backslash where backslashes escape, stays inside. t.size() when the text is not closed.
qsizetype quotedEnd(const QString &t, qsizetype open, bool backslashEscapes = true);

} // namespace SqlText
