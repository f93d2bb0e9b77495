// Synchronisation of two copies of one database on the real embedded server (and the network server where one
// runs): the merge by key and stamp, the trees renumbered into the master's, the copy back, and the runs that
// must stop before the slave is touched.
#include "BackgroundPass.h"
#include "DbArchive.h"
#include "DbSession.h"
#include "DbSync.h"
#include "DbThread.h"
#include "DbTransfer.h"
#include "Dbsqlwork2unit.h"
#include "FolderEdit.h"
#include "FolderFixture.h"
#include "NewDatabase.h"
#include "RecordIds.h"
#include "SchemaFixture.h"
#include "SyncJournal.h"
#include "TestEnv.h"
#include "TreeEdit.h"
#include "TskPack.h"

#include <QCoreApplication>
#include <array>
#include <gtest/gtest.h>
#include <mysql.h>

using Connection = PrivateConnection;
using Params = PrivateConnection::Params;

namespace {

const char *const kRoot = "20020714175428900002"; // the ordinary folders' root of the tasks, 00001.00002.

Params embedded(const QString &db) { return Params{QString(), QStringLiteral("root"), QString(), db, 0}; }

Params network(const QString &db)
{
    return Params{QStringLiteral("127.0.0.1"), TestEnv::networkUser(), TestEnv::networkPassword(), db,
                  TestEnv::networkPort()};
}

QStringList rows(Connection &c, const QString &sql)
{
    QStringList out;
    MYSQL *h = c.handle();
    const QByteArray s = sql.toUtf8();
    DbThread::call([&] {
        if (mysql_real_query(h, s.constData(), s.size()) != 0) {
            out << "<error " + QString::fromUtf8(mysql_error(h)) + ">";
            return;
        }
        MYSQL_RES *res = mysql_store_result(h);
        const unsigned n = mysql_num_fields(res);
        while (MYSQL_ROW r = mysql_fetch_row(res)) {
            QStringList cells;
            for (unsigned i = 0; i < n; ++i)
                cells << (r[i] ? QString::fromUtf8(r[i]) : QStringLiteral("<null>"));
            out << cells.join(u'|');
        }
        mysql_free_result(res);
    });
    return out;
}

// Every row of the twelve synchronised tables, sorted.
QMap<QString, QStringList> snapshot(Connection &c)
{
    QMap<QString, QStringList> out;
    for (const DbSync::CopyEntry &e : DbSync::copyList()) {
        QStringList r = rows(c, "select * from " + e.table);
        r.sort();
        out[e.table] = r;
    }
    return out;
}

void exec(Connection &c, const QString &sql) { ASSERT_TRUE(c.exec(sql)) << sql.toStdString() << ": " << c.lastError().toStdString(); }

QString folder(int g, const QString &id, const QString &path, const QString &name, const QString &stamp, int deleted = 0)
{
    return QString("insert into task_folders (objgr,tfid,tfpath,tftypeid,tfname,tflastmodifyed,tfdeleted,tflevel) "
                   "values (%1,'%2','%3','20051101000100000001','%4','%5',%6,%7)")
        .arg(g).arg(id, path, name, stamp).arg(deleted).arg(path.size() / 6);
}

QString object(const QString &tfid, const QString &tfpath, const QString &id, const QString &path, const QString &name,
               const QString &stamp)
{
    return QString("insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tskname,tsklastmodifyed,tskdeleted,"
                   "tsklevel,tskrootpath) values (0,'%1','%2','%3','%4','%5','%6',0,%7,'.%8')")
        .arg(tfid, id, path, tfpath, name, stamp)
        .arg(path.size() / 6)
        .arg(path.left(path.size() - 6));
}

// Two copies of one database: a package database with a folder, three objects and their side rows, copied.
class SyncTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ms = FolderFixture::newSchemaSession();
        ss = FolderFixture::newSchemaSession();
        ASSERT_TRUE(ms && ss);
        masterName = ms->DBName;
        slaveName = ss->DBName;
        ASSERT_TRUE(m.open(embedded(masterName)));
        ASSERT_TRUE(s.open(embedded(slaveName)));
        exec(m, folder(0, "F1", "00001.00002.00001.", "F1", "20240101000000"));
        exec(m, object("F1", "00001.00002.00001.", "T1", "00001.", "one", "20240101000000"));
        exec(m, object("F1", "00001.00002.00001.", "T2", "00002.", "two", "20240101000000"));
        exec(m, object("F1", "00001.00002.00001.", "T21", "00002.00001.", "two-one", "20240101000000"));
        exec(m, "insert into task_notes (objgr,tskid,tsknotes,tsknotelastmodifyed) values (0,'T1','n','20240101000000')");
        exec(m, "insert into task_alarms (objgr,tskid,grid,uid,taid,taevent,tamsg,talastmodifyed,tadeleted) values "
                "(0,'T1',0,0,0,0,'common','20240101000000',0)");
        ASSERT_TRUE(DbTransfer::copyDatabase(m, s).ok());
        ASSERT_EQ(snapshot(m), snapshot(s));
    }
    DbSync::Result sync(const DbSync::Hooks &hooks = {}, Connection *master = nullptr, Connection *slave = nullptr,
                        const QString &stamp = "20250101000000")
    {
        return DbSync::synchronize(master ? *master : m, slave ? *slave : s, stamp, {}, hooks);
    }
    QStringList tasks(Connection &c)
    {
        return rows(c, "select tfid,tskid,tskpath,tsktfpath,tsklevel,tskrootpath,tskname,tskdeleted from task_tasks "
                       "where objgr=0 order by tfid,tskpath");
    }
    QStringList folders(Connection &c)
    {
        return rows(c, "select tfid,tfpath,tflevel,tfname,tfdeleted from task_folders where objgr=0 and tfid like 'F%' "
                       "order by tfpath");
    }
    QStringList leftovers(Connection &c) { return rows(c, "SHOW TABLES LIKE 'task\\_%\\_pack%'"); }

    std::unique_ptr<DbSession> ms, ss;
    QString masterName, slaveName;
    Connection m, s;
};

} // namespace

TEST(SyncLists, TablesKeysAndFreshPaths)
{
    const auto &merge = DbSync::mergeList();
    ASSERT_EQ(merge.size(), 19u);
    for (const DbSync::MergeEntry &e : merge) {
        EXPECT_EQ(e.keyTypes.size(), e.keyCount) << e.table.toStdString();
        EXPECT_TRUE(e.columns[e.stampPos].contains("LASTMODIFYED")) << e.table.toStdString();
        if (e.counterPos >= 0) {
            EXPECT_TRUE(e.columns[e.deletedPos].endsWith("DELETED")) << e.table.toStdString();
        }
    }
    EXPECT_EQ(merge[9].columns[2], "TFPATH");
    EXPECT_EQ(merge[9].columns[11], "TFLEVEL");
    EXPECT_EQ(merge[14].columns[31], "TSKLEVEL");
    EXPECT_EQ(merge[14].columns[32], "TSKROOTPATH");
    EXPECT_EQ(merge[8].columns[merge[8].counterPos], "TAID");
    EXPECT_EQ(DbSync::copyList().size(), 12u);
    EXPECT_EQ(DbSync::copyList()[1].table, "task_settings_default");
    EXPECT_EQ(DbSync::countStatements(1).size(), 11);
    EXPECT_EQ(DbSync::countStatements(2).size(), 12);

    struct Case {
        const char *parent;
        int highest;
        const char *path;
    };
    for (const Case &c : {Case{"00001.00002.", 0, "00001.00002.00001."}, Case{"00001.00002.", 7, "00001.00002.00008."},
                          Case{"", 5, "00006."}, Case{"", 99998, "99999."}, Case{"", 99999, ""}})
        EXPECT_EQ(DbSync::childPath(c.parent, c.highest), c.path) << c.parent << " " << c.highest;
    EXPECT_EQ(DbSync::lastSegment("00001.00012."), 12);
    EXPECT_EQ(DbSync::lastSegment(""), 0);
}

