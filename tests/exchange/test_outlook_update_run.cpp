// The update from an MS Outlook tasks file as one recorded run: the repair of a run cut at each of its steps
// leaves every table as before the run or as after it; a user changes only tasks whose folder (or object)
// grants him the edit right; texts longer than their column are stored cut and counted; a cell this locale
// cannot read leaves the task's value as it is.
#include "BuiltinIds.h"
#include "DateText.h"
#include "DbSession.h"
#include "FolderFixture.h"
#include "ImportParsers.h"
#include "LocaleProvider.h"
#include "OutlookExport.h"
#include "OutlookCsv.h"
#include "OutlookImport.h"
#include "OutlookUpdate.h"
#include "SqlText.h"
#include "Tmysqlqueryunit.h"
#include "TreePaths.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

using SqlText::sql;
using Step = OutlookUpdate::Step;

const QString kTfPath = QStringLiteral("00001.00002.00003.");
const QString kOtherPath = QStringLiteral("00001.00002.00004.");
const QString kNewPath = QStringLiteral("00001.00002.00003.00001.");
const QString kAutoBegin = QLatin1String(BuiltinIds::kStatusAutoBegin);

QStringList column(DbSession &db, const QString &statement)
{
    QStringList out;
    TMySQLQuery q(db.DBConnection);
    q.SQL << statement;
    db.OpenQuery(q);
    q.Field.Index = 0;
    for (; !q.Eof; q.Next())
        out << q.Field.AsString();
    return out;
}

// Every row of every table of the database, sorted.
QStringList everyRow(DbSession &db)
{
    QStringList out;
    for (const QString &table : column(db, QStringLiteral("show tables"))) {
        TMySQLQuery q(db.DBConnection);
        q.SQL << QStringLiteral("select * from ") + SqlText::identifier(table);
        db.OpenQuery(q);
        for (; !q.Eof; q.Next()) {
            QStringList cells{table};
            for (int c = 0; c < q.FieldNames.size(); ++c) {
                q.Field.Index = c;
                cells << (q.Field.IsNull() ? QStringLiteral("NULL") : q.Field.AsString());
            }
            out << cells.join(u'|');
        }
    }
    out.sort();
    return out;
}

OutlookWords::Catalogs catalogs()
{
    OutlookWords::Catalogs c;
    const BuiltinIds::GroupStatuses &st = BuiltinIds::kGroupStatuses[0];
    c.statusAutoBegin = kAutoBegin;
    c.statusExecution = QLatin1String(st.execution);
    c.statusDone = QLatin1String(st.done);
    c.statusRemitted = QLatin1String(st.postponed);
    c.statusCancelled = QLatin1String(st.cancelled);
    c.defaultResultId = QStringLiteral("R");
    return c;
}

