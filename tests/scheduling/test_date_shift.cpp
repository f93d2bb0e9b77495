// The subtree date shift written by groups of equal dates: the parents rolled up from the rows it read as
// from the table, and an UPDATE refused half-way that writes every other leaf once.
#include "DateShift.h"
#include "DbHooks.h"
#include "RepairNotice.h"
#include "RollUp.h"
#include "SchemaFixture.h"
#include "ShellFixture.h"
#include "TaskRows.h"
#include "Tmysqlqueryunit.h"

#include <gtest/gtest.h>

namespace {

const QString kA = "R0000000000000000011", kB = "R0000000000000000012";
const char *kDates = "concat_ws('/', ifnull(tskpdateb,'-'), ifnull(tskptimeb,'-'), ifnull(tskpdatee,'-'), "
                     "ifnull(tskptimee,'-'), tsklmuid)";

class DateShiftGroups : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = ShellFixture::schemaSession();
        ShellFixture::addFolder(*db, 0, kA, "00001.00002.00011.");
        ShellFixture::addFolder(*db, 0, kB, "00001.00002.00012.");
        ASSERT_TRUE(cal.ParseCalendar());
        s.objgr = 0;
        s.uid = 7;
    }
    DateShift::Result shift(const QString &tfid, const QString &path, int days,
                            const std::function<void(const DateShift::Written &)> &rollUp)
    {
        return DateShift::shiftSubtree(*db, cal, 0, tfid, path, days, 7, RollUp::stampNow(), rollUp);
    }
    QStringList leafPaths(const QString &tfid, const QString &top)
    {
        TMySQLQuery q(db->DBConnection);
        q.SQL << SqlText::sql(u"select tskpath from task_tasks where tfid=%1 and tskpath like %2 and tskhaschildren=0 "
                              u"and tskdeleted=0",
                              {tfid, top + u'%'});
        db->OpenQuery(q);
        QStringList paths;
        for (; !q.Eof; q.Next())
            paths << q.FieldByName("tskpath").AsString();
        return paths;
    }
    std::unique_ptr<DbSession> db;
    TWorkCalendar cal;
    RollUp::TSettings s;
};

} // namespace

// The same tree in two folders, each shifted by two working days: the parents of one rolled up from the rows
// the shift read, of the other from the table read again. A leaf that has children of its own is read again.
TEST_F(DateShiftGroups, RollUpFromTheRowsReadMatchesTheRollUpOverTheTable)
{
    const QString p = "tskhaschildren=1";
    const std::vector<std::pair<QString, QString>> tree = {
        {"00002.", p + ", tskpdateb='2001-01-01', tskpdatee='2001-01-02'"},
        {"00002.00002.", "tskpdateb='2024-03-01', tskpdatee='2024-03-04'"},
        {"00002.00001.", p}, // the shifted subtree
        {"00002.00001.00001.", p},
        {"00002.00001.00001.00001.", "tskpdateb='2024-03-05', tskptimeb='09:00:00', tskpdatee='2024-03-08'"},
        {"00002.00001.00001.00002.", "tskpdateb='2024-03-05', tskptimeb='08:00:00', tskpdatee='2024-03-09', "
                                     "tskptimee='17:00:00'"},
        {"00002.00001.00001.00003.", "tskpdateb='2024-03-05', tskptimeb='09:00:00', tskpdatee='2024-03-08'"},
        {"00002.00001.00002.", p},
        {"00002.00001.00002.00001.", "tskpdateb='2024-04-01', tskpdatee='2024-04-09', tskstatusid='" +
                                         TaskRows::kPostponed + "'"},
        {"00002.00001.00002.00002.", "tskpdatee='2024-04-02'"},
        {"00002.00001.00002.00003.", "tskpdateb='2024-04-01', tskpdatee='2024-04-03', tskstatusid=NULL"},
        {"00002.00001.00002.00004.", "tskpdateb='2024-04-06'"}, // no end: the parent's end is emptied
        {"00002.00001.00003.", p + ", tskpdateb='2024-01-01'"}, // no live child
        {"00002.00001.00003.00001.", "tskpdateb='2024-07-01', tskdeleted=1"},
        {"00002.00001.00004.", "tskpdateb='2024-02-01', tskpdatee='2024-02-03'"},
    };
    const std::vector<std::pair<QString, QString>> leafWithChildren = {
        {"00002.00001.00005.", "tskpdateb='2023-01-02', tskpdatee='2023-01-03'"},
        {"00002.00001.00005.00001.", "tskpdateb='2024-06-03', tskpdatee='2024-06-05'"},
    };
    for (const bool sound : {true, false}) {
        SCOPED_TRACE(sound ? "sound tree" : "a leaf with children");
        db->ExecSQL("delete from task_tasks");
        std::vector<std::pair<QString, QString>> rows = tree;
        if (!sound)
            rows.insert(rows.end(), leafWithChildren.begin(), leafWithChildren.end());
        QStringList a, b;
        for (const auto &[path, set] : rows) {
            a << TaskRows::add(*db, kA, path, set);
            b << TaskRows::add(*db, kB, path, set);
        }
        bool grouped = false;
        shift(kA, "00002.00001.", 2, [&](const DateShift::Written &w) {
            grouped = !w.subtree.empty();
            DateShift::rollUpWritten(*db, s, kA, "00002.00001.", w);
        });
        EXPECT_TRUE(grouped);
        shift(kB, "00002.00001.", 2, [&](const DateShift::Written &) {
            RollUp::rollUpSubtreePlanDates(*db, s, kB, "00002.00001.", leafPaths(kB, "00002.00001."));
        });
        for (int i = 0; i < int(rows.size()); ++i)
            EXPECT_EQ(TaskRows::get(*db, a[i], kDates).toStdString(), TaskRows::get(*db, b[i], kDates).toStdString()) << qPrintable(rows[i].first);
        EXPECT_EQ(TaskRows::get(*db, a[3], kDates).toStdString(), "2024-03-07/08:00:00/2024-03-13/17:00:00/7");
        EXPECT_EQ(TaskRows::get(*db, a[7], kDates).toStdString(), "2024-04-10/-/-/-/7");
    }
}