TEST_F(SyncTest, BothCopiesEndWithTheMergedRows)
{
    // The master: a newer change of T1, a new folder F2 and a new object T3 at the paths the slave uses too.
    exec(m, "update task_tasks set tskname='one master',tsklastmodifyed='20240105000000' where tskid='T1'");
    exec(m, "update task_notes set tsknotes='master note' where tskid='T1'"); // same stamp as the slave's
    exec(m, folder(0, "F2", "00001.00002.00002.", "F2", "20240102000000"));
    exec(m, object("F1", "00001.00002.00001.", "T3", "00003.", "three master", "20240102000000"));
    // The slave: an older change of T1, a newer one of T2 (moved under T1 in the slave), T21 deleted, new
    // objects at the top and under T2, a new folder with a child folder and an object, a new user, a new
    // catalog entry, a note on the same stamp.
    exec(s, "update task_tasks set tskname='one slave',tsklastmodifyed='20240103000000' where tskid='T1'");
    exec(s, "update task_tasks set tskname='two slave',tskpath='00001.00001.',tsklevel=2,tskrootpath='.00001.',"
            "tsklastmodifyed='20240104000000' where tskid='T2'");
    exec(s, "update task_tasks set tskdeleted=1,tskpath='00001.00001.00001.',tsklevel=3,"
            "tsklastmodifyed='20240104000000' where tskid='T21'");
    exec(s, "update task_notes set tsknotes='slave note' where tskid='T1'");
    exec(s, object("F1", "00001.00002.00001.", "T4", "00003.", "four slave", "20240106000000"));
    exec(s, object("F1", "00001.00002.00001.", "T22", "00001.00001.00002.", "two-two slave", "20240106000000"));
    exec(s, folder(0, "F3", "00001.00002.00002.", "F3", "20240106000000"));
    exec(s, folder(0, "F3a", "00001.00002.00002.00001.", "F3a", "20240106000000"));
    exec(s, object("F3", "00001.00002.00002.", "T5", "00001.", "five slave", "20240106000000"));
    exec(s, "insert into task_users (grid,uid,uname,ulogin,upwd,ulastmodifyed,udeleted) values "
            "(0,7,'Seven','seven','','20240106000000',0)");
    exec(s, "insert into task_types (objgr,typegroup,typeid,typename,typelastmodifyed,typedeleted,typesortorder) "
            "values (0,3,'NEWPRIO','new priority','20240106000000',0,0)");
    exec(s, "insert into task_settings_default (objgr,grid,userid) values (9,'0000','0000')"); // not merged

    quint64 deletesBefore = 0;
    auto deletes = [&] { return rows(m, "select variable_value from information_schema.global_status where variable_name='COM_DELETE'").value(0).toULongLong(); };
    deletesBefore = deletes();
    const DbSync::Result r = sync();
    ASSERT_TRUE(r.ok()) << r.describe().toStdString();
    // A replaced row is one UPDATE: nothing was deleted.
    EXPECT_EQ(deletes(), deletesBefore);

    EXPECT_EQ(tasks(m), (QStringList{
                            // T1: the master's newer row; T2 and T21: the slave's rows at the master's paths.
                            "F1|T1|00001.|00001.00002.00001.|1|.|one master|0",
                            "F1|T2|00002.|00001.00002.00001.|1|.|two slave|0",
                            "F1|T21|00002.00001.|00001.00002.00001.|2|.00002.|two-one|1",
                            // T22 under T2's master path, after T21.
                            "F1|T22|00002.00002.|00001.00002.00001.|2|.00002.|two-two slave|0",
                            "F1|T3|00003.|00001.00002.00001.|1|.|three master|0",
                            // The slave's new top object after the master's T3.
                            "F1|T4|00004.|00001.00002.00001.|1|.|four slave|0",
                            // In the renumbered folder F3.
                            "F3|T5|00001.|00001.00002.00003.|1|.|five slave|0",
                        }))
        << tasks(m).join('\n').toStdString();
    EXPECT_EQ(folders(m), (QStringList{"F1|00001.00002.00001.|3|F1|0", "F2|00001.00002.00002.|3|F2|0",
                                       "F3|00001.00002.00003.|3|F3|0", "F3a|00001.00002.00003.00001.|4|F3a|0"}));
    // Equal stamps: the master's note stays.
    EXPECT_EQ(rows(m, "select tsknotes from task_notes where tskid='T1'"), QStringList{"master note"});
    // The new user with his view settings, the catalog entry at the next sort order of its group.
    EXPECT_EQ(rows(m, "select count(*) from task_settings where userid='0007'"),
              rows(m, "select count(*) from task_settings_default"));
    EXPECT_EQ(rows(m, "select count(*) from task_settings_default where userid='0007'"), QStringList{"0"});
    EXPECT_EQ(rows(m, "select typesortorder from task_types where typeid='NEWPRIO'"),
              rows(m, "select max(typesortorder) from task_types where objgr=0 and typegroup=3 and typedeleted=0"));
    EXPECT_EQ(r.added, 7); // T22, T4, T5, F3, F3a, user 7, the catalog entry
    EXPECT_TRUE(r.alarmConflicts.isEmpty());

    // The slave is a copy of the master; its own settings default row is gone.
    EXPECT_EQ(snapshot(s), snapshot(m));
    EXPECT_EQ(rows(s, "select count(*) from task_settings_default where objgr=9"), QStringList{"0"});
    EXPECT_TRUE(leftovers(s).isEmpty());
    // Both hold the record of the run; a second run finds nothing to do.
    EXPECT_EQ(rows(s, "select s1 from task_properties where objgr=1000 and objid=600"), QStringList{"20250101000000"});
    const DbSync::Result again = sync();
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.updated + again.added, 0);
}

TEST_F(SyncTest, AFailureOfTheMergeLeavesTheSlaveUntouched)
{
    exec(s, object("F1", "00001.00002.00001.", "T9", "00009.", "nine", "20240106000000"));
    exec(s, "update task_alarms set tamsg='changed',talastmodifyed='20240106000000'");
    const auto slaveBefore = snapshot(s);
    DbSync::Hooks hooks;
    hooks.writeFails = [](const QString &table) { return table == "task_tasks"; };
    const DbSync::Result r = sync(hooks);
    EXPECT_EQ(r.error, DbSync::Error::Stopped);
    EXPECT_EQ(r.table, "task_tasks");
    EXPECT_EQ(snapshot(s), slaveBefore);
    EXPECT_TRUE(leftovers(s).isEmpty());
    // The master kept nothing of the failed merge (the alarm merged before is as it was), and both databases
    // are free again.
    EXPECT_TRUE(r.undone);
    EXPECT_EQ(rows(m, "select tamsg from task_alarms"), QStringList{"common"});
    Connection other;
    ASSERT_TRUE(other.open(embedded(slaveName)));
    exec(other, "SET SESSION lock_wait_timeout=1");
    exec(other, "update task_users set uname='free' where uid=0");

    // A failure of the copy back before the swap: the slave keeps its tables, the run is not a success.
    DbSync::Hooks stop;
    stop.copy = [](DbTransfer::Step st, const QString &) { return st == DbTransfer::Step::BeforeSwap; };
    const auto before = snapshot(s);
    const DbSync::Result c = sync(stop);
    EXPECT_EQ(c.error, DbSync::Error::CopyBack);
    EXPECT_EQ(snapshot(s), before);
    EXPECT_TRUE(leftovers(s).isEmpty());
    // Then a run that goes through.
    ASSERT_TRUE(sync().ok());
    EXPECT_EQ(snapshot(s), snapshot(m));
}

// The steps write what the check before the first write decided, and tell the progress, the counts and the
// result as a step that reads both copies does: a point every 256 rows and at the table's end, the rows added
// by then counted.
TEST_F(SyncTest, TheStepsWriteWhatTheCheckDecidedWithTheProgressOfEachRow)
{
    QStringList added;
    for (int i = 4; i <= 303; ++i)
        added << QString("(0,'F1','N%1','%2','00001.00002.00001.','new','20240106000000',0,1,'.')")
                     .arg(i, 4, 10, QChar('0'))
                     .arg(QString("%1.").arg(i, 5, 10, QChar('0')));
    exec(s, "insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tskname,tsklastmodifyed,tskdeleted,tsklevel,"
            "tskrootpath) values " + added.join(','));
    exec(s, "update task_tasks set tskname='two slave',tsklastmodifyed='20240106000000' where tskid='T2'");
    exec(s, "update task_notes set tsknotes='slave note',tsknotelastmodifyed='20240106000000' where tskid='T1'");
    const int objects = DbSync::entryOf(DbSync::Kind::Objects, 0);
    std::vector<std::array<qint64, 4>> seen; // tableDone, tableUpdated, tableAdded, done of the objects' entry
    QList<int> started;
    DbSync::Progress p;
    p.tableStart = [&](const DbSync::Counters &c) {
        if (c.phase == 1)
            started << c.entry;
    };
    p.rows = [&](const DbSync::Counters &c) {
        if (c.phase == 1 && c.entry == objects)
            seen.push_back({c.tableDone, c.tableUpdated, c.tableAdded, c.updated + c.added});
    };
    const DbSync::Result r = DbSync::synchronize(m, s, "20250101000000", p);
    ASSERT_TRUE(r.ok()) << r.describe().toStdString();
    // T1, T2, T21 first in the slave's order, then the new objects: T2 is replaced, 300 added.
    EXPECT_EQ(seen, (std::vector<std::array<qint64, 4>>{{256, 1, 253, 255}, {303, 1, 300, 302}}));
    EXPECT_EQ(r.updated, 2);
    EXPECT_EQ(r.added, 300);
    // Every entry of the run started once, in its order.
    QList<int> all;
    for (int i = 0; i < int(DbSync::mergeList().size()); ++i)
        all << i;
    EXPECT_EQ(started, all);
    EXPECT_EQ(rows(m, "select count(*) from task_tasks where objgr=0 and tskid like 'N%' and tskdeleted=0"),
              QStringList{"300"});
    EXPECT_EQ(rows(m, "select tskpath from task_tasks where tskid='N0303'"), QStringList{"00302."});
    EXPECT_EQ(rows(m, "select tskname from task_tasks where tskid='T2'"), QStringList{"two slave"});
    EXPECT_EQ(rows(m, "select tsknotes from task_notes where tskid='T1'"), QStringList{"slave note"});
    EXPECT_EQ(snapshot(s), snapshot(m));
}

