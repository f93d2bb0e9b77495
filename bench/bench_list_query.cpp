// Object-list statement figures on the embedded server: a 10,000-object folder in a 100,000-object database,
// built and run, against the plain select of the same rows; the universal search over alltext, against the
// plain select of the objects whose own texts match; a standard filter over alltext and the subordinates' token,
// against the plain select of the same rows.
#include "BenchSchema.h"
#include "DbSession.h"
#include "Dbsqlwork2unit.h"
#include "EmbeddedServer.h"
#include "FolderTreeRows.h"
#include "ProgramDir.h"
#include "TextSearch.h"
#include "Tmysqlqueryunit.h"
#include "TskListQuery.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
DbSession *g_db;

constexpr int kFolders = 10, kPerFolder = 10000;

QString folderId(int f) { return QString("F%1").arg(f, 19, 10, QChar('0')); }
QString folderPath(int f) { return QString("00001.00002.%1.").arg(f, 5, 10, QChar('0')); }

// Ten folders of 10,000 tasks; one object in a hundred says "kiwi" in its name, comment or notes.
bool fill(DbSession &db)
{
    QStringList folders;
    for (int f = 1; f <= kFolders; ++f)
        folders << QString("(0,'%1','%2','20051101000100000001','f','-','-',0,0,'20050101000000',0,3)")
                       .arg(folderId(f), folderPath(f));
    if (!db.Exec("insert into task_folders (objgr,tfid,tfpath,tftypeid,tfname,tfcomment,tffilter,tfprotected,"
                 "tfexpanded,tflastmodifyed,tfdeleted,tflevel) values " + folders.join(',')))
        return false;
    for (int f = 1; f <= kFolders; ++f) {
        QStringList rows, notes;
        for (int o = 1; o <= kPerFolder; ++o) {
            const QString id = QString("T%1%2").arg(f, 4, 10, QChar('0')).arg(o, 15, 10, QChar('0'));
            const QString name = o % 300 == 0 ? QString("kiwi task %1").arg(o) : QString("task %1").arg(o);
            const QString comment = o % 300 == 100 ? QString("about kiwi") : QString("comment %1").arg(o);
            rows << QString("(0,'%1','%2','%3.','%4','20051101000200000001','20020707221114800004',"
                            "'20020707232105570001','%5','%6','20020707232340300001','20020707233414110001',"
                            "'2026-12-01','2026-12-20',1,0,'20250101000000')")
                        .arg(folderId(f), id, QString("%1").arg(o, 5, 10, QChar('0')), folderPath(f), name, comment);
            if (o % 10 == 0)
                notes << QString("(0,'%1','%2')").arg(id, o % 300 == 200 ? "a note on kiwi" : "a note");
            if (rows.size() == 1000) {
                if (!db.Exec("insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tsktypeid,tskpriorityid,"
                             "tskstatusid,tskname,tskcomment,tskresultid,tsknextactionid,tskpdateb,tskpdatee,"
                             "tsklevel,tskdeleted,tsklastmodifyed) values " + rows.join(',')))
                    return false;
                rows.clear();
            }
        }
        if (!db.Exec("insert into task_notes (objgr,tskid,tsknotetext) values " + notes.join(',')))
            return false;
    }
    return true;
}

bool setUp()
{
    if (g_db)
        return true;
    g_db = BenchSchema::newDatabase("bench_list").release();
    return g_db && BenchSchema::load(*g_db) && fill(*g_db);
}

TskListQuery::TInputs inputs()
{
    TskListQuery::TInputs in;
    in.scope.objgr = 0;
    in.tfid = folderId(5);
    in.tfpath = folderPath(5);
    in.today = QDate(2026, 12, 15);
    in.statusExecution = "20020707232105570001";
    in.statusDone = "20020707232106980002";
    in.statusRemitted = "20020707232107600003";
    in.statusCancelled = "20020707232107410004";
    in.statusAutoBegin = "19970525020707191997";
    in.statusHandBegin = "20040608231957330007";
    in.workPeriod = 3; // the current month
    return in;
}