// Leaves whose new dates are the old dates of the next: an UPDATE refused at the last leaf has written some
// of them already, and the rest are written one by one, none twice; the refused leaf keeps its alarm.
TEST_F(DateShiftGroups, UpdateRefusedHalfWayWritesEveryOtherLeafOnce)
{
    TaskRows::add(*db, kA, "00001.", "tskhaschildren=1");
    const QString first = TaskRows::add(*db, kA, "00001.00001.", "tskpdateb='2024-03-04', tskpdatee='2024-03-05'");
    const QString second = TaskRows::add(*db, kA, "00001.00002.", "tskpdateb='2024-03-05', tskpdatee='2024-03-06'");
    const QString last = TaskRows::add(*db, kA, "00001.00003.", "tskpdateb='2024-03-06', tskpdatee='2024-03-07'");
    for (const QString &id : {first, last})
        ASSERT_TRUE(db->Exec(SqlText::sql(u"insert into task_alarms (objgr,tskid,grid,uid,taid,taevent,tadate,tatime,"
                                          u"tastatus,tadeleted) values (0,%1,0,0,1,0,'2024-03-05','08:00:00',0,0)",
                                          {id})));
    ASSERT_TRUE(db->Exec("CREATE TRIGGER keep_last BEFORE UPDATE ON task_tasks FOR EACH ROW BEGIN IF OLD.tskid='" +
                         last + "' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='busy'; END IF; END"));
    const DateShift::Result r = shift(kA, "00001.", 1, nullptr);
    EXPECT_EQ(r.leaves, 2);
    const char *dates = "concat(tskpdateb, ' ', tskpdatee)";
    EXPECT_EQ(TaskRows::get(*db, first, dates).toStdString(), "2024-03-05 2024-03-06");
    EXPECT_EQ(TaskRows::get(*db, second, dates).toStdString(), "2024-03-06 2024-03-07");
    EXPECT_EQ(TaskRows::get(*db, last, dates).toStdString(), "2024-03-06 2024-03-07");
    auto alarm = [&](const QString &id) {
        return db->QueryString(SqlText::sql(u"select tadate from task_alarms where tskid=%1", {id}));
    };
    EXPECT_EQ(alarm(first).toStdString(), "2024-03-06");
    EXPECT_EQ(alarm(last).toStdString(), "2024-03-05");
    EXPECT_EQ(db->QueryInt("select count(*) from task_properties where objgr=1000 and objid>=400000"), 0);
}

