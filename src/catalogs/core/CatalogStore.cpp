/*
 * Runs the SQL behind the catalogs and turns task_types rows into entries. The list reads go
 * through rows() and readRow(), whatever columns they select. New and pasted entries take the next
 * sort number of their type group, which also goes into their id, and a null bound type marks a
 * common entry throughout. Deletion only sets a flag, so the reads of entries filter on
 * typedeleted=0. Writes take their time stamp from the caller.
 */
#include "CatalogStore.h"

#include "DbSession.h"
#include "SqlText.h"
#include "Tmysqlqueryunit.h"

using SqlText::raw;
using SqlText::sql;

namespace {

QString text(TMySQLQuery &q, const char *column)
{
    TMySQLQuery::TMySQLField &f = q.FieldByName(QLatin1String(column));
    // A column that the statement did not select is treated like NULL, which lets one readRow()
    // serve both the short and the full column lists.
    if (f.Index < 0 || f.IsNull())
        return QString();
    const QString s = f.AsString();
    // Keeps an empty stored text apart from NULL: it comes back empty but not null, and nullOr()
    // relies on that difference when a row is copied.
    return s.isNull() ? QStringLiteral("") : s;
}

// The number stays text so that NULL (a null string) and 0 ("0") remain different; nullOrNumber()
// turns it back for an insert.
QString numberText(TMySQLQuery &q, const char *column)
{
    TMySQLQuery::TMySQLField &f = q.FieldByName(QLatin1String(column));
    return f.Index < 0 || f.IsNull() ? QString() : QString::number(f.AsInt64());
}

// For columns where NULL and 0 mean the same to the callers; a column not selected also reads 0.
int number(TMySQLQuery &q, const char *column)
{
    TMySQLQuery::TMySQLField &f = q.FieldByName(QLatin1String(column));
    return f.Index < 0 || f.IsNull() ? 0 : f.AsInteger();
}

TTypeEntry readRow(TMySQLQuery &q)
{
    TTypeEntry e;
    e.id = text(q, "typeid");
    e.name = text(q, "typename");
    e.iconC = number(q, "typeiconc");
    e.iconO = number(q, "typeicono");
    e.prot = number(q, "typeprotected");
    e.sortOrder = number(q, "typesortorder");
    e.potTypeId = text(q, "pottypeid");
    e.execPath = text(q, "typeexecpath");
    e.valType = numberText(q, "typevaltype");
    e.valDefault = text(q, "typevaldefaut");
    e.valErrMsg = text(q, "typevalerrmsg");
    e.valRowSrc = text(q, "typevalrowsrc");
    e.valFormat = numberText(q, "typevalformat");
    e.valFlags = numberText(q, "typevalflags");
    e.valRules = text(q, "typevalrules");
    return e;
}

// Without a connection the answer is an empty list, which a caller cannot tell from an empty
// catalog.
QList<TTypeEntry> rows(DbSession &db, const QString &statement)
{
    QList<TTypeEntry> out;
    if (!db.DBConnection)
        return out;
    TMySQLQuery q(db.DBConnection);
    q.SQL << statement;
    db.OpenQuery(q);
    for (; !q.Eof; q.Next())
        out << readRow(q);
    return out;
}

// The condition that keeps a catalog's common entries apart from those bound to one object type.
QString boundCondition(const QString &potTypeId)
{
    // NULL has to be tested with IS NULL, since a comparison with = never matches it. The leading
    // " and" lets callers append the result to a finished condition.
    return potTypeId.isEmpty() ? QStringLiteral(" and pottypeid IS NULL") : sql(u" and pottypeid=%1", {potTypeId});
}

// Tests isNull() and not isEmpty(), so an empty text is written as an empty text and only a
// missing one as NULL.
SqlText::Arg nullOr(const QString &s) { return s.isNull() ? raw(QStringLiteral("NULL")) : SqlText::Arg(s); }
SqlText::Arg nullOrNumber(const QString &s)
{
    bool ok = false;
    // A null string does not convert, so a value that was NULL in the source row becomes NULL
    // again.
    const qlonglong v = s.toLongLong(&ok);
    return ok ? SqlText::Arg(v) : raw(QStringLiteral("NULL"));
}

} // namespace