// Runs the statement and reads every row as the list fill does; the number of rows.
int run(const QString &sql)
{
    TMySQLQuery q(g_db->DBConnection);
    q.SQL << sql;
    g_db->OpenQuery(q);
    int n = 0;
    for (; !q.Eof; q.Next()) {
        benchmark::DoNotOptimize(q.FieldByName("tskname").AsString());
        ++n;
    }
    return n;
}

void measure(benchmark::State &state, const std::function<QString()> &statement)
{
    if (!setUp()) {
        state.SkipWithError("no database");
        return;
    }
    int rows = 0;
    for (auto _ : state)
        rows = run(statement());
    state.counters["rows"] = rows;
    // Every figure here lists objects; none measures an empty list.
    if (rows == 0)
        state.SkipWithError("no rows listed");
}

TskListQuery::TServices services(const QString &searchText)
{
    TskListQuery::TServices s = TskListQuery::sessionServices(*g_db, 0);
    s.searchWhere = [searchText](const QString &column) {
        return TextSearch::makeWhere(searchText, column, false, true).condition;
    };
    return s;
}

void BM_FolderListBuiltAndRun(benchmark::State &state)
{
    measure(state, [] { return TskListQuery::build(inputs(), {}, services("-")).sql; });
}
BENCHMARK(BM_FolderListBuiltAndRun)->Unit(benchmark::kMillisecond)->Iterations(10);

// The build alone: the text and its auxiliary selects (here the performer walk of the subordinates filter).
void BM_FolderListBuildOnly(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("no database");
        return;
    }
    TskListQuery::TInputs in = inputs();
    in.performerSubusers = true;
    for (auto _ : state)
        benchmark::DoNotOptimize(TskListQuery::build(in, {}, services("-")).sql);
}
BENCHMARK(BM_FolderListBuildOnly)->Unit(benchmark::kMicrosecond)->Iterations(100);

void BM_FolderRawSelect(benchmark::State &state)
{
    measure(state, [] { return "select * from task_tasks where objgr=0 and tsktfpath='" + folderPath(5) + "'"; });
}
BENCHMARK(BM_FolderRawSelect)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_UniversalSearchAllText(benchmark::State &state)
{
    measure(state, [] {
        TskListQuery::TInputs in = inputs();
        in.tfid = "20010114175528901001";
        in.tfpath = TskListQuery::kSearchResults;
        in.universalSearchMode = 1;
        in.universalSearchExpr = "alltext like '%kiwi%'";
        // The search runs over the folders the user may view, as the window gives them.
        in.userTaskFolders = FolderTree::userTaskFolders(*g_db, in.scope);
        return TskListQuery::build(in, {}, services("-")).sql;
    });
}
BENCHMARK(BM_UniversalSearchAllText)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_UniversalSearchRawSelect(benchmark::State &state)
{
    measure(state, [] {
        return QString("select * from task_tasks where objgr=0 and (tskname like '%kiwi%' or tskcomment like '%kiwi%' "
                       "or tskresult like '%kiwi%' or tsknextaction like '%kiwi%' or tskid in (select tskid from "
                       "task_notes where objgr=0 and tsknotetext like '%kiwi%'))");
    });
}
BENCHMARK(BM_UniversalSearchRawSelect)->Unit(benchmark::kMillisecond)->Iterations(10);

