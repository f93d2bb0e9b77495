#pragma once
// The reversible scrambler of stored credentials: each character becomes two upper-case hex digits.
#include <QString>

namespace Scrambler {

// Characters are taken as Windows-1251 bytes. A text with a character that has no such byte is kept whole
// instead: "U" and the scrambled form of its UTF-8 bytes (never a form of the first kind, which holds hex
// digits only).
QString scramble(const QString &text);
// An odd length gives an empty text, except for the "U" form; other characters than "0"-"9", "A"-"F" are
// not rejected.
QString unscramble(const QString &text);

} // namespace Scrambler
