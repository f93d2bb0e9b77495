// Attribute figures on the embedded server: the next value of a counter type with 200,000 live rows of that
// type in the object group and of one with 2,000 rows among them; the suggestion lists of an open list with
// 20,000 names in use (with the editor filled, beside the plain select of the values and the select of the one
// column with its rows only walked) and of a reference to a folder of 20,000 names; and the main attribute list
// of an object with 500 attributes loaded by the main window (offscreen) from the loader's call to the list drawn.
#include "BenchWindow.h"
#include "AppExit.h"
#include "AttrListView.h"
#include "AttrStore.h"
#include "AttrTypeStore.h"
#include "BenchSchema.h"
#include "DbSession.h"
#include "EmbeddedServer.h"
#include "LocaleProvider.h"
#include "Mainunit.h"
#include "MsgDlg.h"
#include "ProgramDir.h"
#include "SqlText.h"
#include "Tmysqlqueryunit.h"

#include <QApplication>
#include <QComboBox>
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
// A second counter type with 2,000 values among the 200,000 rows of the first.
const QString kSmallCounter = QStringLiteral("20261215000000000004");
constexpr int kSmallCounterRows = 2000;
// The suggestion lists: an open-list type with 20,000 values in use, and a reference to a folder of 20,000
// objects; every name comes twice, once in other letter case.
const QString kOpenList = QStringLiteral("20261215000000000005");
const QString kRefFolder = QStringLiteral("R0000000000000000001");
constexpr int kNames = 20000;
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
    for (int i = 1; i <= kSmallCounterRows; ++i)
        rows << QString("(1,'S%1',0,'C%2','%3','%4','20261215000000',0,0)")
                    .arg(i, 19, 10, QChar('0'))
                    .arg(i, 19, 10, QChar('0'))
                    .arg(i)
                    .arg(kSmallCounter);
    if (!db.Exec("insert into task_attributes (objgr,tskid,attrgroup,attrid,attrname,attrtypeid,"
                 "attrlastmodifyed,attrdeleted,attrsortorder) values " + rows.join(',')))
        return false;
    rows.clear();
    for (int i = 0; i < 2 * kNames; ++i) {
        const QString name = (i % 2 ? QStringLiteral("NAME ") : QStringLiteral("name ")) + QString::number(i / 2);
        rows << QString("(1,'V%1',0,'D%2','%3','%4','20261215000000',0,0)")
                    .arg(i, 19, 10, QChar('0'))
                    .arg(i, 19, 10, QChar('0'))
                    .arg(name, kOpenList);
        if (rows.size() == 2000) {
            if (!db.Exec("insert into task_attributes (objgr,tskid,attrgroup,attrid,attrname,attrtypeid,"
                         "attrlastmodifyed,attrdeleted,attrsortorder) values " + rows.join(',')))
                return false;
            rows.clear();
        }
    }
    for (int i = 0; i < 2 * kNames; ++i) {
        rows << QString("(0,'%1','O%2','%3.','00001.00002.00001.','object %4',1,0)")
                    .arg(kRefFolder)
                    .arg(i, 19, 10, QChar('0'))
                    .arg(i % 99999 + 1, 5, 10, QChar('0'))
                    .arg(i % kNames);
        if (rows.size() == 2000) {
            if (!db.Exec("insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tskname,tsklevel,tskdeleted) "
                         "values " + rows.join(',')))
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
BENCHMARK(BM_NextCounterValue200000)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3);

void BM_NextCounterValue2000Of202000(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("no database");
        return;
    }
    QString next;
    for (auto _ : state)
        next = AttrStore::nextCounterValue(*g_w->Session, 1, kSmallCounter);
    if (next != QLatin1String("2001"))
        state.SkipWithError("wrong counter value");
}
BENCHMARK(BM_NextCounterValue2000Of202000)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3);