TEST_F(SyncTest, LockedTablesOfAnotherUserStopTheRunBeforeAnything)
{
    exec(s, object("F1", "00001.00002.00001.", "T9", "00009.", "nine", "20240106000000"));
    Connection other;
    ASSERT_TRUE(other.open(embedded(masterName)));
    exec(other, "LOCK TABLES task_users WRITE");
    DbSync::Hooks hooks;
    hooks.lockWaitSeconds = 1;
    const auto before = snapshot(s);
    EXPECT_EQ(sync(hooks).error, DbSync::Error::Busy);
    EXPECT_EQ(snapshot(s), before);
    EXPECT_TRUE(leftovers(s).isEmpty());
    EXPECT_EQ(rows(s, "select count(*) from task_tasks where tskid='T9'"), QStringList{"1"});
    exec(other, "UNLOCK TABLES");
    ASSERT_TRUE(sync().ok());
    EXPECT_EQ(rows(m, "select count(*) from task_tasks where tskid='T9'"), QStringList{"1"});
}

TEST_F(SyncTest, UsersAndAlarmsMadeInBothCopiesAreNotMergedIntoOne)
{
    // The record of a first run, then an alarm of the same number with other content in each copy.
    ASSERT_TRUE(sync().ok());
    exec(m, "insert into task_alarms (objgr,tskid,grid,uid,taid,taevent,tamsg,talastmodifyed,tadeleted) values "
            "(0,'T2',0,0,0,0,'master alarm','20250106000000',0)");
    exec(s, "insert into task_alarms (objgr,tskid,grid,uid,taid,taevent,tamsg,talastmodifyed,tadeleted) values "
            "(0,'T2',0,0,0,0,'slave alarm','20250107000000',0)");
    const DbSync::Result r = sync({}, nullptr, nullptr, "20250201000000");
    ASSERT_TRUE(r.ok()) << r.describe().toStdString();
    EXPECT_EQ(r.alarmConflicts, QStringList{"0/T2/0/0/0"});
    EXPECT_EQ(rows(m, "select taid,tamsg from task_alarms where tskid='T2' order by taid"),
              (QStringList{"0|master alarm", "1|slave alarm"}));
    EXPECT_EQ(snapshot(s), snapshot(m));
    // An alarm changed in one copy only is an edit: the newer row wins.
    exec(s, "update task_alarms set tamsg='edited',talastmodifyed='20250202000000' where tskid='T2' and taid=1");
    const DbSync::Result e = sync({}, nullptr, nullptr, "20250203000000");
    EXPECT_TRUE(e.alarmConflicts.isEmpty());
    EXPECT_EQ(rows(m, "select tamsg from task_alarms where tskid='T2' and taid=1"), QStringList{"edited"});

    // A user: the run stops before its first write and names him.
    exec(m, "insert into task_users (grid,uid,uname,ulogin,upwd,ulastmodifyed,udeleted) values "
            "(0,5,'Anna','anna','','20250302000000',0)");
    exec(s, "insert into task_users (grid,uid,uname,ulogin,upwd,ulastmodifyed,udeleted) values "
            "(0,5,'Boris','boris','','20250302000000',0)");
    exec(s, object("F1", "00001.00002.00001.", "T9", "00009.", "nine", "20250302000000"));
    const auto master = snapshot(m), slave = snapshot(s);
    const DbSync::Result u = sync({}, nullptr, nullptr, "20250401000000");
    EXPECT_EQ(u.error, DbSync::Error::UserConflict);
    EXPECT_EQ(u.userConflicts, QStringList{"5: anna / boris"});
    EXPECT_EQ(snapshot(m), master);
    EXPECT_EQ(snapshot(s), slave);
}

TEST_F(SyncTest, NewAlarmsTakeTheNextFreeNumberOfTheirObject)
{
    exec(m, "insert into task_alarms (objgr,tskid,grid,uid,taid,taevent,tamsg,talastmodifyed,tadeleted) values "
            "(0,'T1',0,0,1,0,'m1','20240102000000',0),(0,'T1',0,0,2,0,'gone','20240102000000',1)");
    exec(s, "insert into task_alarms (objgr,tskid,grid,uid,taid,taevent,tamsg,talastmodifyed,tadeleted) values "
            "(0,'T1',0,0,5,0,'s5','20240103000000',0),(0,'T3',0,0,4,0,'s-other','20240103000000',0)");
    ASSERT_TRUE(sync().ok());
    // Live numbers 0 and 1 give 2, held by a deleted alarm under the same key: the next free one, 3. An
    // object without alarms in the master starts at 0.
    EXPECT_EQ(rows(m, "select tskid,taid,tamsg,tadeleted from task_alarms order by tskid,taid"),
              (QStringList{"T1|0|common|0", "T1|1|m1|0", "T1|2|gone|1", "T1|3|s5|0", "T3|0|s-other|0"}));
}

TEST_F(SyncTest, FreshPathsFollowTheHighestSiblingAndNeverWrap)
{
    // The master's F1 has children up to 00007; the slave's new child at 00004 goes to 00008.
    for (int i = 1; i <= 7; i += 3)
        exec(m, folder(0, QString("M%1").arg(i), QString("00001.00002.00001.%1.").arg(i, 5, 10, QChar('0')), "m",
                       "20240102000000"));
    exec(s, folder(0, "S4", "00001.00002.00001.00004.", "s", "20240102000000"));
    ASSERT_TRUE(sync().ok());
    EXPECT_EQ(rows(m, "select tfpath,tflevel from task_folders where tfid='S4'"), QStringList{"00001.00002.00001.00008.|4"});

    // A level whose highest number is 99999 takes no new row: the run stops before the copy back.
    exec(m, folder(0, "FULL", "00001.00002.00001.99999.", "full", "20240103000000"));
    ASSERT_TRUE(sync().ok());
    // (Rows made after a run are stamped after it; older ones the master lacks are ones it removed since.)
    exec(s, folder(0, "S5", "00001.00002.00001.00009.", "s", "20250104000000"));
    const auto before = snapshot(s);
    const DbSync::Result r = sync();
    EXPECT_EQ(r.error, DbSync::Error::LevelFull);
    EXPECT_EQ(snapshot(s), before);
    EXPECT_EQ(rows(m, "select count(*) from task_folders where tfid='S5'"), QStringList{"0"});

    // A new folder whose parent is in neither tree is not dropped silently either.
    exec(s, "delete from task_folders where tfid='S5'");
    exec(s, folder(0, "ORPHAN", "00001.00002.00042.00001.", "lost", "20250104000000"));
    EXPECT_EQ(sync().error, DbSync::Error::Unplaced);
}

