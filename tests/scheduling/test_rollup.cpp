// Roll-ups over a fixture tree: three levels, deleted, postponed and done children, NULL dates and times, mixed
// duration units; the exact values stored, and no write when nothing changed.
#include "DbHooks.h"
#include "RollUp.h"
#include "ShellFixture.h"
#include "TaskRows.h"
#include "TestEnv.h"

#include <functional>
#include <gtest/gtest.h>

using namespace TaskRows;

namespace {

const QString kFolder = "R0000000000000000001";
const QString k0 = "20020707232340300001", k40 = "20020707232751010009", k50 = "20020707232758700010",
              k80 = "20020707232817080013", k100 = "20020707232351760002", k12 = "20041104140919440024";
// Priorities by sort order.
const QString kPrio1 = "20051101000300000002", kPrio3 = "20051101000300000004", kPrio5 = "20051101000300000006",
              kPrio6 = "20051101000300000007";

class RollUps : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = ShellFixture::schemaSession();
        ShellFixture::addFolder(*db, 0, kFolder, "00001.00002.00001.");
        progress = progressTable(*db);
        priorities = priorityTable(*db);
        s.objgr = 0;
        s.uid = 7;
        s.progressResultIds = &progress;
        s.priorityIds = &priorities;
        s.priorityRollUp = true;
    }
    QString add(const QString &path, const QString &set) { return TaskRows::add(*db, kFolder, path, set); }
    QString get(const QString &id, const char *column) { return TaskRows::get(*db, id, column); }
    int writes() { return db->QueryInt("select count(*) from task_tasks where tsklmuid=7"); }
    std::unique_ptr<DbSession> db;
    std::array<QString, 101> progress;
    std::array<QString, 100> priorities;
    RollUp::TSettings s;
};

} // namespace

