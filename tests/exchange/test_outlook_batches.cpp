// The MS Outlook 2002 imports write their tasks and alarms a batch of rows per statement, and the tasks
// export reads the links of many tasks at once: every row must still land as the file says, numbered in
// file order, a refused row counted alone, and each task's links on its own line.
#include "DbHooks.h"
#include "DbSession.h"
#include "FolderFixture.h"
#include "ImportRecord.h"
#include "LocaleProvider.h"
#include "OutlookCsv.h"
#include "OutlookExport.h"
#include "OutlookImport.h"
#include "RepairLines.h"
#include "RepairNotice.h"
#include "Tmysqlqueryunit.h"
#include "TreePaths.h"

#include <gtest/gtest.h>

namespace {

const QString kTfPath = QStringLiteral("00001.00002.00001.");

class OutlookBatches : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The file's dates in the short form of this locale.
        LocaleProvider::setLocale(QLocale(QLocale::Russian, QLocale::Russia));
        db = FolderFixture::newSchemaSession();
        ASSERT_TRUE(db);
    }
    void TearDown() override { LocaleProvider::setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom)); }
    // n rows; every second one has its reminder on, the third of those without a readable date.
    OutlookCsv::Table file(int n) const
    {
        OutlookCsv::Table t;
        for (int i = 1; i <= n; ++i) {
            OutlookCsv::Row r;
            const bool reminder = i % 2 == 0;
            r.values = {QStringLiteral("task %1").arg(i), "05.03.2006", "", reminder ? "True" : "False",
                        reminder && i % 6 != 0 ? "04.03.2006" : "", reminder ? "9:30" : ""};
            t.rows.push_back(r);
        }
        return t;
    }
    // Ids of their own for each import (alarms name their task by id alone).
    OutlookImport::Options options(int batch, int duplicateOf = 0, int duplicateAt = 0)
    {
        OutlookImport::Options o;
        o.words.reminderOn = "True";
        o.batchRows = batch;
        // The n-th id asked for; one of them can repeat an earlier one, which the folder's key refuses.
        const int base = ++imports * 1000;
        o.makeId = [duplicateOf, duplicateAt, base](int n) {
            return QStringLiteral("B%1").arg(base + (n == duplicateAt && duplicateAt ? duplicateOf : n), 19, 10,
                                             QLatin1Char('0'));
        };
        o.now = [] { return QDateTime(QDate(2026, 12, 1), QTime(10, 0)); };
        return o;
    }
    OutlookImport::Target target(const QString &tfid) const
    {
        OutlookImport::Target to;
        to.tfid = tfid;
        to.tfpath = kTfPath;
        // An import writes only into a live folder: the folder's row, once.
        if (db->QueryInt("select count(*) from task_folders where tfid='" + tfid + "'") == 0)
            FolderFixture::addFolder(*db, 0, kTfPath, 0, tfid);
        to.defaults = {QString(), "T", "P", "S", "R", "N"};
        return to;
    }
    QStringList column(const QString &sql) const
    {
        QStringList out;
        TMySQLQuery q(db->DBConnection);
        q.SQL << sql;
        db->OpenQuery(q);
        q.Field.Index = 0;
        for (; !q.Eof; q.Next())
            out << q.Field.AsString();
        return out;
    }
    std::unique_ptr<DbSession> db;
    int imports = 0;
};

} // namespace

// One row, a batch short, exactly a batch, a batch and one, several batches: every row with its number in file
// order, and an alarm for each reminder that has its date.
TEST_F(OutlookBatches, RowsAroundTheBatchSizeAllLandInFileOrder)
{
    constexpr int kBatch = 3;
    for (const int n : {1, 2, 3, 4, 7}) {
        const QString tfid = QStringLiteral("F%1").arg(n, 19, 10, QLatin1Char('0'));
        const OutlookImport::Summary s = OutlookImport::importTasks(*db, file(n), target(tfid), options(kBatch));
        EXPECT_EQ(s.rowsRead, n);
        EXPECT_EQ(s.written, n);
        EXPECT_EQ(s.failed, 0);
        QStringList want, wantAlarms;
        int dropped = 0;
        for (int i = 1; i <= n; ++i) {
            want << QStringLiteral("%1|task %2|1|%3").arg(TreePaths::segment(i)).arg(i).arg(TreePaths::rootPath(TreePaths::segment(i)));
            if (i % 2 == 0 && i % 6 != 0)
                wantAlarms << QStringLiteral("task %1|0|2006-03-04|09:30:00|task %1").arg(i);
            dropped += i % 6 == 0;
        }
        EXPECT_EQ(column("select concat_ws('|', tskpath, tskname, tsklevel, tskrootpath) from task_tasks where tfid='" +
                         tfid + "' order by tskpath"),
                  want)
            << n;
        EXPECT_EQ(column("select concat_ws('|', t.tskname, a.taid, a.tadate, a.tatime, a.tamsg) from task_alarms a "
                         "join task_tasks t on t.objgr=a.objgr and t.tskid=a.tskid where t.tfid='" + tfid +
                         "' order by t.tskpath"),
                  wantAlarms)
            << n;
        EXPECT_EQ(s.alarms, wantAlarms.size()) << n;
        EXPECT_EQ(s.remindersDropped, dropped) << n;
    }
}