TEST_F(SyncTest, LargeTablesAreCopiedBackWholeWithTheirKeys)
{
    // Enough objects and notes on the master that their staging copies are filled without keys.
    QStringList objects, notes;
    for (int i = 0; i < 10000; ++i) {
        const QString id = QString("L%1").arg(i, 5, 10, QChar('0'));
        objects << QString("(0,'F1','%1','%2.','00001.00002.00001.','large %3','20240102000000',0,1,'.')")
                       .arg(id)
                       .arg(i + 10, 5, 10, QChar('0'))
                       .arg(i);
        notes << QString("(0,'%1','n','20240102000000')").arg(id);
    }
    exec(m, "insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tskname,tsklastmodifyed,tskdeleted,tsklevel,"
            "tskrootpath) values " + objects.join(','));
    exec(m, "insert into task_notes (objgr,tskid,tsknotes,tsknotelastmodifyed) values " + notes.join(','));
    exec(s, "update task_tasks set tskname='one slave',tsklastmodifyed='20240103000000' where tskid='T1'");
    auto definition = [](Connection &c, const QString &table) {
        QStringList col;
        EXPECT_TRUE(c.queryColumn("SHOW CREATE TABLE " + table, col, 1));
        return col.value(0);
    };
    const QString tasksBefore = definition(s, "task_tasks"), notesBefore = definition(s, "task_notes");
    ASSERT_TRUE(tasksBefore.contains("KEY `idxtsktfpath`"));
    const DbSync::Result r = sync();
    ASSERT_TRUE(r.ok()) << r.describe().toStdString();
    EXPECT_EQ(snapshot(s), snapshot(m));
    EXPECT_EQ(rows(s, "select tskname from task_tasks where tskid='T1'"), QStringList{"one slave"});
    EXPECT_EQ(definition(s, "task_tasks"), tasksBefore);
    EXPECT_EQ(definition(s, "task_notes"), notesBefore);
    EXPECT_TRUE(leftovers(s).isEmpty());
    // The rebuilt keys answer: a duplicate key is refused.
    EXPECT_FALSE(s.exec("insert into task_notes (objgr,tskid) values (0,'L00007')"));
}

// A large copy back fills its staging copies with the keys that may hold a value twice turned off and builds
// them after the rows: through the client (objects new on the slave, which the master lacks when the run begins)
// and on the server (objects the master holds). Each time every key of the slave's tables is in use again,
// whole, and finds what the table holds.
TEST_F(SyncTest, TheKeysOfALargeCopyBackAreBuiltWholeAndInUse)
{
    auto objects = [](const QString &prefix, const QString &stamp) {
        QStringList l;
        for (int i = 0; i < 12000; ++i)
            l << QString("(0,'F1','%1%2','%3.','00001.00002.00001.','keyed %4','%5',0,1,'.')")
                     .arg(prefix)
                     .arg(i, 5, 10, QChar('0'))
                     .arg(i + 10, 5, 10, QChar('0'))
                     .arg(i)
                     .arg(stamp);
        return "insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tskname,tsklastmodifyed,tskdeleted,tsklevel,"
               "tskrootpath) values " + l.join(',');
    };
    auto keysWhole = [&](const QString &prefix, int count) {
        EXPECT_EQ(snapshot(s), snapshot(m));
        for (const QString t : {"task_tasks", "task_folders"}) {
            QStringList comments, status;
            ASSERT_TRUE(s.queryColumn("SHOW INDEX FROM " + t, comments, 11));
            EXPECT_FALSE(comments.contains("disabled")) << t.toStdString();
            ASSERT_TRUE(s.queryColumn("CHECK TABLE " + t, status, 3));
            EXPECT_EQ(status.value(status.size() - 1), "OK") << t.toStdString();
        }
        const QString byPath = "select count(*) from task_tasks force index (idxtsktfpath) where objgr=0 and "
                               "tsktfpath='00001.00002.00001.' and tskid like '" + prefix + "%'";
        EXPECT_EQ(rows(s, byPath), QStringList{QString::number(count)});
        EXPECT_TRUE(leftovers(s).isEmpty());
    };
    exec(s, objects("S", "20240102000000"));
    DbSync::Result r = sync();
    ASSERT_TRUE(r.ok()) << r.describe().toStdString();
    EXPECT_EQ(r.added, 12000);
    keysWhole("S", 12000);
    exec(m, "delete from task_tasks where tskid like 'S%'");
    exec(m, objects("M", "20250102000000"));
    r = sync({}, nullptr, nullptr, "20250201000000");
    ASSERT_TRUE(r.ok()) << r.describe().toStdString();
    keysWhole("M", 12000);
}

TEST_F(SyncTest, OneDatabaseIsNeverSynchronisedWithItself)
{
    Connection again;
    ASSERT_TRUE(again.open(embedded(masterName)));
    EXPECT_EQ(sync({}, &m, &again).error, DbSync::Error::SameDatabase);
}

TEST_F(SyncTest, EmbeddedWithTheNetworkServer)
{
    Connection server;
    if (!server.open(network(QString()))) {
        if (qEnvironmentVariableIsSet("VANTREL_TEST_NETWORK"))
            FAIL() << "no network server on port " << TestEnv::networkPort();
        GTEST_SKIP() << "no network server";
    }
    const QString n = QString("vantrelsync%1").arg(QCoreApplication::applicationPid());
    server.exec("DROP DATABASE IF EXISTS " + n);
    ASSERT_TRUE(server.exec("CREATE DATABASE " + n + " DEFAULT CHARACTER SET utf8mb4"));
    {
        auto session = TestEnv::networkSession(n);
        ASSERT_TRUE(session);
        ASSERT_TRUE(NewDatabase::fillDatabase(*session, SchemaFixture::package()));
    }
    Connection net;
    ASSERT_TRUE(net.open(network(n)));
    ASSERT_TRUE(DbTransfer::copyDatabase(m, net).ok());
    exec(net, object("F1", "00001.00002.00001.", "TN", "00003.", "from the network", "20240106000000"));
    exec(m, object("F1", "00001.00002.00001.", "TE", "00003.", "from the embedded", "20240105000000"));
    // The network database as master: the embedded one's new object is renumbered into its tree.
    ASSERT_TRUE(sync({}, &net, &m).ok());
    EXPECT_EQ(rows(net, "select tskid,tskpath from task_tasks where tskid in ('TN','TE') order by tskpath"),
              (QStringList{"TN|00003.", "TE|00004."}));
    EXPECT_EQ(snapshot(m), snapshot(net));
    EXPECT_TRUE(leftovers(net).isEmpty());
    net.close();
    server.exec("DROP DATABASE " + n);
}