TEST_F(RollUps, DriverOverAThreeLevelTree)
{
    const QString a = add("00001.", "tskhaschildren=1, tskpdatee='2024-12-31', tskftimee='10:00:00', tskpriorityid='" + kPrio6 + "'");
    const QString b = add("00001.00001.", "tskhaschildren=1, tskfdatee='2024-03-20', tskftimee='18:00:00', tskresultid='" + k0 + "'");
    // Two days at 8 hours, half done; four hours, nothing done; a done child that adds nothing but its priority.
    const QString c1 = add("00001.00001.00001.",
                           "tskpdateb='2024-03-05', tskptimeb='09:00:00', tskpdatee='2024-03-10', tskptimee='17:00:00', "
                           "tskfdateb='2024-03-06', tskftimeb='08:00:00', tskpduration=2, tskpdurunitsid=2, tskpdurunitsmul=8, "
                           "tskresultid='" + k50 + "', tskfduration=1.5, tskfdurunitsid=2, tskfdurunitsmul=8, tskpcost=100.5, "
                           "tskfcost=10, tskpriorityid='" + kPrio3 + "'");
    const QString c2 = add("00001.00001.00002.",
                           "tskpdateb='2024-03-01', tskpdatee='2024-03-10', tskptimee='12:00:00', tskfdateb='2024-03-06', "
                           "tskftimeb='07:30:00', tskfdatee='2024-03-09', tskpduration=4, tskresultid='" + k0 + "', "
                           "tskfduration=30, tskfdurunitsid=0, tskfdurunitsmul=" + SqlText::number(1.0 / 60) + ", tskpcost=200.25, tskfcost=0.1, "
                           "tskpriorityid='" + kPrio5 + "'");
    const QString c5 = add("00001.00001.00005.",
                           "tskstatusid='" + kDone + "', tskpdateb='2024-03-06', tskpdatee='2024-03-09', "
                           "tskfdateb='2024-03-07', tskfdatee='2024-03-08', tskpduration=0, tskresultid='" + k100 + "', "
                           "tskfcost=0.2, tskpriorityid='" + kPrio1 + "'");
    // Left out of everything: a deleted child; out of dates and sums: postponed and cancelled ones.
    add("00001.00001.00003.", "tskdeleted=1, tskpdateb='2024-01-01', tskpdatee='2025-01-01', tskpduration=100, "
                              "tskresultid='" + k100 + "', tskpcost=1000, tskpriorityid='" + kPrio1 + "'");
    add("00001.00001.00004.", "tskstatusid='" + kPostponed + "', tskpdateb='2024-01-01', tskpdatee='2025-01-01', "
                              "tskpduration=100, tskresultid='" + k100 + "', tskpcost=500");
    add("00001.00001.00006.", "tskstatusid='" + kCancelled + "', tskfdateb='2024-01-01', tskfdatee='2025-01-01', tskfcost=900");
    // One week at 40 hours, done to the end, with no plan end and no fact begin.
    const QString d = add("00001.00002.", "tskpdateb='2024-03-05', tskptimeb='10:00:00', tskpduration=1, "
                                          "tskpdurunitsid=3, tskpdurunitsmul=40, tskresultid='" + k100 + "', "
                                          "tskfduration=2, tskpcost=50, tskfcost=5, tskpriorityid='" + kPrio6 + "'");

    EXPECT_TRUE(RollUp::rollUpTskAncestors(*db, s, kFolder, "00001.00001.00001."));

    // B from C1, C2 and C5.
    EXPECT_EQ(get(b, "tskpdateb"), "2024-03-01");
    EXPECT_EQ(get(b, "tskptimeb"), ""); // the time of the earliest day only
    EXPECT_EQ(get(b, "tskpdatee"), "2024-03-10");
    EXPECT_EQ(get(b, "tskptimee"), "17:00:00");
    EXPECT_EQ(get(b, "tskfdateb"), "2024-03-06");
    EXPECT_EQ(get(b, "tskftimeb"), "07:30:00");
    EXPECT_EQ(get(b, "tskfdatee"), ""); // C1 has no fact end
    EXPECT_EQ(get(b, "tskftimee"), "");
    EXPECT_EQ(get(b, "tskpduration"), "20");
    EXPECT_EQ(get(b, "tskpdurunitsid"), "1");
    EXPECT_EQ(get(b, "tskpdurunitsmul"), "1");
    EXPECT_EQ(get(b, "tskresultid"), k40); // 8 of 20 hours
    EXPECT_EQ(get(b, "tskfduration"), "12.5");
    EXPECT_EQ(get(b, "tskfdurunitsmul"), "1");
    EXPECT_EQ(get(b, "tskpcost"), "300.75");
    EXPECT_EQ(get(b, "tskfcost"), "10.3");
    EXPECT_EQ(get(b, "tskpriorityid"), kPrio3); // the done child's priority does not count
    EXPECT_EQ(get(b, "tsklmuid"), "7");
    EXPECT_NE(get(b, "tsklastmodifyed"), "20050101000000");

    // A from B and D.
    EXPECT_EQ(get(a, "tskpdateb"), "2024-03-01");
    EXPECT_EQ(get(a, "tskpdatee"), ""); // D has no plan end
    EXPECT_EQ(get(a, "tskptimee"), "");
    EXPECT_EQ(get(a, "tskfdateb"), "2024-03-06");
    EXPECT_EQ(get(a, "tskftimeb"), "07:30:00");
    EXPECT_EQ(get(a, "tskfdatee"), "");
    EXPECT_EQ(get(a, "tskftimee"), "10:00:00"); // an empty fact end date: nothing written
    EXPECT_EQ(get(a, "tskpduration"), "60");
    EXPECT_EQ(get(a, "tskresultid"), k80); // (8 + 40) of 60 hours
    EXPECT_EQ(get(a, "tskfduration"), "14.5");
    EXPECT_EQ(get(a, "tskpcost"), "350.75");
    EXPECT_EQ(get(a, "tskfcost"), "15.3");
    EXPECT_EQ(get(a, "tskpriorityid"), kPrio3);
    // The children themselves are not recomputed.
    for (const QString &id : {c1, c2, c5, d})
        EXPECT_EQ(get(id, "tsklmuid"), "0");

    // Nothing changed: no statement writes.
    db->ExecSQL("update task_tasks set tsklmuid=0");
    EXPECT_FALSE(RollUp::rollUpTskAncestors(*db, s, kFolder, "00001.00001.00001."));
    EXPECT_EQ(writes(), 0);
    // A task at level 1 has no ancestor; another module reads nothing.
    EXPECT_FALSE(RollUp::rollUpTskAncestors(*db, s, kFolder, "00001."));
    db->ExecSQL("update task_tasks set tskpcost=1 where tskpath='00001.00001.00001.'");
    RollUp::TSettings contacts = s;
    contacts.objgr = 1;
    contacts.costRollUp = false;
    EXPECT_FALSE(RollUp::rollUpTskAncestors(*db, contacts, kFolder, "00001.00001.00001."));
    EXPECT_FALSE(RollUp::rollUpPCost(*db, contacts, kFolder, "00001.00001.00001."));
    EXPECT_EQ(get(b, "tskpcost"), "300.75");
}

