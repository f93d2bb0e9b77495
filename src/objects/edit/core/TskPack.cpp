#include "TskPack.h"

#include "DbSession.h"
#include "SqlText.h"
#include "TableCheck.h"
#include "DbHooks.h"
#include "DiskSpace.h"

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

// The groups and ids of the flagged owners, each once; the owners' table under alias when one is given (a
// locked table is named once per alias in a statement).
QString flaggedOwners(Owner o, const QString &alias = QString())
{
    const OwnerTable t = ownerTable(o);
    return sql(u"(SELECT DISTINCT objgr, %1 AS id FROM %2%5 WHERE %3 = 1 AND objgr BETWEEN 0 AND %4)",
               {raw(latin(t.id)), raw(latin(t.name)), raw(latin(t.deletedColumn)), kGroups - 1,
                raw(alias.isEmpty() ? QString() : QStringLiteral(" AS ") + alias)});
}
// The alias of the owners' table in the reference i of a table's rows.
QString ownerAlias(size_t i) { return QStringLiteral("o") + QString::number(i); }

// The rows of t a rebuild keeps: not flagged, and of no flagged owner. The owners are joined, each reference
// on its own, and a row goes when one of them matches. The table goes by its own name (no alias), as the lock
// of the rebuild names it.
QString keptRows(const Table &t)
{
    const QString name = latin(t.name);
    QString joins, where = sql(u"NOT (%1.%2 <=> 1)", {raw(name), raw(latin(t.deletedColumn))});
    for (size_t i = 0; i < t.refs.size() && t.owner != Owner::None; ++i) {
        const OwnerColumns &c = t.refs[i];
        if (!c.group)
            continue;
        const QString alias = QStringLiteral("f") + QString::number(i);
        joins += sql(u" LEFT JOIN %1 %2 ON %2.objgr = %3.%4 AND %2.id = %3.%5",
                     {raw(flaggedOwners(t.owner, ownerAlias(i))), raw(alias), raw(name), raw(latin(c.group)),
                      raw(latin(c.id))});
        where += sql(u" AND %1.id IS NULL", {raw(alias)});
    }
    return sql(u"SELECT %1.* FROM %1%2 WHERE %3", {raw(name), raw(joins), raw(where)});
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
// (false is answered then only when the old copy's drop failed). The write locks of the table and of its copy,
// with the owners' tables read, are held from the first row read to the swap: a row that another connection
// writes meanwhile waits for the swap and goes into the rebuilt table, never into the old copy. before runs
// first under the same locks.
bool swapIn(DbSession &db, const Table &t, const QString &select, const QStringList &alsoLocked, const QString &before,
            bool &swapped)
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
    QStringList locks{name + QStringLiteral(" WRITE"), fresh + QStringLiteral(" WRITE")};
    locks << alsoLocked;
    if (!db.Exec(QStringLiteral("LOCK TABLES ") + locks.join(QStringLiteral(", ")))) {
        db.Exec(sql(u"DROP TABLE IF EXISTS %1", {raw(fresh)}));
        return false;
    }
    // The copy must fit over the disk's reserve, and the disk is watched while it is written.
    auto watch = std::make_unique<DiskSpace::TWatch>(
        db.DBConnection, db.HostName.isEmpty(),
        qint64(db.QueryString(sql(u"select data_length+index_length from information_schema.tables where "
                                  u"table_schema=database() and table_name=%1",
                                  {name}))
                   .toLongLong()));
    auto giveUp = [&] {
        if (watch->full())
            DbHooks::trace(QStringLiteral("Database pack stopped, the disk is full: ") + name);
        watch.reset();
        db.Exec(QStringLiteral("UNLOCK TABLES"));
        db.Exec(sql(u"DROP TABLE IF EXISTS %1", {raw(fresh)}));
        return false;
    };
    // The rows that stay, and the new table written out before it takes the old one's name.
    if (watch->full() || (!before.isEmpty() && !db.Exec(before)) ||
        !db.Exec(sql(u"INSERT INTO %1 %2", {raw(fresh), raw(select)})) || !db.Exec(sql(u"FLUSH TABLES %1", {raw(fresh)})) ||
        watch->full())
        return giveUp();
    watch.reset();
    // RENAME TABLE is refused under a lock: the two names change one after the other, the lock still held. A
    // cut between them leaves the old copy alone under its second name, which the check at the next start
    // gives its name back.
    if (!db.Exec(sql(u"ALTER TABLE %1 RENAME TO %2", {raw(name), raw(old)})))
        return giveUp();
    if (!db.Exec(sql(u"ALTER TABLE %1 RENAME TO %2", {raw(fresh), raw(name)}))) {
        db.Exec(sql(u"ALTER TABLE %1 RENAME TO %2", {raw(old), raw(name)}));
        return giveUp();
    }
    swapped = true;
    db.Exec(QStringLiteral("UNLOCK TABLES"));
    return db.Exec(sql(u"DROP TABLE %1", {raw(old)}));
}

} // namespace

bool Pass::rebuild(DbSession &db, const Table &t)
{
    Owner owned = Owner::None;
    QString before;
    QStringList alsoLocked;
    if (ownerOf(t, owned)) {
        for (const Table &dependent : kTables)
            if (dependent.owner == owned && !m_rebuilt.contains(latin(dependent.name)))
                return false;
        // The notes are not rebuilt: those of flagged objects are deleted before the objects go.
        if (owned == Owner::Object) {
            before = sql(u"DELETE task_notes FROM task_notes JOIN %1 f ON f.objgr = task_notes.objgr AND "
                         u"f.id = task_notes.tskid",
                         {raw(flaggedOwners(Owner::Object))});
            alsoLocked << QStringLiteral("task_notes WRITE");
        }
    }
    for (size_t i = 0; i < t.refs.size() && t.owner != Owner::None; ++i)
        if (t.refs[i].group)
            alsoLocked << latin(ownerTable(t.owner).name) + QStringLiteral(" AS ") + ownerAlias(i) +
                              QStringLiteral(" READ");
    bool swapped = false;
    const bool ok = swapIn(db, t, keptRows(t), alsoLocked, before, swapped);
    if (swapped)
        m_rebuilt << latin(t.name);
    return ok;
}

} // namespace TskPack