// Fixed-width parts from year to second on a 24-hour clock, so stamps compared as texts sort by
// time.
QString CatalogStore::stamp(const QDateTime &t) { return t.toString(QStringLiteral("yyyyMMddHHmmss")); }

QString CatalogStore::newTypeId(const QString &stamp, int milliseconds, int n)
{
    // Padding in front and cutting from the right gives fixed widths: milliseconds 123 and n 45
    // append "23" and "0045", milliseconds 7 append "07". With a 14-digit stamp the id has 20
    // characters, the length that the status lines and folder references cut out. From n = 10000
    // on only the last four digits remain.
    return stamp + (QStringLiteral("00") + QString::number(milliseconds)).right(2) +
           (QStringLiteral("0000") + QString::number(n)).right(4);
}

QList<TTypeEntry> CatalogStore::catalogEntries(DbSession &db, const TCatalogKey &key)
{
    // The condition for the bound type is already SQL, so it goes in through raw(), directly
    // behind the object group.
    return rows(db, sql(u"select typeid, typename, typeiconc, typeicono, typeprotected, typesortorder, pottypeid, "
                        u"typeexecpath, typevaltype, typevaldefaut, typevalerrmsg, typevalrowsrc, typevalformat, "
                        u"typevalflags, typevalrules from task_types where typegroup=%1 and typedeleted=0 and "
                        u"objgr=%2%3 order by typesortorder",
                        {key.typegroup, key.objgr, raw(boundCondition(key.potTypeId))}));
}

QList<TTypeEntry> CatalogStore::liveEntries(DbSession &db, int objgr, int typegroup)
{
    // Protection and the value settings are not selected, so prot reads 0 even for a protected
    // entry and the settings are null. Use readEntry() or catalogEntries() where they matter.
    return rows(db, sql(u"select typeid, typename, typeiconc, typeicono, typesortorder, pottypeid from task_types "
                        u"where typegroup=%1 and typedeleted=0 and objgr=%2 order by typesortorder",
                        {typegroup, objgr}));
}

QList<TTypeEntry> CatalogStore::entriesForType(DbSession &db, int objgr, int typegroup, const QString &typeId)
{
    // MySQL sorts NULL last in descending order, which is what puts the bound entries before the
    // common ones.
    return rows(db, sql(u"select typeid, typename, typeiconc, typeicono, typesortorder, pottypeid from task_types "
                        u"where typegroup=%1 and typedeleted=0 and objgr=%2 and ((pottypeid IS NULL) or "
                        u"(pottypeid=%3)) order by pottypeid desc, typesortorder",
                        {typegroup, objgr, typeId}));
}

QList<TTypeEntry> CatalogStore::nextActions(DbSession &db, int objgr, bool all, const QString &typeId)
{
    // typeId is not looked at in this case.
    if (all)
        return liveEntries(db, objgr, CatalogKey::tgNextActions);
    // Sorted by number alone, so common and bound actions are mixed, unlike in entriesForType().
    return rows(db, sql(u"select typeid, typename, typeiconc, typeicono, typesortorder, pottypeid from task_types "
                        u"where typegroup=6 and typedeleted=0 and objgr=%1 and (pottypeid IS NULL or pottypeid=%2) "
                        u"order by typesortorder",
                        {objgr, typeId}));
}

int CatalogStore::maxSortOrder(DbSession &db, int objgr, int typegroup)
{
    // There is no condition on pottypeid: common and bound entries draw on one number sequence, so
    // a new number lies above those of every catalog in the type group.
    return db.QueryInt(sql(u"select max(typesortorder) from task_types where objgr=%1 and typedeleted=0 and "
                           u"typegroup=%2",
                           {objgr, typegroup}));
}

