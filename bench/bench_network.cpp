// Roll-up and task-network figures on the embedded server: the roll-up after one edit at depth 30, the
// recalculation of a chain of 1,500 followers (past the server's own recursion limit of 1,000), of chains of
// 10,000 and 100,000 followers each beside one UPDATE of the same rows' dates and status, the chains written
// without the write's record too (what the record costs), the floors of such a run (its reads alone, and the
// write of 100,000 distinct dates two ways), and the roll-ups of a 10,000-task folder after a subtree move.
#include "BenchSchema.h"
#include "DbSession.h"
#include "Dbsqlwork2unit.h"
#include "EmbeddedServer.h"
#include "ProgramDir.h"
#include "RollUp.h"
#include "SqlText.h"
#include "TaskNet.h"
#include "Tmysqlqueryunit.h"
#include "WorkCalendar.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <functional>

namespace {
// Created by setUp on first need and shared by all benchmarks here, so the rows one benchmark
// changes are the rows the next one finds.
DbSession *g_db;
// The status every filled task gets; the recalculations pass the same value for the first task,
// and the plain UPDATE and the floor writes set it again.
const char *kExec = "20020707232105570001";

// One path level, always six characters for n up to 99999: seg(7) is "00007.". The level is
// computed as path length / 6, so a wider number would give wrong levels; the largest n used here
// is 50,000.
QString seg(int n) { return QString("%1.").arg(n, 5, 10, QChar('0')); }

// Collects task rows as SQL tuples until flush writes them. The counter n runs on across flushes,
// so one Rows object gives ids that do not repeat, whatever the folder.
struct Rows {
    QStringList values;
    int n = 0;
    // Appends one live task and returns its id, which the chains keep for linking. The id is "B"
    // and 19 digits, 20 characters in all. The level comes from the path: "00001.00003." has 12
    // characters, so level 2. All tasks start with the plan dates 2030-03-04, which the benchmarks
    // then move.
    QString add(const QString &tfid, const QString &path, int children, double hours = 8)
    {
        const QString id = QString("B%1").arg(++n, 19, 10, QChar('0'));
        values << SqlText::sql(u"(0,%1,%2,%3,'t',%4,0,%5,%6,'20050101000000',0,%7,1,1,0,1,1,1,1,'2030-03-04','2030-03-04')",
                               {tfid, id, path, int(path.size() / 6), kExec, children, hours});
        return id;
    }
    // Writes the rows in statements of at most 1,000 tuples; mid cuts the last slice short by
    // itself. The list is emptied only after every insert succeeded, and an empty list is a
    // success without a statement.
    bool flush(DbSession &db)
    {
        for (int i = 0; i < values.size(); i += 1000)
            if (!db.Exec("insert into task_tasks (objgr,tfid,tskid,tskpath,tskname,tsklevel,tskdeleted,tskstatusid,"
                         "tskhaschildren,tsklastmodifyed,tsklmuid,tskpduration,tskpdurunitsid,tskpdurunitsmul,"
                         "tskfduration,tskfdurunitsid,tskfdurunitsmul,tskpcost,tskfcost,tskpdateb,tskpdatee) values " +
                         values.mid(i, 1000).join(',')))
                return false;
        values.clear();
        return true;
    }
};

// g_deepLeaf holds a path, not an id: the edit and the roll-up at depth 30 both address the task
// by its path.
QString g_deepLeaf, g_chainFirst;
// Task ids in chain order: each task follows the one at the index before it. Index 0 is the task
// the recalculation starts from.
QStringList g_chain, g_chain10k, g_chain100k;

// Fills six folders, first the task rows and then the links, since the links need the ids that add
// returned. The first failed statement ends it with false.
bool fill(DbSession &db)
{
    for (int f = 1; f <= 3; ++f)
        if (!db.Exec(SqlText::sql(u"insert into task_folders (objgr,tfid,tfpath,tftypeid,tfname,tfcomment,tffilter,"
                                  u"tfprotected,tfexpanded,tflastmodifyed,tfdeleted,tflevel) values (0,%1,%2,"
                                  u"'20051101000100000001','f','-','-',0,0,'20050101000000',0,3)",
                                  {QString("BF%1").arg(f, 18, 10, QChar('0')), "00001.00002." + seg(f)})))
            return false;
    Rows r;
    // Folder 1: a branch 30 levels deep with nine siblings at every level.
    QString path;
    // At each level the nine siblings go under the current parent, and only then does path grow by
    // segment 1, so the next level hangs under that first child. At level 3 path is
    // "00001.00001.00001.". This gives 30 * 10 = 300 tasks.
    for (int level = 1; level <= 30; ++level) {
        for (int s = 2; s <= 10; ++s)
            r.add("BF000000000000000001", path + seg(s), 0);
        path += seg(1);
        // Overwritten at each level, so after the loop it holds the path of level 30, the one task
        // of the branch stored without children.
        g_deepLeaf = path;
        r.add("BF000000000000000001", path, level < 30 ? 1 : 0);
    }
    // Folder 2: 1,500 tasks, each following the one before.
    for (int i = 1; i <= 1500; ++i)
        g_chain << r.add("BF000000000000000002", seg(i), 0);
    // Folder 3: 10 tasks of 30 children of 33 grandchildren (10,240 tasks).
    for (int a = 1; a <= 10; ++a) {
        // The third argument is the has-children flag, not a number of children: 1 for the two
        // upper levels, 0 for the leaves.
        r.add("BF000000000000000003", seg(a), 1);
        for (int b = 1; b <= 30; ++b) {
            r.add("BF000000000000000003", seg(a) + seg(b), 1);
            for (int c = 1; c <= 33; ++c)
                r.add("BF000000000000000003", seg(a) + seg(b) + seg(c), 0);
        }
    }
    if (!r.flush(db))
        return false;
    // Folder 4: a chain of 10,000; folders 5 and 6: one of 100,000, half in each.
    for (int f = 4; f <= 6; ++f)
        if (!db.Exec(SqlText::sql(u"insert into task_folders (objgr,tfid,tfpath,tftypeid,tfname,tfcomment,tffilter,"
                                  u"tfprotected,tfexpanded,tflastmodifyed,tfdeleted,tflevel) values (0,%1,%2,"
                                  u"'20051101000100000001','f','-','-',0,0,'20050101000000',0,3)",
                                  {QString("BF%1").arg(f, 18, 10, QChar('0')), "00001.00002." + seg(f)})))
            return false;
    for (int i = 1; i <= 10000; ++i) {
        // Number i of the chain gets path seg(i), so index 0 has "00001." and index 9,999 has
        // "10000.".
        g_chain10k << r.add("BF000000000000000004", seg(i), 0);
        // Flushing at 2,000 rows, that is two statements, keeps the list of SQL text short while
        // the 110,000 chain rows are made.
        if (r.values.size() >= 2000 && !r.flush(db))
            return false;
    }
    // The paths start again in the second folder: i = 49,999 is "50000." in folder 5 and i =
    // 50,000 is "00001." in folder 6. floorValues relies on the same split at 50,000.
    for (int i = 0; i < 100000; ++i) {
        g_chain100k << r.add(i < 50000 ? "BF000000000000000005" : "BF000000000000000006", seg(i % 50000 + 1), 0);
        if (r.values.size() >= 2000 && !r.flush(db))
            return false;
    }
    // Writes whatever is left below the 2,000 limit. Both chain lengths are multiples of 2,000, so
    // at present nothing is left, but another length would need this.
    if (!r.flush(db))
        return false;
    QStringList links;
    // Links each task from index 1 on to its predecessor at i - 1; the first task has none.
    // folderOf gives the folder by index because the two ends may lie in different folders: in the
    // long chain the link of i = 50,000 leads from folder 6 back to folder 5.
    auto linkAll = [&](const QStringList &chain, const std::function<QString(int)> &folderOf) {
        for (int i = 1; i < chain.size(); ++i) {
            links << SqlText::sql(u"(0,%1,%2,0,%3,%4,'20050101000000',0)",
                                  {folderOf(i), chain[i], folderOf(i - 1), chain[i - 1]});
            if (links.size() >= 2000) {
                if (!db.Exec("insert into task_plink (objgr,tfid,tskid,pobjgr,ptfid,ptskid,pllastmodifyed,pldeleted) "
                             "values " + links.join(',')))
                    return false;
                // links is shared by the three calls, so a remainder under 2,000 stays in it and
                // goes out with the next chain's links.
                links.clear();
            }
        }
        return true;
    };
    // The && order matters: the remainder may be written only after all three chains have added to
    // it. There are 1,499 + 9,999 + 99,999 = 111,497 links, so the last insert carries 1,497 of
    // them.
    return linkAll(g_chain, [](int) { return QString("BF000000000000000002"); }) &&
           linkAll(g_chain10k, [](int) { return QString("BF000000000000000004"); }) &&
           linkAll(g_chain100k,
                   [](int i) { return QString(i < 50000 ? "BF000000000000000005" : "BF000000000000000006"); }) &&
           (links.isEmpty() ||
            db.Exec("insert into task_plink (objgr,tfid,tskid,pobjgr,ptfid,ptskid,pllastmodifyed,pldeleted) values " +
                    links.join(',')));
}

// Each benchmark calls this before its timed loop, so the long fill, done once by whichever
// benchmark runs first, is not in its figures.
bool setUp()
{
    if (g_db)
        return true;
    // release hands the session over to the plain pointer; main's closing callback deletes it.
    g_db = BenchSchema::newDatabase("bench_network").release();
    return g_db && BenchSchema::load(*g_db) && fill(*g_db);
}

RollUp::TSettings settings()
{
    RollUp::TSettings s;
    s.objgr = 0;
    return s;
}

// One edit of the deepest task (its plan end and cost change), then the driver over its 29 ancestors.
void BM_RollUpAfterEditAtDepth30(benchmark::State &state)
{
    if (!setUp())
        return state.SkipWithError("no database");
    int k = 0;
    for (auto _ : state) {
        // The edit is left out of the time; only the roll-up is measured.
        state.PauseTiming();
        ++k;
        // Both values differ from the previous round's, so the ancestors have something new to
        // take up: k = 1 writes 2030-04-01 and cost 1, k = 2 writes 2030-03-05 and cost 2.
        g_db->ExecSQL(SqlText::sql(u"update task_tasks set tskpdatee=%1, tskpcost=%2 where objgr=0 and tskpath=%3 and "
                                   u"tfid='BF000000000000000001'",
                                   {k % 2 ? "2030-04-01" : "2030-03-05", k, g_deepLeaf}));
        state.ResumeTiming();
        benchmark::DoNotOptimize(RollUp::rollUpTskAncestors(*g_db, settings(), "BF000000000000000001", g_deepLeaf));
    }
}
BENCHMARK(BM_RollUpAfterEditAtDepth30)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5)->ReportAggregatesOnly(true);