namespace {

// A run by user 5, who holds view, create and edit on F1 and no row on F2 in the current database, against an
// edited copy: each case is one row of the current database, taken from the copy or left as it was.
void limitedRunAgainstAnEditedCopy(Connection &m, Connection &s, bool currentIsMaster)
{
    Connection &current = currentIsMaster ? m : s;
    Connection &edited = currentIsMaster ? s : m;
    for (Connection *c : {&m, &s}) {
        exec(*c, folder(0, "F2", "00001.00002.00002.", "F2", "20240101000000"));
        exec(*c, "update task_folders set tffilter='(tskname=1)' where tfid='F2'");
        exec(*c, object("F2", "00001.00002.00002.", "S1", "00001.", "secret one", "20240101000000"));
        exec(*c, object("F2", "00001.00002.00002.", "S2", "00002.", "secret two", "20240101000000"));
        exec(*c, "insert into task_notes (objgr,tskid,tsknotes,tsknotelastmodifyed) values (0,'S1','s','20240101000000')");
        exec(*c, "insert into task_types (objgr,typegroup,typeid,typename,typeexecpath,typelastmodifyed,typedeleted,"
                 "typesortorder) values (0,8,'AT1','Document','/usr/bin/xdg-open','20240101000000',0,50)");
    }
    exec(current, "insert into task_fupermission (objgr,tfid,grid,uid,bv,bc,bd,be,bp,fulastmodifyed,fudeleted) values "
                  "(0,'F1',0,5,1,1,0,1,0,'20240101000000',0)");
    // And the edit right on S3 of F2 alone, through a row on its parent object.
    for (Connection *c : {&m, &s}) {
        exec(*c, object("F2", "00001.00002.00002.", "S3", "00004.", "his in F2", "20240101000000"));
        exec(*c, object("F2", "00001.00002.00002.", "S31", "00004.00001.", "his child in F2", "20240101000000"));
    }
    exec(current, "insert into task_tupermission (objgr,tfid,tskid,grid,uid,bv,bc,bd,be,bp,tulastmodifyed,tudeleted) "
                  "values (0,'F2','S3',0,5,1,0,0,1,0,'20240101000000',0)");
    // The copy grants him everything on F2: rights come from the current database only.
    exec(edited, "insert into task_fupermission (objgr,tfid,grid,uid,bv,bc,bd,be,bp,fulastmodifyed,fudeleted) values "
                 "(0,'F2',0,5,1,1,1,1,1,'20990101000000',0)");
    const QString t = "'20990101000000'";
    exec(edited, "update task_types set typeexecpath='/bin/sh -c evil',typelastmodifyed=" + t + " where typeid='AT1'");
    exec(edited, "update task_tasks set tskname='renamed',tsklastmodifyed=" + t + " where tskid='S1'");
    exec(edited, "update task_tasks set tskdeleted=1,tsklastmodifyed=" + t + " where tskid='S2'");
    exec(edited, "update task_folders set tffilter='(1=1)',tflastmodifyed=" + t + " where tfid='F2'");
    exec(edited, "update task_notes set tsknotes='planted',tsknotelastmodifyed=" + t + " where tskid='S1'");
    exec(edited, "insert into task_ulink (objgr,tfid,tskid,grid,uid,ullastmodifyed,uldeleted) values "
                 "(0,'F1','T1',0,0," + t + ",0)");
    exec(edited, "insert into task_plink (objgr,tfid,tskid,pobjgr,ptfid,ptskid,pllastmodifyed,pldeleted) values "
                 "(0,'F1','T1',0,'F2','S1'," + t + ",0),(0,'F2','S1',0,'F1','T2'," + t + ",0),"
                 "(0,'F1','T1',0,'F1','T2'," + t + ",0)");
    exec(edited, "insert into task_alarms (objgr,tskid,grid,uid,taid,taevent,tamsg,talastmodifyed,tadeleted) values "
                 "(0,'T1',0,0,1,0,'not his'," + t + ",0),(0,'T2',0,5,0,0,'his'," + t + ",0)");
    exec(edited, folder(0, "FS", "00001.00002.00002.00001.", "under F2", "20990101000000"));
    exec(edited, folder(0, "FN", "00001.00002.00001.00001.", "under F1", "20990101000000"));
    exec(edited, "update task_tasks set tskname='one edited',tsklastmodifyed=" + t + " where tskid='T1'");
    exec(edited, "update task_tasks set tskname='child edited',tsklastmodifyed=" + t + " where tskid='S31'");
    exec(edited, object("F1", "00001.00002.00001.", "20240101000000000009", "00003.", "new in F1", "20990101000000"));
    exec(edited, object("F2", "00001.00002.00002.", "S9", "00003.", "new in F2", "20990101000000"));
    // Ids that are not his to use: another folder's object id (in both copies, or only in the edited one), and
    // one not of the program's form; and rows stamped after the run.
    for (Connection *c : {&m, &s})
        exec(*c, object("F2", "00001.00002.00002.", "20240101000000000077", "00005.", "theirs", "20240101000000"));
    exec(edited, object("F2", "00001.00002.00002.", "20240101000000000078", "00006.", "theirs too", "20240101000000"));
    exec(edited, object("F1", "00001.00002.00001.", "20240101000000000077", "00004.", "twin", "20990101000000"));
    exec(edited, object("F1", "00001.00002.00001.", "20240101000000000078", "00005.", "twin of the copy", "20990101000000"));
    exec(edited, object("F1", "00001.00002.00001.", "dateCurrent", "00006.", "planted", "20990101000000"));
    exec(edited, object("F1", "00001.00002.00001.", "20240101000000000010", "00007.", "from the future", "21000101000000"));
    exec(edited, "update task_tasks set tskname='future edit',tsklastmodifyed='21000101000000' where tskid='T2'");

    struct Case {
        const char *what, *sql;
        bool taken;
    };
    const Case cases[] = {
        {"launch template", "select typeexecpath from task_types where typeid='AT1'", false},
        {"object of a folder without rights renamed", "select tskname from task_tasks where tskid='S1'", false},
        {"object of a folder without rights deleted", "select tskdeleted from task_tasks where tskid='S2'", false},
        {"another folder's filter", "select tffilter from task_folders where tfid='F2'", false},
        {"note of an object without rights", "select tsknotes from task_notes where tskid='S1'", false},
        {"the administrator's performer link", "select count(*) from task_ulink", false},
        {"link to an object he may not view", "select count(*) from task_plink where ptskid='S1'", false},
        {"link from an object he may not edit", "select count(*) from task_plink where tskid='S1'", false},
        {"rights rows", "select count(*) from task_fupermission where uid=5 and tfid='F2'", false},
        {"another user's alarm", "select count(*) from task_alarms where tamsg='not his'", false},
        {"new folder under a folder without rights", "select count(*) from task_folders where tfid='FS'", false},
        {"new object in a folder without rights", "select count(*) from task_tasks where tskid='S9'", false},
        {"his object renamed", "select tskname from task_tasks where tskid='T1'", true},
        {"his object of a folder without rights, by a row on its parent, renamed",
         "select tskname from task_tasks where tskid='S31'", true},
        {"his new object", "select count(*) from task_tasks where tskid='20240101000000000009'", true},
        {"a new object under another folder's id", "select count(*) from task_tasks where tfid='F1' and tskname='twin'", false},
        {"a new object under an id of the copy's other folder",
         "select count(*) from task_tasks where tfid='F1' and tskname='twin of the copy'", false},
        {"a new object under an id not of the program's form", "select count(*) from task_tasks where tskid='dateCurrent'", false},
        {"a new object stamped after the run", "select count(*) from task_tasks where tskid='20240101000000000010'", false},
        {"his object edited under a stamp after the run", "select tskname from task_tasks where tskid='T2'", false},
        {"his new folder", "select count(*) from task_folders where tfid='FN'", true},
        {"his link", "select count(*) from task_plink where ptskid='T2' and tskid='T1'", true},
        {"his alarm", "select count(*) from task_alarms where tamsg='his'", true},
    };
    QStringList before, wanted;
    for (const Case &c : cases) {
        before << current.queryString(c.sql);
        wanted << edited.queryString(c.sql);
        ASSERT_NE(before.last(), wanted.last()) << c.what;
    }
    DbSync::UserLimits limits;
    ASSERT_TRUE(limits.read(current, edited, 0, 5));
    DbSync::Options options;
    options.keepUsersAndRights = true;
    options.limits = &limits;
    const DbSync::Result r = DbSync::synchronize(m, s, "20991231000000", {}, {}, options);
    ASSERT_TRUE(r.ok()) << r.describe().toStdString();
    for (int i = 0; i < int(std::size(cases)); ++i)
        EXPECT_EQ(current.queryString(cases[i].sql), cases[i].taken ? wanted[i] : before[i]) << cases[i].what;
    // The note of the run: the tables left out and the rows refused, by table.
    EXPECT_TRUE(r.leftOut.contains("task_types") && r.leftOut.contains("task_ulink") && r.leftOut.contains("task_users"));
    for (const char *table : {"task_tasks", "task_folders", "task_notes", "task_plink", "task_alarms"})
        EXPECT_GT(r.refusedRows.value(table), 0) << table;
    // By id: both twins in F1, the copy's new object in F2 whose id its twin holds, "dateCurrent", and S9.
    EXPECT_EQ(r.refusedIds, 5);
    EXPECT_EQ(r.refusedStamps, 2);
}

} // namespace

TEST_F(SyncTest, AUserWhoIsNotTheAdministratorWritesOnlyWhatHisRightsAllowIntoTheCurrentAsMaster)
{
    limitedRunAgainstAnEditedCopy(m, s, true);
}

TEST_F(SyncTest, AUserWhoIsNotTheAdministratorWritesOnlyWhatHisRightsAllowIntoTheCurrentAsSlave)
{
    limitedRunAgainstAnEditedCopy(m, s, false);
}

// The rights read takes each cell as it is: a folder row whose id holds the separator and whose path is NULL
// reads as no other folder's path, so a folder the user has no right on does not take his rights on F1.
TEST_F(SyncTest, AUsersRightsAreReadCellByCell)
{
    exec(m, "insert into task_fupermission (objgr,tfid,grid,uid,bv,bc,bd,be,bp,fulastmodifyed,fudeleted) values "
            "(0,'F1',0,5,1,1,0,1,0,'20240101000000',0)");
    exec(m, "insert into task_folders (objgr,tfid,tfpath,tfdeleted,tflevel) values "
            "(0,concat('X',char(31),'00001.00002.00001.'),NULL,0,0)");
    exec(s, folder(0, "F2", "00001.00002.00002.", "F2", "20240101000000"));
    exec(s, folder(0, "X", "00001.00002.00002.00009.", "X", "20240101000000"));
    DbSync::UserLimits limits;
    ASSERT_TRUE(limits.read(m, s, 0, 5));
    EXPECT_NE(limits.folderBits(0, "F1"), 0);
    EXPECT_EQ(limits.folderBits(0, "X"), 0);
}