class OutlookUpdateRun : public ::testing::Test {
protected:
    void SetUp() override { fresh(); }
    // A new database: the folder "3. Clients" with tasks 1..kTasks in auto start, another folder "4. Other"
    // with two tasks, and the empty folder the run writes its new tasks into.
    void fresh()
    {
        db = FolderFixture::newSchemaSession();
        ASSERT_TRUE(db);
        folder = FolderFixture::addFolder(*db, 0, kTfPath, 0, QStringLiteral("F0000000000000000003"));
        other = FolderFixture::addFolder(*db, 0, kOtherPath, 0, QStringLiteral("F0000000000000000004"));
        target = FolderFixture::addFolder(*db, 0, kNewPath, 0, QStringLiteral("F0000000000000000031"));
        ASSERT_TRUE(db->Exec("update task_folders set tfname='Clients' where tfid='" + folder + "'"));
        ASSERT_TRUE(db->Exec("update task_folders set tfname='Other' where tfid='" + other + "'"));
        for (int i = 1; i <= kTasks; ++i)
            task(folder, kTfPath, i);
        task(other, kOtherPath, 1);
        task(other, kOtherPath, 2);
    }
    void task(const QString &tfid, const QString &tfpath, int n, QString id = {})
    {
        if (id.isEmpty())
            id = QStringLiteral("T%1%2").arg(tfpath.mid(15, 2)).arg(n, 17, 10, QLatin1Char('0'));
        ASSERT_TRUE(db->Exec(sql(u"insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tskstatusid,tskname,"
                                 u"tskcomment,tskpriorityid,tskresultid,tskpduration,tskfduration,tskpcost,tskfcost,"
                                 u"tskpdurunitsid,tskpdurunitsmul,tskfdurunitsid,tskfdurunitsmul,tsklastmodifyed,"
                                 u"tskdeleted,tsklevel,tskrootpath,tsklmuid) values (0,%1,%2,%3,%4,%5,%6,'',NULL,'R',8,0,"
                                 u"5,0,2,8,1,1,'20050101000000',0,1,'.',0)",
                                 {tfid, id, TreePaths::segment(n), tfpath, kAutoBegin, QStringLiteral("task %1").arg(n)})));
    }
    // A row naming task n of a folder ("3. Clients"), in progress, with its own costs and notes.
    static OutlookCsv::Row row(const QString &subject, const QString &notes = QStringLiteral("from Outlook"))
    {
        OutlookCsv::Row r;
        r.values = QStringList(22, QString());
        r.values[0] = subject;
        r.values[1] = QStringLiteral("05.03.2006");
        r.values[8] = QStringLiteral("90");
        r.values[12] = notes;
        r.values[19] = QStringLiteral("In Progress");
        r.values[20] = QStringLiteral("7/3");
        return r;
    }
    // Every task of "3. Clients" and two that name no task.
    OutlookCsv::Table file() const
    {
        OutlookCsv::Table t;
        for (int i = 1; i <= kTasks; ++i)
            t.rows.push_back(row(QStringLiteral("%1. task %1 (3. Clients)").arg(i)));
        t.rows.push_back(row(QStringLiteral("New one")));
        t.rows.push_back(row(QStringLiteral("New two")));
        return t;
    }
    OutlookImport::Options options(int batch = 2) const
    {
        OutlookImport::Options o;
        o.words.inProgress = QStringLiteral("In Progress");
        o.words.reminderOn = QStringLiteral("True");
        o.catalogs = catalogs();
        o.batchRows = batch;
        o.makeId = [](int n) { return QStringLiteral("N%1").arg(n, 19, 10, QLatin1Char('0')); };
        o.now = [] { return QDateTime(QDate(2026, 12, 17), QTime(8, 0)); };
        return o;
    }
    OutlookImport::Target to(int uid = 0) const
    {
        OutlookImport::Target t;
        t.tfid = target;
        t.tfpath = kNewPath;
        t.uid = uid;
        t.defaults = {QString(), "T", "P", "S", "R", "N"};
        return t;
    }
    OutlookUpdate::Summary run(const OutlookCsv::Table &t, const OutlookImport::Target &at,
                               const OutlookUpdate::CutAt &cut = {})
    {
        return OutlookUpdate::update(*db, t, at, options(), [](const QString &, const QString &, const std::vector<OutlookUpdate::Field> &, const OutlookUpdate::Dates &) {
            return OutlookUpdate::Answer::YesToAll;
        }, cut);
    }
    int records() { return db->QueryInt("select count(*) from task_properties where objgr=1000 and objid>=600000 and "
                                        "objid<610000"); }
    QStringList tasksOf(const QString &tfid)
    {
        return column(*db, "select concat_ws('|', tskid, tskstatusid, tskname, tskcomment, tskpcost, tskfcost, "
                           "tskpduration, tskpdurunitsmul, tsklastmodifyed) from task_tasks where tfid='" + tfid +
                               "' order by tskpath");
    }

    static constexpr int kTasks = 7;
    std::unique_ptr<DbSession> db;
    QString folder, other, target;
};

