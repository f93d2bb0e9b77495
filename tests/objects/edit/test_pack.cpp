// The database pack over the real server: which rows a pass keeps in each table, the tables' own definitions
// after their rebuild, and a pass in which a table of an owner's rows cannot be rebuilt.
#include "DbSession.h"
#include "FolderFixture.h"
#include "SqlText.h"
#include "TableCheck.h"
#include "TskPack.h"
#include "Tmysqlqueryunit.h"

#include "ClientConnect.h"
#include "TestEnv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <map>
#include <mysql.h>
#include <thread>

namespace {

using SqlText::raw;
using SqlText::sql;

// Objects and folders of groups 0, 1 and 5, live and flagged, with rows in every table of their rows.
class PackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        s = FolderFixture::newSchemaSession();
        a = FolderFixture::addFolder(*s, 0, "00001.00002.00001.");
        b = FolderFixture::addFolder(*s, 0, "00001.00002.00002.", 1);
        c = FolderFixture::addFolder(*s, 1, "00001.00002.00003.", 1);
        g5 = FolderFixture::addFolder(*s, 5, "00001.00002.00004.");
        live = FolderFixture::addObject(*s, 0, a, "00001.");
        gone = FolderFixture::addObject(*s, 0, a, "00002.", 1);
        inGroup1 = FolderFixture::addObject(*s, 1, c, "00001.", 1);
        inGroup5 = FolderFixture::addObject(*s, 5, g5, "00001.", 1);
        for (const QString &statement : {
                 sql(u"insert into task_alarms (objgr,tskid,grid,uid,taid,tadeleted) values (0,%1,0,1,1,0),"
                     u"(0,%1,0,1,2,1),(0,%2,0,1,1,0),(1,%3,0,1,1,0),(0,%3,0,1,1,0),(5,%4,0,1,1,0)",
                     {live, gone, inGroup1, inGroup5}),
                 sql(u"insert into task_plink (objgr,tfid,tskid,pobjgr,ptfid,ptskid,pldeleted) values "
                     u"(0,%1,%2,1,'X','Y',0),(0,%1,%3,1,'X','Y',0),(0,%1,%2,0,%1,%3,0),(2,'X','Z',0,%1,%3,0),"
                     u"(0,%1,%2,5,%5,%4,0),(0,%1,%2,1,'X','W',1)",
                     {a, live, gone, inGroup5, g5}),
                 sql(u"insert into task_ulink (objgr,tfid,tskid,grid,uid,uldeleted) values (0,%1,%2,0,1,0),"
                     u"(0,%1,%3,0,1,0)",
                     {a, live, gone}),
                 sql(u"insert into task_tupermission (objgr,tfid,tskid,grid,uid,tudeleted) values (0,%1,%2,0,1,0),"
                     u"(0,%1,%3,0,1,0)",
                     {a, live, gone}),
                 sql(u"insert into task_fupermission (objgr,tfid,grid,uid,fudeleted) values (0,%1,0,1,0),"
                     u"(0,%2,0,1,0),(1,%3,0,1,0),(0,%3,0,1,0)",
                     {a, b, c}),
                 sql(u"insert into task_attributes (objgr,tskid,attrgroup,attrid,attrdeleted) values "
                     u"(0,%1,0,'A1',0),(0,%1,0,'A2',1),(0,%2,0,'A1',0),(5,%3,0,'A1',0)",
                     {live, gone, inGroup5}),
                 sql(u"insert into task_notes (objgr,tskid,tsknotes) values (0,%1,'n'),(0,%2,'n'),(5,%3,'n')",
                     {live, gone, inGroup5}),
                 QString("insert into task_users (grid,uid,udeleted) values (0,7,1),(0,8,0)"),
                 QString("update task_types set typedeleted=1 where typeid='20040608232041750009'")})
            ASSERT_TRUE(s->Exec(statement));
    }
    int count(const char *table, const QString &where)
    {
        return s->QueryInt(sql(u"select count(*) from %1 where %2", {raw(table), raw(where)}));
    }
    // Every table of the pack rebuilt in one pass; the tables whose rebuild failed.
    QStringList pack()
    {
        TskPack::Pass pass;
        QStringList failed;
        for (const TskPack::Table &t : TskPack::kTables)
            if (!pass.rebuild(*s, t))
                failed << t.name;
        return failed;
    }
    std::unique_ptr<DbSession> s;
    QString a, b, c, g5, live, gone, inGroup1, inGroup5;
};