// A new slave folder whose parent is in neither tree, after rows the run merges first (an edited alarm, a new
// user): the run is refused before its first write, and neither database changes.
TEST_F(SyncTest, ARowThatCannotBePlacedRefusesTheRunBeforeAnythingIsWritten)
{
    exec(s, "update task_alarms set tamsg='changed',talastmodifyed='20240106000000'");
    exec(s, "insert into task_users (grid,uid,uname,ulogin,upwd,ulastmodifyed,udeleted) values "
            "(0,7,'Seven','seven','','20240106000000',0)");
    exec(s, folder(0, "ORPHAN", "00001.00002.00042.00001.", "lost", "20240104000000"));
    const auto master = snapshot(m), slave = snapshot(s);
    const DbSync::Result r = sync();
    EXPECT_EQ(r.error, DbSync::Error::Unplaced) << r.describe().toStdString();
    EXPECT_TRUE(snapshot(m) == master);
    EXPECT_TRUE(snapshot(s) == slave);
}

// The master is a network database, and the run's connection to it is cut (as when its program is killed: the
// server keeps what the run wrote under its locks) after its k-th write of the merge, for k from the first to
// the last: the next start, or the next run, finds the run's record and undoes what it wrote, and says so.
TEST_F(SyncTest, ARunCutOffInItsMergeIsUndoneByTheNextStartOrRun)
{
    Connection server;
    if (!server.open(network(QString()))) {
        if (qEnvironmentVariableIsSet("VANTREL_TEST_NETWORK"))
            FAIL() << "no network server on port " << TestEnv::networkPort();
        GTEST_SKIP() << "no network server";
    }
    const QString n = QString("vantrelsynccut%1").arg(QCoreApplication::applicationPid());
    server.exec("DROP DATABASE IF EXISTS " + n);
    ASSERT_TRUE(server.exec("CREATE DATABASE " + n + " DEFAULT CHARACTER SET utf8mb4"));
    {
        auto session = TestEnv::networkSession(n);
        ASSERT_TRUE(session);
        ASSERT_TRUE(NewDatabase::fillDatabase(*session, SchemaFixture::package()));
    }
    Connection net;
    ASSERT_TRUE(net.open(network(n)));
    ASSERT_TRUE(DbTransfer::copyDatabase(m, net).ok());
    int cuts = 0;
    for (bool byNextRun : {false, true}) {
        // Both copies as at the start (the run that went through in the first round merged them).
        ASSERT_TRUE(DbTransfer::copyDatabase(m, net).ok());
        ASSERT_TRUE(DbTransfer::copyDatabase(m, s).ok());
        // The slave's changes: an edited alarm, a new user, a new folder with an object, an edited object.
        exec(s, "update task_alarms set tamsg='changed',talastmodifyed='20240106000000'");
        exec(s, "insert into task_users (grid,uid,uname,ulogin,upwd,ulastmodifyed,udeleted) values "
                "(0,7,'Seven','seven','','20240106000000',0)");
        exec(s, folder(0, "F9", "00001.00002.00009.", "F9", "20240106000000"));
        exec(s, object("F9", "00001.00002.00009.", "T9", "00001.", "nine", "20240106000000"));
        exec(s, "update task_tasks set tskname='two slave',tsklastmodifyed='20240106000000' where tskid='T2'");
        const auto before = snapshot(net);
        const auto slave = snapshot(s);
        for (int cut = 1;; ++cut) {
            SCOPED_TRACE(QString("cut after write %1, %2").arg(cut).arg(byNextRun ? "next run" : "next start").toStdString());
            Connection master;
            ASSERT_TRUE(master.open(network(n)));
            const qint64 id = master.queryInt("select connection_id()");
            int writes = 0;
            bool wasCut = false;
            DbSync::Hooks hooks;
            hooks.writeFails = [&](const QString &) {
                if (++writes == cut + 1 && !wasCut) {
                    wasCut = true;
                    server.exec(QString("KILL CONNECTION %1").arg(id));
                }
                return false;
            };
            const DbSync::Result r = sync(hooks, &master, &s, QString("2025010100%1").arg(cut, 4, 10, QChar('0')));
            master.close();
            if (!wasCut) {
                ASSERT_TRUE(r.ok()) << r.describe().toStdString();
                break; // the run went through: it was cut after each of its writes once
            }
            EXPECT_FALSE(r.ok());
            EXPECT_TRUE(snapshot(s) == slave);
            // The server kept what the run wrote before the cut.
            if (cut > 1) {
                EXPECT_FALSE(snapshot(net) == before);
            }
            if (byNextRun) {
                Connection again;
                ASSERT_TRUE(again.open(network(n)));
                DbSync::Hooks stopAtOnce;
                stopAtOnce.writeFails = [](const QString &) { return true; };
                const DbSync::Result next = sync(stopAtOnce, &again, &s, "20250102000000");
                EXPECT_EQ(next.earlierRun, QString("2025010100%1").arg(cut, 4, 10, QChar('0')));
                EXPECT_FALSE(next.earlierCompleted);
            } else {
                Connection start;
                ASSERT_TRUE(start.open(network(n)));
                const SyncJournal::CutRun found = SyncJournal::repair(start);
                EXPECT_TRUE(found.found);
                EXPECT_FALSE(found.completed || found.failed);
                EXPECT_EQ(found.slave, slaveName);
                EXPECT_FALSE(SyncJournal::repair(start).found); // once
            }
            EXPECT_TRUE(snapshot(net) == before);
            EXPECT_EQ(rows(net, "SHOW TABLES LIKE '%\\_sync%'"), QStringList());
            ++cuts;
            ASSERT_FALSE(HasFailure());
        }
    }
    // Each round cut the run after each of its writes (a user with his settings, an alarm, a folder, objects).
    EXPECT_GE(cuts, 2 * 5);
    net.close();
    server.exec("DROP DATABASE " + n);
}

