// Attribute figures on the embedded server: the next value of a counter type with 200,000 live rows of that
// type in the object group, and the main attribute list of an object with 500 attributes loaded by the main
// window (offscreen) from the loader's call to the list drawn.
#include "BenchWindow.h"
#include "AppExit.h"
#include "AttrListView.h"
#include "AttrStore.h"
#include "BenchSchema.h"
#include "DbSession.h"
#include "EmbeddedServer.h"
#include "LocaleProvider.h"
#include "Mainunit.h"
#include "MsgDlg.h"
#include "ProgramDir.h"
#include "SqlText.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
constexpr int kCounterRows = 200000, kListRows = 500;
const QString kCounter = QStringLiteral("20261215000000000001");
const QString kText = QStringLiteral("20261215000000000002");
const QString kHeading = QStringLiteral("20261215000000000003");
const QString kTsk = QStringLiteral("20261215000000000009");
TFormMain *g_w = nullptr;

// Counter values 1 .. 200,000 spread over 20,000 objects (ten each), a few non-numeric ones among them; and
// one object with 500 main attributes, every 25th a heading.
bool fill(DbSession &db)
{
    if (!db.Exec(SqlText::sql(
            u"insert into task_types (objgr,typegroup,typeid,typename,typeiconc,typeicono,typeprotected,"
            u"typelastmodifyed,typedeleted,typesortorder,typevaltype,typevalformat,typeexecpath) values "
            u"(1,7,%1,'No',5,5,0,'20261215000000',0,0,3,0,''),(1,8,%2,'Text',6,6,0,'20261215000000',0,1,0,0,'%s'),"
            u"(1,8,%3,'Head',7,7,0,'20261215000000',0,2,12,0,'')",
            {kCounter, kText, kHeading})))
        return false;
    QStringList rows;
    for (int i = 1; i <= kCounterRows; ++i) {
        const QString value = i % 1000 == 0 ? QStringLiteral("n/a") : QString::number(i);
        rows << QString("(1,'T%1',0,'A%2','%3','%4','20261215000000',0,%5)")
                    .arg(i / 10, 19, 10, QChar('0'))
                    .arg(i, 19, 10, QChar('0'))
                    .arg(value, kCounter)
                    .arg(i % 10);
        if (rows.size() == 2000) {
            if (!db.Exec("insert into task_attributes (objgr,tskid,attrgroup,attrid,attrname,attrtypeid,"
                         "attrlastmodifyed,attrdeleted,attrsortorder) values " + rows.join(',')))
                return false;
            rows.clear();
        }
    }
    for (int i = 0; i < kListRows; ++i)
        rows << QString("(1,'%1',1,'B%2','value %3 with some text','%4','20261215000000',0,%3)")
                    .arg(kTsk)
                    .arg(i, 19, 10, QChar('0'))
                    .arg(i)
                    .arg(i % 25 == 0 ? kHeading : kText);
    return db.Exec("insert into task_attributes (objgr,tskid,attrgroup,attrid,attrname,attrtypeid,"
                   "attrlastmodifyed,attrdeleted,attrsortorder) values " + rows.join(','));
}

bool setUp()
{
    static int state = 0;
    if (state)
        return state > 0;
    state = -1;
    auto session = BenchSchema::newDatabase("bench_attributes");
    if (!session || !BenchSchema::load(*session) || !fill(*session))
        return false;
    g_w = new TFormMain;
    g_w->Session = std::move(session);
    g_w->resize(1280, 1000);
    g_w->show();
    g_w->CurrentUID = 0;
    g_w->CurrentObjectGR = 1;
    g_w->CurrentTskID = kTsk;
    g_w->CurrentTskTypeID = QStringLiteral("20261215000000000100");
    g_w->TskUserRights[0] = urAll;
    QApplication::processEvents();
    state = 1;
    return true;
}

void BM_NextCounterValue200000(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("no database");
        return;
    }
    QString next;
    for (auto _ : state)
        next = AttrStore::nextCounterValue(*g_w->Session, 1, kCounter);
    if (next != QLatin1String("200000"))
        state.SkipWithError("wrong counter value");
}
BENCHMARK(BM_NextCounterValue200000)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_LoadMainAttrList500(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("no database");
        return;
    }
    int rows = 0;
    for (auto _ : state) {
        g_w->LoadMainAttrList();
        g_w->ListViewTskAttributes0->viewport()->repaint();
        rows = g_w->ListViewTskAttributes0->rowCount();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_LoadMainAttrList500)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3)->ReportAggregatesOnly(true);
} // namespace

int main(int argc, char **argv)
{
    return BenchWindow::run(argc, argv, true, [] { delete g_w; });
}