QString CatalogStore::addEntry(DbSession &db, const TCatalogKey &key, const QString &stamp, int milliseconds,
                               const QString &errorMessage)
{
    // An empty type group answers -1, so its first entry gets number 0.
    const int n = maxSortOrder(db, key.objgr, key.typegroup) + 1;
    const QString id = newTypeId(stamp, milliseconds, n);
    // A common entry must hold NULL and not an empty text, or boundCondition() would not find it.
    const SqlText::Arg pot = key.potTypeId.isEmpty() ? raw(QStringLiteral("NULL")) : SqlText::Arg(key.potTypeId);
    bool ok;
    // Attribute types also get starting value settings: kind, format and flags 0, default '-', the
    // caller's error message, and no row source or rules. Other catalogs leave those columns out.
    if (CatalogKey::isAttrGroup(key.typegroup))
        ok = db.Exec(sql(u"insert into task_types (objgr,typegroup, typeid, typename, typeiconc, typeicono, "
                         u"typeprotected, typelastmodifyed, typedeleted, typesortorder,pottypeid, typevaltype, "
                         u"typevaldefaut, typevalerrmsg, typevalrowsrc, typevalformat, typevalflags, "
                         u"typevalrules,typedblkoef) values (%1,%2,%3,'Новое значение',2,2,0,%4,0,%5,%6,0,'-',%7,"
                         u"NULL,0,0,NULL,0)",
                         {key.objgr, key.typegroup, id, stamp, n, pot, errorMessage}));
    else
        ok = db.Exec(sql(u"insert into task_types (objgr,typegroup, typeid, typename, typeiconc, typeicono, "
                         u"typeprotected, typelastmodifyed, typedeleted, typesortorder,pottypeid,typedblkoef) "
                         u"values (%1,%2,%3,'Новое значение',2,2,0,%4,0,%5,%6,0)",
                         {key.objgr, key.typegroup, id, stamp, n, pot}));
    return ok ? id : QString();
}

void CatalogStore::rename(DbSession &db, int objgr, int typegroup, const QString &id, const QString &name,
                          const QString &stamp)
{
    db.ExecSQL(sql(u"update task_types set typename=%1, typelastmodifyed=%2 where typegroup=%3 and typeid=%4 and "
                   u"objgr=%5",
                   {name, stamp, typegroup, id, objgr}));
}

void CatalogStore::setIcon(DbSession &db, int objgr, int typegroup, const QString &id, bool open, int icon,
                           const QString &stamp)
{
    // The column name goes in through raw(), as a plain text argument would be inserted as a
    // value.
    db.ExecSQL(sql(u"update task_types set %1=%2, typelastmodifyed=%3 where typegroup=%4 and typeid=%5 and objgr=%6",
                   {raw(open ? QStringLiteral("typeicono") : QStringLiteral("typeiconc")), icon, stamp, typegroup,
                    id, objgr}));
}

int CatalogStore::checkInUse(DbSession &db, int objgr, int typegroup, const QString &id)
{
    // An entry that is gone makes the query answer -1, so the one test against 0 covers both
    // protected and missing entries.
    if (db.QueryInt(sql(u"select typeprotected from task_types where objgr=%1 and typedeleted=0 and typegroup=%2 "
                        u"and typeid=%3",
                        {objgr, typegroup, id})) != 0)
        return iuProtected;
    // No counts are defined outside type groups 1 to 10, so such an entry, a folder status (11)
    // for example, is reported as in use rather than free.
    if (typegroup < CatalogKey::tgFolderTypes || typegroup > CatalogKey::tgAttrChannels)
        return iuInUse;
    QStringList counts;
    if (typegroup == CatalogKey::tgFolderTypes) {
        counts << sql(u"select count(tfid) from task_folders where objgr=%1 and tfdeleted=0 and tftypeid=%2",
                      {objgr, id});
    } else if (typegroup <= CatalogKey::tgNextActions) {
        static const char *const columns[] = {"tsktypeid", "tskpriorityid", "tskstatusid", "tskresultid",
                                              "tsknextactionid"};
        // The columns follow the type groups from 2 on: statuses, group 4, take index 2,
        // tskstatusid.
        counts << sql(u"select count(tskid) from task_tasks where objgr=%1 and tskdeleted=0 and %2=%3",
                      {objgr, raw(QLatin1String(columns[typegroup - 2])), id});
        // An object type is also referenced by the catalog entries bound to it, not just by
        // objects.
        if (typegroup == CatalogKey::tgObjectTypes)
            counts << sql(u"select count(typeid) from task_types where objgr=%1 and typedeleted=0 and pottypeid=%2",
                          {objgr, id});
    } else {
        // One count over all objects: 1 or more exactly when some live object carries a value of the type.
        counts << sql(u"select count(attrid) from task_attributes ta, task_tasks tt where ta.objgr=%1 and "
                      u"ta.objgr=tt.objgr and ta.tskid=tt.tskid and attrdeleted=0 and tskdeleted=0 and "
                      u"attrtypeid=%2",
                      {objgr, id});
    }
    // The settings columns count from 0 while type groups count from 1, so type group 4 is looked
    // up in astype3. Both the users' settings and the defaults can hold a reference.
    const QString setting = QStringLiteral("astype") + QString::number(typegroup - 1);
    for (const char *table : {"task_settings", "task_settings_default"})
        counts << sql(u"select count(userid) from %1 where objgr=%2 and %3=%4",
                      {raw(QLatin1String(table)), objgr, raw(setting), id});
    for (const QString &statement : counts)
        if (db.QueryInt(statement) != 0)
            return iuInUse; // a count that failed (-1) may hide a reference
    return iuFree;
}

