// The resident memory of the program itself: a start on a database whose tasks module opens on a folder of
// 10,000 tasks with the Gantt strip shown beside the list, read from the process once its start is done and
// its memory has settled; beside GNOME Planner holding a plan of 10,000 tasks (when a display and Planner are
// there). The figures are counters in MB: rss_MB (settled), peak_MB (the high-water mark), and for the
// program the part of it that belongs to its heap (heap_MB) and to the libraries it mapped (libs_MB); the
// libraries of Qt WebEngine and Qt Charts, when mapped, are named in the output. VANTREL_BENCH_QPA names the
// platform of the program (offscreen by default; xcb under the display of DISPLAY).
#include "DbSession.h"
#include "EmbeddedServer.h"
#include "ProgramRun.h"
#include "Ratio.h"
#include "Scrambler.h"
#include "SqlText.h"
#include "Win1251.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

namespace {

constexpr int kTasks = 10000;
const QString kFolderId = QStringLiteral("F0000000000000010000");
const QString kFolderPath = QStringLiteral("00001.00002.09999.");

// The settings a start reads: the administrator logged in without the window, and the strip shown.
bool writeSettings(const QString &dir, QStringList lines)
{
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const QString &l) {
                                   return l.startsWith(QLatin1String("DefaultUserName=")) ||
                                          l.startsWith(QLatin1String("DefaultUserSignature=")) ||
                                          l.startsWith(QLatin1String("GanttDiagrammType=")) ||
                                          l.startsWith(QLatin1String("GanttDiagrammPeriod=")) ||
                                          l.startsWith(QLatin1String("ShowToolTipsOnStart="));
                               }),
                lines.end());
    lines << QStringLiteral("DefaultUserName=admin") << QStringLiteral("DefaultUserSignature=") + Scrambler::scramble("admin")
          << QStringLiteral("GanttDiagrammType=3") << QStringLiteral("ShowToolTipsOnStart=0")
          // The strip's period: VANTREL_BENCH_PERIOD (0 day to 3 year), by default the month.
          << QStringLiteral("GanttDiagrammPeriod=") + qEnvironmentVariable("VANTREL_BENCH_PERIOD", QStringLiteral("2"));
    return Win1251::writeLines(dir + QStringLiteral("/vantrel.ini"), lines);
}

QProcessEnvironment programEnv()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString platform = qEnvironmentVariable("VANTREL_BENCH_QPA");
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform.isEmpty() ? QStringLiteral("offscreen") : platform);
    env.insert(QStringLiteral("VANTREL_TEST_ANSWER_BOXES"), QStringLiteral("1"));
    return env;
}

// A field of /proc/<pid>/status in kB, -1 when missing.
long statusKb(qint64 pid, const char *field)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The resident kB of the process's mappings by kind: the heap (the break and anonymous mappings), and the
// libraries by file; the names of the mapped libraries.
struct Mapped {
    long heapKb = 0, libsKb = 0;
    std::map<QString, long> byLibrary;
};
Mapped mapped(qint64 pid)
{
    Mapped m;
    QFile f(QStringLiteral("/proc/%1/smaps").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return m;
    QString current;
    bool anonymous = false;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.isEmpty())
            continue;
        if (parts[0].contains('-') && !parts[0].endsWith(':')) {
            current = parts.size() >= 6 ? QString::fromLocal8Bit(parts[5]) : QString();
            anonymous = current.isEmpty() || current == QLatin1String("[heap]");
            continue;
        }
        if (parts[0] == "Rss:" && parts.size() >= 2) {
            const long kb = parts[1].toLong();
            if (anonymous)
                m.heapKb += kb;
            else if (current.contains(QLatin1String(".so"))) {
                m.libsKb += kb;
                m.byLibrary[current.section(QLatin1Char('/'), -1)] += kb;
            }
        }
    }
    return m;
}

