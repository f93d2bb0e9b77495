// Folder move figure: a folder that holds a subtree of 1,000 folders and 10,000 objects swaps places with
// its neighbour in the level, on the embedded server.
#include "BenchSchema.h"
#include "DbSession.h"
#include "Dbsqlwork2unit.h"
#include "EmbeddedServer.h"
#include "FolderEdit.h"
#include "ProgramDir.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Six characters per level, as in "00007."; addFolder gets a folder's level by dividing the path
// length by 6.
QString seg(int n) { return QString("%1.").arg(n, 5, 10, QChar('0')); }

// The folder at path with its id, and ten objects in it.
void addFolder(QStringList &folders, QStringList &objects, const QString &path, int &counter)
{
    // The counter is shared by all calls, so ids follow the order of the calls and the first
    // folder added gets number 1.
    const QString id = QString("B%1").arg(++counter, 19, 10, QChar('0'));
    folders << QString("(0,'%1','%2','20051101000100000001','f','-','-',0,0,'20050101000000',0,%3,'')")
                   .arg(id, path)
                   .arg(path.size() / 6);
    for (int o = 1; o <= 10; ++o)
        objects << QString("(0,'%1','%2%3','%4','%5','o',1,'.',0,'20050101000000')")
                       .arg(id)
                       .arg(QString("O%1").arg(counter, 14, 10, QChar('0')))
                       .arg(o, 5, 10, QChar('0'))
                       .arg(seg(o), path);
}

void insertAll(DbSession &db, const QString &head, const QStringList &rows)
{
    // mid cuts the last batch short: 10,010 objects go in 21 statements, the last with 10 rows. An
    // empty list sends none.
    for (int i = 0; i < rows.size(); i += 500)
        db.ExecSQL(head + rows.mid(i, 500).join(','));
}

void BM_MoveFolderWithSubtree(benchmark::State &state)
{
    {
        // The database has to exist before the session below opens it by name, and dropping it
        // first removes the rows of an earlier run.
        TMySQLDB db(QString(), "root", QString(), QString());
        db.ConnectServer();
        db.ExecSQL("DROP DATABASE IF EXISTS bench_folders");
        db.ExecSQL("CREATE DATABASE bench_folders");
    }
    DbSession s;
    s.DBUser = "root";
    s.DBName = "bench_folders";
    if (!s.Open() || !BenchSchema::load(s)) {
        state.SkipWithError("no database");
        return;
    }
    // A: 1 + 9 + 90 + 900 folders, 10 objects each; B: one folder beside it.
    QStringList folders, objects;
    int counter = 0;
    const QString a = "00001.00002.00001.";
    // Must stay the first call, because aId below is written out as the id with number 1.
    addFolder(folders, objects, a, counter);
    for (int i = 1; i <= 9; ++i) {
        addFolder(folders, objects, a + seg(i), counter);
        for (int j = 1; j <= 10; ++j) {
            addFolder(folders, objects, a + seg(i) + seg(j), counter);
            for (int k = 1; k <= 10; ++k)
                addFolder(folders, objects, a + seg(i) + seg(j) + seg(k), counter);
        }
    }
    const QString aId = "B0000000000000000001";
    QStringList beside, besideObjects;
    // The counter runs on, so this folder gets number 1001 and no id of the subtree is repeated.
    addFolder(beside, besideObjects, "00001.00002.00002.", counter);
    insertAll(s, "insert into task_folders (objgr,tfid,tfpath,tftypeid,tfname,tfcomment,tffilter,tfprotected,"
                 "tfexpanded,tflastmodifyed,tfdeleted,tflevel,tfstatusid) values ", folders + beside);
    insertAll(s, "insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tskname,tsklevel,tskrootpath,tskdeleted,"
                 "tsklastmodifyed) values ", objects + besideObjects);
    // The pattern also matches A itself, as % accepts an empty rest; the neighbour's path differs
    // in its third segment and is left out.
    state.counters["folders"] = double(s.QueryInt("select count(*) from task_folders where tfpath like '00001.00002.00001.%'"));
    state.counters["objects"] = double(s.QueryInt("select count(*) from task_tasks where tsktfpath like '00001.00002.00001.%'"));

    // Flipped after each move, so A goes to its neighbour's place and back. The level has just
    // these two folders, and a second move the same way would have nothing to swap with.
    bool down = true;
    for (auto _ : state) {
        if (FolderEdit::moveFolder(s, 0, aId, !down, QDateTime::currentDateTime()) != FolderEdit::MoveOutcome::Moved) {
            state.SkipWithError("move failed");
            break;
        }
        down = !down;
    }
}
// An even number of moves leaves A where it began.
BENCHMARK(BM_MoveFolderWithSubtree)->Unit(benchmark::kMillisecond)->Iterations(20);
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return BenchSchema::runOnEmbeddedServer(argc, argv);
}