// A run cut at each of its steps, as a kill leaves it, then the repair the next start runs: every table as
// before the run, or (once all was written) as after it; no record left.
TEST_F(OutlookUpdateRun, ARunCutAtEachStepIsRepairedToBeforeOrAfter)
{
    const QStringList before = everyRow(*db);
    const OutlookUpdate::Summary whole = run(file(), to());
    ASSERT_EQ(whole.updated, kTasks);
    ASSERT_EQ(whole.written, 2);
    const QStringList after = everyRow(*db);
    ASSERT_NE(after, before) << "the run changes rows";
    EXPECT_EQ(records(), 0);

    struct Case {
        Step step;
        int nth; // the nth time the step is reached
        bool after;
    };
    const Case cases[] = {
        {Step::RecordWritten, 1, false}, {Step::BatchWritten, 1, false}, {Step::BatchWritten, 3, false},
        {Step::TasksWritten, 1, false},  {Step::NewRowsWritten, 1, false}, {Step::MarkedDone, 1, true},
    };
    for (const Case &c : cases) {
        fresh();
        ASSERT_EQ(everyRow(*db), before);
        int seen = 0;
        run(file(), to(), [&](Step s) { return s == c.step && ++seen == c.nth; });
        ASSERT_EQ(seen, c.nth) << int(c.step);
        EXPECT_GT(records(), 0) << int(c.step);
        EXPECT_NE(everyRow(*db), before) << int(c.step) << ": the cut run had written";
        EXPECT_EQ(OutlookUpdate::repairInterrupted(*db), 1) << int(c.step);
        EXPECT_EQ(everyRow(*db), c.after ? after : before) << int(c.step) << " " << c.nth;
        EXPECT_EQ(OutlookUpdate::repairInterrupted(*db), 0) << "nothing left to repair";
    }
}

// A record whose header was never written (cut while its pieces went in) changed nothing: it is dropped.
TEST_F(OutlookUpdateRun, ARecordWithoutItsHeaderIsDropped)
{
    const QStringList before = everyRow(*db);
    ASSERT_TRUE(db->Exec("insert into task_properties (objgr,objid,s1,s2,s3) values (1000,600001,'outlook','x',NULL)"));
    EXPECT_EQ(OutlookUpdate::repairInterrupted(*db), 0);
    EXPECT_EQ(everyRow(*db), before);
}

// A user without the edit right on "3. Clients" changes only the tasks of folders and objects that grant it;
// the others keep every value, and the summary counts them.
TEST_F(OutlookUpdateRun, TasksOfFoldersWithoutTheEditRightAreLeftAndCounted)
{
    constexpr int kUser = 5;
    // View and create on "3. Clients"; edit on "4. Other" and on task 2 of "3. Clients" alone.
    ASSERT_TRUE(db->Exec(sql(u"insert into task_fupermission (objgr,tfid,grid,uid,bv,bc,bd,be,bp,fulastmodifyed,"
                             u"fudeleted) values (0,%1,0,%3,1,1,0,0,0,'20050101000000',0),(0,%2,0,%3,1,1,1,1,0,"
                             u"'20050101000000',0)",
                             {folder, other, kUser})));
    const QString second = column(*db, "select tskid from task_tasks where tfid='" + folder + "' and tskpath='00002.'").value(0);
    ASSERT_TRUE(db->Exec(sql(u"insert into task_tupermission (objgr,tfid,tskid,grid,uid,bv,bc,bd,be,bp,tulastmodifyed,"
                             u"tudeleted) values (0,%1,%2,0,%3,1,1,1,1,0,'20050101000000',0)",
                             {folder, second, kUser})));
    OutlookCsv::Table t = file();
    t.rows.push_back(row(QStringLiteral("1. task 1 (4. Other)")));
    const QStringList clients = tasksOf(folder), others = tasksOf(other);

    const OutlookUpdate::Summary s = run(t, to(kUser));
    EXPECT_EQ(s.noEditRight, kTasks - 1);
    EXPECT_EQ(s.updated, 2);
    QStringList want = clients;
    const QStringList now = tasksOf(folder);
    ASSERT_EQ(now.size(), want.size());
    for (int i = 0; i < now.size(); ++i) {
        if (i != 1)
            EXPECT_EQ(now[i], want[i]) << "task " << i + 1 << " of the folder without the right";
    }
    EXPECT_NE(now[1], want[1]) << "the task with a row of its own";
    EXPECT_TRUE(now[1].contains("from Outlook"));
    EXPECT_NE(tasksOf(other).value(0), others.value(0));
    EXPECT_EQ(tasksOf(other).value(1), others.value(1)) << "no row names it";
    EXPECT_EQ(records(), 0);
}

