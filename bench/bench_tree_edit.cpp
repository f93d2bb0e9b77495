// Object tree editing figures on the embedded server: adding one object at level 1 of a folder of 10,000
// objects (the level renumbered around it), deleting a subtree of 5,000 objects with its dependents, copying
// a subtree of 1,000 objects with 5 attributes, 2 links and 1 alarm each; sorting level 1 of a folder of 10,000
// objects by name; the level sort of 10,000 objects and of 10,000 with nine children each, and the renumbering
// of 10,000, beside two plain UPDATEs of the full paths of the same rows; the move of a dragged subtree of
// 1,000 objects (copy and deletion) as the child of another.
#include "BenchTree.h"
#include "BenchSchema.h"
#include "DbSession.h"
#include "Dbsqlwork2unit.h"
#include "EmbeddedServer.h"
#include "ProgramDir.h"
#include "SqlText.h"
#include "TreeEdit.h"
#include "TreeEditLevel.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
using namespace BenchTree;

void BM_AddAtLevelOneOf10000(benchmark::State &state)
{
    DbSession s;
    if (!freshDatabase(s, "bench_tree_add")) {
        state.SkipWithError("no database");
        return;
    }
    QStringList rows;
    for (int i = 1; i <= 10000; ++i)
        rows << object(id("A", i), seg(i));
    insertAll(s, kObjects, rows);
    TUserScope scope;
    TreeEdit::NewObject o;
    o.name = "new";
    for (auto _ : state) {
        // Before the middle object: the whole level is renumbered around the new one.
        const TreeEdit::AddResult r = TreeEdit::addObject(s, scope, kFolder, kF, seg(5000), TreeEdit::AddPlace::Before,
                                                          o, QDateTime::currentDateTime());
        if (!r.added) {
            state.SkipWithError("add failed");
            break;
        }
    }
    state.counters["objects"] = double(s.QueryInt("select count(*) from task_tasks"));
}
BENCHMARK(BM_AddAtLevelOneOf10000)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_DeleteSubtreeOf5000(benchmark::State &state)
{
    DbSession s;
    if (!freshDatabase(s, "bench_tree_delete")) {
        state.SkipWithError("no database");
        return;
    }
    TUserScope scope;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.ExecSQL("delete from task_tasks");
        s.ExecSQL("delete from task_attributes");
        s.ExecSQL("delete from task_plink");
        s.ExecSQL("delete from task_alarms");
        QStringList ids;
        insertAll(s, kObjects, subtree(seg(1), 5000, "D", &ids));
        QStringList attrs, links, alarms;
        for (const QString &t : ids) {
            attrs << SqlText::sql(u"(0,%1,1,'A0000000000000000001','v',0)", {t});
            links << SqlText::sql(u"(0,%1,%2,1,'C','CONTACT0000000000001',0)", {kFolder, t});
            alarms << SqlText::sql(u"(0,%1,0,1,1,0)", {t});
        }
        insertAll(s, "insert into task_attributes (objgr,tskid,attrgroup,attrid,attrname,attrdeleted) values ", attrs);
        insertAll(s, "insert into task_plink (objgr,tfid,tskid,pobjgr,ptfid,ptskid,pldeleted) values ", links);
        insertAll(s, "insert into task_alarms (objgr,tskid,grid,uid,taid,tadeleted) values ", alarms);
        ++round;
        state.ResumeTiming();
        if (TreeEdit::deleteSubtree(s, scope, kFolder, seg(1), QDateTime::currentDateTime()).shown()) {
            state.SkipWithError("delete failed");
            break;
        }
    }
    state.counters["deleted"] = double(s.QueryInt("select count(*) from task_tasks where tskdeleted=1"));
}
BENCHMARK(BM_DeleteSubtreeOf5000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_CopySubtreeOf1000(benchmark::State &state)
{
    DbSession s;
    if (!freshDatabase(s, "bench_tree_copy")) {
        state.SkipWithError("no database");
        return;
    }
    QStringList ids;
    insertAll(s, kObjects, subtree(seg(1), 1000, "S", &ids));
    QStringList attrs, links, alarms;
    for (int i = 0; i < ids.size(); ++i) {
        for (int a = 1; a <= 5; ++a)
            attrs << SqlText::sql(u"(0,%1,1,%2,'value',0,%3)", {ids[i], id("AT", a), a});
        // One link inside the subtree, one to a contact.
        links << SqlText::sql(u"(0,%1,%2,0,%1,%3,0)", {kFolder, ids[i], ids[(i + 1) % ids.size()]});
        links << SqlText::sql(u"(0,%1,%2,1,'C','CONTACT0000000000001',0)", {kFolder, ids[i]});
        alarms << SqlText::sql(u"(0,%1,0,1,1,'2024-03-01','message',0)", {ids[i]});
    }
    insertAll(s, "insert into task_attributes (objgr,tskid,attrgroup,attrid,attrname,attrdeleted,attrsortorder) values ",
              attrs);
    insertAll(s, "insert into task_plink (objgr,tfid,tskid,pobjgr,ptfid,ptskid,pldeleted) values ", links);
    insertAll(s, "insert into task_alarms (objgr,tskid,grid,uid,taid,tadate,tamsg,tadeleted) values ", alarms);
    TUserScope scope;
    int seq = 1;
    for (auto _ : state) {
        const TreeEdit::CopyResult r = TreeEdit::copySubtree(s, scope, kFolder, seg(1), kFolder, QString(), kF,
                                                             TreeEdit::tpFolderRoot, 0, seq, QDateTime::currentDateTime());
        if (!r.complete || r.rows != 1000) {
            state.SkipWithError("copy failed");
            break;
        }
    }
    state.counters["links"] = double(s.QueryInt("select count(*) from task_plink"));
}
BENCHMARK(BM_CopySubtreeOf1000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SortLevelOneOf10000(benchmark::State &state)
{
    DbSession s;
    if (!freshDatabase(s, "bench_tree_sort")) {
        state.SkipWithError("no database");
        return;
    }
    QStringList rows;
    for (int i = 1; i <= 10000; ++i)
        rows << SqlText::sql(u"(0,%1,%2,%3,%4,%5,1,'.',0,'20050101000000')",
                             {kFolder, id("L", i), seg(i), kF, QString("name %1").arg((i * 7919) % 10007)});
    insertAll(s, "insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tskname,tsklevel,tskrootpath,"
                 "tskdeleted,tsklastmodifyed) values ",
              rows);
    TUserScope scope;
    int round = 0;
    for (auto _ : state) {
        // Each round reverses the order of the last one, so every object takes a new number.
        const int mode = round++ % 2 == 0 ? TreeEdit::tlsNameDown : TreeEdit::tlsNameUp;
        if (!TreeEdit::sortLevel(s, scope, kFolder, kF, seg(1), mode, QDateTime::currentDateTime()).done) {
            state.SkipWithError("sort failed");
            break;
        }
    }
    state.counters["objects"] = double(s.QueryInt("select count(*) from task_tasks"));
}
BENCHMARK(BM_SortLevelOneOf10000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

// A level of n objects, each with k children, their names in shuffled order, in a fresh database.
bool levelOf(DbSession &s, const char *name, int n, int k)
{
    if (!freshDatabase(s, name))
        return false;
    QStringList rows;
    int c = 0;
    for (int i = 1; i <= n; ++i) {
        rows << SqlText::sql(u"(0,%1,%2,%3,%4,%5,1,'.',0,'20050101000000')",
                             {kFolder, id("L", ++c), seg(i), kF, QString("name %1").arg((i * 7919) % 100003)});
        for (int j = 1; j <= k; ++j)
            rows << SqlText::sql(u"(0,%1,%2,%3,%4,'child',2,%5,0,'20050101000000')",
                                 {kFolder, id("L", ++c), seg(i) + seg(j), kF, "." + seg(i)});
    }
    insertAll(s, "insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tskname,tsklevel,tskrootpath,"
                 "tskdeleted,tsklastmodifyed) values ",
              rows);
    return true;
}

// The level sorted by name, each round the other way, so that every object takes a new number.
void sortRounds(benchmark::State &state, const char *name, int n, int k)
{
    DbSession s;
    if (!levelOf(s, name, n, k)) {
        state.SkipWithError("no database");
        return;
    }
    TUserScope scope;
    int round = 0;
    for (auto _ : state) {
        const int mode = round++ % 2 == 0 ? TreeEdit::tlsNameDown : TreeEdit::tlsNameUp;
        if (!TreeEdit::sortLevel(s, scope, kFolder, kF, seg(1), mode, QDateTime::currentDateTime()).done) {
            state.SkipWithError("sort failed");
            break;
        }
    }
    state.counters["rows"] = double(s.QueryInt("select count(*) from task_tasks"));
}

// The anchor: two plain UPDATEs that each write the full path of every row of the same level.
void twoPathUpdates(benchmark::State &state, const char *name, int n, int k)
{
    DbSession s;
    if (!levelOf(s, name, n, k)) {
        state.SkipWithError("no database");
        return;
    }
    const QString where = SqlText::sql(u" where objgr=0 and tfid=%1 and tskpath like '%'", {kFolder});
    for (auto _ : state) {
        if (!s.Exec("update task_tasks set tskpath=concat('9', substring(tskpath, 2))" + where) ||
            !s.Exec("update task_tasks set tskpath=concat('0', substring(tskpath, 2))" + where)) {
            state.SkipWithError("update failed");
            break;
        }
    }
    state.counters["rows"] = double(s.QueryInt("select count(*) from task_tasks"));
}

void BM_SortLevelOf10000Flat(benchmark::State &state) { sortRounds(state, "bench_sort_flat", 10000, 0); }
BENCHMARK(BM_SortLevelOf10000Flat)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(5);
void BM_TwoPathUpdatesOf10000Flat(benchmark::State &state) { twoPathUpdates(state, "bench_upd_flat", 10000, 0); }
BENCHMARK(BM_TwoPathUpdatesOf10000Flat)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(5);
void BM_SortLevelOf100000(benchmark::State &state) { sortRounds(state, "bench_sort_deep", 10000, 9); }
BENCHMARK(BM_SortLevelOf100000)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(5);
void BM_TwoPathUpdatesOf100000(benchmark::State &state) { twoPathUpdates(state, "bench_upd_deep", 10000, 9); }
BENCHMARK(BM_TwoPathUpdatesOf100000)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(5);

// Renumbering a level of 10,000 whose numbers all run one past their place: every row moves down by one.
void BM_RenumberLevelOf10000(benchmark::State &state)
{
    DbSession s;
    if (!levelOf(s, "bench_renumber", 10000, 0)) {
        state.SkipWithError("no database");
        return;
    }
    TUserScope scope;
    for (auto _ : state) {
        state.PauseTiming();
        s.ExecSQL(SqlText::sql(u"update task_tasks set tskpath=concat(lpad(substring(tskpath, 1, 5)+1, 5, '0'), '.') "
                               u"where tfid=%1 order by tskpath desc",
                               {kFolder}));
        state.ResumeTiming();
        if (!TreeEdit::renumberLevel(s, scope, kFolder, kF, seg(2), QDateTime::currentDateTime()).done) {
            state.SkipWithError("renumbering failed");
            break;
        }
    }
    state.counters["first"] = s.QueryString("select min(tskpath) from task_tasks") == seg(1);
}
BENCHMARK(BM_RenumberLevelOf10000)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(5);

void BM_DragMoveSubtreeOf1000(benchmark::State &state)
{
    DbSession s;
    if (!freshDatabase(s, "bench_tree_drag")) {
        state.SkipWithError("no database");
        return;
    }
    TUserScope scope;
    int seq = 1;
    for (auto _ : state) {
        state.PauseTiming();
        s.ExecSQL("delete from task_tasks");
        QStringList ids;
        insertAll(s, kObjects, subtree(seg(1), 1000, "M", &ids));
        s.ExecSQL(kObjects + object(id("T", 1), seg(2)));
        state.ResumeTiming();
        const TreeEdit::CopyResult r = TreeEdit::moveSubtree(s, scope, kFolder, seg(1), kFolder, seg(2), kF,
                                                             TreeEdit::tpChild, seq, QDateTime::currentDateTime());
        if (!r.complete || r.rows != 1000) {
            state.SkipWithError("move failed");
            break;
        }
    }
    state.counters["moved"] = double(s.QueryInt("select count(*) from task_tasks where tskdeleted=0") - 1);
}
BENCHMARK(BM_DragMoveSubtreeOf1000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return BenchSchema::runOnEmbeddedServer(
        argc, argv, {},
        {{"BM_SortLevelOf10000Flat", "BM_TwoPathUpdatesOf10000Flat",
          "level sort, 10,000 objects / two full-path UPDATEs of them (ms)"},
         {"BM_SortLevelOf100000", "BM_TwoPathUpdatesOf100000",
          "level sort, 10,000 x 10 objects / two full-path UPDATEs (ms)"},
         {"BM_RenumberLevelOf10000", "BM_TwoPathUpdatesOf10000Flat",
          "renumbering, 10,000 objects / two full-path UPDATEs (ms)"}});
}
