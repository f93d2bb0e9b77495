// The MS Project 2002 CSV import of 10,000 rows with 5,000 predecessor links and the classifier import of
// 20,000 lines (10,000 objects), each read and written into a new folder as the command does, beside plain SQL
// that stores the same rows: multi-row INSERTs of 4 MB under a lock of the same tables.
#include "BenchSchema.h"
#include "BuiltinIds.h"
#include "ClassifierImport.h"
#include "DbSession.h"
#include "LocaleProvider.h"
#include "ProjectImport.h"
#include "SqlText.h"
#include "TableLock.h"
#include "Win1251.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

using SqlText::sql;

// kChildren leaves out the top row itself, so a block is 100 rows and 10,000 rows make 100 blocks.
// anchorStatements divides by a literal 100 to get the same shape and has to follow a change here.
constexpr int kProjectRows = 10000, kChildren = 99, kClassifierEntries = 10000;
const QString kFolderPath = "00001.00002.00001.";
const QString kTaskType = "20051101000200000001", kPriority = "P2", kResult = "20020707232340300001";
const QString kNextAction = "20020707233414110001", kAutoBegin = QLatin1String(BuiltinIds::kStatusAutoBegin);
// Counted in QString characters of the tuples and their commas; the INSERT head comes on top of
// it.
constexpr int kBudget = 4 * 1024 * 1024;

std::unique_ptr<DbSession> g_db;
QStringList g_lang;
// Raised by both newTarget and importOptions, so numbers have gaps but no folder or id block is
// used twice in the one database that the runs share.
int g_folder = 0;

// Pads but does not cut: num(7, 5) is "00007", while 100000 at width 5 keeps six digits and would
// break the six characters per path level that anchorStatements counts on.
QString num(int n, int width) { return QString::number(n).rightJustified(width, u'0'); }

OutlookImport::Options importOptions()
{
    OutlookImport::Options o;
    o.catalogs.priorityIds = {"P1", "P2", "P3"};
    o.catalogs.results = {{kResult, "0%"}, {"R50", "50%"}, {"R100", "100%"}};
    o.catalogs.statusAutoBegin = kAutoBegin;
    // Matches the comma in the cost that projectLines writes, "1 200,50".
    o.decimalSeparator = u',';
    // Each call reserves a block of 100,000 ids, enough for the 10,000 rows of a run; with
    // g_folder at 2 the ids start from 200000. The lambda copies base because it is called after
    // this function has returned.
    const int base = ++g_folder * 100000;
    o.makeId = [base](int n) { return num(base + n, 20); };
    return o;
}

// A new folder of the group for each run.
OutlookImport::Target newTarget(int objgr)
{
    OutlookImport::Target t;
    t.objgr = objgr;
    // The increment comes first so that the id and the path below carry the same number. For 7 the
    // path is "00001.00002.00001.00007.", four segments, which is the tflevel of 4 in the INSERT.
    t.tfid = "N" + num(++g_folder, 19);
    t.tfpath = kFolderPath + num(g_folder, 5) + ".";
    t.defaults = {QString(), kTaskType, kPriority, kAutoBegin, kResult, kNextAction};
    g_db->Exec(sql(u"insert into task_folders (objgr,tfid,tfpath,tftypeid,tfname,tflevel,tfdeleted,tflastmodifyed) "
                   u"values (%1,%2,%3,'20051101000100000001','b',4,0,'20260101000000')",
                   {objgr, t.tfid, t.tfpath}));
    return t;
}

// 100 top rows of 99 children each (dates, a percentage, a priority, notes, a cost); every second row names the
// row before it.
QStringList projectLines()
{
    // The heading has to be the same text that the benchmark hands to ProjectImport::read.
    QStringList lines{g_lang.value(1227)};
    int row = 0;
    for (int top = 1; row < kProjectRows; ++top)
        for (int child = 0; child <= kChildren && row < kProjectRows; ++child) {
            ++row;
            const QString number = QString::number(top) + (child ? "." + QString::number(child) : QString());
            // Rows count from 1 and the even ones have a predecessor, which gives the 5,000 links
            // the benchmark checks. Row 102 is number "2.1" and names row 101, the top row of its
            // block.
            const QString pred = row % 2 == 0 ? QString::number(row - 1) : QString();
            lines << number + ";" + (child ? "2" : "1") + ";\"Task " + QString::number(row) +
                         "\";01.12.2026;20.12.2026;" + QString::number(row % 101) + "%;" + QString::number(row % 1000) +
                         ";\"" + pred + "\";;;\"note\";8 ч;1 200,50 руб.";
        }
    return lines;
}

