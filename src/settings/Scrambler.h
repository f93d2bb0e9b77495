#pragma once
// The reversible scrambler of stored credentials: each character becomes two upper-case hex digits.
#include <QString>

namespace Scrambler {

// Characters are taken as Windows-1251 bytes; one without such a byte is scrambled as "?".
QString scramble(const QString &text);
// An odd length gives an empty text; other characters than "0"-"9", "A"-"F" are not rejected.
QString unscramble(const QString &text);

} // namespace Scrambler
