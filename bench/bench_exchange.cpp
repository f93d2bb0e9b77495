// Exchange file figures on the embedded server: an MS Outlook 2002 tasks file of a 10,000-task folder (half of
// them with a reminder: a begin date and time) written, read into a new folder, and taken back by the update
// with every row matched and nothing to ask, and with every row matched and changed (beside the same rows set by
// plain SQL); an MS Project 2002 CSV file of 10,000 rows and 5,000 predecessor links checked and written; a classifier text
// file of 20,000 lines read and written. Reading alone is measured beside each whole import.
#include "BenchSchema.h"
#include "BuiltinIds.h"
#include "ClassifierImport.h"
#include "DbSession.h"
#include "FolderEdit.h"
#include "LocaleProvider.h"
#include "OutlookCsv.h"
#include "OutlookExport.h"
#include "OutlookImport.h"
#include "OutlookUpdate.h"
#include "ProjectImport.h"
#include "Win1251.h"

#include <QApplication>
#include <QDateTime>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>

namespace {

// With its 99 children a top row makes a block of 100, so 10,000 project rows come to exactly 100
// blocks. kClassifierEntries is half the entries of the classifier text: those with a comment
// block.
constexpr int kTasks = 10000, kProjectRows = 10000, kChildren = 99, kClassifierEntries = 5000;
const QString kFolder = "F0000000000000000001", kFolderPath = "00001.00002.00001.";
const QString kTaskType = "20051101000200000001", kPriority = "P2", kResult = "20020707232340300001";
const QString kNextAction = "20020707233414110001", kAutoBegin = QLatin1String(BuiltinIds::kStatusAutoBegin);

// Opened by prepare, shared by the benchmarks, and closed by the callback in main.
std::unique_ptr<DbSession> g_db;
QStringList g_lang;
// Raised by newTarget and by importOptions alike. Both are often called as arguments of one call,
// where C++ doesn't fix which runs first; either order works, since each takes a number of its
// own.
int g_folder = 0;

QString num(int n, int width) { return QString::number(n).rightJustified(width, u'0'); }

// The folder of the classifiers' group that their imports go under.
const QString kClassifierFolder = "F0000000000000000003", kFolderType = "20051101000100000001";

// The folder the update changes, apart from the one the other figures read.
const QString kChangedFolder = "F0000000000000000002", kChangedFolderPath = "00001.00002.00002.";

// Used for the bench folders of both groups: 0 for tasks and 2 for classifiers. The texts are
// joined in without escaping, so ids and paths must be free of quotes.
bool addFolder(DbSession &db, int objgr, const QString &tfid, const QString &tfpath)
{
    return db.Exec("insert into task_folders (objgr,tfid,tfpath,tftypeid,tfname,tfcomment,tffilter,tfprotected,"
                   "tfexpanded,tflastmodifyed,tfdeleted,tflevel) values (" + QString::number(objgr) + ",'" + tfid +
                   "','" + tfpath + "','" + kFolderType + "','Bench','-','-',0,0,'20050101000000',0,3)");
}

// The parameters hide the global constants of the same names, so the body fills whichever folder
// is passed. Task ids start from 1 in every folder, so the two filled folders hold the same ids,
// and a statement meant for one must name its tfid too.
bool fill(DbSession &db, const QString &kFolder = ::kFolder, const QString &kFolderPath = ::kFolderPath)
{
    if (!addFolder(db, 0, kFolder, kFolderPath))
        return false;
    QStringList rows;
    // Odd tasks get a begin time and even ones NULL. That makes the 5,000 reminders which
    // BM_OutlookImport10k expects.
    for (int i = 1; i <= kTasks; ++i)
        rows << "(0,'" + kFolder + "','T" + num(i, 19) + "','" + num(i, 5) + ".','" + kFolderPath + "','" + kTaskType +
                    "','" + kPriority + "','" + kAutoBegin + "','task " + QString::number(i) + "','','" + kResult +
                    "','-','" + kNextAction + "','-','2026-12-01','2026-12-20',1,0,1,1,0,0,0,1,'20250101000000',0,1,1,1,0,0," +
                    (i % 2 ? "'09:30:00'" : "NULL") + ")";
    // Five statements of 2,000 rows, which bounds the length of each one.
    for (qsizetype i = 0; i < rows.size(); i += 2000)
        if (!db.Exec("insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tsktypeid,tskpriorityid,tskstatusid,"
                     "tskname,tskcomment,tskresultid,tskresult,tsknextactionid,tsknextaction,tskpdateb,tskpdatee,"
                     "tskpduration,tskfduration,tskpdurunitsmul,tskfdurunitsmul,tskpcost,tskfcost,tskhaschildren,"
                     "tskexpanded,tsklastmodifyed,tskdeleted,tsklevel,tskpdurunitsid,tskfdurunitsid,tskprotected,"
                     "tsklmuid,tskptimeb) values " +
                     rows.mid(i, 2000).join(u',')))
            return false;
    return true;
}

// The lists that the exchange code translates with, built by hand instead of read from the
// database. They must contain the ids that fill writes: priority "P2", and kResult, which stands
// for "0%".
OutlookWords::Catalogs catalogs()
{
    OutlookWords::Catalogs c;
    c.priorityIds = {"P1", "P2", "P3"};
    c.results = {{kResult, "0%"}, {"R50", "50%"}, {"R100", "100%"}};
    c.statusAutoBegin = kAutoBegin;
    // The statuses come from the first entry of the built-in table; its postponed status fills the
    // field named statusRemitted.
    const BuiltinIds::GroupStatuses &st = BuiltinIds::kGroupStatuses[0];
    c.statusExecution = QLatin1String(st.execution);
    c.statusDone = QLatin1String(st.done);
    c.statusRemitted = QLatin1String(st.postponed);
    c.statusCancelled = QLatin1String(st.cancelled);
    c.defaultResultId = kResult;
    return c;
}

// Makes the options for one import, with a range of ids that no other call gets.
OutlookImport::Options importOptions()
{
    OutlookImport::Options o;
    o.words = OutlookWords::Words::fromLines(g_lang);
    o.catalogs = catalogs();
    o.decimalSeparator = u',';
    // The third number drawn gives base 300000, so id 7 becomes 300007 padded to 20 digits. Ranges
    // stay apart as long as one import asks for fewer than 100,000 ids.
    const int base = ++g_folder * 100000;
    // The base is captured by value because the function object outlives this call.
    o.makeId = [base](int n) { return num(base + n, 20); };
    return o;
}

// A new folder for each import, added under the bench's folder of its group as the folder pane adds one: the
// imports refuse a folder the table does not hold.
OutlookImport::Target newTarget(int objgr = 0)
{
    // The parent depends on the group, and prepare makes parents for groups 0 and 2 only. The name
    // takes the next number, so no two import folders are called the same.
    const FolderEdit::AddResult added =
        FolderEdit::addSubfolder(*g_db, objgr, objgr == 0 ? kFolder : kClassifierFolder,
                                 {kFolderType, QString(), "Import " + QString::number(++g_folder)},
                                 QDateTime::currentDateTime());
    OutlookImport::Target t;
    t.objgr = objgr;
    // If the folder wasn't added, id and path stay empty. The import then has no folder to write
    // to, and the benchmark's count of written rows shows it.
    if (added.outcome == FolderEdit::AddOutcome::Added) {
        t.tfid = added.id;
        t.tfpath = added.path;
    }
    t.defaults = {QString(), kTaskType, kPriority, kAutoBegin, kResult, kNextAction};
    return t;
}

// Exports one folder's tasks as text lines, the header first, so a full folder gives 10,001. It is
// both the measured work of the export and the source of the files for the import and update
// benchmarks.
QStringList exportLines(const QString &kFolder = ::kFolder)
{
    OutlookExport::Options o;
    o.words = OutlookWords::Words::fromLines(g_lang);
    o.catalogs = catalogs();
    o.header = g_lang.value(1242);
    OutlookExport::Result r;
    // The left join keeps a task even when its result has no row among the types. Ordering by
    // folder path and task path makes the lines come out in the same order each time.
    return OutlookExport::taskLines(*g_db,
                                    "select t.*, f.tfname, r.typename as trtypename from task_tasks t join task_folders f "
                                    "on f.objgr=t.objgr and f.tfid=t.tfid left join task_types r on r.objgr=t.objgr and "
                                    "r.typeid=t.tskresultid where t.objgr=0 and t.tfid='" + kFolder +
                                        "' and t.tskdeleted=0 order by t.tsktfpath, t.tskpath",
                                    o, r);
}

// The time of each run over the aim of 2 s, as "of_aim_2s" (1 = on the aim).
class AimClock {
public:
    explicit AimClock(benchmark::State &state) : m_state(state) {}
    // The mean time of a run divided by 2 s: one run of 3 s gives 1.5. The maximum with 1 avoids
    // dividing by zero when no pass was run. As this happens in the destructor, the clock must be
    // declared ahead of the loop, so that it ends after the last pass.
    ~AimClock() { m_state.counters["of_aim_2s"] = m_seconds / double(std::max<int64_t>(1, m_state.iterations())) / 2.0; }
    template <class F> void run(F &&f)
    {
        // The steady clock can't jump when the system time is adjusted.
        const auto t0 = std::chrono::steady_clock::now();
        f();
        m_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }

private:
    benchmark::State &m_state;
    double m_seconds = 0;
};

// Covers the query, the making of the lines and their joining into the file's bytes. The line
// count is 10,000 tasks and the header.
void BM_OutlookExport10k(benchmark::State &state)
{
    AimClock aim(state);
    for (auto _ : state)
        aim.run([&] {
            const QStringList lines = exportLines();
            if (lines.size() != kTasks + 1)
                state.SkipWithError("short export");
            benchmark::DoNotOptimize(Win1251::joinLines(lines));
        });
}

void BM_OutlookImport10k(benchmark::State &state)
{
    // Exported before the clock starts, so the figure holds the parsing, the new folder and the
    // writing.
    const QStringList lines = exportLines();
    AimClock aim(state);
    for (auto _ : state)
        aim.run([&] {
            const OutlookCsv::Table t = OutlookCsv::read(lines, g_lang.value(1242));
            const OutlookImport::Summary s = OutlookImport::importTasks(*g_db, t, newTarget(), importOptions());
            // Half the tasks carry a begin time, so 5,000 alarms must come out. This catches an
            // import that writes the rows but loses the reminders.
            if (s.written != kTasks || s.alarms != kTasks / 2)
                state.SkipWithError("rows or alarms not written");
        });
}

// Feeds the folder's own export back, so each row should find its task and differ in nothing. The
// callback counts the questions: a single one, or a row not counted as unchanged, makes the run an
// error.
void BM_OutlookUpdate10kMatched(benchmark::State &state)
{
    const QStringList lines = exportLines();
    for (auto _ : state) {
        const OutlookCsv::Table t = OutlookCsv::read(lines, g_lang.value(1242));
        int asked = 0;
        const OutlookUpdate::Summary s = OutlookUpdate::update(*g_db, t, newTarget(), importOptions(),
                                                               [&](const QString &, const QString &, const std::vector<OutlookUpdate::Field> &) {
                                                                   ++asked;
                                                                   return OutlookUpdate::Answer::No;
                                                               });
        if (s.unchanged != kTasks || asked != 0)
            state.SkipWithError("rows not matched unchanged");
    }
}

// 100 top rows of 99 children each (with dates, a percentage, a priority and a cost); every second row names
// the row before it.
QStringList projectLines()
{
    QStringList lines{g_lang.value(1227)};
    int row = 0;
    for (int top = 1; row < kProjectRows; ++top)
        for (int child = 0; child <= kChildren && row < kProjectRows; ++child) {
            // Raised before use, because the file counts its rows from 1. Row 1 is "1", row 6 is
            // "1.5", row 100 is "1.99" and row 101 starts the next block as "2".
            ++row;
            const QString number = QString::number(top) + (child ? "." + QString::number(child) : QString());
            // Row 2 names row 1, row 4 names row 3, and so on, which gives the 5,000 links that
            // the import checks for.
            const QString pred = row % 2 == 0 ? QString::number(row - 1) : QString();
            // The second field is the level, 1 for a top row and 2 for a child. The percentage
            // runs from 0 to 100 and the priority from 0 to 999. The cost has a decimal comma, the
            // separator that importOptions sets.
            lines << number + ";" + (child ? "2" : "1") + ";\"Task " + QString::number(row) +
                         "\";01.12.2026;20.12.2026;" + QString::number(row % 101) + "%;" + QString::number(row % 1000) +
                         ";\"" + pred + "\";;;\"note\";8 ч;1 200,50 руб.";
        }
    return lines;
}

// Parsing and checking alone, with no database work. Taken from the whole import's time, it leaves
// the cost of writing.
void BM_ProjectRead10k(benchmark::State &state)
{
    const QStringList lines = projectLines();
    for (auto _ : state) {
        const ProjectImport::Plan p = ProjectImport::read(lines, g_lang.value(1227), g_lang.value(1231));
        if (p.refusal != ProjectImport::Refusal::None)
            state.SkipWithError("refused");
        benchmark::DoNotOptimize(p.rows.size());
    }
}

// Reads the plan anew in every pass and writes it to a new folder. Rows and links are counted
// separately, so a run that writes the tasks but drops predecessors is reported.
void BM_ProjectImport10k5kLinks(benchmark::State &state)
{
    const QStringList lines = projectLines();
    for (auto _ : state) {
        const ProjectImport::Plan p = ProjectImport::read(lines, g_lang.value(1227), g_lang.value(1231));
        const ProjectImport::Summary s = ProjectImport::write(*g_db, p, newTarget(), importOptions());
        if (s.written != kProjectRows || s.links != kProjectRows / 2)
            state.SkipWithError("rows or links not written");
    }
}

// 5,000 entries at two levels, each followed by its comment block, and 5,000 without: 20,000 lines.
QStringList classifierLines()
{
    QStringList lines{QStringLiteral("§  классификатор:Bench:2026")};
    for (int i = 0; i < 2 * kClassifierEntries; ++i) {
        // Entry 0 has code "1", entry 5 "1.5", entry 99 "1.99" and entry 100 "2", so a parent
        // comes before its children.
        const QString code = QString::number(1 + i / 100) + (i % 100 ? "." + QString::number(i % 100) : QString());
        lines << code + " Entry " + QString::number(i);
        if (i % 2 == 0)
            lines << QStringLiteral("* Комментарий") << QStringLiteral("(* line one\x03line two *)");
    }
    return lines;
}

// Parsing alone, to be set beside the whole import below.
void BM_ClassifierRead20kLines(benchmark::State &state)
{
    const QStringList lines = classifierLines();
    for (auto _ : state)
        benchmark::DoNotOptimize(ClassifierImport::read(lines).entries.size());
}

void BM_ClassifierImport20kLines(benchmark::State &state)
{
    const QStringList lines = classifierLines();
    for (auto _ : state) {
        const ClassifierImport::Plan p = ClassifierImport::read(lines);
        // Group 2 puts the new folder under the classifiers' folder.
        OutlookImport::Target to = newTarget(2);
        // Entries with and without a comment block must both arrive, 10,000 objects in all.
        if (ClassifierImport::write(*g_db, p, to, importOptions()).written != 2 * kClassifierEntries)
            state.SkipWithError("objects not written");
    }
}

// The file of the changed folder with every row in progress and costs of its own, so that every one of its
// 10,000 tasks (in auto start) is matched and changed without a question.
OutlookCsv::Table changingFile(int costs)
{
    // Starting from the folder's own export keeps the fields that match a row to its task; just
    // the two values below are altered.
    OutlookCsv::Table t = OutlookCsv::read(exportLines(kChangedFolder), g_lang.value(1242));
    const QString inProgress = OutlookWords::Words::fromLines(g_lang).inProgress;
    for (OutlookCsv::Row &r : t.rows) {
        // These positions follow the column order of the header line, so they must move with it,
        // and a row needs at least 21 values. With costs = 3 the second becomes "3/1".
        r.values[19] = inProgress;
        r.values[20] = QString::number(costs) + "/1";
    }
    return t;
}

// Built from constants defined above it in the same file, which C++ initialises first. Naming the
// folder leaves the tasks of the other folders untouched.
const QString kBackToAutoBegin = "update task_tasks set tskstatusid='" + kAutoBegin + "' where objgr=0 and tfid='" +
                                 kChangedFolder + "'";

void BM_OutlookUpdate10kChanged(benchmark::State &state)
{
    int costs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The file is made and parsed with the clock stopped; reading has its share in
        // BM_OutlookUpdate10kMatched instead.
        const OutlookCsv::Table t = changingFile(++costs);
        // Comes after the export, so the stored status differs from the file's. That matters
        // because costs starts again at 1 in each repetition: the cost alone could equal the one
        // stored by the repetition before, and the row might then count as unchanged.
        g_db->Exec(kBackToAutoBegin);
        state.ResumeTiming();
        const OutlookUpdate::Summary s = OutlookUpdate::update(*g_db, t, newTarget(), importOptions(),
                                                               [](const QString &, const QString &, const std::vector<OutlookUpdate::Field> &) {
                                                                   return OutlookUpdate::Answer::No;
                                                               });
        // Requires all 10,000 rows to be changed, so a run that skipped some can't pass for a fast
        // one.
        if (s.updated != kTasks)
            state.SkipWithError("rows not updated");
    }
}