// Samples the resident memory every half second until two samples a second apart differ by less than 1%
// (at least 4 s after the start of sampling, at most 60 s); the last sample.
long settledRssKb(QProcess &p)
{
    QElapsedTimer t;
    t.start();
    long last = -1, beforeLast = -1;
    while (t.elapsed() < 60000 && p.state() == QProcess::Running) {
        p.waitForFinished(500);
        beforeLast = last;
        last = statusKb(p.processId(), "VmRSS:");
        if (t.elapsed() >= 4000 && beforeLast > 0 && last > 0 && std::abs(last - beforeLast) * 100 < last)
            break;
    }
    return last;
}

void stop(QProcess &p)
{
    p.terminate();
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished(5000);
    }
}

// The folder of 10,000 tasks under the ordinary root, with plan dates over two years and fact dates on every
// third; every tenth task a parent of the nine below it, expanded. The tasks module opens on it.
bool addTasks(const QString &programDir)
{
    if (!EmbeddedServer::start(programDir, QStringLiteral("utf8mb4")))
        return false;
    DbSession db;
    db.DBUser = QStringLiteral("root");
    db.DBName = QStringLiteral("vantrelpe");
    if (!db.Open())
        return false;
    const QString folderType =
        db.QueryString("select typeid from task_types where objgr=0 and typegroup=1 order by typesortorder");
    const QString taskType = QStringLiteral("20051101000200000001");
    if (!db.Exec(SqlText::sql(u"insert into task_folders (objgr,tfid,tfpath,tftypeid,tfname,tfcomment,tffilter,"
                              u"tfprotected,tfexpanded,tflastmodifyed,tfdeleted,tflevel) values "
                              u"(0,%1,%2,%3,'Ten thousand','-','-',0,0,'20250101000000',0,3)",
                              {kFolderId, kFolderPath, folderType})))
        return false;
    const QDate first(2025, 1, 1);
    QStringList rows;
    for (int o = 1; o <= kTasks; ++o) {
        const int parent = (o - 1) / 10 + 1, k = (o - 1) % 10;
        const QString path = k == 0 ? QStringLiteral("%1.").arg(parent, 5, 10, QLatin1Char('0'))
                                    : QStringLiteral("%1.%2.").arg(parent, 5, 10, QLatin1Char('0')).arg(k, 5, 10, QLatin1Char('0'));
        const QDate pb = first.addDays((o * 37) % 700), pe = pb.addDays(o % 30 + 1);
        const QString fact = o % 3 == 0 ? SqlText::quoted(pb.addDays(2).toString(Qt::ISODate)) + QLatin1Char(',') +
                                              SqlText::quoted(pe.addDays(3).toString(Qt::ISODate))
                                        : QStringLiteral("NULL,NULL");
        rows << QStringLiteral("(0,%1,%2,%3,%4,%5,'20020707221114800004','20020707232106980002',%6,'',"
                               "'20020707232340300001','20020707233414110001','%7','%8',%9,1,1,1,1,%10,%11,'0','0',0,"
                               "'20250101000000',%12)")
                    .arg(SqlText::quoted(kFolderId), SqlText::quoted(QStringLiteral("T%1").arg(o, 19, 10, QLatin1Char('0'))),
                         SqlText::quoted(path), SqlText::quoted(kFolderPath), SqlText::quoted(taskType),
                         SqlText::quoted(QStringLiteral("Task %1").arg(o)), pb.toString(Qt::ISODate),
                         pe.toString(Qt::ISODate), fact)
                    .arg(path.size() / 6)
                    .arg(k == 0 ? 1 : 0)
                    .arg(k == 0 ? 1 : 0);
        if (rows.size() == 1000 || o == kTasks) {
            if (!db.Exec("insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tsktypeid,tskpriorityid,"
                         "tskstatusid,tskname,tskcomment,tskresultid,tsknextactionid,tskpdateb,tskpdatee,tskfdateb,"
                         "tskfdatee,tskpduration,tskpdurunitsid,tskfduration,tskfdurunitsid,tsklevel,tskhaschildren,"
                         "tskpcost,tskfcost,tskdeleted,tsklastmodifyed,tskexpanded) values " +
                         rows.join(QLatin1Char(','))))
                return false;
            rows.clear();
        }
    }
    const bool ok = db.Exec(SqlText::sql(u"update task_settings set aslastfolder=%1 where objgr=0", {kFolderId}));
    db.Close();
    EmbeddedServer::stop();
    return ok;
}

