// Working-time figures: adding 10,000 working hours on a calendar of 50 day rules, and resolving the calendar
// of a folder 20 levels deep with an empty cache (the calendar sits on the top ordinary folder), on the
// embedded server.
#include "BenchSchema.h"
#include "CalendarResolve.h"
#include "DbSession.h"
#include "Dbsqlwork2unit.h"
#include "EmbeddedServer.h"
#include "ProgramDir.h"
#include "WorkCalendar.h"
#include "WorkTime.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// 32 holiday dates over 2006-2011, the 11 annual holidays and the 7 weekday rules of the default: 50 rules.
QString fiftyRules()
{
    QString text = "1|2|1|0|0|8|40|20||";
    QDate d(2006, 2, 6);
    for (int i = 0; i < 32; ++i, d = d.addDays(61))
        text += "4" + d.toString("dd.MM.yyyy") + "|";
    const QString def = TWorkCalendar::defaultCalendarText();
    return text + def.mid(def.indexOf("||") + 2);
}

void BM_AddWorkHours10000(benchmark::State &state)
{
    TWorkCalendar cal;
    cal.CalendarText = fiftyRules();
    if (!cal.ParseCalendar() || cal.RuleText.count('|') != 51) {
        state.SkipWithError("calendar");
        return;
    }
    const TDateTime start = TDateTime::fromDate(QDate(2006, 1, 9));
    for (auto _ : state) {
        const WorkTime::Result r = WorkTime::addWorkHours(cal, start, 10000);
        benchmark::DoNotOptimize(r.date.Value);
    }
    state.counters["end_year"] = WorkTime::addWorkHours(cal, start, 10000).date.date().year();
}
BENCHMARK(BM_AddWorkHours10000)->Unit(benchmark::kMicrosecond);

void BM_ResolveCalendarDepth20(benchmark::State &state)
{
    {
        TMySQLDB db(QString(), "root", QString(), QString());
        db.ConnectServer();
        db.ExecSQL("DROP DATABASE IF EXISTS bench_scheduling");
        db.ExecSQL("CREATE DATABASE bench_scheduling");
    }
    DbSession s;
    s.DBUser = "root";
    s.DBName = "bench_scheduling";
    if (!s.Open() || !BenchSchema::load(s)) {
        state.SkipWithError("no database");
        return;
    }
    // Levels 3 to 20 below "00001.00002.", which holds the default calendar; none of their own.
    QString path = "00001.00002.", deepest;
    for (int level = 3; level <= 20; ++level) {
        path += "00001.";
        deepest = QString("B%1").arg(level, 19, 10, QChar('0'));
        s.ExecSQL(QString("insert into task_folders (objgr,tfid,tfpath,tftypeid,tfname,tfcomment,tffilter,tfprotected,"
                          "tfexpanded,tflastmodifyed,tfdeleted,tflevel,tfworkcalendar,tfstatusid) values (0,'%1','%2',"
                          "'20051101000100000001','f','-','-',0,0,'20050101000000',0,%3,NULL,'')")
                      .arg(deepest, path)
                      .arg(level));
    }
    state.counters["depth"] = path.size() / 6;
    TWorkCalendar cal;
    for (auto _ : state) {
        QString text, tfid;
        CalendarResolve::loadTFWorkCalendar(s, {text, tfid}, cal.DefaultCalendar, deepest);
        cal.CalendarText = text;
        cal.ParseCalendar();
        benchmark::DoNotOptimize(cal.HoursPerDay);
    }
    if (cal.HoursPerDay != 8)
        state.SkipWithError("not resolved");
}
BENCHMARK(BM_ResolveCalendarDepth20)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return BenchSchema::runOnEmbeddedServer(argc, argv);
}
