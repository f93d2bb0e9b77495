#include "ImportText.h"

#include "ColumnCut.h"

namespace ImportText {

Column column(DbSession &db, const QString &table, const QString &name)
{
    Column c;
    const ColumnCut::Limit l = ColumnCut::Columns::read(db, table).of(name);
    if (l.chars <= 0 || l.bytes <= 0)
        return c;
    c.chars = l.chars;
    c.bytes = l.bytes;
    c.utf8 = l.utf8;
    return c;
}

bool fit(QString &text, const Column &c)
{
    // Cheap answer for the common case: no character takes more than four bytes.
    if (text.size() <= c.chars && text.size() * 4 <= c.bytes)
        return false;
    return ColumnCut::cut(text, {qsizetype(c.chars), qsizetype(c.bytes), c.utf8});
}

} // namespace ImportText