// Made once: a first start makes the database; the tasks go in while the program is not running (a child
// process adds them: a process's server can start only once); the settings show the strip.
QTemporaryDir *tenThousandTasks()
{
    static QTemporaryDir dir;
    static const bool ready = [] {
        // VANTREL_BENCH_KEEP keeps the program folder for a profiler's run.
        if (!qEnvironmentVariableIsEmpty("VANTREL_BENCH_KEEP")) {
            dir.setAutoRemove(false);
            std::printf("Program folder: %s\n", qPrintable(dir.path()));
        }
        if (!copyProgram(dir, QStringLiteral(VANTREL_BIN_DIR)) || !writeSettings(dir.path(), {}) ||
            runProgramTo(dir, "Work...") < 0)
            return false;
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--add-tasks"), dir.path()});
        if (!child.waitForFinished(300000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
            return false;
        QStringList settings;
        Win1251::readLines(dir.filePath("vantrel.ini"), settings);
        return writeSettings(dir.path(), settings);
    }();
    return ready ? &dir : nullptr;
}

bool g_librariesShown = false;

void BM_ProgramTenThousandTasksWithStrip(benchmark::State &state)
{
    QTemporaryDir *dir = tenThousandTasks();
    if (!dir) {
        state.SkipWithError("could not prepare the database");
        return;
    }
    long rss = 0, peak = 0;
    Mapped m;
    for (auto _ : state) {
        QStringList settings;
        Win1251::readLines(dir->filePath("vantrel.ini"), settings);
        writeSettings(dir->path(), settings);
        QFile::remove(dir->filePath("trace.log"));
        QProcess p;
        p.setProcessEnvironment(programEnv());
        p.setWorkingDirectory(dir->path());
        p.start(dir->filePath("vantrel"), {});
        QElapsedTimer t;
        t.start();
        bool started = false;
        while (!started && t.elapsed() < 60000 && p.state() != QProcess::NotRunning) {
            QFile f(dir->filePath("trace.log"));
            started = f.open(QIODevice::ReadOnly) && f.readAll().contains("Work...");
            if (!started)
                p.waitForFinished(20);
        }
        if (!started) {
            stop(p);
            state.SkipWithError("the program did not start");
            return;
        }
        rss = settledRssKb(p);
        peak = statusKb(p.processId(), "VmHWM:");
        m = mapped(p.processId());
        stop(p);
        state.SetIterationTime(double(t.elapsed()) / 1000.0);
    }
    state.counters["rss_MB"] = double(rss) / 1024;
    state.counters["peak_MB"] = double(peak) / 1024;
    state.counters["heap_MB"] = double(m.heapKb) / 1024;
    state.counters["libs_MB"] = double(m.libsKb) / 1024;
    if (!g_librariesShown) {
        g_librariesShown = true;
        std::vector<std::pair<long, QString>> libs;
        for (const auto &[name, kb] : m.byLibrary)
            libs.push_back({kb, name});
        std::sort(libs.rbegin(), libs.rend());
        std::printf("Resident kB of the program's largest libraries:\n");
        for (size_t i = 0; i < libs.size() && i < 15; ++i)
            std::printf("  %8ld  %s\n", libs[i].first, qPrintable(libs[i].second));
        for (const char *heavy : {"libQt6WebEngineCore", "libQt6Charts", "libQt6Multimedia"}) {
            bool found = false;
            for (const auto &[name, kb] : m.byLibrary)
                found = found || name.startsWith(QLatin1String(heavy));
            std::printf("  %s: %s\n", heavy, found ? "mapped" : "not mapped");
        }
        std::fflush(stdout);
    }
}
BENCHMARK(BM_ProgramTenThousandTasksWithStrip)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// A Planner plan of 10,000 tasks of a day each, on the default calendar.
QString planFile()
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.planner"));
    if (QFile::exists(path))
        return path;
    QByteArray x = "<?xml version=\"1.0\"?>\n<project name=\"Bench\" company=\"\" manager=\"\" phase=\"\" "
                   "project-start=\"20250101T000000Z\" mrproject-version=\"2\" calendar=\"1\">\n<properties/>\n"
                   "<phases/>\n<calendars><day-types><day-type id=\"0\" name=\"Working\" description=\"A working "
                   "day\"/><day-type id=\"1\" name=\"Nonworking\" description=\"A day off\"/><day-type id=\"2\" "
                   "name=\"Use base\" description=\"The base calendar's day\"/></day-types><calendar id=\"1\" "
                   "name=\"Default\"><default-week mon=\"0\" tue=\"0\" wed=\"0\" thu=\"0\" fri=\"0\" sat=\"1\" "
                   "sun=\"1\"/><overridden-day-types><overridden-day-type id=\"0\"><interval start=\"0800\" "
                   "end=\"1200\"/><interval start=\"1300\" end=\"1700\"/></overridden-day-type>"
                   "</overridden-day-types><days/></calendar></calendars>\n<tasks>\n";
    const QDate first(2025, 1, 1);
    for (int i = 1; i <= kTasks; ++i) {
        const QByteArray day = first.addDays((i * 37) % 700).toString(QStringLiteral("yyyyMMdd")).toLatin1();
        x += "<task id=\"" + QByteArray::number(i) + "\" name=\"Task " + QByteArray::number(i) +
             "\" note=\"\" work=\"28800\" start=\"" + day + "T080000Z\" end=\"" + day + "T170000Z\" work-start=\"" +
             day + "T080000Z\" percent-complete=\"0\" priority=\"0\" type=\"normal\" scheduling=\"fixed-work\">"
             "<constraint type=\"start-no-earlier-than\" time=\"" + day + "T080000Z\"/></task>\n";
    }
    x += "</tasks>\n<resource-groups/>\n<resources/>\n<allocations/>\n</project>\n";
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(x) != x.size())
        return QString();
    return path;
}