bool CatalogStore::readEntry(DbSession &db, int objgr, int typegroup, const QString &id, TTypeEntry &entry)
{
    // Selects all columns so that readRow() fills the value settings too, which pasteEntry()
    // copies.
    const QList<TTypeEntry> found =
        rows(db, sql(u"select * from task_types where objgr=%1 and typedeleted=0 and typegroup=%2 and typeid=%3",
                     {objgr, typegroup, id}));
    if (found.isEmpty())
        return false;
    // Reached only for a found row; otherwise the caller's entry keeps its old contents.
    entry = found.first();
    return true;
}

void CatalogStore::markDeleted(DbSession &db, int objgr, int typegroup, const QString &id, const QString &stamp)
{
    // The row stays in the table and merely drops out of the reads that ask for typedeleted=0.
    // Attribute values are not touched; deleteAttrValues() is the separate step for them.
    db.ExecSQL(sql(u"update task_types set typedeleted=1, typelastmodifyed=%1 where objgr=%2 and typegroup=%3 and "
                   u"typeid=%4",
                   {stamp, objgr, typegroup, id}));
}

void CatalogStore::deleteAttrValues(DbSession &db, int objgr, int attrgroup, const QString &id, const QString &stamp)
{
    db.ExecSQL(sql(u"update task_attributes set ATTRDELETED=1, ATTRLASTMODIFYED=%1 where objgr=%2 and ATTRGROUP=%3 "
                   u"and ATTRTYPEID=%4",
                   {stamp, objgr, attrgroup, id}));
}

bool CatalogStore::moveEntry(DbSession &db, const TCatalogKey &key, const QString &id, bool up, const QString &stamp)
{
    // Keeps the move inside one catalog. The numbers are shared with other catalogs of the type
    // group, so this one may have gaps: with common entries at 0 and 3 and bound ones at 1 and 2,
    // moving the entry at 3 up swaps it straight with the one at 0.
    const SqlText::Arg b = raw(boundCondition(key.potTypeId));
    const int k = db.QueryInt(sql(u"select typesortorder from task_types where objgr=%1 and typedeleted=0 and "
                                  u"typegroup=%2 and typeid=%3%4",
                                  {key.objgr, key.typegroup, id, b}));
    // The nearest number on the wanted side: below k the order is descending, so that limit 1
    // takes the largest smaller number and not the first of the catalog.
    const QString neighbour =
        db.QueryString(sql(up ? u"select typeid from task_types where objgr=%1 and typedeleted=0 and typegroup=%2 "
                                u"and typesortorder<%3%4 order by typesortorder desc limit 1"
                              : u"select typeid from task_types where objgr=%1 and typedeleted=0 and typegroup=%2 "
                                u"and typesortorder>%3%4 order by typesortorder limit 1",
                           {key.objgr, key.typegroup, k, b}));
    // The entry is already at the top or bottom of its catalog, and nothing is written.
    if (neighbour.isEmpty())
        return false;
    // Both numbers are read before the first update, since afterwards one of them would be
    // overwritten. With k = 3 and m = 0 the entry gets 0 and the neighbour 3.
    const int m = db.QueryInt(sql(u"select typesortorder from task_types where objgr=%1 and typedeleted=0 and "
                                  u"typegroup=%2 and typeid=%3%4",
                                  {key.objgr, key.typegroup, neighbour, b}));
    const QString update = QStringLiteral(
        "update task_types set typesortorder=%1, typelastmodifyed=%2 where objgr=%3 and typegroup=%4 and typeid=%5%6");
    db.ExecSQL(sql(update, {m, stamp, key.objgr, key.typegroup, id, b}));
    db.ExecSQL(sql(update, {k, stamp, key.objgr, key.typegroup, neighbour, b}));
    return true;
}