// Names and notes one character over their column are stored cut to it and counted, by the import and by the
// update; a text that fits is not.
TEST_F(OutlookUpdateRun, TextsOverTheirColumnAreStoredCutAndCounted)
{
    // tskname and tskcomment are text columns: 65,535 bytes.
    struct Case {
        QString name;
        qsizetype stored;
        int cut;
    };
    const Case cases[] = {
        {QString(65535, u'a'), 65535, 0},
        {QString(65536, u'a'), 65535, 1},
        {QString(32768, QChar(0x044F)), 32767, 1}, // two bytes each
        {QString(32767, QChar(0x044F)) + QStringLiteral("ab"), 32768, 1},
    };
    int k = 0;
    for (const Case &c : cases) {
        OutlookCsv::Table t;
        t.rows.push_back(row(c.name, QString()));
        OutlookImport::Target at = to();
        at.tfid = QStringLiteral("I%1").arg(++k, 19, 10, QLatin1Char('0'));
        FolderFixture::addFolder(*db, 0, at.tfpath, 0, at.tfid); // an import writes only into a live folder
        const OutlookImport::Summary s = OutlookImport::importTasks(*db, t, at, options());
        EXPECT_EQ(s.written, 1) << k;
        EXPECT_EQ(s.textsCut, c.cut) << k;
        EXPECT_EQ(db->QueryInt("select char_length(tskname) from task_tasks where tfid='" + at.tfid + "'"), c.stored) << k;
        EXPECT_TRUE(c.name.startsWith(column(*db, "select tskname from task_tasks where tfid='" + at.tfid + "'").value(0)))
            << k;
    }
    OutlookCsv::Table t;
    t.rows.push_back(row(QStringLiteral("1. task 1 (3. Clients)"), QString(65536, u'n')));
    const OutlookUpdate::Summary s = run(t, to());
    EXPECT_EQ(s.updated, 1);
    EXPECT_EQ(s.textsCut, 1);
    EXPECT_EQ(db->QueryInt("select char_length(tskcomment) from task_tasks where tfid='" + folder +
                           "' and tskpath='00001.'"),
              65535);
}

// A deleted task stored before the live one at the same path: the row changes the live task, whether the run
// reads the folder whole (the file names all its tasks) or looks its paths up (the file names one).
TEST_F(OutlookUpdateRun, ARowChangesTheLiveTaskAtItsPathOverADeletedOne)
{
    for (const bool everyTask : {true, false}) {
        fresh();
        const QString third = "tfid='" + folder + "' and tskpath='00003.'";
        ASSERT_TRUE(db->Exec("update task_tasks set tskdeleted=1, tskname='gone' where " + third));
        task(folder, kTfPath, 3, QStringLiteral("L0000000000000000003"));
        OutlookCsv::Table t;
        for (int i = everyTask ? 1 : 3; i <= (everyTask ? kTasks : 3); ++i)
            t.rows.push_back(row(QStringLiteral("%1. task %1 (3. Clients)").arg(i)));
        const OutlookUpdate::Summary s = run(t, to());
        EXPECT_EQ(s.updated, int(t.rows.size())) << everyTask;
        EXPECT_EQ(s.deletedSkipped, 0) << everyTask;
        EXPECT_EQ(column(*db, "select concat_ws('|', tskid, tskname, tskcomment) from task_tasks where " + third +
                                  " order by tskdeleted"),
                  QStringList({"L0000000000000000003|task 3|from Outlook", "T0300000000000000003|gone|"}))
            << everyTask;
    }
}

} // namespace