TEST_F(RollUps, PlanWalksStopAtTheFirstUnchangedAncestor)
{
    const QString a = add("00001.", "tskhaschildren=1, tskpdateb='2030-01-01', tskfdateb='2030-01-01'");
    const QString b = add("00001.00001.", "tskhaschildren=1, tskpdateb='2024-03-01', tskfdateb='2024-03-01'");
    add("00001.00001.00001.", "tskpdateb='2024-03-01', tskfdateb='2024-03-01'");
    // The parent already holds the plan begin: the grandparent stays out of step. The fact walk goes on.
    EXPECT_FALSE(RollUp::rollUpPDB(*db, s, kFolder, "00001.00001.00001."));
    EXPECT_EQ(get(a, "tskpdateb"), "2030-01-01");
    EXPECT_TRUE(RollUp::rollUpFDB(*db, s, kFolder, "00001.00001.00001."));
    EXPECT_EQ(get(a, "tskfdateb"), "2024-03-01");
    // Passing the parent's path with one more segment recomputes the parent's parent first.
    EXPECT_TRUE(RollUp::rollUpPDB(*db, s, kFolder, "00001.00001."));
    EXPECT_EQ(get(a, "tskpdateb"), "2024-03-01");
    // A parent without counted children loses its dates.
    db->ExecSQL("update task_tasks set tskdeleted=1 where tskpath='00001.00001.00001.'");
    EXPECT_TRUE(RollUp::rollUpPDB(*db, s, kFolder, "00001.00001.00001."));
    EXPECT_EQ(get(b, "tskpdateb"), "");
}

TEST_F(RollUps, PercentageThatNoEntryHoldsIsWrittenOnce)
{
    const QString a = add("00001.", "tskhaschildren=1");
    add("00001.00001.", "tskpduration=10, tskresultid='" + k50 + "'");
    add("00001.00002.", "tskpduration=30, tskresultid='" + k0 + "'");
    // A child without a live result counts in neither plan sum.
    add("00001.00003.", "tskpduration=99");
    EXPECT_TRUE(RollUp::rollUpPDuration(*db, s, kFolder, "00001.00001."));
    EXPECT_EQ(get(a, "tskpduration"), "40");
    EXPECT_EQ(get(a, "tskresultid"), k12); // 12.5 truncated
    EXPECT_FALSE(RollUp::rollUpPDuration(*db, s, kFolder, "00001.00001."));
    // A parent of 2.5 days at 8 hours over 20 hours keeps its unit.
    const QString p = add("00002.", "tskhaschildren=1, tskpduration=2.5, tskpdurunitsid=2, tskpdurunitsmul=8, tskresultid='" + k0 + "'");
    add("00002.00001.", "tskpduration=20, tskresultid='" + k0 + "'");
    EXPECT_FALSE(RollUp::rollUpPDuration(*db, s, kFolder, "00002.00001."));
    EXPECT_EQ(get(p, "tskpdurunitsid"), "2");
}

TEST_F(RollUps, StartStatusAndPriorityRules)
{
    const QString g2 = add("00001.", "tskhaschildren=1");
    const QString g1 = add("00001.00001.", "tskhaschildren=1, tskstatusid='" + kHandBegin + "'");
    const QString p = add("00001.00001.00001.", "tskhaschildren=1, tskstatusid='" + kHandBegin + "'");
    add("00001.00001.00001.00001.", "tskstatusid='" + kAutoBegin + "'");
    EXPECT_TRUE(RollUp::rollUpStartStatus(*db, s, kFolder, "00001.00001.00001.00001."));
    EXPECT_EQ(get(p, "tskstatusid"), kAutoBegin);
    EXPECT_EQ(get(g1, "tskstatusid"), kAutoBegin);
    EXPECT_EQ(get(g2, "tskstatusid"), kExecution);
    EXPECT_FALSE(RollUp::rollUpStartStatus(*db, s, kFolder, "00001.00001.00001.00001."));

    // Priority: switched off reads nothing; no active child with a priority keeps the parent's own.
    db->ExecSQL("update task_tasks set tskpriorityid='" + kPrio6.toLatin1() + "' where tskpath='00001.00001.00001.00001.'");
    s.priorityRollUp = false;
    EXPECT_FALSE(RollUp::rollUpPriority(*db, s, kFolder, "00001.00001.00001.00001."));
    s.priorityRollUp = true;
    EXPECT_TRUE(RollUp::rollUpPriority(*db, s, kFolder, "00001.00001.00001.00001."));
    EXPECT_EQ(get(p, "tskpriorityid"), kPrio6);
    db->ExecSQL("update task_tasks set tskstatusid='" + kDone.toLatin1() + "' where tskpath='00001.00001.00001.00001.'");
    db->ExecSQL("update task_tasks set tskpriorityid='" + kPrio1.toLatin1() + "' where tskpath='00001.00001.00001.'");
    // p has no active child and keeps its own; its parent takes it from p, which is in auto start.
    EXPECT_TRUE(RollUp::rollUpPriority(*db, s, kFolder, "00001.00001.00001.00001."));
    EXPECT_EQ(get(p, "tskpriorityid"), kPrio1);
    EXPECT_EQ(get(g1, "tskpriorityid"), kPrio1);
}

