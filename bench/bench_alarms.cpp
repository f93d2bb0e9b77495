// Alarm figures, offscreen in the main window: the alarms page's due list with 10,000 due alarms of the user
// (among 20,000 alarms of 2,000 tasks), from the load to its rows drawn; and the card's alarm tab of one task with
// 200 alarms, loaded and drawn.
#include "BenchWindow.h"
#include "AlarmListView.h"
#include "BenchSchema.h"
#include "DbSession.h"
#include "Mainunit.h"

#include <QApplication>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

namespace {

// 2,000 tasks with five due alarms each make the 10,000 rows of user kUser.
constexpr int kTasks = 2000, kDuePerTask = 5, kTabAlarms = 200, kUser = 3;
// Made once by setUp and shared by both benchmarks, which therefore set the user they need before
// timing.
TFormMain *g_w = nullptr;
const QString kFolder = "F0000000000000000001", kFolderPath = "00001.00002.00001.";

QString num(int n, int width) { return QString::number(n).rightJustified(width, u'0'); }
QString taskId(int i) { return "T" + num(i, 19); }

// Sends the tuples in statements of 2,000 rows and stops at the first failure; batches already
// sent stay in the table.
bool insertRows(DbSession &db, const QString &head, const QStringList &rows)
{
    for (qsizetype i = 0; i < rows.size(); i += 2000)
        if (!db.Exec(head + rows.mid(i, 2000).join(u',')))
            return false;
    return true;
}

// Alarm numbers must not collide within a task: 0 to 4 are due, 5 to 9 later, and 100 to 299
// belong to the tab rows of task 1.
bool fill(DbSession &db)
{
    if (!db.Exec("insert into task_folders (objgr,tfid,tfpath,tftypeid,tfname,tfcomment,tffilter,tfprotected,"
                 "tfexpanded,tflastmodifyed,tfdeleted,tflevel) values (0,'" + kFolder + "','" + kFolderPath +
                 "','20051101000100000001','tasks','-','-',0,0,'20050101000000',0,3)"))
        return false;
    QStringList tasks, alarms;
    for (int i = 1; i <= kTasks; ++i) {
        tasks << "(0,'" + kFolder + "','" + taskId(i) + "','" + num(i, 5) + ".','" + kFolderPath +
                     "','20051101000200000001','20020707221114800004','20020707232105570001','task " +
                     QString::number(i) + "','2026-12-01','09:00:00','2026-12-20',NULL,1,0,0,'20250101000000')";
        // Five due alarms of the user, five later ones of another user; task 1 also holds the tab's 200.
        for (int k = 0; k < kDuePerTask; ++k) {
            // For task 1 and k = 2 this gives 2026-03-12 10:01:00 with taviewed 0. The month has
            // one digit after a literal 0, hence the remainder by 9.
            alarms << QString("(0,'%1',0,%2,%3,0,'2026-0%4-1%5','10:%6:00',0,0,'due alarm %3 of task %7','20250101000000',0,%8)")
                          .arg(taskId(i))
                          .arg(kUser)
                          .arg(k)
                          .arg(1 + k % 9)
                          .arg(k % 10)
                          .arg(num(i % 60, 2))
                          .arg(i)
                          .arg(k % 2);
            alarms << QString("(0,'%1',0,7,%2,0,'2030-01-01','10:00:00',0,0,'later','20250101000000',0,0)")
                          .arg(taskId(i))
                          .arg(kDuePerTask + k);
        }
    }
    // These rows carry uid 0, not kUser. Days stop at 28 so that February dates stay valid: k = 13
    // gives 2026-02-14 13:00:00. Every third row, from k = 0, has tastatus 1.
    for (int k = 0; k < kTabAlarms; ++k)
        alarms << QString("(0,'%1',0,0,%2,0,'2026-%3-%4','%5:00:00',0,%6,'tab alarm %2','20250101000000',0,0)")
                      .arg(taskId(1))
                      .arg(100 + k)
                      .arg(num(1 + k % 12, 2))
                      .arg(num(1 + k % 28, 2))
                      .arg(num(k % 24, 2))
                      .arg(k % 3 == 0 ? 1 : 0);
    return insertRows(db,
                      "insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tsktypeid,tskpriorityid,tskstatusid,"
                      "tskname,tskpdateb,tskptimeb,tskpdatee,tskptimee,tsklevel,tskdeleted,tskhaschildren,"
                      "tsklastmodifyed) values ",
                      tasks) &&
           insertRows(db,
                      "insert into task_alarms (objgr,tskid,grid,uid,taid,taevent,tadate,tatime,taaction,tastatus,"
                      "tamsg,talastmodifyed,tadeleted,taviewed) values ",
                      alarms);
}

bool setUp()
{
    // 0 is not tried yet, 1 is ready, 2 is failed.
    static int state = 0;
    if (state)
        return state == 1;
    // Marked as failed before the work starts, so any early return leaves it so and the next
    // benchmark skips at once instead of building the database again.
    state = 2;
    auto session = BenchSchema::newDatabase("bench_alarms");
    if (!session || !BenchSchema::load(*session) || !fill(*session))
        return false;
    g_w = new TFormMain;
    // The window takes over the session, so the connection lives until main's callback deletes the
    // window.
    g_w->Session = std::move(session);
    g_w->resize(1280, 1000);
    g_w->show();
    g_w->CurrentUID = kUser;
    // A fixed clock keeps the row count independent of the day of the run: it lies after every
    // 2026 alarm and before the 2030 ones.
    g_w->AlarmClock = [] { return QDateTime(QDate(2026, 12, 31), QTime(12, 0)); };
    g_w->MenuMainGotoAlarms->trigger();
    // Handles the pending show and layout events here, outside the timed loops.
    QApplication::processEvents();
    state = 1;
    return true;
}

void BM_AlarmsPageWith10000DueAlarms(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("no database");
        return;
    }
    // Set again because the card benchmark leaves the user at 0 in the shared window.
    g_w->CurrentUID = kUser;
    g_w->AlarmListKind = 0;
    TAlarmListView *list = g_w->ListViewAlarms;
    for (auto _ : state) {
        g_w->LoadAlarms();
        // repaint draws before it returns, so the drawing falls inside the iteration; update would
        // only queue it.
        list->viewport()->repaint();
    }
    state.counters["rows"] = list->rowCount();
}
BENCHMARK(BM_AlarmsPageWith10000DueAlarms)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_CardAlarmTabWith200Alarms(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("no database");
        return;
    }
    // The uid and task under which fill wrote the 200 tab rows.
    g_w->CurrentUID = 0;
    g_w->CurrentObjectGR = 0;
    g_w->CurrentTskID = taskId(1);
    // The card's tab is not on screen on the alarms page: its list is drawn into a picture of its size.
    QTreeWidget *list = g_w->ListViewTskAlarms;
    list->resize(900, 600);
    for (auto _ : state) {
        g_w->LoadTskAlarms();
        // grab renders the widget even while it is hidden, and DoNotOptimize keeps the unused
        // picture from being dropped.
        benchmark::DoNotOptimize(list->grab());
    }
    state.counters["rows"] = list->topLevelItemCount();
}
BENCHMARK(BM_CardAlarmTabWith200Alarms)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    // The window goes before the server stops, as its session is connected to it. If setUp failed
    // early the pointer is still null and delete does nothing.
    return BenchWindow::run(argc, argv, false, [] { delete g_w; });
}
