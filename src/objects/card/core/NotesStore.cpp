/*
 * Converts rich text to and from its storage form and keeps it in the object's task_notes row.
 * save() encodes with toStored(), load() decodes with fromStored(), and both query through
 * firstValue(), which tells a failed statement from a missing row.
 */
#include "NotesStore.h"

#include "DbSession.h"
#include "SchemaUpgrade.h"
#include "SqlText.h"
#include "Tmysqlqueryunit.h"

namespace NotesStore {

namespace {
char16_t storedByte(char c)
{
    switch (c) {
    case '\n': return 0xFC;
    case '\r': return 0xFA;
    case '"': return 0xF6;
    case '\'': return 0xFF;
    case ';': return 0xFE;
    case '<': return 0xF7;
    case '>': return 0xF8;
    case '\\': return 0xFD;
    case '{': return 0xF5;
    case '}': return 0xF9;
    // The cast keeps high bytes within one byte's range: 0xE9 in a signed char is -23 and would
    // otherwise widen to 0xFFE9. The way back is exact only for input without the ten replacement
    // bytes themselves, since a raw 0xFC would return as a line feed.
    default: return static_cast<unsigned char>(c);
    }
}

// The first value of the select, or false when the statement failed.
bool firstValue(DbSession &db, const QString &sql, bool &found, QByteArray &value)
{
    found = false;
    value.clear();
    if (!db.DBConnected || !db.DBConnection)
        return false;
    TMySQLQuery q(db.DBConnection);
    q.OpenSQL(sql);
    // No result means the statement failed, while a result already at Eof is a success with found
    // still false.
    if (!q.HasResult)
        return false;
    if (!q.Eof) {
        found = true;
        value = q.FieldByName(q.FieldNames.value(0)).AsBytes();
    }
    return true;
}
} // namespace

QString toStored(const QByteArray &rtf)
{
    QString s;
    s.resize(rtf.size());
    QChar *out = s.data();
    for (qsizetype i = 0; i < rtf.size(); ++i)
        out[i] = QChar(storedByte(rtf[i]));
    return s;
}

QByteArray fromStored(const QString &stored) { return SchemaUpgrade::notesToRtf(stored); }

// Each character is replaced by one blank, so CR LF becomes two blanks and the length stays.
QString searchText(const QString &plainText)
{
    QString text = plainText;
    for (QChar &c : text)
        if (c == u'\n' || c == u'\r' || c == u'"' || c == u'\'' || c == u'\\')
            c = u' ';
    return text;
}

bool load(DbSession &db, int objgr, const QString &tskid, QByteArray &rtf)
{
    rtf.clear();
    bool found = false;
    QByteArray value;
    if (!firstValue(db, SqlText::sql(u"select tsknotes from task_notes where objgr=%1 and tskid=%2", {objgr, tskid}),
                    found, value))
        return false;
    if (!value.isEmpty())
        rtf = fromStored(QString::fromUtf8(value));
    return true;
}

bool save(DbSession &db, int objgr, const QString &tskid, const QByteArray &rtf, const QString &search,
          const QString &stamp)
{
    bool found = false;
    QByteArray ignored;
    // A failed lookup must end the save here: taken for a missing row, it would lead to an insert
    // beside notes that may already exist.
    if (!firstValue(db, SqlText::sql(u"select tskid from task_notes where objgr=%1 and tskid=%2", {objgr, tskid}),
                    found, ignored))
        return false;
    const QString stored = toStored(rtf);
    if (!found)
        return db.Exec(SqlText::sql(u"insert into task_notes (objgr,tskid,tsknotes, tsknotetext, tsknotelastmodifyed) "
                                    u"values (%1,%2,%3,%4,%5)",
                                    {objgr, tskid, stored, search, stamp}));
    return db.Exec(SqlText::sql(u"update task_notes set tsknotes=%1,tsknotetext=%2,tsknotelastmodifyed=%3 "
                                u"where objgr=%4 and tskid=%5",
                                {stored, search, stamp, objgr, tskid}));
}

} // namespace NotesStore