TEST_F(PackTest, KeepsTheRowsThatAreNotFlaggedAndBelongToNoFlaggedObjectOrFolder)
{
    struct Case {
        const char *table;
        QString where;
        int left;
    };
    const Case cases[] = {
        {"task_alarms", sql(u"objgr=0 and tskid=%1 and taid=1", {live}), 1},
        {"task_alarms", sql(u"objgr=0 and tskid=%1 and taid=2", {live}), 0}, // flagged itself
        {"task_alarms", sql(u"tskid=%1", {gone}), 0},
        {"task_alarms", sql(u"objgr=1 and tskid=%1", {inGroup1}), 0},
        // The same id in another group is another object, and group 5 is none of the pack's.
        {"task_alarms", sql(u"objgr=0 and tskid=%1", {inGroup1}), 1},
        {"task_alarms", sql(u"objgr=5 and tskid=%1", {inGroup5}), 1},
        {"task_plink", sql(u"tskid=%1 and ptskid='Y'", {live}), 1},
        {"task_plink", sql(u"tskid=%1 and ptskid='W'", {live}), 0},
        {"task_plink", sql(u"tskid=%1 and ptskid='Y'", {gone}), 0},
        {"task_plink", sql(u"ptskid=%1", {gone}), 0}, // links to a flagged object, from its group and another
        {"task_plink", sql(u"ptskid=%1", {inGroup5}), 1},
        {"task_ulink", sql(u"tskid=%1", {live}), 1},
        {"task_ulink", sql(u"tskid=%1", {gone}), 0},
        {"task_tupermission", sql(u"tskid=%1", {live}), 1},
        {"task_tupermission", sql(u"tskid=%1", {gone}), 0},
        {"task_fupermission", sql(u"tfid=%1", {a}), 1},
        {"task_fupermission", sql(u"tfid=%1", {b}), 0},
        {"task_fupermission", sql(u"objgr=1 and tfid=%1", {c}), 0},
        {"task_fupermission", sql(u"objgr=0 and tfid=%1", {c}), 1},
        {"task_attributes", sql(u"tskid=%1 and attrid='A1'", {live}), 1},
        {"task_attributes", sql(u"tskid=%1 and attrid='A2'", {live}), 0},
        {"task_attributes", sql(u"tskid=%1", {gone}), 0},
        {"task_attributes", sql(u"tskid=%1", {inGroup5}), 1},
        {"task_notes", sql(u"tskid=%1", {live}), 1},
        {"task_notes", sql(u"tskid=%1", {gone}), 0},
        {"task_notes", sql(u"tskid=%1", {inGroup5}), 1},
        {"task_tasks", sql(u"tskid=%1", {live}), 1},
        // A flagged row goes whatever its group.
        {"task_tasks", sql(u"tskid in (%1,%2,%3)", {gone, inGroup1, inGroup5}), 0},
        {"task_folders", sql(u"tfid in (%1,%2)", {a, g5}), 2},
        {"task_folders", sql(u"tfid in (%1,%2)", {b, c}), 0},
        {"task_users", "uid=8", 1},
        {"task_users", "uid=7", 0},
        {"task_types", "typeid='20040608232041750009'", 0},
    };
    const int types = count("task_types", "1");
    EXPECT_EQ(pack(), QStringList());
    for (const Case &k : cases)
        EXPECT_EQ(count(k.table, k.where), k.left) << k.table << " " << k.where.toStdString();
    EXPECT_EQ(count("task_types", "1"), types - 1);
    // A second pass finds nothing more to take.
    std::map<std::string, int> rows;
    for (const TskPack::Table &t : TskPack::kTables)
        rows[t.name] = count(t.name, "1");
    EXPECT_EQ(pack(), QStringList());
    for (const TskPack::Table &t : TskPack::kTables)
        EXPECT_EQ(count(t.name, "1"), rows[t.name]) << t.name;
}

// The definition of a table as the server gives it, with its engine's options.
QString definition(DbSession &db, const QString &table)
{
    TMySQLQuery q(db.DBConnection);
    q.SQL << sql(u"SHOW CREATE TABLE %1", {raw(table)});
    db.OpenQuery(q);
    if (q.Eof)
        return QString();
    q.Field.Index = 1;
    const QString text = q.Field.AsString();
    return text + "\n" +
           db.QueryString(sql(u"select concat_ws('|', engine, row_format, table_collation, create_options) from "
                              u"information_schema.tables where table_schema=database() and table_name=%1",
                              {table}));
}

