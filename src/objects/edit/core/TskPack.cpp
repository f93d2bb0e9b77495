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

// The bytes of a table's rows and keys, the room its rebuild takes.
qint64 tableBytes(DbSession &db, const QString &name)
{
    return db.QueryString(sql(u"select data_length+index_length from information_schema.tables where "
                              u"table_schema=database() and table_name=%1",
                              {name}))
        .toLongLong();
}

// The joins of t's flagged owners and the condition of the rows a rebuild removes: flagged, or of a flagged
// owner. The owners are joined, each reference on its own, and a row goes when one of them matches. The table
// goes by its own name (no alias), as the lock of the rebuild names it.
struct GoneRows {
    QString joins, where;
};
GoneRows goneCondition(const Table &t)
{
    const QString name = latin(t.name);
    GoneRows g{QString(), sql(u"%1.%2 <=> 1", {raw(name), raw(latin(t.deletedColumn))})};
    for (size_t i = 0; i < t.refs.size() && t.owner != Owner::None; ++i) {
        const OwnerColumns &c = t.refs[i];
        if (!c.group)
            continue;
        const QString alias = QStringLiteral("f") + QString::number(i);
        g.joins += sql(u" LEFT JOIN %1 %2 ON %2.objgr = %3.%4 AND %2.id = %3.%5",
                       {raw(flaggedOwners(t.owner, ownerAlias(i))), raw(alias), raw(name), raw(latin(c.group)),
                        raw(latin(c.id))});
        g.where += sql(u" OR %1.id IS NOT NULL", {raw(alias)});
    }
    return g;
}

// The rows of t a rebuild keeps (every term of the condition is true or false, never NULL).
QString keptRows(const Table &t)
{
    const GoneRows g = goneCondition(t);
    return sql(u"SELECT %1.* FROM %1%2 WHERE NOT (%3)", {raw(latin(t.name)), raw(g.joins), raw(g.where)});
}

// The removal of the rows of t a rebuild does not keep.
QString goneRows(const Table &t)
{
    const GoneRows g = goneCondition(t);
    return sql(u"DELETE %1 FROM %1%2 WHERE %3", {raw(latin(t.name)), raw(g.joins), raw(g.where)});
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

// Removes t's rows that go and rebuilds the table in its place, under the write locks of the table (with the
// owners' tables read) from the first row read to the end of the rebuild. The rebuild (ALTER TABLE ... FORCE)
// copies the table and swaps the copy in as one step of the server's, so the table never lacks its name: a
// statement of another connection waits for the lock and then lands in the rebuilt table, and a cut at any
// moment leaves the table whole, before or after its rebuild. before runs first under the same locks. A row
// that goes is one the pack removes anyway, so a cut in the middle of the removal loses nothing.
bool rebuildInPlace(DbSession &db, const Table &t, const QString &remove, const QStringList &alsoLocked,
                    const QString &before, bool &removed, const std::function<void()> &afterStatement)
{
    removed = false;
    auto exec = [&](const QString &statement) {
        const bool ok = db.Exec(statement);
        if (afterStatement)
            afterStatement();
        return ok;
    };
    const QString name = latin(t.name);
    QStringList locks{name + QStringLiteral(" WRITE")};
    locks << alsoLocked;
    if (!exec(QStringLiteral("LOCK TABLES ") + locks.join(QStringLiteral(", "))))
        return false;
    // The rebuild's copy must fit over the disk's reserve, and the disk is watched while it is written.
    auto watch = std::make_unique<DiskSpace::TWatch>(db.DBConnection, db.HostName.isEmpty(), tableBytes(db, name));
    removed = !watch->full() && (before.isEmpty() || exec(before)) && exec(remove);
    const bool ok = removed && exec(sql(u"ALTER TABLE %1 FORCE", {raw(name)})) && !watch->full();
    if (watch->full())
        DbHooks::trace(QStringLiteral("Database pack stopped, the disk is full: ") + name);
    watch.reset();
    exec(QStringLiteral("UNLOCK TABLES"));
    return ok;
}

// On the embedded server: rebuilds t from the rows of select into a new table and swaps it in, because an Aria
// table rebuilt in place (a DELETE and ALTER TABLE ... FORCE) and killed midway was seen to leave a log that
// the engine's recovery refuses, so that the server no longer started. swapped tells whether the rebuilt
// table took the name. The write locks of the table and of its copy, with the owners' tables read, are held
// from the first row read to the swap. A cut between the two renames leaves the old copy under its second
// name, which the start's check and the next pack give its name back. before runs first under the same locks.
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
    auto watch = std::make_unique<DiskSpace::TWatch>(db.DBConnection, true, tableBytes(db, name));
    auto giveUp = [&] {
        if (watch && watch->full())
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
    // RENAME TABLE is refused under a lock: the two names change one after the other, the lock still held.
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
    // A table an earlier rebuild left without its name gets it back before anything is packed.
    if (!m_mended) {
        m_mended = true;
        TableCheck::mendLeftovers(db, db.QueryString(QStringLiteral("SELECT DATABASE()")));
    }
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
    bool removed = false;
    // A network server's members wait out a rebuild in place; the embedded server swaps a copy in.
    const bool ok = db.HostName.isEmpty() ? swapIn(db, t, keptRows(t), alsoLocked, before, removed)
                                          : rebuildInPlace(db, t, goneRows(t), alsoLocked, before, removed, afterStatement);
    if (removed)
        m_rebuilt << latin(t.name);
    return ok;
}

} // namespace TskPack
