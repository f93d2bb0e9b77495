// Project start figures on the embedded server: a template of 1,000 rows (20 folders, 800 tasks, 180 template
// objects), each task and object with notes, 3 attributes, 2 links and an alarm, started as a new project.
#include "BenchSchema.h"
#include "BuiltinIds.h"
#include "DbSession.h"
#include "ProjectStart.h"
#include "SqlText.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

using SqlText::sql;

const QString kDest = "00001.00002.00001.";
const QString kTpl = "00001.00002.00002.";
// The same path as kDest without a clash: the objects folder is written under objgr 2, the
// destination under objgr 0.
const QString kObjects = "00001.00002.00001.";
// kFolders counts the template folder itself, so 20 + 800 + 180 makes the 1,000 rows.
constexpr int kFolders = 20, kTasks = 800, kTemplateObjects = 180;

// Zeros pad the number until tag and number fill 20 characters: id("T", 7) is T, eighteen zeros
// and 7.
QString id(const char *tag, int n) { return QString("%1%2").arg(tag).arg(n, 20 - int(strlen(tag)), 10, QChar('0')); }
// Six characters for n up to 99999, which lets a level be read off a path as its length / 6.
QString seg(int n) { return QString("%1.").arg(n, 5, 10, QChar('0')); }

void insertAll(DbSession &db, const QString &head, const QStringList &rows)
{
    // Statements of at most 500 rows; mid() cuts the last one short, so 980 rows go as 500 and
    // 480, and an empty list runs nothing.
    for (int i = 0; i < rows.size(); i += 500)
        db.ExecSQL(head + rows.mid(i, 500).join(','));
}