QString CatalogStore::pasteEntry(DbSession &db, int srcObjgr, int srcTypegroup, const QString &id,
                                 const TCatalogKey &target, const QString &stamp, int milliseconds,
                                 const QString &errorMessage)
{
    TTypeEntry src;
    // The source must still be live; one deleted since it was copied gives an empty id and no
    // insert.
    if (!readEntry(db, srcObjgr, srcTypegroup, id, src))
        return QString();
    // Number and id come from the target's type group, so the copy goes to its end and never keeps
    // the source's id.
    const int n = maxSortOrder(db, target.objgr, target.typegroup) + 1;
    const QString newId = newTypeId(stamp, milliseconds, n);
    // The target key alone decides the binding; the bound type of the source is not carried over.
    const SqlText::Arg pot = target.potTypeId.isEmpty() ? raw(QStringLiteral("NULL")) : SqlText::Arg(target.potTypeId);
    // A source without a command line gives the copy an empty text instead of NULL.
    const QString exec = src.execPath.isNull() ? QStringLiteral("") : src.execPath;
    bool ok;
    if (!CatalogKey::isAttrGroup(target.typegroup)) {
        // Protection is written as 0, so the copy of a protected entry is unprotected. Value
        // settings of an attribute source are dropped here.
        ok = db.Exec(sql(u"insert into task_types (objgr,typegroup, typeid, typename, typeiconc, typeicono, "
                         u"typeprotected, typelastmodifyed, typedeleted, typesortorder,pottypeid,typeexecpath,"
                         u"typedblkoef) values (%1,%2,%3,%4,%5,%6,0,%7,0,%8,%9,%10,0)",
                         {target.objgr, target.typegroup, newId, src.name, src.iconC, src.iconO, stamp, n, pot,
                          exec}));
    } else {
        // The shared part ends after %10, and the two endings below continue from %11. A change in
        // the column list has to be matched in both endings and their arguments.
        const QString head = QStringLiteral(
            "insert into task_types (objgr,typegroup, typeid, typename, typeiconc, typeicono, typeprotected, "
            "typelastmodifyed, typedeleted, typesortorder,pottypeid,typeexecpath, typevaltype, typevaldefaut, "
            "typevalerrmsg, typevalrowsrc, typevalformat, typevalflags, typevalrules,typedblkoef) values "
            "(%1,%2,%3,%4,%5,%6,0,%7,0,%8,%9,%10,");
        // Only a source that is itself an attribute type has settings worth copying; nullOr() and
        // nullOrNumber() keep its NULLs as NULL.
        if (CatalogKey::isAttrGroup(srcTypegroup))
            ok = db.Exec(sql(head + QStringLiteral("%11,%12,%13,%14,%15,%16,%17,0)"),
                             {target.objgr, target.typegroup, newId, src.name, src.iconC, src.iconO, stamp, n, pot,
                              exec, nullOrNumber(src.valType), nullOr(src.valDefault), nullOr(src.valErrMsg),
                              nullOr(src.valRowSrc), nullOrNumber(src.valFormat), nullOrNumber(src.valFlags),
                              nullOr(src.valRules)}));
        else
            ok = db.Exec(sql(head + QStringLiteral("0,'-',%11,NULL,0,0,NULL,0)"),
                             {target.objgr, target.typegroup, newId, src.name, src.iconC, src.iconO, stamp, n, pot,
                              exec, errorMessage}));
    }
    return ok ? newId : QString();
}
