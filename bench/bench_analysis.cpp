// Analysis figures on the embedded server over a 100,000-object database: the built-in file set filled as the
// analysis list (every group's statement on the analysis connection, rows, indicators and conclusions), each
// visible group of it on its own, and a group over alltext against the plain select of the objects whose own
// texts or notes match.
#include "AnalysisRows.h"
#include "BenchSchema.h"
#include "FilterSetFile.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

DbSession *g_db;
TAnalysisQuery *g_query;

constexpr int kFolders = 10, kPerFolder = 10000;
const QDate kDay(2026, 12, 15);

QString folderId(int f) { return QString("F%1").arg(f, 19, 10, QChar('0')); }
QString folderPath(int f) { return QString("00001.00002.%1.").arg(f, 5, 10, QChar('0')); }

// Ten folders of 10,000 tasks: every tenth a work package with nine operations below it, one in fifty a
// project; statuses, priorities and planned dates around the analysis day vary by the number; one object in
// a hundred says "kiwi" in its name or comment, one in three hundred in its notes.
bool fill(DbSession &db)
{
    static const char *const statuses[] = {"20020707232105570001", "19970525020707191997", "20040608231957330007",
                                           "20020707232106980002", "20020707232107600003"};
    static const char *const priorities[] = {"20020707221114800004", "20051101000300000004"};
    QStringList folders;
    for (int f = 1; f <= kFolders; ++f)
        folders << QString("(0,'%1','%2','20051101000100000001','f','-','-',0,0,'20050101000000',0,3)")
                       .arg(folderId(f), folderPath(f));
    if (!db.Exec("insert into task_folders (objgr,tfid,tfpath,tftypeid,tfname,tfcomment,tffilter,tfprotected,"
                 "tfexpanded,tflastmodifyed,tfdeleted,tflevel) values " + folders.join(',')))
        return false;
    for (int f = 1; f <= kFolders; ++f) {
        QStringList rows, notes;
        for (int o = 0; o < kPerFolder; ++o) {
            const QString id = QString("20261201%1%2").arg(f, 4, 10, QChar('0')).arg(o, 8, 10, QChar('0'));
            const bool parent = o % 10 == 0;
            const QString path = parent ? QString("%1.").arg(o / 10 + 1, 5, 10, QChar('0'))
                                        : QString("%1.%2.").arg(o / 10 + 1, 5, 10, QChar('0')).arg(o % 10, 5, 10, QChar('0'));
            const QString name = o % 100 == 7 ? QString("kiwi task %1").arg(o) : QString("task %1").arg(o);
            const QString comment = o % 100 == 37 ? QString("about kiwi") : QString("comment %1").arg(o);
            const QDate pb = kDay.addDays(o % 41 - 20), pe = pb.addDays(o % 17);
            const bool dated = o % 7 != 0;
            auto date = [&](const QDate &d) { return dated ? "'" + d.toString(Qt::ISODate) + "'" : QString("NULL"); };
            rows << QString("(0,'%1','%2','%3','%4','%5','%6','%7','%8','%9','%10','20020707233414110001',%11,%12,%13,"
                            "%14,%15,1,0,'20250101000000')")
                        .arg(folderId(f), id, path, folderPath(f),
                             o % 50 == 0 ? "20020811140543850004" : "20051101000200000001", priorities[o % 2],
                             statuses[o % 5], name, comment)
                        .arg(o % 3 == 0 ? "20020707232758700010" : "20020707232340300001", date(pb), date(pe))
                        .arg(o % 24 + 1)
                        .arg(parent ? 1 : 0)
                        .arg(path.size() / 6);
            if (o % 10 == 3)
                notes << QString("(0,'%1','%2')").arg(id, o % 300 == 3 ? "a note on kiwi" : "a note");
            if (rows.size() == 1000) {
                if (!db.Exec("insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tsktypeid,tskpriorityid,"
                             "tskstatusid,tskname,tskcomment,tskresultid,tsknextactionid,tskpdateb,tskpdatee,"
                             "tskpduration,tskhaschildren,tsklevel,tskpdurunitsid,tskdeleted,tsklastmodifyed) values " +
                             rows.join(',')))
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
    if (g_query)
        return true;
    g_db = BenchSchema::newDatabase("bench_analysis").release();
    if (!g_db || !BenchSchema::load(*g_db) || !fill(*g_db))
        return false;
    g_query = new TAnalysisQuery;
    g_query->SetStatusIDs();
    g_query->AnalysisDate = kDay;
    g_query->Today = kDay;
    return g_query->Connect(QString(), "root", QString(), "bench_analysis");
}

TAnalysisEnv env()
{
    TAnalysisEnv e;
    e.lang = [](int n) { return QString("L%1").arg(n); };
    e.dateText = [](const QDate &d) { return d.toString("dd.MM.yyyy"); };
    return e;
}

QStringList fileSet() { return FilterSetFile::builtins(FilterSetFile::TSet::File, [](int k) { return QString("G%1").arg(k); }); }

// The whole list of the built-in file set: per fill, its statements, the task rows and the slowest group.
void BM_FileSetFill(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("no database");
        return;
    }
    TAnalysisRows rows(*g_query, env());
    const QStringList lines = fileSet();
    for (auto _ : state)
        rows.Fill(lines);
    int statements = 0, shown = 0, failed = 0;
    qint64 slowest = 0;
    for (const TAnalysisGroupRun &g : rows.Groups) {
        statements += g.statement.isEmpty() ? 0 : 1;
        shown += g.shown;
        failed += g.failed ? 1 : 0;
        slowest = std::max(slowest, g.microseconds);
    }
    state.counters["groups"] = double(rows.Groups.size());
    state.counters["statements"] = statements;
    state.counters["task_rows"] = shown;
    state.counters["failed"] = failed;
    state.counters["slowest_group_ms"] = double(slowest) / 1000.0;
}
BENCHMARK(BM_FileSetFill)->Unit(benchmark::kMillisecond)->Iterations(5);

// One visible line of the file set at a time: the time per group with its rows.
void BM_FileSetGroup(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("no database");
        return;
    }
    const QString line = fileSet().value(int(state.range(0)));
    TAnalysisRows rows(*g_query, env());
    for (auto _ : state)
        rows.Fill({line});
    state.counters["task_rows"] = rows.Groups.empty() ? 0 : rows.Groups[0].shown;
    state.counters["failed"] = !rows.Groups.empty() && rows.Groups[0].failed;
}
BENCHMARK(BM_FileSetGroup)->DenseRange(0, 8)->Unit(benchmark::kMillisecond)->Iterations(5);

// A group over alltext: the name, comment, result and next action of every object and the sub-selects of
// attributes, notes and alarms.
void BM_AllTextGroup(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("no database");
        return;
    }
    TAnalysisRows rows(*g_query, env());
    for (auto _ : state)
        rows.Fill({"1|Kiwi|1|0|1|1|0||alltext like '%kiwi%'"});
    state.counters["task_rows"] = rows.Groups.empty() ? 0 : rows.Groups[0].shown;
}
BENCHMARK(BM_AllTextGroup)->Unit(benchmark::kMillisecond)->Iterations(5);

// The plain select of the objects whose own texts or notes match, read row by row.
void BM_AllTextPlainSelect(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("no database");
        return;
    }
    size_t n = 0;
    for (auto _ : state) {
        TMySQLResult r;
        g_query->Select("select * from task_tasks where objgr=0 and tskdeleted=0 and (tskname like '%kiwi%' or "
                        "tskcomment like '%kiwi%' or tskresult like '%kiwi%' or tsknextaction like '%kiwi%' or tskid "
                        "in (select tskid from task_notes where objgr=0 and tsknotetext like '%kiwi%'))",
                        r);
        n = r.rows.size();
    }
    state.counters["task_rows"] = double(n);
}
BENCHMARK(BM_AllTextPlainSelect)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return BenchSchema::runOnEmbeddedServer(argc, argv, [] {
        if (g_query)
            g_query->Close();
    });
}