void BM_PlannerTenThousandTasks(benchmark::State &state)
{
    const QString planner = QStandardPaths::findExecutable(QStringLiteral("planner"));
    if (planner.isEmpty() || qEnvironmentVariableIsEmpty("DISPLAY")) {
        state.SkipWithError("Planner or a display is missing");
        return;
    }
    const QString plan = planFile();
    long rss = 0, peak = 0;
    for (auto _ : state) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
        env.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer t;
        t.start();
        p.start(planner, {plan});
        if (!p.waitForStarted(10000)) {
            state.SkipWithError("Planner did not start");
            return;
        }
        rss = settledRssKb(p);
        peak = statusKb(p.processId(), "VmHWM:");
        stop(p);
        state.SetIterationTime(double(t.elapsed()) / 1000.0);
    }
    state.counters["rss_MB"] = double(rss) / 1024;
    state.counters["peak_MB"] = double(peak) / 1024;
}
BENCHMARK(BM_PlannerTenThousandTasks)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The settings of a kept folder written again for a start by hand (under a profiler).
    if (argc == 3 && QByteArray(argv[1]) == "--settings") {
        QStringList settings;
        Win1251::readLines(QString::fromLocal8Bit(argv[2]) + QStringLiteral("/vantrel.ini"), settings);
        return writeSettings(QString::fromLocal8Bit(argv[2]), settings) ? 0 : 1;
    }
    if (argc == 3 && QByteArray(argv[1]) == "--add-tasks")
        return addTasks(QString::fromLocal8Bit(argv[2]) + QLatin1Char('/')) ? 0 : 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