// 10,000 entries at two levels, each second one followed by its comment block: 20,000 lines.
QStringList classifierLines()
{
    QStringList lines{QStringLiteral("§  классификатор:Bench:2026")};
    for (int i = 0; i < kClassifierEntries; ++i) {
        // Entry 0 gets code "1", entry 99 "1.99", entry 100 "2" and entry 205 "3.5".
        const QString code = QString::number(1 + i / 100) + (i % 100 ? "." + QString::number(i % 100) : QString());
        lines << code + " Entry " + QString::number(i);
        if (i % 2 == 0)
            lines << QStringLiteral("* Комментарий") << QStringLiteral("(* line one\x03line two *)");
    }
    return lines;
}

// The statements of plain SQL that store rows like the import's, a folder's worth; links names every second
// row's link to the row before it.
QStringList anchorStatements(const OutlookImport::Target &to, int rows, bool links)
{
    const QString head =
        "insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tsktypeid,tskpriorityid,tskstatusid,tskname,"
        "tskcomment,tskresultid,tskresult,tsknextactionid,tsknextaction,tskpdateb,tskptimeb,tskfdateb,tskftimeb,"
        "tskpdatee,tskptimee,tskfdatee,tskftimee,tskpduration,tskfduration,tskpcost,tskfcost,tskprotected,"
        "tskhaschildren,tskexpanded,tsklastmodifyed,tskdeleted,tsklevel,tskrootpath,tsklmuid,tskpdurunitsid,"
        "tskpdurunitsmul,tskfdurunitsid,tskfdurunitsmul) values ";
    const QString linkHead = "insert into task_plink (objgr,tfid,tskid,pobjgr,ptfid,ptskid,pllastmodifyed,pldeleted,"
                             "plresultstatus) values ";
    QStringList out, tuples, linkTuples;
    qsizetype size = 0, linkSize = 0;
    // Turns the collected tuples into one statement and starts the next batch. An empty list adds
    // nothing, so a run without links gets no task_plink statement.
    const auto flush = [&](const QString &h, QStringList &t, qsizetype &s) {
        if (!t.isEmpty())
            out << h + t.join(u',');
        t.clear();
        s = 0;
    };
    const QString stamp = "20261201100000";
    for (int i = 0; i < rows; ++i) {
        const int top = 1 + i / 100, child = i % 100;
        const QString path = num(top, 5) + "." + (child ? num(child, 5) + "." : QString());
        // newTarget has just raised g_folder, so the block of ids is new. The "A" keeps them apart
        // from the import's ids, which are digits only.
        const QString id = "A" + num(g_folder * 100000 + i, 19);
        const QString t =
            sql(u"(%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,%11,'-',%12,'-','2026-12-01',NULL,NULL,NULL,'2026-12-20',NULL,NULL,"
                u"NULL,8,0,1200.5,0,0,%13,1,%14,0,%15,%16,0,1,1,1,1)",
                {to.objgr, to.tfid, id, path, to.tfpath, kTaskType, kPriority, kAutoBegin, "Task " + QString::number(i),
                 "note", kResult, kNextAction, child ? 0 : 1, stamp, child ? 2 : 1,
                 "." + path.left(path.size() - 6)});
        // Tested before the tuple is added, so a batch stays within the budget unless a single
        // tuple is larger than it.
        if (size + t.size() > kBudget)
            flush(head, tuples, size);
        tuples << t;
        size += t.size() + 1;
        // i counts from 0, so odd i are the even rows of projectLines: i = 1 is row 2 and links to
        // row 1.
        if (links && i % 2 == 1) {
            const QString l = sql(u"(%1,%2,%3,%1,%2,%4,%5,0,NULL)",
                                  {to.objgr, to.tfid, id, "A" + num(g_folder * 100000 + i - 1, 19), stamp});
            if (linkSize + l.size() > kBudget)
                flush(linkHead, linkTuples, linkSize);
            linkTuples << l;
            linkSize += l.size() + 1;
        }
    }
    // The last batches have not reached the budget and would be lost without these two calls.
    flush(head, tuples, size);
    flush(linkHead, linkTuples, linkSize);
    return out;
}

