/*
 * Reads the number at the start of a text and ignores whatever follows it, so "12abc" gives 12 and
 * a text without a leading number gives 0. The QString forms end in the byte form of leadingInt(),
 * and the 32-bit forms narrow its result.
 */
#include "SqlValue.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace SqlValue {

long long leadingInt(const QByteArray &text)
{
    const char *p = text.constData();
    const char *end = p + text.size();
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
    bool neg = false;
    if (p < end && (*p == '+' || *p == '-')) {
        neg = *p == '-';
        ++p;
    }
    long long v = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
        // Stops while v * 10 + 9 still fits, so neither the next step nor the negation can
        // overflow.
        if (v > (std::numeric_limits<long long>::max() - 9) / 10)
            break;
        v = v * 10 + (*p - '0');
    }
    return neg ? -v : v;
}

long long leadingInt(const QString &text)
{
    // Only the ASCII prefix matters: blanks, a sign and digits.
    qsizetype n = 0;
    // isDigit() also accepts digits of other scripts; the limit of 128 keeps them out of the
    // Latin-1 conversion.
    while (n < text.size() && text[n].unicode() < 128 && (text[n].isDigit() || text[n] == u' ' || text[n] == u'\t' ||
                                                          text[n] == u'+' || text[n] == u'-'))
        ++n;
    return leadingInt(text.left(n).toLatin1());
}

int leadingInt32(const QByteArray &text)
{
    // Clamped before the cast, so 3000000000 becomes 2147483647 instead of wrapping to a negative
    // number.
    return int(std::clamp<long long>(leadingInt(text), std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int leadingInt32(const QString &text)
{
    return int(std::clamp<long long>(leadingInt(text), std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

double leadingFloat(const QByteArray &text)
{
    const char *p = text.constData();
    const char *end = p + text.size();
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
    bool neg = false;
    if (p < end && (*p == '+' || *p == '-')) {
        neg = *p == '-';
        ++p;
    }
    // Only plain decimal forms: no "inf", "nan" or hexadecimal.
    if (p >= end || !((*p >= '0' && *p <= '9') || *p == '.'))
        return 0.0;
    double v = 0.0;
    // from_chars ignores the locale and takes no leading plus, hence the sign handling above.
    // "12.5kg" gives 12.5; a lone "." or an out-of-range "1e999" reports an error and gives 0.
    const auto r = std::from_chars(p, end, v, std::chars_format::general);
    if (r.ec != std::errc())
        return 0.0;
    return neg ? -v : v;
}

} // namespace SqlValue