namespace {

const QString kJournal = "select count(*) from task_properties where objgr=1000 and objid between 400000 and 400999";

std::unique_ptr<DbSession> member(const QString &name)
{
    auto m = std::make_unique<DbSession>();
    m->DBUser = "root";
    m->DBName = name;
    EXPECT_TRUE(m->Open());
    return m;
}

// A subtree of two leaves (one with an alarm) under two parents; the dates of every row and alarm.
struct SmallTree {
    DbSession &db;
    QString leaf;
    void make()
    {
        db.ExecSQL("delete from task_tasks");
        db.ExecSQL("delete from task_alarms");
        db.ExecSQL("delete from task_properties where objgr=1000 and objid between 400000 and 400999");
        TaskRows::add(db, kA, "00002.", "tskhaschildren=1, tskpdateb='2024-03-05', tskpdatee='2024-03-08'");
        TaskRows::add(db, kA, "00002.00001.", "tskhaschildren=1, tskpdateb='2024-03-05', tskpdatee='2024-03-08'");
        leaf = TaskRows::add(db, kA, "00002.00001.00001.", "tskpdateb='2024-03-05', tskpdatee='2024-03-06'");
        TaskRows::add(db, kA, "00002.00001.00002.", "tskpdateb='2024-03-07', tskpdatee='2024-03-08'");
        EXPECT_TRUE(db.Exec("insert into task_alarms (objgr,tskid,grid,uid,taid,tadeleted,tadate) values (0,'" + leaf +
                            "',0,0,0,0,'2024-03-05')"));
    }
    QString state()
    {
        QStringList out = SchemaFixture::rows(db, QString("select tskpath, %1 from task_tasks order by tskpath").arg(kDates));
        out << SchemaFixture::rows(db, "select tadate from task_alarms");
        return out.join(' ');
    }
};

} // namespace

// A shift cut short at each of its statements, as a killed member's connection leaves it (what it sent stays,
// nothing after it): the repair of the next start leaves the leaves, their alarms and their parents as before
// the shift or as after it, and no journal.
TEST_F(DateShiftGroups, CutAtEveryStatementTheRepairLeavesItBeforeOrAfter)
{
    SmallTree t{*db, {}};
    auto run = [&](int allowed) {
        auto m = member(db->DBName);
        int sent = 0;
        const void *cut = m.get();
        DbHooks::setStatementGate([&](const void *session, const QString &) { return session != cut || allowed < 0 || sent++ < allowed; });
        DateShift::shiftSubtree(*m, cal, 0, kA, "00002.00001.", 2, 7, RollUp::stampNow(), [&](const DateShift::Written &w) {
            DateShift::rollUpWritten(*m, s, kA, "00002.00001.", w);
        });
        DbHooks::setStatementGate({});
        m->Close();
        return sent;
    };
    t.make();
    const QString before = t.state();
    const int statements = [&] {
        auto m = member(db->DBName);
        int sent = 0;
        const void *counted = m.get();
        DbHooks::setStatementGate([&](const void *session, const QString &) { sent += session == counted; return true; });
        DateShift::shiftSubtree(*m, cal, 0, kA, "00002.00001.", 2, 7, RollUp::stampNow(), [&](const DateShift::Written &w) {
            DateShift::rollUpWritten(*m, s, kA, "00002.00001.", w);
        });
        DbHooks::setStatementGate({});
        return sent;
    }();
    const QString after = t.state();
    ASSERT_NE(before, after); // the shift really moves the leaves, the alarm and the parents
    ASSERT_GT(statements, 4);
    for (int n = 0; n < statements; ++n) {
        SCOPED_TRACE(n);
        t.make();
        run(n);
        RepairNotice::take();
        DateShift::repairInterruptedShifts(*db);
        const QString now = t.state();
        EXPECT_TRUE(now == before || now == after) << now.toStdString() << "\nbefore " << before.toStdString()
                                                   << "\nafter  " << after.toStdString();
        EXPECT_EQ(db->QueryInt(kJournal), 0);
    }
}

// Another connection's repair while a shift rolls its parents up (its journal kept until then) leaves that
// journal to its owner: nothing repaired or told; the owner drops its own journal after its roll-up.
TEST_F(DateShiftGroups, ARepairLeavesAnotherConnectionsRunningShiftAlone)
{
    SmallTree t{*db, {}};
    t.make();
    auto other = member(db->DBName);
    RepairNotice::take();
    int during = -1, repaired = 0;
    const DateShift::Result r = shift(kA, "00002.00001.", 2, [&](const DateShift::Written &w) {
        during = other->QueryInt(kJournal);
        EXPECT_TRUE(DateShift::repairGroup(*other, 0, &repaired));
        EXPECT_EQ(DateShift::repairInterruptedShifts(*other), 0);
        EXPECT_EQ(other->QueryInt(kJournal), during);
        DateShift::rollUpWritten(*db, s, kA, "00002.00001.", w);
    });
    EXPECT_EQ(r.leaves, 2);
    EXPECT_GT(during, 0);
    EXPECT_EQ(repaired, 0);
    EXPECT_TRUE(RepairNotice::take().isEmpty());
    EXPECT_EQ(db->QueryInt(kJournal), 0);
    EXPECT_EQ(TaskRows::get(*db, t.leaf, kDates).toStdString(), "2024-03-07/-/2024-03-11/-/7");
}