namespace {

// A tasks file written under en_US and read where its dates cannot be read: every task keeps its dates, the
// unchanged tasks are not asked about, and the one question names only the value that differs.
TEST_F(OutlookUpdateRun, CellsThisLocaleCannotReadKeepTheTasksValues)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QString execution = QLatin1String(BuiltinIds::kGroupStatuses[0].execution);
    for (const QLocale &here : {QLocale::c(), QLocale(QLocale::Russian, QLocale::Russia),
                                QLocale(QLocale::German, QLocale::Germany)}) {
        SCOPED_TRACE(here.name().toStdString());
        fresh();
        ASSERT_TRUE(db->Exec(sql(u"update task_tasks set tskstatusid=%1, tskpriorityid='P', tskpdateb='1999-12-31', "
                                 u"tskpdatee='2026-12-24' where tfid=%2",
                                 {execution, folder})));
        OutlookCsv::Table t;
        LocaleProvider::setLocale(us);
        for (int i = 1; i <= 3; ++i) {
            OutlookCsv::Row r = row(QStringLiteral("%1. task %2 (3. Clients)").arg(i).arg(i == 3 ? "renamed" : QString::number(i)),
                                    QString());
            r.values[1] = OutlookExport::shortDate(QStringLiteral("1999-12-31"));
            r.values[2] = OutlookExport::shortDate(QStringLiteral("2026-12-24"));
            r.values[8] = QStringLiteral("480");
            r.values[9] = i == 2 ? QStringLiteral("1 234") : QStringLiteral("0"); // no whole number: kept
            r.values[20] = QStringLiteral("5/0");
            t.rows.push_back(r);
        }
        ASSERT_EQ(t.rows[0].values[1], "12/31/1999");
        LocaleProvider::setLocale(here);
        ASSERT_FALSE(ImportParsers::readDate(t.rows[0].values[1]).has_value());
        std::vector<std::pair<QString, std::vector<OutlookUpdate::Field>>> asked;
        const OutlookUpdate::Summary s =
            OutlookUpdate::update(*db, t, to(), options(), [&](const QString &rowName, const QString &taskName,
                                                              const std::vector<OutlookUpdate::Field> &differs,
                                                              const OutlookUpdate::Dates &) {
                asked.push_back({rowName + " <> " + taskName, differs});
                return OutlookUpdate::Answer::Yes;
            });
        LocaleProvider::setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].first, "task renamed <> task 3");
        EXPECT_EQ(asked[0].second, std::vector<OutlookUpdate::Field>{OutlookUpdate::Field::Name});
        EXPECT_EQ(s.updated, 1);
        EXPECT_EQ(s.unchanged, 2);
        EXPECT_EQ(s.keptUnread, 7) << "two dates on each of three rows, and one hours cell";
        EXPECT_EQ(s.badDates, 0) << "no date was left empty";
        EXPECT_EQ(column(*db, "select concat_ws('|', tskname, tskpdateb, tskpdatee, tskfduration) from task_tasks "
                              "where tfid='" + folder + "' and tskpath<'00004.' order by tskpath"),
                  QStringList({"task 1|1999-12-31|2026-12-24|0", "task 2|1999-12-31|2026-12-24|0",
                               "task renamed|1999-12-31|2026-12-24|0"}));
    }
}

// A date of the file with a two-digit year, placed by the 50-year rule: the question is given both dates with
// their whole years, and the summary counts the date.
TEST_F(OutlookUpdateRun, TheQuestionGetsTheYearsItCompares)
{
    const QString execution = QLatin1String(BuiltinIds::kGroupStatuses[0].execution);
    ASSERT_TRUE(db->Exec(sql(u"update task_tasks set tskstatusid=%1, tskpdateb='1950-06-15' where tfid=%2",
                             {execution, folder})));
    LocaleProvider::setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    OutlookCsv::Table t;
    OutlookCsv::Row r = row(QStringLiteral("1. task renamed (3. Clients)"));
    r.values[1] = QStringLiteral("06/15/50");
    t.rows.push_back(r);
    std::vector<OutlookUpdate::Dates> asked;
    const OutlookUpdate::Summary s =
        OutlookUpdate::update(*db, t, to(), options(), [&](const QString &, const QString &,
                                                          const std::vector<OutlookUpdate::Field> &differs,
                                                          const OutlookUpdate::Dates &dates) {
            EXPECT_NE(std::find(differs.begin(), differs.end(), OutlookUpdate::Field::PlanBegin), differs.end());
            asked.push_back(dates);
            return OutlookUpdate::Answer::No;
        });
    LocaleProvider::setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].rowBegin, QDate(TwoDigitYear(50, 6, 15), 6, 15));
    EXPECT_EQ(asked[0].taskBegin, QDate(1950, 6, 15));
    EXPECT_EQ(s.twoDigitYears, 1);
    EXPECT_EQ(s.declined, 1);
}

} // namespace