TEST_F(RollUps, CostsOfAnotherGroupCountEveryChild)
{
    const QString folder = "R0000000000000000002";
    ShellFixture::addFolder(*db, 1, folder, "00001.00002.00001.");
    auto contact = [&](const QString &path, const QString &set) {
        const QString id = TaskRows::add(*db, kFolder, path, set);
        db->ExecSQL("update task_tasks set objgr=1, tfid='" + folder.toLatin1() + "' where tskid='" + id.toLatin1() + "'");
        return id;
    };
    const QString p = contact("00001.", "tskpcost=0");
    contact("00001.00001.", "tskstatusid='" + kPostponed + "', tskpcost=2");
    contact("00001.00002.", "tskstatusid=NULL, tskpcost=3");
    RollUp::TSettings c = s;
    c.objgr = 1;
    c.costRollUp = true;
    EXPECT_TRUE(RollUp::rollUpPCost(*db, c, folder, "00001.00001."));
    EXPECT_EQ(db->QueryString("select tskpcost from task_tasks where objgr=1 and tskid='" + p.toLatin1() + "'"), "5");
    EXPECT_FALSE(RollUp::rollUpPDuration(*db, c, folder, "00001.00001."));
}

// The one roll-up of a subtree shift leaves every row as the leaf-by-leaf walks do, the parent left out of
// step above an unchanged ancestor included, and writes only rows that changed.
TEST_F(RollUps, SubtreeRollUpMatchesTheWalksOfEachLeaf)
{
    const QString kOther = "R0000000000000000002";
    ShellFixture::addFolder(*db, 0, kOther, "00001.00002.00002.");
    const QString p = "tskhaschildren=1";
    const std::vector<std::pair<QString, QString>> tree = {
        {"00002.", "tskpdateb='2024-01-01', tskpdatee='2024-01-02'"},
        {"00003.", p + ", tskpdateb='2001-01-01', tskpdatee='2001-01-02'"}, // out of step, above an unchanged top
        {"00003.00001.", p + ", tskpdateb='2024-04-01', tskpdatee='2024-04-30'"}, // the top: unchanged
        {"00003.00001.00001.", "tskpdateb='2024-04-01', tskpdatee='2024-04-30'"},
        {"00004.", p + ", tskpdateb='2001-01-01', tskpdatee='2001-01-02'"},
        {"00004.00001.", p}, // the top: changes
        {"00004.00001.00001.", p + ", tskpdateb='2001-01-01'"},
        {"00004.00001.00001.00001.", "tskpdateb='2024-03-05', tskptimeb='09:00:00', tskpdatee='2024-03-08'"},
        {"00004.00001.00001.00002.", "tskpdateb='2024-03-05', tskptimeb='08:00:00', tskpdatee='2024-03-08', "
                                     "tskptimee='17:00:00'"},
        {"00004.00001.00002.", "tskpdateb='2024-02-01', tskpdatee='2024-02-03'"},
        {"00004.00001.00003.", p},
        {"00004.00001.00003.00001.", "tskpdateb='2024-05-01', tskpdatee='2024-05-09', tskstatusid='" + kPostponed + "'"},
        {"00004.00001.00003.00002.", "tskpdateb='2024-05-02'"}, // no end: the parent's end is emptied
    };
    QStringList walked, once, leaves;
    for (const auto &[path, set] : tree) {
        walked << TaskRows::add(*db, kFolder, path, set);
        once << TaskRows::add(*db, kOther, path, set);
    }
    const QStringList tops = {"00003.00001.", "00004.00001."};
    for (const QString &top : tops) {
        leaves.clear();
        for (const auto &[path, set] : tree)
            if (path.startsWith(top) && !set.startsWith(p))
                leaves << path;
        for (const QString &leaf : leaves) {
            RollUp::rollUpPDB(*db, s, kFolder, leaf);
            RollUp::rollUpPDE(*db, s, kFolder, leaf);
        }
        RollUp::rollUpSubtreePlanDates(*db, s, kOther, top, leaves);
    }
    const char *columns = "concat_ws('/', ifnull(tskpdateb,'-'), ifnull(tskptimeb,'-'), ifnull(tskpdatee,'-'), "
                          "ifnull(tskptimee,'-'), tsklmuid)";
    for (int i = 0; i < int(tree.size()); ++i)
        EXPECT_EQ(get(once[i], columns), get(walked[i], columns)) << qPrintable(tree[i].first);
    EXPECT_EQ(get(once[1], "tskpdateb"), "2001-01-01");
    EXPECT_EQ(get(once[5], columns), "2024-02-01/-/-/-/7");
    EXPECT_EQ(get(once[6], columns), "2024-03-05/08:00:00/2024-03-08/17:00:00/7");
}