TEST_F(PackTest, EveryTableKeepsItsOwnDefinitionAndNothingIsLeftBeside)
{
    std::map<std::string, QString> before;
    for (const TskPack::Table &t : TskPack::kTables) {
        before[t.name] = definition(*s, t.name);
        ASSERT_TRUE(before[t.name].contains("KEY")) << t.name;
        ASSERT_TRUE(before[t.name].contains("transactional=1")) << before[t.name].toStdString();
    }
    ASSERT_EQ(pack(), QStringList());
    for (const TskPack::Table &t : TskPack::kTables)
        EXPECT_EQ(definition(*s, t.name), before[t.name]) << t.name;
    EXPECT_EQ(s->QueryInt(sql(u"select count(*) from information_schema.tables where table_schema=database() and "
                              u"(table_name like %1 or table_name like %2)",
                              {QString("%") + TableCheck::kNewSuffix, QString("%") + TableCheck::kOldSuffix})),
              0);
}

// An earlier pack cut between its renames left task_alarms only under its old copy's name (with or without the
// new copy beside it): the pack gives the table its name back before it drops anything, and packs it.
TEST_F(PackTest, ATableLeftOnlyUnderItsOldCopysNameGetsItsNameBackFirst)
{
    ASSERT_EQ(pack(), QStringList());
    const int kept = count("task_alarms", "1");
    ASSERT_GT(kept, 0);
    for (bool newCopy : {false, true}) {
        SCOPED_TRACE(newCopy);
        ASSERT_TRUE(s->Exec("rename table task_alarms to task_alarms_packold"));
        if (newCopy)
            ASSERT_TRUE(s->Exec("create table task_alarms_packnew like task_alarms_packold"));
        EXPECT_EQ(pack(), QStringList());
        EXPECT_EQ(count("task_alarms", "1"), kept);
        EXPECT_EQ(s->QueryInt("select count(*) from information_schema.tables where table_schema=database() and "
                              "table_name like 'task\\_alarms\\_%'"),
                  0);
    }
}

// A table of an object's or a folder's rows that cannot be rebuilt (a view holds the name of its copy): the
// flagged owners stay, with their notes, until a pass rebuilds every table of their rows.
struct StuckCase {
    const char *name;
    const char *stuck;   // the table that cannot be rebuilt
    const char *owner;   // the table that must keep its flagged rows
    const char *flagged; // their deleted-flag column
};
class PackStuckTest : public PackTest, public ::testing::WithParamInterface<StuckCase> {};

TEST_P(PackStuckTest, TheFlaggedOwnersStayUntilEveryTableOfTheirRowsWasRebuilt)
{
    const StuckCase k = GetParam();
    // The embedded server's rebuild cannot make its copy under a name a view holds.
    const QString view = QString(k.stuck) + TableCheck::kNewSuffix;
    ASSERT_TRUE(s->Exec("create view " + view + " as select 1 as x"));
    const int owners = count(k.owner, QString(k.flagged) + "=1");
    const int notes = count("task_notes", "1");
    ASSERT_GT(owners, 0);
    EXPECT_EQ(pack(), QStringList({k.stuck, k.owner}));
    EXPECT_EQ(count(k.owner, QString(k.flagged) + "=1"), owners);
    if (QLatin1String(k.owner) == QLatin1String("task_tasks"))
        EXPECT_EQ(count("task_notes", "1"), notes);
    // The other tables are packed.
    EXPECT_EQ(count("task_users", "udeleted=1"), 0);

    ASSERT_TRUE(s->Exec("drop view " + view));
    EXPECT_EQ(pack(), QStringList());
    EXPECT_EQ(count(k.owner, QString(k.flagged) + "=1"), 0);
    EXPECT_EQ(count("task_attributes", sql(u"tskid=%1", {gone})), 0);
    EXPECT_EQ(count("task_notes", sql(u"tskid=%1", {gone})), 0);
    EXPECT_EQ(count("task_fupermission", sql(u"tfid=%1", {b})), 0);
}

