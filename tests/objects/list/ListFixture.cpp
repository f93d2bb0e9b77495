/*
 * Builds the data that the list tests query: folders and tasks in group 0, units in group 3, and
 * the links and side texts that tie them together. Tasks and units share one table and pass
 * through the same insert helper, which takes a row description and an id. Link and side-text rows
 * name their targets by ids recomputed from small numbers, so those numbers must match the rows
 * inserted earlier. A failed statement is recorded as a test failure, but the session is still
 * filled further and returned.
 */
#include "ListFixture.h"

#include "ShellFixture.h"
#include "SqlText.h"

#include <gtest/gtest.h>

using SqlText::raw;
using SqlText::sql;

namespace ListFixture {

// The prefix has 19 digits, so a one-digit n gives a 20-digit id; 10 or more would make it longer.
QString tsk(int n) { return QStringLiteral("2026120200000000000") + QString::number(n); }

namespace {

QString unit(int n) { return QStringLiteral("2026120300000000000") + QString::number(n); }
const QString kUnitFolder = QStringLiteral("20051101030000000003");

// Rows are filled by position, so reordering or inserting a field shifts the values in every
// initialiser below. Trailing fields may be omitted and then take their defaults.
struct Obj {
    int n;
    QString tfid, tfpath, path, type, status, name, comment;
    QString pdb, pde, fdb, fde; // empty: NULL
    int hasChildren = 0, deleted = 0, lmuid = 0;
    QString stamp = QStringLiteral("20250101000000");
};

// The result is finished SQL text, quotes included, so it must go into a statement through raw;
// quoting it again would turn NULL into a string.
QString dateOrNull(const QString &d) { return d.isEmpty() ? QStringLiteral("NULL") : SqlText::quoted(d); }

// The assertion leaves only this helper on failure; the caller goes on with its next row. The
// level comes from the path, six characters a step: "00001.00001." has 12, giving level 2.
void add(DbSession &db, int objgr, const QString &id, const Obj &o)
{
    ASSERT_TRUE(db.Exec(sql(
        u"insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tsktypeid,tskpriorityid,tskstatusid,tskname,"
        u"tskcomment,tskresultid,tsknextactionid,tskpdateb,tskpdatee,tskfdateb,tskfdatee,tskhaschildren,tskdeleted,"
        u"tsklmuid,tsklastmodifyed,tsklevel) values (%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,%11,%12,%13,%14,%15,%16,%17,%18,"
        u"%19,%20,%21)",
        {objgr, o.tfid, id, o.path, o.tfpath, o.type,
         objgr == 0 ? QStringLiteral("20020707221114800004") : QStringLiteral("20051101030300000002"), o.status,
         o.name, o.comment,
         objgr == 0 ? QStringLiteral("20020707232340300001") : QStringLiteral("20051101030500000001"),
         objgr == 0 ? QStringLiteral("20020707233414110001") : QStringLiteral("20051101030600000001"),
         raw(dateOrNull(o.pdb)), raw(dateOrNull(o.pde)), raw(dateOrNull(o.fdb)), raw(dateOrNull(o.fde)),
         o.hasChildren, o.deleted, o.lmuid, o.stamp, int(o.path.size() / 6)})));
}

} // namespace

std::unique_ptr<DbSession> session()
{
    auto db = ShellFixture::schemaSession();
    ShellFixture::addFolder(*db, 0, kA, kPathA, QStringLiteral("20051012134601770001"));
    ShellFixture::addFolder(*db, 0, kB, kPathB, kFolderStatus2);
    ShellFixture::addFolder(*db, 0, kC, kPathC);
    ShellFixture::addFolder(*db, 0, kF, QStringLiteral("00001.00001.00001."));
    const QString x; // no date
    // Task 2 carries an apostrophe and a backslash, so its insert depends on proper escaping. Task
    // 6 ends in 0, 1, 2: no children, deleted, last modified by user 2.
    const Obj objects[] = {
        {1, kA, kPathA, "00001.", kTypeTask, kExec, "alpha report", "", "2026-12-01", "2026-12-10", x, x, 1},
        {2, kA, kPathA, "00001.00001.", kTypeProject, kDone, "beta O'Brien", "C:\\dir", x, x, x, x},
        {3, kA, kPathA, "00002.", kTypeTask, kRemitted, "gamma", "", "2027-01-05", "2027-01-06", x, x},
        {4, kB, kPathB, "00001.", kTypeTask, kAutoBegin, "delta", "", "2026-01-01", "2026-01-02", "2026-12-14", "2026-12-14"},
        {5, kC, kPathC, "00001.", kTypeTask, kCancelled, "epsilon", "kiwi in comment", x, x, x, x},
        {6, kA, kPathA, "00003.", kTypeTask, kExec, "zeta deleted", "", x, x, x, x, 0, 1, 2, "20261215110000"},
        {7, kA, kPathA, "00004.", kTypeTask, "20261231000000000000", "no status row", "", x, x, x, x},
        {8, kRoot, "00001.00002.", "00001.", kTypeTask, kExec, "theta at the root", "", x, x, x, x},
    };
    for (const Obj &o : objects)
        add(*db, 0, tsk(o.n), o);
    // A deleted catalog entry keeps its objects in the list, with its name and icon.
    EXPECT_TRUE(db->Exec(sql(u"update task_types set typedeleted=1 where objgr=0 and typegroup=2 and typeid=%1", {kTypeProject})));
    // The units of group 3 and their links to users.
    const QString unitStatus = QStringLiteral("20020823141337880001");
    const QString unitType = QStringLiteral("20020823140806410001");
    const char *unitPaths[] = {"00001.", "00001.00001.", "00002.", "00003."};
    for (int u = 1; u <= 4; ++u)
        add(*db, 3, unit(u),
            {u, kUnitFolder, "00001.00002.", unitPaths[u - 1], unitType, unitStatus, QStringLiteral("unit %1").arg(u), x, x, x, x, x});
    // User 7 is a second live link on unit 1, so a join that does not filter by user meets that
    // unit twice.
    EXPECT_TRUE(db->Exec(sql(u"insert into task_ulink (objgr,tfid,tskid,grid,uid,uldeleted) values "
                             u"(3,%1,%2,0,%4,0),(3,%1,%3,0,%4,1),(3,%1,%2,0,7,0)",
                             {kUnitFolder, unit(1), unit(3), kUser})));
    // Each task is paired with its own folder: tasks 1 and 3 with kA, task 5 with kC.
    EXPECT_TRUE(db->Exec(sql(u"insert into task_plink (objgr,tfid,tskid,pobjgr,ptfid,ptskid,pldeleted) values "
                             u"(0,%1,%2,3,%5,%6,0),(0,%1,%3,3,%5,%7,0),(0,%4,%8,3,%5,%9,0)",
                             {kA, tsk(1), tsk(3), kC, kUnitFolder, unit(1), unit(2), tsk(5), unit(3)})));
    // Side texts: an attribute of task 4, a note of task 3, a deleted alarm of task 1.
    EXPECT_TRUE(db->Exec(sql(u"insert into task_attributes (objgr,tskid,attrgroup,attrid,attrname,attrdeleted) values "
                             u"(0,%1,0,'20261204000000000001','kiwi attr',0),(0,%2,0,'20261204000000000002','kiwi gone',1)",
                             {tsk(4), tsk(2)})));
    EXPECT_TRUE(db->Exec(sql(u"insert into task_notes (objgr,tskid,tsknotetext) values (0,%1,'a note on kiwi')", {tsk(3)})));
    // The word kiwi is live for tasks 3 (note), 4 (attribute) and 5 (comment), while tasks 1 and 2
    // have it only in deleted rows.
    EXPECT_TRUE(db->Exec(sql(u"insert into task_alarms (objgr,tskid,grid,uid,taid,tamsg,tadeleted) values "
                             u"(0,%1,0,0,1,'kiwi alarm',1)",
                             {tsk(1)})));
    return db;
}

} // namespace ListFixture