void anchor(benchmark::State &state, int objgr, int rows, bool links)
{
    for (auto _ : state) {
        state.PauseTiming();
        // Building the SQL and adding the folder happen with the clock stopped; the lock and the
        // execution of the statements are what is timed.
        const QStringList statements = anchorStatements(newTarget(objgr), rows, links);
        state.ResumeTiming();
        TableLock lock(*g_db, {"task_tasks", "task_plink"});
        for (const QString &s : statements)
            if (!g_db->Exec(s))
                state.SkipWithError("anchor statement failed");
    }
}

void BM_ProjectImport10k5kLinks(benchmark::State &state)
{
    const QStringList lines = projectLines();
    for (auto _ : state) {
        state.PauseTiming();
        const OutlookImport::Target to = newTarget(0);
        state.ResumeTiming();
        const ProjectImport::Plan p = ProjectImport::read(lines, g_lang.value(1227), g_lang.value(1231));
        const ProjectImport::Summary s = ProjectImport::write(*g_db, p, to, importOptions());
        // An import that drops rows or links would look fast, so the run counts only with all
        // 10,000 rows and 5,000 links.
        if (s.written != kProjectRows || s.links != kProjectRows / 2)
            state.SkipWithError("rows or links not written");
    }
}

void BM_ProjectRowsPlainInsert(benchmark::State &state) { anchor(state, 0, kProjectRows, true); }

void BM_ClassifierImport20kLines(benchmark::State &state)
{
    const QStringList lines = classifierLines();
    for (auto _ : state) {
        state.PauseTiming();
        const OutlookImport::Target to = newTarget(2);
        state.ResumeTiming();
        const ClassifierImport::Plan p = ClassifierImport::read(lines);
        if (ClassifierImport::write(*g_db, p, to, importOptions()).written != kClassifierEntries)
            state.SkipWithError("objects not written");
    }
}

// No links, since the classifier lines name no predecessors; group 2 is the one the classifier
// import writes to.
void BM_ClassifierRowsPlainInsert(benchmark::State &state) { anchor(state, 2, kClassifierEntries, false); }

void prepare(const benchmark::State &)
{
    // Setup runs again for later benchmarks, which keep the first database and add their folders
    // to it.
    if (g_db)
        return;
    g_db = BenchSchema::newDatabase("bench_exchange_imports");
    if (!g_db || !BenchSchema::load(*g_db))
        g_db.reset();
}

// One iteration writes one whole folder, and the five repetitions show the spread.
#define IMPORT_BENCH(fn) \
    BENCHMARK(fn)->Setup(prepare)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)

IMPORT_BENCH(BM_ProjectImport10k5kLinks);
IMPORT_BENCH(BM_ProjectRowsPlainInsert);
IMPORT_BENCH(BM_ClassifierImport20kLines);
IMPORT_BENCH(BM_ClassifierRowsPlainInsert);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    LocaleProvider::setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    // Has to come before the benchmarks run, as they take the heading texts from g_lang by index.
    if (!Win1251::readLines(QStringLiteral(VANTREL_BIN_DIR "/vantrel.eng"), g_lang))
        return 1;
    return BenchSchema::runOnEmbeddedServer(
        argc, argv, [] { g_db.reset(); },
        {{"BM_ProjectImport10k5kLinks", "BM_ProjectRowsPlainInsert", "MS Project import / plain INSERT of its rows"},
         {"BM_ClassifierImport20kLines", "BM_ClassifierRowsPlainInsert", "classifier import / plain INSERT of its rows"}});
}