INSTANTIATE_TEST_SUITE_P(Tables, PackStuckTest,
                         ::testing::Values(StuckCase{"ObjectRows", "task_attributes", "task_tasks", "tskdeleted"},
                                           StuckCase{"LinksToObjects", "task_plink", "task_tasks", "tskdeleted"},
                                           StuckCase{"FolderRights", "task_fupermission", "task_folders",
                                                     "tfdeleted"}),
                         [](const ::testing::TestParamInfo<StuckCase> &i) { return std::string(i.param.name); });

// A second program writes rows of a live object, and new objects, into a network database while the pack runs
// over it: every row whose statement the server accepted is there after the pack.
TEST(PackWithAWriter, KeepsEveryRowThatAnotherConnectionCommitted)
{
    auto admin = TestEnv::networkSession("mysql");
    if (!admin) {
        if (qEnvironmentVariableIsSet("VANTREL_TEST_NETWORK"))
            FAIL() << "no network server on port " << TestEnv::networkPort();
        GTEST_SKIP() << "no network server";
    }
    const QString n = QString("vantrelpack%1").arg(QCoreApplication::applicationPid());
    admin->Exec("DROP DATABASE IF EXISTS " + n);
    ASSERT_TRUE(admin->Exec("CREATE DATABASE " + n + " DEFAULT CHARACTER SET utf8mb4"));
    auto s = TestEnv::networkSession(n);
    ASSERT_TRUE(s && FolderFixture::loadSchema(*s));
    const QString folder = FolderFixture::addFolder(*s, 0, "00001.00002.00001.");
    const QString live = FolderFixture::addObject(*s, 0, folder, "00001.");
    auto flag = [&](int round) {
        for (int i = 0; i < 200; ++i) {
            const QString gone = FolderFixture::addObject(*s, 0, folder, QString("9%1.").arg(round * 200 + i, 4, 10, QChar('0')), 1);
            ASSERT_TRUE(s->Exec(sql(u"insert into task_alarms (objgr,tskid,grid,uid,taid,tadeleted) values (0,%1,0,1,1,0),"
                                    u"(0,%2,0,2,%3,1)",
                                    {gone, live, 100000 + round * 200 + i})));
        }
    };

    std::atomic<bool> stop{false};
    int alarmsCommitted = 0, objectsCommitted = 0; // statements of the writer that the server accepted
    int refused = 0;
    QString firstRefusal;
    std::thread writer([&] {
        mysql_thread_init();
        MYSQL *h = ClientConnect::openHere("127.0.0.1", TestEnv::networkUser(), TestEnv::networkPassword(),
                                           TestEnv::networkPort());
        if (h && mysql_select_db(h, n.toUtf8().constData()) == 0)
            for (int k = 1; !stop; ++k) {
                const QString id = QString("W%1").arg(k, 19, 10, QChar('0'));
                const QByteArray alarm = sql(u"insert into task_alarms (objgr,tskid,grid,uid,taid,tadeleted) values "
                                             u"(0,%1,0,3,%2,0)",
                                             {live, k})
                                             .toUtf8();
                const QByteArray object = sql(u"insert into task_tasks (objgr,tfid,tskid,tskpath,tsklevel,tskdeleted) "
                                              u"values (0,%1,%2,%3,1,0)",
                                              {folder, id, QString("%1.").arg(k % 80000 + 10000, 5, 10, QChar('0'))})
                                              .toUtf8();
                for (const auto &[statement, committed] :
                     {std::pair{&alarm, &alarmsCommitted}, std::pair{&object, &objectsCommitted}}) {
                    if (mysql_real_query(h, statement->constData(), statement->size()) == 0) {
                        ++*committed;
                    } else if (++refused == 1) {
                        firstRefusal = QString::fromUtf8(mysql_error(h));
                    }
                }
            }
        if (h)
            mysql_close(h);
        mysql_thread_end();
    });
    int packed = 0;
    for (int round = 0; round < 4; ++round) {
        flag(round);
        const int flagged = s->QueryInt("select count(*) from task_alarms where tadeleted=1");
        ASSERT_GT(flagged, 0);
        TskPack::Pass pass;
        for (const TskPack::Table &t : TskPack::kTables)
            pass.rebuild(*s, t);
        packed += flagged - s->QueryInt("select count(*) from task_alarms where tadeleted=1");
    }
    stop = true;
    writer.join();
    // The pack took the flagged rows away, and the writer wrote meanwhile.
    EXPECT_EQ(packed, 4 * 200);
    ASSERT_GT(alarmsCommitted, 20);
    const int alarms = s->QueryInt(sql(u"select count(*) from task_alarms where tskid=%1 and uid=3", {live}));
    const int objects = s->QueryInt("select count(*) from task_tasks where tskid like 'W%' and tskdeleted=0");
    EXPECT_EQ(alarms, alarmsCommitted);
    EXPECT_EQ(objects, objectsCommitted);
    // No write of the other connection was refused for the pack.
    EXPECT_EQ(refused, 0) << firstRefusal.toStdString();
    s.reset();
    admin->Exec("DROP DATABASE IF EXISTS " + n);
}