// A row the server refuses in the middle of a batch: the rows before and after it in that batch are written,
// numbered without a gap, with their alarms; the refused one is counted and has no alarm.
TEST_F(OutlookBatches, ARefusedRowInsideABatchIsCountedAlone)
{
    // Seven rows in batches of four; row 6 gets the id of row 2 (batch one) and row 3 that of row 1 (same batch).
    for (const auto &[dupOf, dupAt] : {std::pair{2, 6}, std::pair{1, 3}}) {
        const QString tfid = QStringLiteral("R%1").arg(dupAt, 19, 10, QLatin1Char('0'));
        const OutlookImport::Summary s =
            OutlookImport::importTasks(*db, file(7), target(tfid), options(4, dupOf, dupAt));
        EXPECT_EQ(s.rowsRead, 7);
        EXPECT_EQ(s.written, 6);
        EXPECT_EQ(s.failed, 1);
        QStringList want;
        int number = 0;
        for (int i = 1; i <= 7; ++i)
            if (i != dupAt)
                want << QStringLiteral("%1|task %2").arg(TreePaths::segment(++number)).arg(i);
        EXPECT_EQ(column("select concat_ws('|', tskpath, tskname) from task_tasks where tfid='" + tfid +
                         "' order by tskpath"),
                  want)
            << dupAt;
        // Row 6 has no readable reminder date either way.
        QStringList alarmed;
        for (int i : {2, 4})
            if (i != dupAt)
                alarmed << QStringLiteral("task %1").arg(i);
        EXPECT_EQ(column("select t.tskname from task_alarms a join task_tasks t on t.objgr=a.objgr and "
                         "t.tskid=a.tskid where t.tfid='" + tfid + "' order by t.tskpath"),
                  alarmed)
            << dupAt;
        EXPECT_EQ(s.alarms, alarmed.size());
    }
}