// The first task of the chain moves by a week: all 1,500 move. The Unrecorded variants write the same rows without
// the write's record, for the record's cost.
void recalcChainOf1500(benchmark::State &state, bool recorded)
{
    if (!setUp())
        return state.SkipWithError("no database");
    QString text, cached;
    TWorkCalendar holder;
    // Made once before the loop and shared by its runs, so constructing it is not part of the
    // figure.
    TaskNet::TFolderCalendars calendars(*g_db, {text, cached}, holder);
    int k = 0, statements = 0;
    for (auto _ : state) {
        TaskNet::TRun run(*g_db, settings(), calendars, TDateTime::fromDate(QDate(2030, 1, 1)));
        run.recordedWrite = recorded;
        const TDateTime begin = TDateTime::fromDate(QDate(2030, 3, ++k % 2 ? 4 : 11));
        benchmark::DoNotOptimize(run.recalcTskNet({"BF000000000000000002", g_chain[0], seg(1), 8, 0, kExec}, true, begin));
        statements = run.statements();
        // A run that stopped early has not covered the whole chain, so its time would be
        // misleading and the benchmark is reported as failed.
        if (run.report().cutShort)
            return state.SkipWithError("run cut short");
    }
    state.counters["statements"] = statements;
    state.counters["end"] = g_db->QueryString("select tskpdatee from task_tasks where tskpath='01500.'").remove('-').toDouble();
}
void BM_RecalcChainOf1500Followers(benchmark::State &state) { recalcChainOf1500(state, true); }
void BM_RecalcChainOf1500FollowersUnrecorded(benchmark::State &state) { recalcChainOf1500(state, false); }
BENCHMARK(BM_RecalcChainOf1500FollowersUnrecorded)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RecalcChainOf1500Followers)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true);