// A database of its own on the network server, with the schema, dropped at the end.
struct NetDatabase {
    std::unique_ptr<DbSession> admin, s;
    QString name;
    // False (the test failed or skipped) without a network server.
    bool open(const char *stem)
    {
        admin = TestEnv::networkSession("mysql");
        if (!admin) {
            if (qEnvironmentVariableIsSet("VANTREL_TEST_NETWORK"))
                ADD_FAILURE() << "no network server on port " << TestEnv::networkPort();
            return false;
        }
        name = QString("%1%2").arg(stem).arg(QCoreApplication::applicationPid());
        admin->Exec("DROP DATABASE IF EXISTS " + name);
        if (!admin->Exec("CREATE DATABASE " + name + " DEFAULT CHARACTER SET utf8mb4"))
            return false;
        s = TestEnv::networkSession(name);
        return s && FolderFixture::loadSchema(*s);
    }
    // A connection of the client library on the calling thread (which called mysql_thread_init).
    MYSQL *raw() const
    {
        MYSQL *h = ClientConnect::openHere("127.0.0.1", TestEnv::networkUser(), TestEnv::networkPassword(),
                                           TestEnv::networkPort());
        if (h && mysql_select_db(h, name.toUtf8().constData()) != 0) {
            mysql_close(h);
            return nullptr;
        }
        return h;
    }
    ~NetDatabase()
    {
        s.reset();
        if (admin)
            admin->Exec("DROP DATABASE IF EXISTS " + name);
    }
};

int queryInt(MYSQL *h, const QString &statement)
{
    const QByteArray q = statement.toUtf8();
    if (mysql_real_query(h, q.constData(), q.size()) != 0)
        return -1;
    MYSQL_RES *r = mysql_store_result(h);
    MYSQL_ROW row = r ? mysql_fetch_row(r) : nullptr;
    const int n = row && row[0] ? atoi(row[0]) : -1;
    if (r)
        mysql_free_result(r);
    return n;
}

// The connections of the database waiting for a table's lock.
int waitingForLocks(MYSQL *h, const QString &database)
{
    return queryInt(h, sql(u"select count(*) from information_schema.processlist where db=%1 and state like "
                           u"'Waiting for table%%lock'",
                           {database}));
}

