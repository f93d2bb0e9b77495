/*
 * Learns from the server how long the texts of a table's columns may be, and shortens a text to
 * such a limit. read stores one limit per column from a single catalog query, and cut applies a
 * limit in two passes: characters first, then bytes over what the first pass left. Only the end of
 * a text is removed, and a text that fits stays unchanged.
 */
#include "ColumnCut.h"

#include "DbSession.h"
#include "SqlText.h"
#include "Tmysqlqueryunit.h"

namespace ColumnCut {

Columns Columns::read(DbSession &db, const QString &table)
{
    Columns c;
    TMySQLQuery q(db.DBConnection);
    q.SQL << SqlText::sql(u"select column_name, character_maximum_length, character_octet_length, character_set_name "
                          u"from information_schema.columns where table_schema=database() and table_name=%1 and "
                          u"character_maximum_length is not null",
                          {table});
    db.OpenQuery(q);
    for (; !q.Eof; q.Next()) {
        q.Field.Index = 0;
        const QString name = q.Field.AsString();
        Limit l;
        q.Field.Index = 1;
        // Taken through AsFloat because a LONGTEXT reports 4294967295, which a 32-bit int cannot
        // hold.
        l.chars = qsizetype(q.Field.AsFloat());
        q.Field.Index = 2;
        l.bytes = qsizetype(q.Field.AsFloat());
        q.Field.Index = 3;
        l.utf8 = q.Field.AsString().startsWith(QLatin1String("utf8"));
        c.set(name, l);
    }
    return c;
}

bool cut(QString &text, const Limit &l)
{
    qsizetype keep = text.size();
    if (l.chars >= 0) {
        // The server counts characters, a surrogate pair as one.
        qsizetype chars = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate())
                continue;
            if (++chars > l.chars) {
                keep = i;
                break;
            }
        }
    }
    // In UTF-8 one UTF-16 unit takes at most 3 bytes, so 10 units under a 30-byte limit need no
    // counting.
    if (l.bytes >= 0 && (l.utf8 ? keep * 3 : keep) > l.bytes) {
        qsizetype bytes = 0;
        for (qsizetype i = 0; i < keep; ++i) {
            const char16_t u = text[i].unicode();
            qsizetype n = 1;
            if (l.utf8)
                n = u < 0x80 ? 1 : u < 0x800 ? 2 : QChar::isSurrogate(u) ? 2 : 3; // a pair is 4 bytes
            // A pair is kept or dropped whole: with 5 bytes allowed, "ab" and an emoji stop at 2,
            // as 2 + 4 is above 5.
            if (bytes + n > l.bytes || (QChar::isHighSurrogate(u) && bytes + 4 > l.bytes)) {
                keep = i;
                break;
            }
            bytes += n;
        }
    }
    if (keep > 0 && keep < text.size() && text[keep - 1].isHighSurrogate())
        --keep;
    if (keep >= text.size())
        return false;
    text.truncate(keep);
    return true;
}

} // namespace ColumnCut