// The first task of a long chain moves by a week, alternately forwards and back: every task moves.
void recalcChain(benchmark::State &state, const QStringList &chain, const char *tfid, bool recorded = true)
{
    if (!setUp())
        return state.SkipWithError("no database");
    QString text, cached;
    TWorkCalendar holder;
    TaskNet::TFolderCalendars calendars(*g_db, {text, cached}, holder);
    // Each chain alternates on its own, so that every run moves every task.
    static QHash<QString, int> moves;
    // A reference into the static table, so the count goes on through repetitions and is shared by
    // the recorded and unrecorded variants, which pass the same folder id. A local counter would
    // start each repetition at the same date and, after an odd number of runs, find the chain
    // already there.
    int &k = moves[tfid];
    int statements = 0;
    for (auto _ : state) {
        TaskNet::TRun run(*g_db, settings(), calendars, TDateTime::fromDate(QDate(2030, 1, 1)));
        run.recordedWrite = recorded;
        // The filled rows begin on 4 March, so the first run (k = 1) goes to 11 March, the second
        // back to 4 March, and so on.
        const TDateTime begin = TDateTime::fromDate(QDate(2030, 3, ++k % 2 ? 11 : 4));
        // Only the first task and its folder are passed; the rest of the chain, including the
        // second folder of the long one, is reached through the links.
        benchmark::DoNotOptimize(run.recalcTskNet({tfid, chain[0], seg(1), 8, 0, kExec}, true, begin));
        statements = run.statements();
        if (run.report().cutShort)
            return state.SkipWithError("run cut short");
    }
    state.counters["statements"] = statements;
}
// The anchor: one UPDATE of the same rows' plan dates and status, a week forwards, then back.
void updateChain(benchmark::State &state, const QStringList &folders)
{
    if (!setUp())
        return state.SkipWithError("no database");
    // Static, so that the direction keeps alternating over the repetitions: 7 days forwards for
    // odd k, 7 back for even k. Otherwise single-iteration repetitions would push the dates a week
    // further each time.
    static int k = 0;
    // The interval appears twice in the statement but is one argument, so k advances once per
    // UPDATE and begin and end shift alike. The folder list is already quoted and therefore goes
    // in through raw.
    for (auto _ : state)
        g_db->ExecSQL(SqlText::sql(u"update task_tasks set tskpdateb=tskpdateb + interval %1 day, tskpdatee=tskpdatee + "
                                   u"interval %1 day, tskstatusid=%2 where objgr=0 and tfid in (%3)",
                                   {++k % 2 ? 7 : -7, kExec, SqlText::raw(SqlText::quotedList(folders))}));
}
void BM_RecalcChainOf10000Followers(benchmark::State &state) { recalcChain(state, g_chain10k, "BF000000000000000004"); }
void BM_UpdateOf10000ChainRows(benchmark::State &state) { updateChain(state, {"BF000000000000000004"}); }
void BM_RecalcChainOf100000Followers(benchmark::State &state) { recalcChain(state, g_chain100k, "BF000000000000000005"); }
void BM_RecalcChainOf10000FollowersUnrecorded(benchmark::State &state)
{
    recalcChain(state, g_chain10k, "BF000000000000000004", false);
}
void BM_RecalcChainOf100000FollowersUnrecorded(benchmark::State &state)
{
    recalcChain(state, g_chain100k, "BF000000000000000005", false);
}
void BM_UpdateOf100000ChainRows(benchmark::State &state)
{
    // Both folders are needed to reach all 100,000 rows, since the chain is split between them.
    updateChain(state, {"BF000000000000000005", "BF000000000000000006"});
}