// The pack asks for task_alarms while another connection holds it, and a member's write of an alarm queues
// behind the pack: the write waits out the rebuild and lands in the rebuilt table (it was refused with "doesn't
// exist", or the pack deadlocked, while the table was renamed in two steps).
TEST(PackAmongOthers, AWriteQueuedBehindThePackLandsInTheRebuiltTable)
{
    NetDatabase d;
    if (!d.open("vantrelpackq"))
        return;
    const QString folder = FolderFixture::addFolder(*d.s, 0, "00001.00002.00001.");
    const QString live = FolderFixture::addObject(*d.s, 0, folder, "00001.");
    const QString gone = FolderFixture::addObject(*d.s, 0, folder, "00002.", 1);
    ASSERT_TRUE(d.s->Exec(sql(u"insert into task_alarms (objgr,tskid,grid,uid,taid,tadeleted) values (0,%1,0,1,1,0),"
                              u"(0,%2,0,1,2,0)",
                              {live, gone})));
    std::atomic<int> held{0};
    std::atomic<bool> sawBoth{false};
    QString refusal = "not written";
    std::thread holder([&] {
        mysql_thread_init();
        if (MYSQL *h = d.raw()) {
            if (mysql_query(h, "LOCK TABLES task_alarms READ") == 0) {
                held = 1;
                // Held until both the pack and the writer wait for the table.
                QElapsedTimer t;
                t.start();
                while (waitingForLocks(h, d.name) < 2 && t.elapsed() < 30000)
                    QThread::msleep(10);
                sawBoth = waitingForLocks(h, d.name) >= 2;
                mysql_query(h, "UNLOCK TABLES");
            }
            mysql_close(h);
        }
        held = 2;
        mysql_thread_end();
    });
    std::thread writer([&] {
        mysql_thread_init();
        if (MYSQL *h = d.raw()) {
            QElapsedTimer t;
            t.start();
            while (held == 0 && t.elapsed() < 30000)
                QThread::msleep(5);
            while (held == 1 && waitingForLocks(h, d.name) < 1 && t.elapsed() < 30000)
                QThread::msleep(5);
            const QByteArray q =
                sql(u"insert into task_alarms (objgr,tskid,grid,uid,taid,tadeleted) values (0,%1,0,1,3,0)", {live})
                    .toUtf8();
            refusal = mysql_real_query(h, q.constData(), q.size()) == 0 ? QString() : QString(mysql_error(h));
            mysql_close(h);
        }
        mysql_thread_end();
    });
    while (held == 0)
        QThread::msleep(5);
    TskPack::Pass pass;
    QStringList failed;
    for (const TskPack::Table &t : TskPack::kTables)
        if (!pass.rebuild(*d.s, t))
            failed << t.name;
    holder.join();
    writer.join();
    ASSERT_TRUE(sawBoth) << "the pack and the writer did not both wait for the table";
    EXPECT_EQ(refusal, QString());
    EXPECT_EQ(failed, QStringList());
    EXPECT_EQ(d.s->QueryInt(sql(u"select count(*) from task_alarms where tskid=%1", {live})), 2);
    EXPECT_EQ(d.s->QueryInt(sql(u"select count(*) from task_alarms where tskid=%1", {gone})), 0);
}

// The pack's connection is cut (as when its program is killed) after each of its statements in turn: every
// table of the pack is there under its name with its live rows, before any repair runs (a cut between the two
// renames of a table left it only under its old copy's name).
TEST(PackAmongOthers, AConnectionCutAfterAnyStatementLeavesEveryTableWithItsName)
{
    NetDatabase d;
    if (!d.open("vantrelpackcut"))
        return;
    const QString folder = FolderFixture::addFolder(*d.s, 0, "00001.00002.00001.");
    const QString live = FolderFixture::addObject(*d.s, 0, folder, "00001.");
    const QString gone = FolderFixture::addObject(*d.s, 0, folder, "00002.", 1);
    ASSERT_TRUE(d.s->Exec(sql(u"insert into task_alarms (objgr,tskid,grid,uid,taid,tadeleted) values (0,%1,0,1,1,0),"
                              u"(0,%2,0,1,2,0)",
                              {live, gone})));
    const int objects = d.s->QueryInt("select count(*) from task_tasks where tskdeleted=0");
    const int types = d.s->QueryInt("select count(*) from task_types where typedeleted=0");
    int cuts = 0;
    for (int cut = 1; cut < 200; ++cut) {
        SCOPED_TRACE(cut);
        auto s = TestEnv::networkSession(d.name);
        ASSERT_TRUE(s);
        const int id = s->QueryInt("select connection_id()");
        int n = 0;
        bool wasCut = false;
        TskPack::Pass pass;
        pass.afterStatement = [&] {
            if (++n == cut && !wasCut) {
                wasCut = true;
                d.admin->Exec(QString("KILL CONNECTION %1").arg(id));
            }
        };
        for (const TskPack::Table &t : TskPack::kTables)
            if (!pass.rebuild(*s, t) && wasCut)
                break;
        s.reset();
        auto check = TestEnv::networkSession(d.name);
        ASSERT_TRUE(check);
        for (const TskPack::Table &t : TskPack::kTables)
            EXPECT_EQ(check->QueryInt(sql(u"select count(*) from information_schema.tables where table_schema=%1 "
                                          u"and table_name=%2",
                                          {d.name, QString(t.name)})),
                      1)
                << t.name;
        EXPECT_EQ(check->QueryInt("select count(*) from task_tasks where tskdeleted=0"), objects);
        EXPECT_EQ(check->QueryInt("select count(*) from task_types where typedeleted=0"), types);
        EXPECT_EQ(check->QueryInt(sql(u"select count(*) from task_alarms where tskid=%1", {live})), 1);
        if (!wasCut)
            break; // the pass ran through: it was cut after every statement once
        ++cuts;
    }
    EXPECT_GT(cuts, 20);
}

} // namespace
