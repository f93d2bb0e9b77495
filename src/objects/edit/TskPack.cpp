#include "TskPack.h"

#include "DbSession.h"
#include "SqlText.h"
#include "TableCheck.h"

namespace TskPack {

using SqlText::raw;
using SqlText::sql;

namespace {

QString latin(const char *text) { return QLatin1String(text); }

// The owner's table, its id column and its deleted-flag column.
struct OwnerTable {
    const char *name, *id, *deletedColumn;
};
OwnerTable ownerTable(Owner o)
{
    return o == Owner::Folder ? OwnerTable{"task_folders", "tfid", "tfdeleted"}
                              : OwnerTable{"task_tasks", "tskid", "tskdeleted"};
}

// The groups and ids of the flagged owners, each once.
QString flaggedOwners(Owner o)
{
    const OwnerTable t = ownerTable(o);
    return sql(u"(SELECT DISTINCT objgr, %1 AS id FROM %2 WHERE %3 = 1 AND objgr BETWEEN 0 AND %4)",
               {raw(latin(t.id)), raw(latin(t.name)), raw(latin(t.deletedColumn)), kGroups - 1});
}

// The rows of t a rebuild keeps: not flagged, and of no flagged owner. The owners are joined, each reference
// on its own, and a row goes when one of them matches.
QString keptRows(const Table &t)
{
    QString joins, where = sql(u"NOT (r.%1 <=> 1)", {raw(latin(t.deletedColumn))});
    for (size_t i = 0; i < t.refs.size() && t.owner != Owner::None; ++i) {
        const OwnerColumns &c = t.refs[i];
        if (!c.group)
            continue;
        const QString alias = QStringLiteral("f") + QString::number(i);
        joins += sql(u" LEFT JOIN %1 %2 ON %2.objgr = r.%3 AND %2.id = r.%4",
                     {raw(flaggedOwners(t.owner)), raw(alias), raw(latin(c.group)), raw(latin(c.id))});
        where += sql(u" AND %1.id IS NULL", {raw(alias)});
    }
    return sql(u"SELECT r.* FROM %1 r%2 WHERE %3", {raw(latin(t.name)), raw(joins), raw(where)});
}

// The owner whose table t is, if any.
bool ownerOf(const Table &t, Owner &o)
{
    for (Owner candidate : {Owner::Object, Owner::Folder})
        if (qstrcmp(ownerTable(candidate).name, t.name) == 0) {
            o = candidate;
            return true;
        }
    return false;
}

// Rebuilds t from the rows of select and swaps it in; swapped tells whether the rebuilt table took the name
// (false is answered then only when the old copy's drop failed).
bool swapIn(DbSession &db, const Table &t, const QString &select, bool &swapped)
{
    swapped = false;
    const QString name = latin(t.name);
    const QString fresh = name + latin(TableCheck::kNewSuffix);
    const QString old = name + latin(TableCheck::kOldSuffix);
    // What an earlier rebuild cut short left behind goes first; the table itself is whole either way.
    if (!db.Exec(sql(u"DROP TABLE IF EXISTS %1, %2", {raw(fresh), raw(old)})))
        return false;
    if (!db.Exec(sql(u"CREATE TABLE %1 LIKE %2", {raw(fresh), raw(name)})))
        return false;
    // The rows that stay, and the new table written out before it takes the old one's name.
    if (!db.Exec(sql(u"INSERT INTO %1 %2", {raw(fresh), raw(select)})) ||
        !db.Exec(sql(u"FLUSH TABLES %1", {raw(fresh)}))) {
        db.Exec(sql(u"DROP TABLE IF EXISTS %1", {raw(fresh)}));
        return false;
    }
    if (!db.Exec(sql(u"RENAME TABLE %1 TO %2, %3 TO %1", {raw(name), raw(old), raw(fresh)}))) {
        db.Exec(sql(u"DROP TABLE IF EXISTS %1", {raw(fresh)}));
        return false;
    }
    swapped = true;
    return db.Exec(sql(u"DROP TABLE %1", {raw(old)}));
}

} // namespace

bool Pass::rebuild(DbSession &db, const Table &t)
{
    Owner owned = Owner::None;
    if (ownerOf(t, owned)) {
        for (const Table &dependent : kTables)
            if (dependent.owner == owned && !m_rebuilt.contains(latin(dependent.name)))
                return false;
        // The notes are not rebuilt: those of flagged objects are deleted before the objects go.
        if (owned == Owner::Object &&
            !db.Exec(sql(u"DELETE n FROM task_notes n JOIN %1 f ON f.objgr = n.objgr AND f.id = n.tskid",
                         {raw(flaggedOwners(Owner::Object))})))
            return false;
    }
    bool swapped = false;
    const bool ok = swapIn(db, t, keptRows(t), swapped);
    if (swapped)
        m_rebuilt << latin(t.name);
    return ok;
}

} // namespace TskPack
