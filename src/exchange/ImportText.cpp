#include "ImportText.h"

#include "DbSession.h"
#include "SqlText.h"

#include <QStringList>

namespace ImportText {

Column column(DbSession &db, const QString &table, const QString &name)
{
    Column c;
    const QStringList v =
        db.QueryString(SqlText::sql(u"select concat(character_maximum_length, ' ', character_octet_length, ' ', "
                                    u"character_set_name) from information_schema.columns where "
                                    u"table_schema=database() and table_name=%1 and column_name=%2",
                                    {table, name}))
            .split(u' ');
    bool charsOk = false, bytesOk = false;
    const qint64 chars = v.value(0).toLongLong(&charsOk), bytes = v.value(1).toLongLong(&bytesOk);
    if (v.size() != 3 || !charsOk || !bytesOk || chars <= 0 || bytes <= 0)
        return c;
    c.chars = chars;
    c.bytes = bytes;
    c.utf8 = v[2].startsWith(QLatin1String("utf8"));
    return c;
}

bool fit(QString &text, const Column &c)
{
    // Cheap answer for the common case: no character takes more than four bytes.
    if (text.size() <= c.chars && text.size() * 4 <= c.bytes)
        return false;
    qint64 chars = 0, bytes = 0;
    for (qsizetype i = 0; i < text.size();) {
        const char32_t u = text[i].unicode();
        const bool pair = QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const int width = !c.utf8 ? 1 : u < 0x80 ? 1 : u < 0x800 ? 2 : pair ? 4 : 3;
        if (chars + 1 > c.chars || bytes + width > c.bytes) {
            text.truncate(i);
            return true;
        }
        ++chars;
        bytes += width;
        i += pair ? 2 : 1;
    }
    return false;
}

} // namespace ImportText