// The links of many tasks read together: units before contacts, each task's own, across the statements
// the ids are split into.
TEST_F(OutlookBatches, LinksOfManyTasksEachOnTheirOwnTask)
{
    const QString folder = FolderFixture::addFolder(*db, 0, kTfPath);
    const QString people = FolderFixture::addFolder(*db, 1, "00001.00002.00001.");
    const QString units = FolderFixture::addFolder(*db, 3, "00001.00002.00001.");
    ASSERT_TRUE(db->Exec("update task_folders set tfname='People' where tfid='" + people + "'"));
    ASSERT_TRUE(db->Exec("update task_folders set tfname='Staff' where tfid='" + units + "'"));
    ASSERT_TRUE(db->Exec("insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tskname,tsktypeid,tskdeleted,"
                         "tsklevel) values (1,'" + people + "','C1','00004.','00001.00002.00001.','Ivanov',"
                         "'20000525020707192001',0,1), (1,'" + people + "','C2','00002.','00001.00002.00001.','Petrov',"
                         "'20000525020707192001',0,1), (3,'" + units + "','U1','00001.00002.','00001.00002.00001.',"
                         "'Desk','20000525020707192001',0,2)"));
    // The unit's type in the units' group, as the seeded contacts' type is in theirs.
    if (db->QueryInt("select count(*) from task_types where objgr=3 and typeid='20000525020707192001' and typegroup=2") < 1)
        ASSERT_TRUE(db->Exec("replace into task_types (objgr,typeid,typegroup,typename) values "
                             "(3,'20000525020707192001',2,'Unit')"));
    std::vector<std::pair<QString, QString>> tasks;
    QStringList values;
    for (int i = 1; i <= 1201; ++i) {
        const QString id = QStringLiteral("K%1").arg(i, 19, 10, QLatin1Char('0'));
        tasks.emplace_back(folder, id);
        values << "(0,'" + folder + "','" + id + "','" + TreePaths::segment(i) + "','" + kTfPath + "','t',0,1)";
    }
    ASSERT_TRUE(db->Exec("insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tskname,tskdeleted,tsklevel) "
                         "values " + values.join(',')));
    auto link = [&](int task, int group, const QString &tfid, const QString &id, int deleted = 0) {
        ASSERT_TRUE(db->Exec(QStringLiteral("insert into task_plink (objgr,tfid,tskid,pobjgr,ptfid,ptskid,pldeleted) "
                                            "values (0,'%1','%2',%3,'%4','%5',%6)")
                                 .arg(folder, tasks[size_t(task - 1)].second)
                                 .arg(group)
                                 .arg(tfid, id)
                                 .arg(deleted)));
    };
    link(1, 1, people, "C1");
    link(1, 3, units, "U1");
    link(1, 1, people, "C2");
    link(2, 1, people, "C2", 1); // deleted
    link(501, 1, people, "C2");
    link(1201, 3, units, "U1");
    const QHash<QString, QString> texts = OutlookExport::linksTexts(*db, tasks);
    const QString first = folder + "/" + tasks[0].second;
    EXPECT_EQ(texts.value(first),
              "Desk (1.2./1. Staff/Оргзвенья);Petrov (2./1. People/Контакты);Ivanov (4./1. People/Контакты)");
    EXPECT_EQ(texts.value(folder + "/" + tasks[500].second), "Petrov (2./1. People/Контакты)");
    EXPECT_EQ(texts.value(folder + "/" + tasks[1200].second), "Desk (1.2./1. Staff/Оргзвенья)");
    EXPECT_EQ(texts.size(), 3);
    EXPECT_EQ(OutlookExport::linksText(*db, folder, tasks[0].second), texts.value(first));
}

// The tasks import cut short at each of its statements, as a member's kill leaves it on a network server (what
// it sent stays, nothing after it): the repair at the next start leaves none of its tasks and alarms live, or
// every one; a repair done is told.
TEST_F(OutlookBatches, CutAtEveryStatementTheImportIsWholeOrNone)
{
    constexpr int kRows = 5;
    const QString tfid = "OC000000000000000001";
    const auto live = [&] {
        return db->QueryInt("select count(*) from task_tasks where tfid='" + tfid + "' and tskdeleted=0") * 100 +
               db->QueryInt("select count(*) from task_alarms where tadeleted=0 and tskid in (select tskid from "
                            "task_tasks where tfid='" + tfid + "')");
    };
    const auto import = [&](int allowed, int *sent) {
        db->ExecSQL("delete from task_tasks where tfid='" + tfid + "'");
        db->ExecSQL("delete from task_alarms");
        db->ExecSQL("delete from task_folders where tfid='" + tfid + "'");
        const OutlookImport::Target to = target(tfid);
        auto m = std::make_unique<DbSession>();
        m->DBUser = "root";
        m->DBName = db->DBName;
        EXPECT_TRUE(m->Open());
        const void *cut = m.get();
        *sent = 0;
        DbHooks::setStatementGate([&](const void *session, const QString &) {
            return session != cut || (allowed < 0 ? ++*sent > 0 : (*sent)++ < allowed);
        });
        OutlookImport::importTasks(*m, file(kRows), to, options(2));
        DbHooks::setStatementGate({});
        m->Close();
    };
    int statements = 0;
    import(-1, &statements);
    const int whole = live();
    ASSERT_EQ(whole, kRows * 100 + 2); // every task, and the alarms of the reminders with a date
    ASSERT_GT(statements, 4);
    for (int n = 0; n < statements; ++n) {
        SCOPED_TRACE(n);
        int sent = 0;
        import(n, &sent);
        RepairNotice::take();
        const int repaired = ImportRecord::repairInterrupted(*db);
        const int now = live();
        EXPECT_TRUE(now == 0 || now == whole) << now;
        int told = 0;
        for (const RepairNotice::Entry &e : RepairNotice::take())
            told += e.what == RepairLines::kOutlookImport ? 1 : 0;
        EXPECT_EQ(told, repaired);
        EXPECT_EQ(db->QueryInt("select count(*) from task_properties where objgr=1000 and objid between 600 and 699"), 0);
    }
}
