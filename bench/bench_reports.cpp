// Report figures on the embedded server: the objects loop over a folder of 10,000 and one of 20,000 tasks (one
// in five a parent with four children, a numeric main attribute on every task, notes on one in ten), each row
// written with 30 field tags and a sum of the attribute; the time, the statements the report ran and the
// resident memory after it. Beside the real time each figure has the CPU of every thread (the database
// thread's included), which the load of a shared machine inflates less.
#include "BenchSchema.h"
#include "DbSession.h"
#include "QuietQuery.h"
#include "Ratio.h"
#include "ReportEngine.h"
#include "SqlText.h"
#include "Tmysqlqueryunit.h"
#include "TskListQuery.h"

#include <QCoreApplication>
#include <QFile>
#include <benchmark/benchmark.h>

namespace {
// Null until setUp makes the session. The benchmarks share this one session, and main deletes it
// before it stops the server.
DbSession *g_db;

// The same id stands in the task_types row named Cost and in each attribute row of fillFolder.
// That link lets the template's Cost tags find the values, so both inserts must keep using this
// constant.
const QString kAttrType = "20261215900800000001";
// F and 19 digits, 20 characters in all: folder 1 is F0000000000000000001.
QString folderId(int f) { return QString("F%1").arg(f, 19, 10, QChar('0')); }
// Three segments, to agree with the tflevel of 3 that fillFolder writes: folder 2 is
// 00001.00002.00002.
QString folderPath(int f) { return QString("00001.00002.%1.").arg(f, 5, 10, QChar('0')); }
// One path segment, five digits and a dot: seg(12) is 00012. with its dot. The parent lookup in
// statements cuts exactly these six characters off, so the width must stay the same in both
// places.
QString seg(int n) { return QString("%1.").arg(n, 5, 10, QChar('0')); }

// Writes the folder's row, then count tasks with their attributes and notes. It gives false at the
// first statement that fails.
bool fillFolder(DbSession &db, int f, int count)
{
    // The two-string arg fills %1 and %2 in one pass; the next arg then takes the lowest marker
    // left, %3.
    if (!db.Exec(QString("insert into task_folders (objgr,tfid,tfpath,tftypeid,tfname,tfcomment,tfdeleted,tflevel) "
                         "values (0,'%1','%2','20051101000100000001','folder %3','-',0,3)")
                     .arg(folderId(f), folderPath(f))
                     .arg(f)))
        return false;
    QStringList rows, attrs, notes;
    // An empty list is passed over, since an insert with nothing after "values" is a syntax error;
    // a batch without notes is then no failure. After a failed insert the later ones are not
    // tried.
    auto flush = [&]() {
        bool ok = rows.isEmpty() ||
                  db.Exec("insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tsktypeid,tskpriorityid,"
                          "tskstatusid,tskname,tskcomment,tskresultid,tsknextactionid,tskpdateb,tskptimeb,tskpdatee,"
                          "tskhaschildren,tskexpanded,tsklevel,tskdeleted,tskpcost,tskpduration,tskpdurunitsid,"
                          "tsklastmodifyed) values " + rows.join(','));
        ok = ok && (attrs.isEmpty() || db.Exec("insert into task_attributes (objgr,tskid,attrgroup,attrid,attrname,"
                                               "attrtypeid,attrdeleted,attrsortorder) values " + attrs.join(',')));
        ok = ok && (notes.isEmpty() || db.Exec("insert into task_notes (objgr,tskid,tsknotes) values " + notes.join(',')));
        rows.clear();
        attrs.clear();
        notes.clear();
        return ok;
    };
    for (int o = 1; o <= count; ++o) {
        // T, four digits of the folder and fifteen of the task, again 20 characters. The folder
        // number keeps ids apart between the two folders: task 7 of folder 1 is
        // T0001000000000000007.
        const QString id = QString("T%1%2").arg(f, 4, 10, QChar('0')).arg(o, 15, 10, QChar('0'));
        // Tasks come in families of five, the parent first. Task 6 gives top 2 and child 0, so
        // path 00002. and a parent; task 8 gives top 2 and child 2, so path 00002.00002. under it.
        const int top = (o - 1) / 5 + 1, child = (o - 1) % 5;
        const QString path = child == 0 ? seg(top) : seg(top) + seg(child);
        // The four strings go in together; each later arg then fills the lowest marker left, so
        // the order of the calls matters. %5 is the task number in three places, the planned cost
        // among them: task 12 costs 12.5. The name holds <, > and &, which have a meaning in HTML.
        rows << QString("(0,'%1','%2','%3','%4','20051101000200000001','20020707221114800004','20020707232105570001',"
                        "'task <%5> & co','comment %5','20020707232340300001','20020707233414110001','2026-12-01',"
                        "'09:30:00','2026-12-20',%6,1,%7,0,%5.5,8,1,'20250101000000')")
                    .arg(folderId(f), id, path, folderPath(f))
                    .arg(o)
                    .arg(child == 0 ? 1 : 0)
                    .arg(child == 0 ? 1 : 2);
        // The number goes into attrname as text, and runs from 0 to 99 over and over. Each hundred
        // tasks add up to 4,950, so the sum over folder 1 is 495,000 and over folder 2 is 990,000.
        attrs << QString("(0,'%1',1,'A%2','%3','%4',0,1)").arg(id, id.mid(1)).arg(o % 100).arg(kAttrType);
        // Every tenth task is also the last child of its family, so notes fall on children and not
        // on parents.
        if (o % 10 == 0)
            notes << QString("(0,'%1','plain note %2')").arg(id).arg(o);
        // Counting the task rows is enough: attributes grow at the same pace and notes more
        // slowly. This bounds the length of one insert statement.
        if (rows.size() == 1000 && !flush())
            return false;
    }
    // Writes what is left of the last batch. With a count that is a multiple of 1,000 the lists
    // are empty here and flush answers true.
    return flush();
}

// Called by each benchmark ahead of its timed loop, so filling the tables is not in the measured
// time. Once the session exists, a call returns at once.
bool setUp()
{
    if (g_db)
        return true;
    // Ownership leaves the smart pointer here and passes to g_db. Folders 1 and 2 are the numbers
    // that the benchmarks below hand to report and statements.
    g_db = BenchSchema::newDatabase("bench_reports").release();
    return g_db && BenchSchema::load(*g_db) &&
           g_db->Exec("insert into task_types (objgr,typegroup,typeid,typename,typeiconc,typedeleted,typevaltype) "
                      "values (0,8,'" + kAttrType + "','Cost',90,0,2)") &&
           fillFolder(*g_db, 1, 10000) && fillFolder(*g_db, 2, 20000);
}

// The figure in kB of one line of the process's status, or -1 when the file cannot be opened or
// has no such line. The key includes its colon; from "VmRSS:  2048 kB" the result is 2048.
long long statusKb(const char *key)
{
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Built at the first call and kept, so later reports expand the same list. The loop's opening and
// closing tags are lines of their own, with the row as the single line between them.
const QStringList &reportTemplate()
{
    static QStringList t;
    if (t.isEmpty()) {
        // The size must match the list: a larger one would leave null pointers for the loop below
        // to format.
        const char *tags[30] = {
            "OBJECTS_CURRENT_PATH", "OBJECTS_CURRENT_NAME", "OBJECTS_CURRENT_ROOTNAME", "OBJECTS_CURRENT_FULLNAME",
            "OBJECTS_CURRENT_LEVEL", "OBJECTS_CURRENT_LEVEL_SHIFT_4", "OBJECTS_CURRENT_TSKID",
            "OBJECTS_CURRENT_TYPE_NAME", "OBJECTS_CURRENT_TYPE_ICON", "OBJECTS_CURRENT_EXPANDED_ICON",
            "OBJECTS_CURRENT_FOLDER_PATH", "OBJECTS_CURRENT_FOLDER_NAME", "OBJECTS_CURRENT_FOLDER_ICON",
            "OBJECTS_CURRENT_PRIORITY_ICON", "OBJECTS_CURRENT_PRIORITY_NAME", "OBJECTS_CURRENT_STATUS_ICON",
            "OBJECTS_CURRENT_STATUS_NAME", "OBJECTS_CURRENT_P_DATETIME_BEGIN", "OBJECTS_CURRENT_P_DATETIME_END",
            "OBJECTS_CURRENT_F_DATETIME_BEGIN", "OBJECTS_CURRENT_F_DATETIME_END", "OBJECTS_CURRENT_PREVACTION_NAME",
            "OBJECTS_CURRENT_NEXTACTION_NAME", "OBJECTS_CURRENT_P_COST", "OBJECTS_CURRENT_F_COST",
            "OBJECTS_CURRENT_P_DURATION", "OBJECTS_CURRENT_CONTENT", "OBJECTS_CURRENT_DOCUMENT_PLAINTEXT",
            "FOLDERS_CURRENT_NAME", "OBJECTS_CURRENT_ATTRIBUTES_BY_TYPE_(Cost)_VALUE"};
        QString row = "<tr>";
        for (const char *tag : tags)
            row += QString("<td>[VANTREL_%1]</td>").arg(tag);
        // The sum is asked for in each row and once more after the loop, beside the 30 plain tags.
        row += "<td>[VANTREL_OBJECTS_CURRENT_ATTRIBUTES_BY_SUM_(Cost)]</td></tr>";
        t << "<html><body><table>" << "[VANTREL_OBJECTS_LOOP]" << row << "[/VANTREL_OBJECTS_LOOP]"
          << "</table>[VANTREL_OBJECTS_CURRENT_ATTRIBUTES_BY_SUM_(Cost)]</body></html>";
    }
    return t;
}

void report(benchmark::State &state, int folder)
{
    if (!setUp()) {
        state.SkipWithError("no database");
        return;
    }
    TReportEngine e(*g_db);
    e.Env.imageBase = "/prog/images/";
    e.Env.userNames.resize(100);
    // These hooks answer from their arguments or with a constant and send no statement to the
    // database.
    e.Env.dateText = [](const QDate &d) { return d.toString("dd.MM.yyyy"); };
    e.Env.formatDuration = [](const QString &, int, int, double v) { return QString::number(v, 'f', 2) + " час"; };
    e.Env.parentEffortUnit = [] { return 1; };
    // The engine calls this for the SQL of its task list. It must use the same folder, scope and
    // day as statements does, or the ratio of the two would compare different lists.
    e.Env.listSql = [folder](bool subtree, bool useType, const QString &condition) {
        TskListQuery::TInputs in;
        in.scope.objgr = 0;
        in.tfid = folderId(folder);
        in.tfpath = folderPath(folder);
        // A fixed day, between the tasks' planned begin of 1 December and end of 20 December,
        // keeps the list from changing with the date of the run.
        in.today = QDate(2026, 12, 15);
        TskListQuery::TArgs args;
        args.currentSubtreeOnly = subtree;
        args.useTypeCondition = useType;
        args.typeCondition = condition;
        return TskListQuery::build(in, args, TskListQuery::sessionServices(*g_db, 0)).sql;
    };
    TReportCapture c;
    c.tfPath = folderPath(folder);
    c.tskTFID = folderId(folder);
    c.tskTFPath = folderPath(folder);
    QStringList out;
    TReportRefusal refusal;
    for (auto _ : state) {
        if (!e.Expand(reportTemplate(), c, out, refusal)) {
            state.SkipWithError("refused");
            return;
        }
    }
    state.counters["lines"] = double(out.size());
    state.counters["statements"] = double(e.Statements());
    state.counters["rss_MB"] = double(statusKb("VmRSS:")) / 1024.0;
    // The peak counts from the start of the process, so it also holds the filling of the tables
    // and the benchmarks that ran before.
    state.counters["peak_rss_MB"] = double(statusKb("VmHWM:")) / 1024.0;
}

// The anchor: the statements a report of the folder needs, run plainly and their rows read, with no report
// made: the list, the ancestors' names, the attribute types, the notes and the attributes of every row, in
// chunks of 5,000 ids.
void statements(benchmark::State &state, int folder)
{
    if (!setUp()) {
        state.SkipWithError("no database");
        return;
    }
    TskListQuery::TInputs in;
    in.scope.objgr = 0;
    in.tfid = folderId(folder);
    in.tfpath = folderPath(folder);
    in.today = QDate(2026, 12, 15);
    long long rows = 0;
    for (auto _ : state) {
        // Built inside the loop, so the time includes making the SQL as well as running it.
        const QString list =
            TskListQuery::build(in, TskListQuery::TArgs(), TskListQuery::sessionServices(*g_db, 0)).sql;
        TMySQLQuery &q = *g_db->Query4;
        q.Close();
        q.SQL.clear();
        q.SQL << list;
        g_db->OpenQuery(q);
        QStringList ids, parents;
        // The columns are looked up by name once, before the loop over the rows.
        const int idAt = int(q.FieldNames.indexOf("tskid")), pathAt = int(q.FieldNames.indexOf("tskpath"));
        for (const auto &r : q.Result->rows) {
            ids << QString::fromUtf8(r[size_t(idAt)].value);
            const QString path = QString::fromUtf8(r[size_t(pathAt)].value);
            // A top-level path has six characters and no parent. The child 00002.00003. has
            // twelve, and without its last six it leaves 00002. as the parent's path.
            if (path.size() > 6)
                parents << path.left(path.size() - 6);
        }
        // Siblings each add the same parent: the 8,000 children of folder 1 name only 2,000
        // different ones.
        parents.removeDuplicates();
        rows = q.RecordCount;
        std::vector<QStringList> out;
        for (qsizetype from = 0; from < parents.size(); from += 5000)
            QuietQuery::select(g_db->DBConnection,
                               SqlText::sql(u"select tfid, tskpath, tskname from task_tasks where objgr=0 and "
                                            u"(tfid=%1 and tskpath in (%2))",
                                            {folderId(folder), SqlText::raw(SqlText::quotedList(parents.mid(from, 5000)))}),
                               &out);
        QuietQuery::select(g_db->DBConnection,
                           "select typegroup, typeid, typename, typeiconc from task_types where objgr=0 and "
                           "typegroup in (7,8)",
                           &out);
        // For 10,000 ids the loop runs twice, from 0 and from 5,000; mid stops at the end of the
        // list, so a last chunk may be shorter. Notes and attributes are read for the same chunk.
        for (qsizetype from = 0; from < ids.size(); from += 5000) {
            const SqlText::Arg chunk = SqlText::raw(SqlText::quotedList(ids.mid(from, 5000)));
            QuietQuery::select(g_db->DBConnection,
                               SqlText::sql(u"select tskid, tsknotes from task_notes where objgr=0 and tskid in (%1)",
                                            {chunk}),
                               &out);
            QuietQuery::select(g_db->DBConnection,
                               SqlText::sql(u"select tskid, attrgroup, attrname, attrtypeid, attrid, "
                                            u"ifnull(attrsortorder,-2147483649) from task_attributes where objgr=0 "
                                            u"and tskid in (%1) and attrgroup in (0,1) and attrtypeid is not null and "
                                            u"attrdeleted=0",
                                            {chunk}),
                               &out);
        }
        q.Close();
    }
    state.counters["rows"] = double(rows);
}

void BM_StatementsOf10000Tasks(benchmark::State &state) { statements(state, 1); }
// These benchmark names are repeated as text in main's ratio pairs, so a renamed function must be
// renamed there too.
BENCHMARK(BM_StatementsOf10000Tasks)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(1)->Repetitions(3);

void BM_Report10000Tasks(benchmark::State &state) { report(state, 1); }
BENCHMARK(BM_Report10000Tasks)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(1)->Repetitions(3);

void BM_Report20000Tasks(benchmark::State &state) { report(state, 2); }
BENCHMARK(BM_Report20000Tasks)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(1)->Repetitions(3);
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Declared before the server starts, so the folder is removed only when main returns, after
    // the server has stopped.
    QTemporaryDir dir;
    // Must come before the server starts, which takes its folder from ProgramDir::path().
    ProgramDir::setOverride(dir.path());
    if (!EmbeddedServer::start(ProgramDir::path(), "utf8mb4"))
        return 1;
    std::vector<char *> args = interleavedArgs(argc, argv);
    // The last element is left out of the count, as argc leaves out the null that ends argv.
    // Initialize takes the count by address because it removes the flags it knows.
    int n = int(args.size()) - 1;
    benchmark::Initialize(&n, args.data());
    // In each pair the first is divided by the second. For the second pair, a ratio near 2 means
    // the time grows in step with the number of tasks.
    RatioReporter reporter({{"BM_Report10000Tasks", "BM_StatementsOf10000Tasks", "10,000-task report / its statements (ms)"},
                            {"BM_Report20000Tasks", "BM_Report10000Tasks", "20,000 tasks / 10,000 tasks (ms)"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    // The session goes while its server still runs. Deleting null does no harm when the filter
    // chose no benchmark.
    delete g_db;
    EmbeddedServer::stop();
    return 0;
}