bool buildTemplate(DbSession &s)
{
    QStringList folders{sql(u"(0,'DEST0000000000000001',%1,'Projects',3,0,'20050101000000')", {kDest}),
                        sql(u"(0,'TPL00000000000000001',%1,'Template %s',3,0,'20050101000000')", {kTpl}),
                        sql(u"(2,'OBJ00000000000000001',%1,'Objects',3,0,'20050101000000')", {kObjects})};
    QStringList folderPaths{kTpl}, folderIds{"TPL00000000000000001"};
    // The template folder and 19 below it: four children, each with up to four of its own.
    for (int i = 1; i < kFolders; ++i) {
        // Folders 1 to 4 lie directly in the template, 5 to 19 in fours below them: i = 10 gives 5
        // / 4 + 1 = 2 and 5 % 4 + 1 = 2, the second child of folder 2. The fourth gets only three.
        const QString path = i <= 4 ? kTpl + seg(i) : kTpl + seg((i - 5) / 4 + 1) + seg((i - 5) % 4 + 1);
        folderPaths << path;
        folderIds << id("F", i);
        folders << sql(u"(0,%1,%2,'Folder %s',%3,0,'20050101000000')", {id("F", i), path, int(path.size()) / 6});
    }
    insertAll(s, "insert into task_folders (objgr,tfid,tfpath,tfname,tflevel,tfdeleted,tflastmodifyed) values ",
              folders);
    s.ExecSQL(sql(u"update task_folders set tftypeid=%1 where tfid='TPL00000000000000001'",
                  {BuiltinIds::kTemplateFolderType}));

    QStringList tasks, notes, attrs, links, alarms;
    // Links are left to the callers, as their targets differ between objects and tasks.
    const auto dependents = [&](int objgr, const QString &tskid) {
        notes << sql(u"(%1,%2,'{\\\\rtf1 notes of the row}')", {objgr, tskid});
        for (int a = 1; a <= 3; ++a)
            attrs << sql(u"(%1,%2,%3,%4,'value',0,%3)", {objgr, tskid, a, id("A", a)});
        alarms << sql(u"(%1,%2,0,1,1,1,'2024-05-01','09:00:00',0,0,'alarm',0)", {objgr, tskid});
    };
    // The values stand in the column order of the task_tasks insert below; objects and tasks share
    // this pattern, so a change to either must be made in both.
    const QString row =
        QStringLiteral("(%1,%2,%3,%4,%5,%6,'Row %s','2024-03-01','2024-03-08',8,0,'20050101000000',%7,%8,1,1,1,1)");
    for (int j = 0; j < kTemplateObjects; ++j) {
        const QString oid = id("O", j + 1);
        tasks << sql(row, {2, "OBJ00000000000000001", oid, seg(j + 1), kObjects, BuiltinIds::kTemplateObjectStatus, 1,
                           "."});
        dependents(2, oid);
        // Each object links to the next and the modulo closes the ring: object 180 links to object
        // 1.
        links << sql(u"(2,'OBJ00000000000000001',%1,2,'OBJ00000000000000001',%2,0)", {oid, id("O", (j + 1) % kTemplateObjects + 1)});
    }
    for (int i = 0; i < kTasks; ++i) {
        // Tasks are dealt round the folders, 40 to each: i = 45 goes to folder 5 at position 45 /
        // 20 + 1 = 3.
        const int f = i % kFolders;
        const QString tid = id("T", i + 1);
        tasks << sql(row, {0, folderIds[f], tid, seg(i / kFolders + 1), folderPaths[f], "S", 1, "."});
        dependents(0, tid);
        links << sql(u"(0,%1,%2,2,'OBJ00000000000000001',%3,0)", {folderIds[f], tid, id("O", i % kTemplateObjects + 1)});
        const int next = (i + 1) % kTasks;
        // The target's folder comes from the same modulo that placed it, so ptfid and ptskid name
        // one existing row; task 800 links back to task 1.
        links << sql(u"(0,%1,%2,0,%3,%4,0)", {folderIds[f], tid, folderIds[next % kFolders], id("T", next + 1)});
    }
    // One more link per template object, to a task.
    for (int j = 0; j < kTemplateObjects; ++j)
        links << sql(u"(2,'OBJ00000000000000001',%1,0,%2,%3,0)", {id("O", j + 1), folderIds[j % kFolders], id("T", j + 1)});
    insertAll(s, "insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tskstatusid,tskname,tskpdateb,tskpdatee,"
                 "tskpduration,tskdeleted,tsklastmodifyed,tsklevel,tskrootpath,tskpdurunitsid,tskpdurunitsmul,"
                 "tskfdurunitsid,tskfdurunitsmul) values ",
              tasks);
    insertAll(s, "insert into task_notes (objgr,tskid,tsknotes) values ", notes);
    insertAll(s, "insert into task_attributes (objgr,tskid,attrgroup,attrid,attrname,attrdeleted,attrsortorder) values ",
              attrs);
    insertAll(s, "insert into task_plink (objgr,tfid,tskid,pobjgr,ptfid,ptskid,pldeleted) values ", links);
    insertAll(s, "insert into task_alarms (objgr,tskid,grid,uid,taid,taevent,tadate,tatime,taaction,tastatus,tamsg,"
                 "tadeleted) values ",
              alarms);
    // insertAll returns nothing, so a lost batch of task rows shows here, as a count other than
    // 980.
    return s.QueryInt("select count(*) from task_tasks") == kTasks + kTemplateObjects;
}

void BM_ProjectStartOf1000Rows(benchmark::State &state)
{
    // Database, schema and template are prepared before the loop, outside the measured time.
    auto s = BenchSchema::newDatabase("bench_project_start");
    if (!s || !BenchSchema::load(*s) || !buildTemplate(*s)) {
        state.SkipWithError("no template");
        return;
    }
    ProjectStart::Request q;
    q.templateTfid = "TPL00000000000000001";
    q.templateTfpath = kTpl;
    q.destTfid = "DEST0000000000000001";
    q.destTfpath = kDest;
    TUserScope scope;
    int n = 0;
    int rows = 0;
    for (auto _ : state) {
        // A fresh name for each start within one call.
        q.name = QString("Project %1").arg(++n);
        const ProjectStart::Result r = ProjectStart::start(*s, scope, q, QDateTime::currentDateTime());
        if (!r.complete) {
            state.SkipWithError("start failed");
            break;
        }
        // Rows the start reports as made, shown as a counter beside the time; it stays 0 when the
        // start fails.
        rows = r.folders + r.objects + r.tasks;
    }
    state.counters["rows"] = rows;
}
// Each of the five repetitions enters the function again and so prepares its own template; only
// the aggregates are printed.
BENCHMARK(BM_ProjectStartOf1000Rows)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return BenchSchema::runOnEmbeddedServer(argc, argv);
}
