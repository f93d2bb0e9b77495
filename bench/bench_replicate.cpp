// Replication and pack figures on the embedded server: a year's daily replication of a 100-object subtree, and
// the pack of a 100,000-object database with a fifth of its objects flagged.
#include "BenchSchema.h"
#include "DbSession.h"
#include "Dbsqlwork2unit.h"
#include "ReplicateSeries.h"
#include "SqlText.h"
#include "TreeEdit.h"
#include "TskPack.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
const QString kF = "00001.00002.00001.";
const QString kFolder = "BF000000000000000001";

QString seg(int n) { return QString("%1.").arg(n, 5, 10, QChar('0')); }
QString id(const char *tag, int n) { return QString("%1%2").arg(tag).arg(n, 20 - int(strlen(tag)), 10, QChar('0')); }

void insertAll(DbSession &db, const QString &head, const QStringList &rows)
{
    for (int i = 0; i < rows.size(); i += 1000)
        db.ExecSQL(head + rows.mid(i, 1000).join(','));
}

bool freshDatabase(DbSession &s, const char *name)
{
    {
        TMySQLDB db(QString(), "root", QString(), QString());
        db.ConnectServer();
        db.ExecSQL(QString("DROP DATABASE IF EXISTS %1").arg(name));
        db.ExecSQL(QString("CREATE DATABASE %1").arg(name));
    }
    s.DBUser = "root";
    s.DBName = name;
    if (!s.Open() || !BenchSchema::load(s))
        return false;
    s.ExecSQL(SqlText::sql(u"insert into task_folders (objgr,tfid,tfpath,tflevel,tfdeleted) values (0,%1,%2,3,0)",
                           {kFolder, kF}));
    return true;
}

QString object(const QString &tskid, const QString &path)
{
    return SqlText::sql(u"(0,%1,%2,%3,%4,'o',%5,%6,0,'20050101000000')",
                        {kFolder, tskid, path, kF, int(path.size()) / 6, QString("." + path.left(path.size() - 6))});
}
const QString kObjects = "insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tskname,tsklevel,tskrootpath,"
                         "tskdeleted,tsklastmodifyed) values ";

// The subtree at top: n objects, ten children a parent.
QStringList subtree(const QString &top, int n, const char *tag, QStringList *ids)
{
    QStringList rows;
    QStringList paths{top};
    for (int i = 0; i < n; ++i) {
        const QString p = paths[i];
        const QString tskid = id(tag, i + 1);
        rows << object(tskid, p);
        *ids << tskid;
        for (int c = 1; c <= 10 && paths.size() < n; ++c)
            paths << p + seg(c);
    }
    return rows;
}


// A year's daily series (365 copies) of a subtree of 100 objects, each copy moved to its day.
void BM_ReplicateDailyYearOf100(benchmark::State &state)
{
    DbSession s;
    if (!freshDatabase(s, "bench_replicate")) {
        state.SkipWithError("no database");
        return;
    }
    QStringList ids;
    insertAll(s, kObjects, subtree(seg(1), 100, "R", &ids));
    s.ExecSQL("update task_tasks set tskpdateb='2024-01-01', tskpdatee='2024-01-03'");
    ReplicateSeries::Plan plan;
    plan.mode = 1;
    plan.period = ReplicateSeries::Daily;
    plan.masks.fill(true);
    plan.end = QDate(2024, 12, 31);
    TUserScope scope;
    for (auto _ : state) {
        state.PauseTiming();
        s.ExecSQL("delete from task_tasks where tskpath not like '00001.%'");
        state.ResumeTiming();
        int seq = 1;
        for (int n : ReplicateSeries::copyShifts(QDate(2024, 1, 1), plan)) {
            const TreeEdit::CopyResult r = TreeEdit::copySubtree(s, scope, kFolder, seg(1), kFolder, seg(1), kF,
                                                                 TreeEdit::tpInLevel, n, seq, QDateTime::currentDateTime());
            if (!r.complete) {
                state.SkipWithError("copy failed");
                return;
            }
        }
    }
    state.counters["objects"] = double(s.QueryInt("select count(*) from task_tasks"));
}
BENCHMARK(BM_ReplicateDailyYearOf100)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(1);

// The pack of 100,000 objects of which 20% are flagged, each with an attribute, a link and an alarm: the
// removal and the ten OPTIMIZE TABLE statements.
void BM_PackOf100000With20PercentFlagged(benchmark::State &state)
{
    DbSession s;
    if (!freshDatabase(s, "bench_pack")) {
        state.SkipWithError("no database");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        for (const char *t : {"task_tasks", "task_attributes", "task_plink", "task_alarms"})
            s.ExecSQL(QString("delete from %1").arg(t));
        QStringList rows, attrs, links, alarms;
        for (int i = 1; i <= 100000; ++i) {
            const QString t = id("P", i);
            rows << SqlText::sql(u"(0,%1,%2,%3,%4,'o',1,'.',%5,'20050101000000')",
                                 {kFolder, t, seg(i % 99999 + 1) + seg(i / 99999 + 1), kF, i % 5 == 0 ? 1 : 0});
            attrs << SqlText::sql(u"(0,%1,1,'A0000000000000000001','v',0)", {t});
            links << SqlText::sql(u"(0,%1,%2,1,'C','CONTACT0000000000001',0)", {kFolder, t});
            alarms << SqlText::sql(u"(0,%1,0,1,1,0)", {t});
        }
        insertAll(s, kObjects, rows);
        insertAll(s, "insert into task_attributes (objgr,tskid,attrgroup,attrid,attrname,attrdeleted) values ", attrs);
        insertAll(s, "insert into task_plink (objgr,tfid,tskid,pobjgr,ptfid,ptskid,pldeleted) values ", links);
        insertAll(s, "insert into task_alarms (objgr,tskid,grid,uid,taid,tadeleted) values ", alarms);
        state.ResumeTiming();
        if (TskPack::removeFlagged(s, nullptr) > 0) {
            state.SkipWithError("pack statement failed");
            return;
        }
        for (const TskPack::Table &t : TskPack::kTables)
            TskPack::optimizeTable(s, t);
    }
    state.counters["objects_left"] = double(s.QueryInt("select count(*) from task_tasks"));
}
BENCHMARK(BM_PackOf100000With20PercentFlagged)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(1);
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return BenchSchema::runOnEmbeddedServer(argc, argv);
}