// A roll-up one of whose reads fails (the children's aggregate among them) writes nothing and says it failed: the
// parent keeps the dates, sums and stamp it had, instead of taking them from the changed child alone.
TEST_F(RollUps, AFailedReadWritesNothingAndIsToldAsAFailure)
{
    const QString p = add("00001.", "tskhaschildren=1, tskpdateb='2024-03-01', tskpdatee='2024-03-10', tskpcost=30");
    const QString c1 = add("00001.00001.", "tskpdateb='2024-03-03', tskpdatee='2024-03-04', tskpcost=10");
    add("00001.00002.", "tskpdateb='2024-03-01', tskpdatee='2024-03-10', tskpcost=20");
    struct Case {
        const char *name;
        std::function<bool(const RollUp::TSettings &)> run;
        int reads; // before the first write: the object's place (by id), the family's rows, the children's aggregate
    };
    const Case cases[] = {
        {"every roll-up by path", [&](const RollUp::TSettings &t) { return RollUp::rollUpTskAncestors(*db, t, kFolder, "00001.00001."); }, 2},
        {"every roll-up by id", [&](const RollUp::TSettings &t) { return RollUp::rollUpTskAncestorsOf(*db, t, c1); }, 3},
        {"the plan end by id", [&](const RollUp::TSettings &t) { return RollUp::rollUpPDEOf(*db, t, c1); }, 3},
        {"the plan cost by path", [&](const RollUp::TSettings &t) { return RollUp::rollUpPCost(*db, t, kFolder, "00001.00001."); }, 2},
    };
    const QString before = "2024-02-01..2024-02-02 1";
    const auto parent = [&] { return get(p, "tskpdateb") + ".." + get(p, "tskpdatee") + " " + get(p, "tskpcost"); };
    for (const Case &k : cases)
        // The reads of rows fail from each of them on (the statements that write still run).
        for (int from = 1; from <= k.reads; ++from) {
            SCOPED_TRACE(std::string(k.name) + ", reads failing from " + std::to_string(from));
            db->ExecSQL(SqlText::sql(u"update task_tasks set tskpdateb='2024-02-01', tskpdatee='2024-02-02', tskpcost=1, "
                                     u"tsklmuid=0 where tskid=%1", {p}));
            bool failed = false;
            RollUp::TSettings t = s;
            t.failed = &failed;
            int reads = 0;
            DbHooks::setStatementGate([&](const void *, const QString &sql) { return !sql.isEmpty() || ++reads < from; });
            const bool wrote = k.run(t);
            DbHooks::setStatementGate({});
            ASSERT_GE(reads, from);
            EXPECT_FALSE(wrote);
            EXPECT_TRUE(failed);
            EXPECT_EQ(parent(), before);
            EXPECT_EQ(get(p, "tsklmuid"), "0");
            // Read whole, the same roll-up writes the parent from both children.
            failed = false;
            EXPECT_TRUE(k.run(t));
            EXPECT_FALSE(failed);
            EXPECT_EQ(get(p, "tsklmuid"), "7");
            EXPECT_NE(parent(), before);
        }
}