// A filter folder over every folder the administrator may view, 100,000 objects: the rights condition as a path
// prefix from the tree's load (arg 0, the earlier form) and by folder id, read as the list is built (arg 1).
void BM_FilterFolderOverUserFolders(benchmark::State &state)
{
    const bool byId = state.range(0) == 1;
    measure(state, [byId] {
        TskListQuery::TInputs in = inputs();
        in.tfid = "20020718123348940002";
        in.tfpath = "00001.00001.00002.";
        in.workPeriod = 5;
        in.folderFilter = "tskname like '%kiwi%'";
        in.userTaskFolders = byId ? FolderTree::userTaskFolders(*g_db, in.scope) : QString("tsktfpath like '00001.%'");
        return TskListQuery::build(in, {}, services("-")).sql;
    });
}
BENCHMARK(BM_FilterFolderOverUserFolders)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);
// The organisational units of the subordinates filter: unit 1 bound to the administrator with units 2 to 20 below
// it, and every tenth task of the measured folder linked to one of them.
bool fillUnits()
{
    static bool done = false;
    if (done)
        return true;
    QStringList units, links;
    for (int u = 1; u <= 20; ++u) {
        const QString path = u == 1 ? QString("00001.") : QString("00001.%1.").arg(u, 5, 10, QChar('0'));
        units << QString("(3,'U0000000000000000000','U%1','%2','00001.00002.','20051101000200000001',"
                         "'20020707221114800004','20020707232105570001','unit','-','20020707232340300001',"
                         "'20020707233414110001',1,0,'20250101000000')")
                     .arg(u, 19, 10, QChar('0'))
                     .arg(path);
    }
    for (int o = 10; o <= kPerFolder; o += 10)
        links << QString("(0,'%1','T%2%3',3,'U0000000000000000000','U%4',0)")
                     .arg(folderId(5))
                     .arg(5, 4, 10, QChar('0'))
                     .arg(o, 15, 10, QChar('0'))
                     .arg(2 + o / 10 % 19, 19, 10, QChar('0'));
    done = g_db->Exec("insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tsktypeid,tskpriorityid,"
                      "tskstatusid,tskname,tskcomment,tskresultid,tsknextactionid,tsklevel,tskdeleted,"
                      "tsklastmodifyed) values " + units.join(',')) &&
           g_db->Exec("insert into task_ulink (objgr,tfid,tskid,grid,uid,uldeleted) values "
                      "(3,'U0000000000000000000','U0000000000000000001',0,0,0)") &&
           g_db->Exec("insert into task_plink (objgr,tfid,tskid,pobjgr,ptfid,ptskid,pldeleted) values " +
                      links.join(','));
    return done;
}

// A standard filter over alltext and the subordinates' token in the measured folder.
void BM_StdFilterAllTextAndSubordinates(benchmark::State &state)
{
    if (!setUp() || !fillUnits()) {
        state.SkipWithError("no database");
        return;
    }
    measure(state, [] {
        TskListQuery::TInputs in = inputs();
        in.workPeriod = 5;
        in.stdFilterOn = true;
        in.stdFilterName = "kiwi of mine";
        in.stdFilterCondition = "alltext like '%kiwi%' AND CurrentUserAndSubusersTaskOnly";
        return TskListQuery::build(in, {}, services("-")).sql;
    });
}
BENCHMARK(BM_StdFilterAllTextAndSubordinates)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_StdFilterRawSelect(benchmark::State &state)
{
    if (!setUp() || !fillUnits()) {
        state.SkipWithError("no database");
        return;
    }
    measure(state, [] {
        return "select * from task_tasks where objgr=0 and tsktfpath='" + folderPath(5) +
               "' and tskdeleted=0 and (tskname like '%kiwi%' or tskcomment like '%kiwi%' or tskresult like '%kiwi%' "
               "or tsknextaction like '%kiwi%' or tskid in (select tskid from task_notes where objgr=0 and "
               "tsknotetext like '%kiwi%')) and tskid in (select tskid from task_plink where objgr=0 and pobjgr=3 and "
               "pldeleted=0 and ptskid like 'U%')";
    });
}
BENCHMARK(BM_StdFilterRawSelect)->Unit(benchmark::kMillisecond)->Iterations(10);
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return BenchSchema::runOnEmbeddedServer(
        argc, argv, [] { delete g_db; },
        {{"BM_FolderListBuiltAndRun", "BM_FolderRawSelect", "folder list statement / raw select, 10,000 rows (ms)"},
         {"BM_UniversalSearchAllText", "BM_UniversalSearchRawSelect", "universal search / raw select (ms)"},
         {"BM_StdFilterAllTextAndSubordinates", "BM_StdFilterRawSelect", "standard filter / raw select (ms)"}});
}