// The anchor: the same columns of the same 10,000 rows set by hand-made statements, 500 rows each, under one
// lock of the table.
void BM_PlainSqlUpdate10k(benchmark::State &state)
{
    int costs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QStringList tuples;
        ++costs;
        // The tuples are built with the clock stopped, leaving the statements alone in the figure.
        // Their ids are those that fill made, so each insert meets an existing key and turns into
        // an update. The order of the values must follow the column list below.
        for (int i = 1; i <= kTasks; ++i)
            tuples << "(0,'" + kChangedFolder + "','T" + num(i, 19) + "','" + kPriority + "','S','" + kResult +
                          "','task " + QString::number(i) + "','','2026-12-01','2026-12-20',1,0," +
                          QString::number(costs) + ",1,1,1,1,1,'20260101000000',0)";
        state.ResumeTiming();
        // One lock spans the 20 statements. While it is held, this connection can reach no table
        // but task_tasks, so it must be released before other work.
        g_db->Exec("lock tables task_tasks write");
        for (qsizetype i = 0; i < tuples.size(); i += 500)
            g_db->Exec("insert into task_tasks (objgr,tfid,tskid,tskpriorityid,tskstatusid,tskresultid,tskname,"
                       "tskcomment,tskpdateb,tskpdatee,tskpduration,tskfduration,tskpcost,tskfcost,tskpdurunitsid,"
                       "tskpdurunitsmul,tskfdurunitsid,tskfdurunitsmul,tsklastmodifyed,tsklmuid) values " +
                       tuples.mid(i, 500).join(u',') +
                       " on duplicate key update tskpriorityid=values(tskpriorityid),tskstatusid=values(tskstatusid),"
                       "tskresultid=values(tskresultid),tskname=values(tskname),tskcomment=values(tskcomment),"
                       "tskpdateb=values(tskpdateb),tskpdatee=values(tskpdatee),tskpduration=values(tskpduration),"
                       "tskfduration=values(tskfduration),tskpcost=values(tskpcost),tskfcost=values(tskfcost),"
                       "tskpdurunitsid=values(tskpdurunitsid),tskpdurunitsmul=values(tskpdurunitsmul),"
                       "tskfdurunitsid=values(tskfdurunitsid),tskfdurunitsmul=values(tskfdurunitsmul),"
                       "tsklastmodifyed=values(tsklastmodifyed),tsklmuid=values(tsklmuid)");
        g_db->Exec("unlock tables");
        // The reset is left out of the time, but the clock has to run again before the pass ends.
        state.PauseTiming();
        g_db->Exec(kBackToAutoBegin);
        state.ResumeTiming();
    }
}