// The floors of the run over 100,000: what its reads of the two folders cost the server (rows and links, packed
// as the run takes them), and the write of 100,000 distinct plan dates and a status, staged by INSERTs of 1,000
// rows into a MEMORY table and written by one joined UPDATE as the run's flush does, or by INSERT ... ON
// DUPLICATE KEY UPDATE into the table itself.
const QStringList kChainFolders = {"BF000000000000000005", "BF000000000000000006"};
void BM_ReadOf100000ChainRows(benchmark::State &state)
{
    if (!setUp())
        return state.SkipWithError("no database");
    qsizetype rows = 0;
    for (auto _ : state) {
        // Reset in each iteration, so the counter shows the rows of one pass and not a sum.
        rows = 0;
        // Two statements per folder: its live tasks, then the links from either side. The second
        // half of the union takes only links whose follower lies in another folder, so an inner
        // link is not returned twice. Folder 5 gives 49,999 links of its own and the one crossing
        // link, folder 6 gives 50,000, the crossing one again among them; with the tasks that
        // makes 200,000 rows.
        for (const QString &f : kChainFolders)
            for (const QString &statement :
                 {SqlText::sql(u"select tt.tfid, tt.tskid, tt.tskpath, tt.tsklevel, tt.tskdeleted, tt.tskstatusid, "
                               u"tt.tskpdateb, tt.tskptimeb, tt.tskpdatee, tt.tskptimee, tt.tskpduration*tt.tskpdurunitsmul, "
                               u"tt.tskhaschildren from task_tasks tt where tt.objgr=0 and tt.tfid=%1 and tt.tskdeleted=0",
                               {f}),
                  SqlText::sql(u"select l.tfid, l.tskid, l.ptfid, l.ptskid from task_plink l where l.objgr=0 and l.tfid=%1 "
                               u"and l.pobjgr=0 and l.pldeleted=0 union all select l.tfid, l.tskid, l.ptfid, l.ptskid from "
                               u"task_plink l ignore index (primary) where l.pobjgr=0 and l.ptfid=%1 and l.objgr=0 and "
                               u"l.pldeleted=0 and l.tfid<>%1",
                               {f})}) {
                TMySQLQuery q(g_db->DBConnection);
                q.SQL << statement;
                // Has to be set before the query is opened, as it decides how the rows are taken
                // in. Packed may be null afterwards, which the sum counts as no rows.
                q.PackRows = true;
                g_db->OpenQuery(q);
                rows += q.Packed ? q.Packed->rowCount() : 0;
            }
    }
    state.counters["rows"] = double(rows);
}
// Distinct dates for every row: the chain's own, a week on every other time.
QString floorValues(int from, int to, int shift, bool withKind)
{
    const QDate monday(2030, 3, 4);
    QStringList values;
    for (int i = from; i < to; ++i) {
        // Five tasks per week, so no date falls on a weekend: i = 4 is Friday 8 March, i = 5 gives
        // 7 days and is Monday 11 March, i = 6 is Tuesday 12 March. A shift of 7 gives task i the
        // date of task i + 5. Begin and end get the same date.
        const QString d = monday.addDays(i / 5 * 7 + i % 5 + shift).toString("yyyy-MM-dd");
        // The folder must match the one fill chose for this index; with another one the join would
        // find no row and the upsert would insert a new task instead of updating.
        values << SqlText::sql(withKind ? u"(%1,%2,%3,%3,%4)" : u"(0,%1,%2,%3,%3,%4)",
                               {kChainFolders[i < 50000 ? 0 : 1], g_chain100k[i], d, kExec});
    }
    return values.join(u',');
}
void BM_StagedWriteOf100000ChainRows(benchmark::State &state)
{
    if (!setUp())
        return state.SkipWithError("no database");
    // Static because each repetition has one iteration: the shifts go 7, 0, 7, whereas a local
    // counter would write the same dates every time.
    static int k = 0;
    for (auto _ : state) {
        const int shift = ++k % 2 ? 7 : 0;
        // A temporary table lives as long as its connection, so one left behind by an interrupted
        // round would make the create fail.
        g_db->ExecSQL("drop temporary table if exists floor_stage");
        // The primary key is what the join looks up for each task; without it every task would
        // scan the stage.
        g_db->ExecSQL("create temporary table floor_stage (tfid char(20) character set ascii not null, tskid char(20) "
                      "character set ascii not null, tskpdateb date, tskpdatee date, tskstatusid char(20) character set "
                      "ascii, primary key (tfid, tskid)) engine=memory");
        for (int i = 0; i < g_chain100k.size(); i += 1000)
            g_db->ExecSQL("insert into floor_stage values " + floorValues(i, i + 1000, shift, true));
        // straight_join makes the server read task_tasks first, limited to the two folders, and
        // look up each row in the stage by its key.
        g_db->ExecSQL(SqlText::sql(u"update task_tasks straight_join floor_stage s on s.tfid=task_tasks.tfid and "
                                   u"s.tskid=task_tasks.tskid set task_tasks.tskpdateb=s.tskpdateb, "
                                   u"task_tasks.tskpdatee=s.tskpdatee, task_tasks.tskstatusid=s.tskstatusid where "
                                   u"task_tasks.objgr=0 and task_tasks.tfid in (%1)",
                                   {SqlText::raw(SqlText::quotedList(kChainFolders))}));
        g_db->ExecSQL("drop temporary table if exists floor_stage");
    }
}
void BM_UpsertOf100000ChainRows(benchmark::State &state)
{
    if (!setUp())
        return state.SkipWithError("no database");
    static int k = 0;
    for (auto _ : state) {
        const int shift = ++k % 2 ? 7 : 0;
        // Every tuple names a task that exists, so the key clash turns each insert into an update
        // of the three columns; values(...) is the value the tuple brought. The other columns keep
        // their contents.
        for (int i = 0; i < g_chain100k.size(); i += 1000)
            g_db->ExecSQL("insert into task_tasks (objgr,tfid,tskid,tskpdateb,tskpdatee,tskstatusid) values " +
                          floorValues(i, i + 1000, shift, false) +
                          " on duplicate key update tskpdateb=values(tskpdateb), tskpdatee=values(tskpdatee), "
                          "tskstatusid=values(tskstatusid)");
    }
}
// Benchmarks run in the order they are registered, and these share the rows of the long chain, so
// the read comes before the writes spread the dates. MeasureProcessCPUTime counts the CPU time of
// all threads, which takes in the server, as it runs inside this process.
BENCHMARK(BM_ReadOf100000ChainRows)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->MeasureProcessCPUTime();
BENCHMARK(BM_StagedWriteOf100000ChainRows)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->MeasureProcessCPUTime();
BENCHMARK(BM_UpsertOf100000ChainRows)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->MeasureProcessCPUTime();
// Two iterations are one move forwards and one back, so each repetition leaves the chain of 10,000
// where it found it.
BENCHMARK(BM_RecalcChainOf10000FollowersUnrecorded)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(3)->MeasureProcessCPUTime();
BENCHMARK(BM_RecalcChainOf10000Followers)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(3)->MeasureProcessCPUTime();
BENCHMARK(BM_UpdateOf10000ChainRows)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(3)->MeasureProcessCPUTime();
// One iteration in three repetitions is an odd number of moves: this variant begins on 11, 4 and
// 11 March, and the recorded one after it carries on with 4, 11 and 4.
BENCHMARK(BM_RecalcChainOf100000FollowersUnrecorded)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->MeasureProcessCPUTime();
BENCHMARK(BM_RecalcChainOf100000Followers)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->MeasureProcessCPUTime();
BENCHMARK(BM_UpdateOf100000ChainRows)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->MeasureProcessCPUTime();