// The anchor: every all-digit value of the type read and ordered, as the statement did before its index.
void BM_CounterValuesFullRead200000(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("no database");
        return;
    }
    QString top;
    for (auto _ : state)
        top = g_w->Session->QueryString(SqlText::sql(
            u"select v from (select trim(leading '0' from attrname) as v from task_attributes where objgr=1 and "
            u"attrdeleted=0 and attrtypeid=%1 and attrname regexp '^[0-9]+$') d order by length(v) desc, v desc "
            u"limit 1",
            {kCounter}));
    if (top != QLatin1String("199999"))
        state.SkipWithError("wrong greatest value");
}
BENCHMARK(BM_CounterValuesFullRead200000)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3);

// The items of an open list as the editor opens: its own items and the type's values in use, each name once
// whatever its letter case, sorted.
void BM_OpenListSuggestions20000(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("no database");
        return;
    }
    QStringList items;
    for (auto _ : state)
        items = AttrStore::openListItems(*g_w->Session, 1, kOpenList, {QStringLiteral("name 1"), QStringLiteral("first")});
    state.counters["names"] = double(items.size());
}
BENCHMARK(BM_OpenListSuggestions20000)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->MeasureProcessCPUTime();

// The same items put into the editor's combo box, as the list's delegate makes it.
void BM_OpenListEditor20000(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("no database");
        return;
    }
    int count = 0;
    for (auto _ : state) {
        const QStringList items =
            AttrStore::openListItems(*g_w->Session, 1, kOpenList, {QStringLiteral("name 1"), QStringLiteral("first")});
        QComboBox c;
        TAttrItemDelegate::fillCombo(&c, items);
        count = c.count();
    }
    state.counters["names"] = count;
}
BENCHMARK(BM_OpenListEditor20000)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->MeasureProcessCPUTime();

// The floor: the select of the one column the list needs, its rows fetched but not read.
void BM_OpenListColumnOnly20000(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("no database");
        return;
    }
    BenchWindow::timeSelect(state, *g_w->Session,
                            SqlText::sql(u"select attrname from task_attributes where objgr=1 and attrtypeid=%1 and "
                                         u"attrdeleted=0 and attrname<>''",
                                         {kOpenList}));
}
BENCHMARK(BM_OpenListColumnOnly20000)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->MeasureProcessCPUTime();

// The anchor: the plain select of the type's values, every row read.
void BM_OpenListRawSelect20000(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("no database");
        return;
    }
    BenchWindow::timeSelect(
        state, *g_w->Session,
        SqlText::sql(u"select attrname from task_attributes where objgr=1 and attrtypeid=%1 and attrdeleted=0", {kOpenList}),
        [](TMySQLQuery &q) { benchmark::DoNotOptimize(q.FieldByName("attrname").AsString()); });
}
BENCHMARK(BM_OpenListRawSelect20000)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->MeasureProcessCPUTime();

// The names of a reference type's list: the objects of a folder of 40,000 holding 20,000 names.
void BM_ReferenceNames20000(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("no database");
        return;
    }
    QStringList names;
    for (auto _ : state)
        names = AttrTypeStore::referencedObjectNames(*g_w->Session, QStringLiteral("0") + kRefFolder + QStringLiteral("0"));
    state.counters["names"] = double(names.size());
}
BENCHMARK(BM_ReferenceNames20000)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true);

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
    return BenchWindow::run(argc, argv, true, [] { delete g_w; },
                            {{"BM_OpenListSuggestions20000", "BM_OpenListRawSelect20000",
                              "open-list items / plain select of the values, 40,000 rows (ms)"},
                             {"BM_OpenListEditor20000", "BM_OpenListRawSelect20000",
                              "open-list editor filled / plain select of the values (ms)"},
                             {"BM_OpenListSuggestions20000", "BM_OpenListColumnOnly20000",
                              "open-list items / the one column selected, rows only walked (ms)"},
                             {"BM_NextCounterValue200000", "BM_CounterValuesFullRead200000",
                              "next counter value, 200,000 rows / every value read (ms)"},
                             {"BM_NextCounterValue2000Of202000", "BM_CounterValuesFullRead200000",
                              "next counter value, 2,000 of 202,000 rows / every value read (ms)"}});
}