// Called by the library before a benchmark, outside its timing. The first successful call makes
// the database with two full task folders and the classifiers' parent; later ones return at once,
// so the benchmarks share the data. If a step fails the session is dropped, and the next call
// starts over.
void prepare(const benchmark::State &)
{
    if (g_db)
        return;
    g_db = BenchSchema::newDatabase("bench_exchange");
    if (!g_db || !BenchSchema::load(*g_db) || !fill(*g_db) || !fill(*g_db, kChangedFolder, kChangedFolderPath) ||
        !addFolder(*g_db, 2, kClassifierFolder, kFolderPath))
        g_db.reset();
}

// One pass per repetition, as a pass already handles thousands of rows. The five repetitions are
// reported as aggregates such as mean and median.
#define EXCHANGE_BENCH(fn) \
    BENCHMARK(fn)->Setup(prepare)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)

EXCHANGE_BENCH(BM_OutlookExport10k);
EXCHANGE_BENCH(BM_OutlookImport10k);
EXCHANGE_BENCH(BM_OutlookUpdate10kMatched);
// Each repetition reported, for the ratio of the pair.
#define EXCHANGE_PAIR_BENCH(fn) \
    BENCHMARK(fn)->Setup(prepare)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)
// The names of this pair are repeated as text in main for the ratio, so a renamed function must be
// renamed there too.
EXCHANGE_PAIR_BENCH(BM_OutlookUpdate10kChanged);
EXCHANGE_PAIR_BENCH(BM_PlainSqlUpdate10k);
EXCHANGE_BENCH(BM_ProjectRead10k);
EXCHANGE_BENCH(BM_ProjectImport10k5kLinks);
EXCHANGE_BENCH(BM_ClassifierRead20kLines);
EXCHANGE_BENCH(BM_ClassifierImport20kLines);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Set before prepare or a benchmark runs, so dates and numbers don't depend on the settings of
    // the machine.
    LocaleProvider::setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    // The headers and words of the files come from these lines, so without them there is nothing
    // to measure and the program ends with 1.
    if (!Win1251::readLines(QStringLiteral(VANTREL_BIN_DIR "/vantrel.eng"), g_lang))
        return 1;
    // Passes on the closing of the session, and the pair whose ratio sets the program's update
    // against the bare statements.
    return BenchSchema::runOnEmbeddedServer(argc, argv, [] { g_db.reset(); },
                                            {{"BM_OutlookUpdate10kChanged", "BM_PlainSqlUpdate10k",
                                              "update of 10,000 changed tasks / the same rows by plain SQL"}});
}