// A grandchild subtree leaves one parent for another (the old rows flagged, the copy live), then the driver
// runs for the old place and the new one.
void BM_RollUpOf10000TaskFolderAfterMove(benchmark::State &state)
{
    if (!setUp())
        return state.SkipWithError("no database");
    int k = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Odd rounds flag the old row and make the new one live, even rounds reverse it. Ten
        // iterations end with the task back at its old place, so each repetition starts alike.
        const bool there = ++k % 2;
        // The two places share no ancestor: "00001.00001." and "00001." on one side,
        // "00010.00030." and "00010." on the other. One roll-up could not bring both branches up
        // to date.
        const QString from = seg(1) + seg(1) + seg(1), to = seg(10) + seg(30) + seg(1);
        g_db->ExecSQL(SqlText::sql(u"update task_tasks set tskdeleted=%1 where objgr=0 and tfid='BF000000000000000003' "
                                   u"and tskpath=%2", {there ? 1 : 0, from}));
        g_db->ExecSQL(SqlText::sql(u"update task_tasks set tskdeleted=%1, tskpdatee=%2 where objgr=0 and "
                                   u"tfid='BF000000000000000003' and tskpath=%3",
                                   {there ? 0 : 1, there ? "2030-05-01" : "2030-03-04", to}));
        state.ResumeTiming();
        RollUp::rollUpTskAncestors(*g_db, settings(), "BF000000000000000003", from);
        RollUp::rollUpTskAncestors(*g_db, settings(), "BF000000000000000003", to);
    }
}
BENCHMARK(BM_RollUpOf10000TaskFolderAfterMove)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5)->ReportAggregatesOnly(true);
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The callback also works if a filter let no benchmark call setUp, since deleting a null
    // pointer does nothing. The triples name benchmarks by their registered names, so renaming a
    // function means changing the strings here too.
    return BenchSchema::runOnEmbeddedServer(argc, argv, [] { delete g_db; },
                                            {{"BM_RecalcChainOf100000Followers", "BM_RecalcChainOf100000FollowersUnrecorded",
                                              "chain of 100,000 with its record / without (ms)"},
                                             {"BM_RecalcChainOf10000Followers", "BM_RecalcChainOf10000FollowersUnrecorded",
                                              "chain of 10,000 with its record / without (ms)"},
                                             {"BM_RecalcChainOf10000Followers", "BM_UpdateOf10000ChainRows",
                                              "chain of 10,000 / one UPDATE of its rows (ms)"},
                                             {"BM_RecalcChainOf100000Followers", "BM_UpdateOf100000ChainRows",
                                              "chain of 100,000 / one UPDATE of its rows (ms)"},
                                             {"BM_RecalcChainOf100000Followers", "BM_RecalcChainOf10000Followers",
                                              "chain of 100,000 / chain of 10,000 (ms)"},
                                             {"BM_ReadOf100000ChainRows", "BM_UpdateOf100000ChainRows",
                                              "reads of the chain of 100,000 / one UPDATE of its rows (ms)"},
                                             {"BM_StagedWriteOf100000ChainRows", "BM_UpdateOf100000ChainRows",
                                              "100,000 distinct dates staged and joined / one UPDATE (ms)"},
                                             {"BM_UpsertOf100000ChainRows", "BM_UpdateOf100000ChainRows",
                                              "100,000 distinct dates by ON DUPLICATE KEY UPDATE / one UPDATE (ms)"}});
}