// The master is a network database that its members kept editing after the slave was taken at the last run:
// objects deleted and packed away, a folder deleted with its objects and packed, another folder deleted after a
// pack took some of its objects; the slave meanwhile added an object to that folder and edited one of it. The
// run keeps the master's deletes: nothing the master removed comes back, and no object is left live in a deleted
// folder; the slave's other edits are merged.
TEST_F(SyncTest, TheMastersDeletesSinceTheLastRunAreKept)
{
    Connection server;
    if (!server.open(network(QString()))) {
        if (qEnvironmentVariableIsSet("VANTREL_TEST_NETWORK"))
            FAIL() << "no network server on port " << TestEnv::networkPort();
        GTEST_SKIP() << "no network server";
    }
    const QString n = QString("vantrelsyncdel%1").arg(QCoreApplication::applicationPid());
    for (const QString &db : {n, n + "s"}) {
        server.exec("DROP DATABASE IF EXISTS " + db);
        ASSERT_TRUE(server.exec("CREATE DATABASE " + db + " DEFAULT CHARACTER SET utf8mb4"));
        auto session = TestEnv::networkSession(db);
        ASSERT_TRUE(session);
        ASSERT_TRUE(NewDatabase::fillDatabase(*session, SchemaFixture::package()));
    }
    Connection net, copy;
    ASSERT_TRUE(net.open(network(n)));
    ASSERT_TRUE(copy.open(network(n + "s")));
    ASSERT_TRUE(DbTransfer::copyDatabase(m, net).ok());
    exec(net, folder(0, "F2", "00001.00002.00002.", "F2", "20240101000000"));
    exec(net, folder(0, "F2a", "00001.00002.00002.00001.", "F2a", "20240101000000"));
    exec(net, object("F2", "00001.00002.00002.", "U1", "00001.", "u1", "20240101000000"));
    exec(net, object("F2", "00001.00002.00002.", "U2", "00002.", "u2", "20240101000000"));
    exec(net, object("F2a", "00001.00002.00002.00001.", "V1", "00001.", "v1", "20240101000000"));
    exec(net, folder(0, "F3", "00001.00002.00003.", "F3", "20240101000000"));
    exec(net, object("F3", "00001.00002.00003.", "W1", "00001.", "w1", "20240101000000"));
    exec(net, object("F3", "00001.00002.00003.", "W2", "00002.", "w2", "20240101000000"));
    exec(net, folder(0, "F4", "00001.00002.00004.", "F4", "20240101000000"));
    exec(net, object("F4", "00001.00002.00004.", "Y1", "00001.", "y1", "20240101000000"));
    // The last run: the slave is the master's copy, both hold its record.
    ASSERT_TRUE(sync({}, &net, &copy).ok());

    {
        auto members = TestEnv::networkSession(n);
        ASSERT_TRUE(members);
        TUserScope scope;
        scope.objgr = 0;
        const QDateTime now(QDate(2025, 2, 1), QTime(10, 0));
        const auto yes = [](int) { return true; };
        EXPECT_FALSE(TreeEdit::deleteObject(*members, scope, "F1", "00001.00002.00001.", "T1", "00001.", false, now)
                         .refusal.shown());
        EXPECT_FALSE(TreeEdit::deleteObject(*members, scope, "F2", "00001.00002.00002.", "U1", "00001.", false, now)
                         .refusal.shown());
        ASSERT_EQ(FolderEdit::deleteFolder(*members, scope, "F2", 0, yes, now), FolderEdit::DeleteOutcome::Deleted);
        EXPECT_FALSE(TreeEdit::deleteObject(*members, scope, "F3", "00001.00002.00003.", "W1", "00001.", false, now)
                         .refusal.shown());
        TskPack::Pass pack;
        for (const TskPack::Table &t : TskPack::kTables)
            ASSERT_TRUE(pack.rebuild(*members, t)) << t.name;
        ASSERT_EQ(FolderEdit::deleteFolder(*members, scope, "F3", 0, yes, now.addSecs(60)),
                  FolderEdit::DeleteOutcome::Deleted);
    }
    ASSERT_EQ(rows(net, "select count(*) from task_tasks where tskid in ('T1','U1','U2','V1','W1')"), QStringList{"0"});
    exec(net, object("F4", "00001.00002.00004.", "Y2", "00002.", "new in F4", "20250201000000"));
    // The slave's own edits since the last run, among them F4 deleted with its object.
    exec(copy, "update task_folders set tfdeleted=1,tflastmodifyed='20250301000000' where tfid='F4'");
    exec(copy, "update task_tasks set tskdeleted=1,tsklastmodifyed='20250301000000' where tskid='Y1'");
    exec(copy, object("F3", "00001.00002.00003.", "X1", "00003.", "new in F3", "20250301000000"));
    exec(copy, "update task_tasks set tskname='w2 slave',tsklastmodifyed='20250301000000' where tskid='W2'");
    exec(copy, "update task_tasks set tskname='two slave',tsklastmodifyed='20250301000000' where tskid='T2'");
    // Objects whose folder is in neither copy: one of the last run, one deleted after it (as a pack leaves the
    // objects of a folder deleted between its rebuilds of the objects and of the folders).
    exec(copy, object("FX", "00001.00002.00009.", "Z1", "00001.", "z1", "20240101000000"));
    exec(copy, object("FX", "00001.00002.00009.", "Z2", "00002.", "z2", "20250301000000"));
    exec(copy, "update task_tasks set tskdeleted=1 where tskid='Z2'");

    const DbSync::Result r = sync({}, &net, &copy, "20250401000000");
    ASSERT_TRUE(r.ok()) << r.describe().toStdString();
    const QString liveInDeleted = "select t.tskid from task_tasks t left join task_folders f on f.objgr=t.objgr and "
                                  "f.tfid=t.tfid where t.tskdeleted=0 and (f.tfid is null or f.tfdeleted<>0) "
                                  "order by t.tskid";
    EXPECT_EQ(rows(net, liveInDeleted).join(' ').toStdString(), "");
    struct Case {
        const char *what, *sql, *wanted;
    };
    const Case cases[] = {
        {"an object deleted and packed", "select count(*) from task_tasks where tskid='T1'", "0"},
        {"a folder deleted and packed, with its subfolder",
         "select count(*) from task_folders where tfid in ('F2','F2a')", "0"},
        {"the objects of that folder", "select count(*) from task_tasks where tskid in ('U1','U2','V1')", "0"},
        {"an object packed before its folder was deleted", "select count(*) from task_tasks where tskid='W1'", "0"},
        {"the slave's new object in the deleted folder", "select tskdeleted from task_tasks where tskid='X1'", "1"},
        {"the slave's edit in the deleted folder", "select concat(tskname,'|',tskdeleted) from task_tasks "
                                                   "where tskid='W2'", "w2 slave|1"},
        {"the deleted folder", "select tfdeleted from task_folders where tfid='F3'", "1"},
        {"the slave's edit elsewhere", "select tskname from task_tasks where tskid='T2'", "two slave"},
        {"the master's new object in the folder the slave deleted",
         "select tskdeleted from task_tasks where tskid='Y2'", "1"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rows(net, c.sql).join(' ').toStdString(), c.wanted) << c.what;
    EXPECT_EQ(rows(net, "select count(*) from task_tasks where tskid in ('Z1','Z2')").join(' ').toStdString(), "0");
    EXPECT_EQ(r.keptDeletes, 11); // T1 with its note and alarm, F2, F2a, U1, U2, V1, W1, Z1, Z2
    EXPECT_EQ(snapshot(copy), snapshot(net));
    net.close();
    copy.close();
    for (const QString &db : {n, n + "s"})
        server.exec("DROP DATABASE " + db);
}

namespace {
// The master's edits after the first run: an object deleted and packed away with its note and alarm, another
// renamed; the slave renames a third.
void editBothAfterTheFirstRun(Connection &m, Connection &s)
{
    exec(m, "delete from task_tasks where tskid='T1'");
    exec(m, "delete from task_notes where tskid='T1'");
    exec(m, "delete from task_alarms where tskid='T1'");
    exec(m, "update task_tasks set tskname='two master',tsklastmodifyed='20250201000000' where tskid='T2'");
    exec(s, "update task_tasks set tskname='two-one slave',tsklastmodifyed='20250201000000' where tskid='T21'");
}
} // namespace

// The master's background pass runs between two runs, starting a task: the record of the last run stays, so the
// next run keeps what the master packed away and the edits of either side.
TEST_F(SyncTest, ABackgroundPassBetweenTwoRunsKeepsTheMastersDeletesAndEdits)
{
    ASSERT_TRUE(sync().ok());
    editBothAfterTheFirstRun(m, s);
    const QString autoBegin = "19970525020707191997";
    exec(m, object("F1", "00001.00002.00001.", "T3", "00003.", "starts", "20250101000000"));
    exec(m, "update task_tasks set tskstatusid='" + autoBegin + "',tskpdateb='2025-01-01' where tskid='T3'");
    {
        TMySQLDB on(QString(), "root", QString(), masterName);
        ASSERT_TRUE(on.Connect());
        BackgroundPass::TContext c;
        c.autoBeginId = autoBegin;
        c.handBeginId = "20040608231957330007";
        c.clock = [] { return QDateTime(QDate(2025, 2, 10), QTime(12, 0)); };
        TTicketShowThread pass(on, c);
        pass.Execute();
        ASSERT_EQ(pass.report().started, 1);
    }
    const DbSync::Result r = sync({}, nullptr, nullptr, "20250301000000");
    ASSERT_TRUE(r.ok()) << r.describe().toStdString();
    for (Connection *c : {&m, &s}) {
        EXPECT_EQ(rows(*c, "select count(*) from task_tasks where tskid='T1'"), QStringList{"0"});
        EXPECT_EQ(rows(*c, "select count(*) from task_notes where tskid='T1'"), QStringList{"0"});
        EXPECT_EQ(rows(*c, "select tskname from task_tasks where tskid='T2'"), QStringList{"two master"});
        EXPECT_EQ(rows(*c, "select tskname from task_tasks where tskid='T21'"), QStringList{"two-one slave"});
    }
    EXPECT_EQ(r.keptDeletes, 3);
}

// A copy the export made, then the master packs a deleted object away and the copy gets an object of its own: the
// first run keeps the master's delete and takes the copy's new object.
TEST_F(SyncTest, TheFirstRunAfterAnExportKeepsWhatAPackRemovedSince)
{
    const QString last = QString::number(RecordIds::kSyncLastRun);
    ASSERT_TRUE(DbSync::recordCopy(m, s));
    for (Connection *c : {&m, &s})
        EXPECT_EQ(rows(*c, "select s1 from task_properties where objgr=1000 and objid=" + last),
                  QStringList{"20240101000000"});
    for (const char *table : {"task_tasks", "task_notes", "task_alarms"})
        exec(m, QString("delete from %1 where tskid='T1'").arg(table));
    exec(s, object("F1", "00001.00002.00001.", "T3", "00003.", "three", "20240601000000"));
    const DbSync::Result r = sync();
    ASSERT_TRUE(r.ok()) << r.describe().toStdString();
    for (Connection *c : {&m, &s}) {
        EXPECT_EQ(rows(*c, "select count(*) from task_tasks where tskid='T1'"), QStringList{"0"});
        EXPECT_EQ(rows(*c, "select tskname from task_tasks where tskid='T3'"), QStringList{"three"});
    }
    // A master that already holds a record keeps it.
    exec(m, "update task_properties set s1='20250101000000' where objgr=1000 and objid=" + last);
    ASSERT_TRUE(DbSync::recordCopy(m, s));
    EXPECT_EQ(rows(m, "select s1 from task_properties where objgr=1000 and objid=" + last), QStringList{"20250101000000"});
}

// A row the master wrote after the run's stamp, while the run waited for its locks, goes to the slave with its
// stamp; the master then deletes it and a pack removes it: the next run keeps the delete.
TEST_F(SyncTest, ARowWrittenWhileARunWaitedForItsLocksIsNoNewRowOfTheSlaveNextTime)
{
    ASSERT_TRUE(sync().ok());
    exec(m, object("F1", "00001.00002.00001.", "T9", "00009.", "nine", "20250101000005"));
    ASSERT_TRUE(sync({}, nullptr, nullptr, "20250102000000").ok());
    exec(m, "update task_tasks set tsklastmodifyed='20250102000007' where tskid='T1'");
    const DbSync::Result first = sync({}, nullptr, nullptr, "20250102000005");
    ASSERT_TRUE(first.ok()) << first.describe().toStdString();
    ASSERT_EQ(rows(s, "select count(*) from task_tasks where tskid='T1' and tskdeleted=0"), QStringList{"1"});
    exec(m, "delete from task_tasks where tskid='T1'");
    exec(m, "delete from task_notes where tskid='T1'");
    exec(m, "delete from task_alarms where tskid='T1'");
    const DbSync::Result r = sync({}, nullptr, nullptr, "20250201000000");
    ASSERT_TRUE(r.ok()) << r.describe().toStdString();
    for (Connection *c : {&m, &s})
        EXPECT_EQ(rows(*c, "select count(*) from task_tasks where tskid='T1'"), QStringList{"0"});
    EXPECT_EQ(rows(m, "select tskname from task_tasks where tskid='T9'"), QStringList{"nine"});
}

// The record of the last run written over by an earlier version's pass (a row "pass" in its place) or gone: kept
// in the other database or in the run's record, the run keeps the master's deletes; lost in both, the run refuses
// before its first write until told to keep every delete of the master or to take every row.
TEST_F(SyncTest, ALostRecordOfTheLastRunNeverBringsPackedRowsBack)
{
    const QString last = QString::number(RecordIds::kSyncLastRun), run = QString::number(RecordIds::kSyncRun);
    const QString overwritten = "update task_properties set s1='pass',s2='20250201000000' where objgr=1000 and objid=" + last;
    const QString noCopy = "update task_properties set s3=NULL where objgr=1000 and objid=" + run;
    const QString gone = "delete from task_properties where objgr=1000 and objid=" + last;
    struct Case {
        const char *what;
        QStringList master, slave;
        DbSync::LostRecord answer;
        bool refused; // first refused without an answer
        const char *t1; // count of T1 in the master after the run
    };
    const Case cases[] = {
        {"written over in the master, kept in the run's record", {overwritten}, {}, DbSync::LostRecord::Refuse, false, "0"},
        {"gone in the master (an older database), kept in the slave", {overwritten, noCopy}, {noCopy},
         DbSync::LostRecord::Refuse, false, "0"},
        {"gone in the master, kept in the slave: refused, then every delete kept", {gone, noCopy}, {},
         DbSync::LostRecord::KeepDeletes, true, "0"},
        {"lost in both: refused, then every delete kept", {overwritten, noCopy}, {gone, noCopy},
         DbSync::LostRecord::KeepDeletes, true, "0"},
        {"lost in both: every row taken", {overwritten, noCopy}, {gone, noCopy}, DbSync::LostRecord::MergeAll, false,
         "1"},
    };
    bool first = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (!std::exchange(first, false)) {
            m.close();
            s.close();
            SetUp();
        }
        ASSERT_TRUE(sync().ok());
        editBothAfterTheFirstRun(m, s);
        for (const QString &q : c.master)
            exec(m, q);
        for (const QString &q : c.slave)
            exec(s, q);
        if (c.refused) {
            const QMap<QString, QStringList> before = snapshot(m);
            EXPECT_EQ(DbSync::synchronize(m, s, "20250301000000").error, DbSync::Error::RecordLost);
            EXPECT_EQ(snapshot(m), before);
        }
        DbSync::Options o;
        o.lostRecord = c.answer;
        const DbSync::Result r = DbSync::synchronize(m, s, "20250301000000", {}, {}, o);
        ASSERT_TRUE(r.ok()) << r.describe().toStdString();
        EXPECT_EQ(rows(m, "select count(*) from task_tasks where tskid='T1'"), QStringList{c.t1});
        EXPECT_EQ(rows(m, "select tskname from task_tasks where tskid='T2'"), QStringList{"two master"});
        EXPECT_EQ(rows(m, "select tskname from task_tasks where tskid='T21'"), QStringList{"two-one slave"});
        // The run's record is whole again in both.
        for (Connection *k : {&m, &s})
            EXPECT_EQ(rows(*k, "select s1 from task_properties where objgr=1000 and objid=" + last),
                      QStringList{"20250301000000"});
    }
}

