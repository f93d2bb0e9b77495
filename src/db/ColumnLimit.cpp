/*
 * Measures a text against a column's limits in characters and bytes, cuts it to fit, or words the
 * refusal. describe builds the query, parse turns its answer into a Limit, and of joins the two
 * over a session. The measuring functions need only that Limit, so one read of the column can
 * serve many texts. QString counts UTF-16 units while the server counts characters, which is why
 * surrogate pairs get special care throughout.
 */
#include "ColumnLimit.h"

#include "DbSession.h"
#include "SqlText.h"

#include <QStringList>
#include <algorithm>

namespace ColumnLimit {

// The three values are joined into one string for parse to split. concat gives NULL when a part is
// NULL, as the lengths are for a column that is not text.
QString describe(const QString &table, const QString &column)
{
    return SqlText::sql(u"select concat(character_maximum_length, ' ', character_octet_length, ' ', "
                        u"character_set_name) from information_schema.columns where "
                        u"table_schema=database() and table_name=%1 and column_name=%2",
                        {table, column});
}

Limit parse(const QString &description)
{
    Limit l;
    const QStringList v = description.split(u' ');
    bool charsOk = false, bytesOk = false;
    const qint64 chars = v.value(0).toLongLong(&charsOk), bytes = v.value(1).toLongLong(&bytesOk);
    // Anything but three fields with two positive numbers keeps the defaults of Limit. "255 1020
    // utf8mb4" gives 255 characters, 1020 bytes and utf8 true.
    if (v.size() != 3 || !charsOk || !bytesOk || chars <= 0 || bytes <= 0)
        return l;
    l.chars = chars;
    l.bytes = bytes;
    l.utf8 = v[2].startsWith(QLatin1String("utf8"));
    return l;
}

Limit of(DbSession &db, const QString &table, const QString &column)
{
    return parse(db.QueryString(describe(table, column)));
}

qint64 storedBytes(const QString &text, const Limit &l)
{
    if (!l.utf8)
        return text.size();
    qint64 bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u < 0x80)
            bytes += 1;
        else if (u < 0x800)
            bytes += 2;
        else if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            bytes += 4;
            ++i;
        } else
            bytes += 3;
    }
    return bytes;
}

// In a utf8 TEXT column of 65535 bytes, 16383 units pass the quick test (65532); from 16384 on
// (65536) the text is counted exactly.
bool fits(const QString &text, const Limit &l)
{
    // Cheap answer for the common case: no character takes more than four bytes.
    if (text.size() <= l.chars && text.size() * 4 <= l.bytes)
        return true;
    if (storedBytes(text, l) > l.bytes)
        return false;
    qint64 chars = text.size();
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        if (text[i].isHighSurrogate() && text[i + 1].isLowSurrogate())
            --chars;
    return chars <= l.chars;
}

bool cut(QString &text, const Limit &l)
{
    // Cheap answer for the common case: no character takes more than four bytes.
    if (text.size() <= l.chars && text.size() * 4 <= l.bytes)
        return false;
    qsizetype keep = text.size();
    // The server counts characters, a surrogate pair as one.
    qint64 chars = 0;
    // Finds the unit where the character limit is passed. The low half of a pair is skipped, so
    // keep never lands between two halves.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate())
            continue;
        if (++chars > l.chars) {
            keep = i;
            break;
        }
    }
    // Three bytes a unit is the upper bound here, since a pair's four bytes spread over two units;
    // the byte scan runs only if that bound is too large.
    if ((l.utf8 ? keep * 3 : keep) > l.bytes) {
        qint64 bytes = 0;
        for (qsizetype i = 0; i < keep; ++i) {
            const char16_t u = text[i].unicode();
            qint64 n = 1;
            if (l.utf8)
                n = u < 0x80 ? 1 : u < 0x800 ? 2 : QChar::isSurrogate(u) ? 2 : 3; // a pair is 4 bytes
            // A high half counts two bytes but needs room for the whole pair: with 7 of 10 bytes
            // used it would fit alone (9), yet the pair needs 11, so the cut falls before it.
            if (bytes + n > l.bytes || (QChar::isHighSurrogate(u) && bytes + 4 > l.bytes)) {
                keep = i;
                break;
            }
            bytes += n;
        }
    }
    if (keep > 0 && keep < text.size() && text[keep - 1].isHighSurrogate())
        --keep;
    // The quick test can fail for text that fits: 20000 Latin letters in a 65535-byte column fail
    // it at 80000, but nothing has to go.
    if (keep >= text.size())
        return false;
    text.truncate(keep);
    return true;
}

qint64 storedChars(const QString &text)
{
    qint64 chars = text.size();
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        if (text[i].isHighSurrogate() && text[i + 1].isLowSurrogate())
            --chars;
    return chars;
}

// Queries the server on each call; for many texts, read the limit once with of and use fits.
bool fitsColumn(DbSession &db, const QString &table, const QString &column, const QString &text)
{
    return fits(text, of(db, table, column));
}

// For a utf8 TEXT column of 65535 bytes, %2 becomes 65535 and %4 becomes 32767. Plain replace lets
// a pattern leave out marks or repeat them.
QString refusal(const QString &bytePattern, const QString &charPattern, const Limit &l, const QString &text)
{
    if (!byBytes(l) && !charPattern.isEmpty())
        return QString(charPattern).replace(QLatin1String("%1"), QString::number(l.chars))
            .replace(QLatin1String("%3"), QString::number(storedChars(text)));
    // Cyrillic letters take two bytes each in UTF-8, one in a one-byte character set.
    const qint64 cyrillic = l.utf8 ? std::min(l.chars, l.bytes / 2) : latinChars(l);
    return QString(bytePattern).replace(QLatin1String("%1"), QString::number(l.bytes))
        .replace(QLatin1String("%2"), QString::number(latinChars(l)))
        .replace(QLatin1String("%3"), QString::number(storedBytes(text, l)))
        .replace(QLatin1String("%4"), QString::number(cyrillic));
}

} // namespace ColumnLimit
