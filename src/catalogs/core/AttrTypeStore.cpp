/*
 * Writes the value settings of one attribute type and reads what their editor offers. The setters
 * find their row through the same condition, where(), and put the caller's stamp in with the
 * change. Texts are measured against their column before the update and the outcome is answered,
 * while the kind and the format are written without an answer. The two list reads open their own
 * query on the session and give an empty list without a connection.
 */
#include "AttrTypeStore.h"

#include <QSet>

#include "AttrTypeSettings.h"
#include "ColumnLimit.h"
#include "DbSession.h"
#include "SqlText.h"
#include "Tmysqlqueryunit.h"

using SqlText::raw;
using SqlText::sql;

namespace {
SqlText::Arg where(const AttrTypeStore::TEntryRef &e)
{
    // Wrapped in raw() because the values are already filled in, so the outer sql() must insert
    // the condition as SQL and not as a text value. It starts with a blank since callers append it
    // directly to the last value.
    return raw(sql(u" where typegroup=%1 and typeid=%2 and objgr=%3", {e.typegroup, e.id, e.objgr}));
}
} // namespace

void AttrTypeStore::setKind(DbSession &db, const TEntryRef &e, int kind, const QString &stamp)
{
    // The settings of the old kind would not fit the new one, so they go in the same statement.
    // The error message and the flags stay as they are.
    db.ExecSQL(sql(u"update task_types set typevaltype=%1, typevaldefaut=NULL, typevalformat=0, typevalrowsrc=NULL, "
                   u"typevalrules=NULL, typelastmodifyed=%2%3",
                   {kind, stamp, where(e)}));
}

void AttrTypeStore::setFormat(DbSession &db, const TEntryRef &e, int format, const QString &stamp)
{
    db.ExecSQL(sql(u"update task_types set typevalformat=%1, typelastmodifyed=%2%3", {format, stamp, where(e)}));
}

bool AttrTypeStore::setText(DbSession &db, const TEntryRef &e, int settingsRow, const QString &text,
                            const QString &stamp)
{
    static const char *const columns[] = {"typevalrules", "typevalrowsrc", "typevaldefaut", "typevalerrmsg"};
    if (settingsRow < 2 || settingsRow > 5)
        return false;
    // Row 2 is the first column here, so row 4 gives index 2, typevaldefaut. Rows 0 and 1 have
    // setters of their own and are refused above, which also keeps the index in range.
    const QLatin1String column(columns[settingsRow - 2]);
    return ColumnLimit::fitsColumn(db, QStringLiteral("task_types"), column, text) &&
           db.Exec(sql(u"update task_types set %1=%2, typelastmodifyed=%3%4", {raw(column), text, stamp, where(e)}));
}

bool AttrTypeStore::setExecPath(DbSession &db, const TEntryRef &e, const QString &typed, const QString &stamp)
{
    const QString stored = AttrTypeSettings::encodeMarkers(typed);
    // The encoded text is measured, not the typed one, because markers take more room: a letter
    // between two double quotes grows from 3 characters to 7.
    return ColumnLimit::fitsColumn(db, QStringLiteral("task_types"), QStringLiteral("typeexecpath"), stored) &&
           db.Exec(sql(u"update task_types set typeexecpath=%1, typelastmodifyed=%2%3", {stored, stamp, where(e)}));
}

QString AttrTypeStore::execPath(DbSession &db, int objgr, int typegroup, const QString &typeId)
{
    return db.QueryString(
        sql(u"select typeexecpath from task_types where objgr=%1 and typegroup=%2 and typeid=%3", {objgr, typegroup, typeId}));
}

QStringList AttrTypeStore::referencedObjectNames(DbSession &db, const QString &reference)
{
    QStringList names;
    // One group digit, 20 characters of tfid and at least one of the path make 22; the length test
    // comes first so that at(0) has a character to read.
    if (reference.size() < 22 || !reference.at(0).isDigit() || !db.DBConnection)
        return names;
    const int group = reference.at(0).digitValue();
    TMySQLQuery q(db.DBConnection);
    q.SQL << sql(u"select tskname from task_tasks where objgr=%1 and tfid=%2 and tskdeleted=0 order by tskname",
                 {group, reference.mid(1, 20)});
    db.OpenQuery(q);
    QSet<QString> seen;
    for (; !q.Eof; q.Next()) {
        const QString name = q.FieldByName(QStringLiteral("tskname")).AsString();
        // The folded name is only the key for comparing. The first spelling in query order is the
        // one answered, so "Pump" followed by "PUMP" gives just "Pump".
        if (!seen.contains(name.toCaseFolded())) {
            seen.insert(name.toCaseFolded());
            names << name;
        }
    }
    return names;
}

QList<AttrTypeStore::TFolderRow> AttrTypeStore::pickerFolders(DbSession &db)
{
    QList<TFolderRow> out;
    if (!db.DBConnection)
        return out;
    TMySQLQuery q(db.DBConnection);
    // Both tables have an objgr column, hence the alias tobjgr. The join drops a folder whose type
    // has no row in its own object group.
    q.SQL << QStringLiteral("select task_folders.objgr tobjgr, tfid, tfpath, typeiconc, typeicono, tfname from "
                            "task_folders, task_types where tftypeid=typeid and typegroup=1 and tfdeleted=0 and "
                            "task_folders.objgr=task_types.objgr order by task_folders.objgr, tfpath");
    db.OpenQuery(q);
    for (; !q.Eof; q.Next()) {
        TFolderRow r;
        r.path = q.FieldByName(QStringLiteral("tfpath")).AsString();
        if (!r.path.startsWith(QLatin1String("00001.00002.")))
            continue;
        r.objgr = q.FieldByName(QStringLiteral("tobjgr")).AsInteger();
        if (r.objgr > 2)
            continue; // the groups whose modules are shown
        r.tfid = q.FieldByName(QStringLiteral("tfid")).AsString();
        r.name = q.FieldByName(QStringLiteral("tfname")).AsString();
        r.iconC = q.FieldByName(QStringLiteral("typeiconc")).AsInteger();
        r.iconO = q.FieldByName(QStringLiteral("typeicono")).AsInteger();
        out << r;
    }
    return out;
}