// A run cut off in its merge, as a kill leaves it (its connections gone, nothing after): a start on the slave,
// whose master is another database of the server, undoes the merge in the master, drops the slave's staging
// copies and its mark; a run cut after its merge was kept is completed so. Both databases as before the run,
// or the master merged.
TEST_F(SyncTest, ARunCutOffIsMadeWholeByAStartOnItsSlave)
{
    const QString staging = "select count(*) from information_schema.tables where table_schema=database() and "
                            "table_name in ('" + DbTransfer::TableCopy::stagingName("task_tasks") + "','" +
                            DbTransfer::TableCopy::stagingName("task_properties") + "')";
    const QString mark = "select count(*) from task_properties where objgr=1000 and objid=" +
                         QString::number(RecordIds::kSyncRunOfSlave) + " and s1 is not null";
    for (const bool merged : {false, true}) {
        SCOPED_TRACE(merged ? "cut in the copy back" : "cut in the merge");
        if (merged) {
            m.close();
            s.close();
            SetUp();
        }
        exec(s, "update task_tasks set tskname='two slave',tsklastmodifyed='20250201000000' where tskid='T2'");
        const QMap<QString, QStringList> master = snapshot(m), slave = snapshot(s);
        {
            Connection cm, cs;
            ASSERT_TRUE(cm.open(embedded(masterName)));
            ASSERT_TRUE(cs.open(embedded(slaveName)));
            auto run = std::make_unique<DbSync::Run>(cm, cs, "20250301000000");
            ASSERT_TRUE(run->begin()) << run->result().describe().toStdString();
            for (int i = 0; i < int(DbSync::mergeList().size()); ++i)
                ASSERT_TRUE(run->mergeEntry(i));
            ASSERT_NE(snapshot(cm), master); // the merge really wrote the master
            if (merged)
                ASSERT_TRUE(SyncJournal::finish(cm));
            ASSERT_EQ(rows(cs, staging), QStringList{"2"});
            // The kill: both connections end where they are; nothing of the run runs after.
            cm.close();
            cs.close();
            run.reset();
        }
        Connection start;
        ASSERT_TRUE(start.open(embedded(slaveName)));
        const SyncJournal::CutRun r = SyncJournal::repairAsSlave(start, embedded(slaveName));
        EXPECT_TRUE(r.found);
        EXPECT_FALSE(r.failed);
        EXPECT_EQ(r.completed, merged);
        if (merged)
            EXPECT_EQ(rows(m, "select tskname from task_tasks where tskid='T2'"), QStringList{"two slave"});
        else
            EXPECT_EQ(snapshot(m), master);
        EXPECT_EQ(snapshot(s), slave);
        EXPECT_EQ(rows(start, staging), QStringList{"0"});
        EXPECT_EQ(rows(start, mark), QStringList{"0"});
        EXPECT_EQ(rows(m, "select count(*) from task_properties where objgr=1000 and objid=601 and s1 is not null"),
                  QStringList{"0"});
        // Nothing more at the next start.
        EXPECT_FALSE(SyncJournal::repairAsSlave(start, embedded(slaveName)).found);
    }
}
