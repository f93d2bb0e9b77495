// The program's start to its main window mapped on an X server, side by side with GNOME Planner's start to its
// window with a plan of 100 tasks, both in one run under a private Xvfb display: on an existing database and on
// a fresh program folder. Each figure is one process start, from the start to the X server's map of the
// program's main window (seen by a client of the display that watches the root window); the medians and the
// ratios to Planner come from the interleaved repetitions.
#include "ProgramRun.h"
#include "Ratio.h"
#include "Scrambler.h"
#include "Win1251.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <benchmark/benchmark.h>
#include <poll.h>

namespace {

QProcess *g_xvfb = nullptr;
QString g_display;

bool startXvfb()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        return false;
    for (int n = 140; n < 200; ++n) {
        if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            continue;
        g_display = QStringLiteral(":%1").arg(n);
        g_xvfb = new QProcess;
        g_xvfb->start(xvfb, {g_display, QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1600x1200x24"),
                             QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        for (int i = 0; i < 200 && g_xvfb->state() != QProcess::NotRunning; ++i) {
            if (Display *d = XOpenDisplay(g_display.toLatin1().constData())) {
                XCloseDisplay(d);
                return true;
            }
            g_xvfb->waitForFinished(25);
        }
        delete g_xvfb;
        g_xvfb = nullptr;
    }
    return false;
}

void stopXvfb()
{
    if (!g_xvfb)
        return;
    g_xvfb->terminate();
    g_xvfb->waitForFinished(5000);
    delete g_xvfb;
    g_xvfb = nullptr;
}

// A window of at least 600 x 400 whose class names the program, mapped as a top-level window.
bool isMainWindow(Display *d, Window w, const QByteArray &name)
{
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a) || a.override_redirect || a.width < 600 || a.height < 400)
        return false;
    XClassHint hint{};
    if (!XGetClassHint(d, w, &hint))
        return false;
    const QByteArray cls = QByteArray(hint.res_name ? hint.res_name : "") + ' ' + (hint.res_class ? hint.res_class : "");
    XFree(hint.res_name);
    XFree(hint.res_class);
    return cls.toLower().contains(name);
}

// Milliseconds from the start of program (with args, in dir) to the map of its main window; -1 after a minute.
double startToWindow(const QString &program, const QStringList &args, const QString &dir, const QByteArray &name,
                     const QProcessEnvironment &extra = {})
{
    Display *d = XOpenDisplay(g_display.toLatin1().constData());
    if (!d)
        return -1;
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    XSync(d, True);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), g_display);
    // Neither program finds a session bus or a settings daemon under the bench: both are told so alike.
    env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    env.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    for (const QString &k : extra.keys())
        env.insert(k, extra.value(k));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    double ms = -1;
    pollfd fd{ConnectionNumber(d), POLLIN, 0};
    while (ms < 0 && t.elapsed() < 60000 && p.state() != QProcess::NotRunning) {
        while (ms < 0 && XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == MapNotify && isMainWindow(d, e.xmap.window, name))
                ms = double(t.nsecsElapsed()) / 1e6;
        }
        if (ms < 0)
            poll(&fd, 1, 5);
    }
    p.terminate();
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished(5000);
    }
    XCloseDisplay(d);
    return ms;
}

// The plan: 100 tasks of a day each, one after the other, on the default calendar.
QString planFile()
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.planner"));
    if (QFile::exists(path))
        return path;
    QByteArray x = "<?xml version=\"1.0\"?>\n<project name=\"Bench\" company=\"\" manager=\"\" phase=\"\" "
                   "project-start=\"20260105T000000Z\" mrproject-version=\"2\" calendar=\"1\">\n<properties/>\n"
                   "<phases/>\n<calendars><day-types><day-type id=\"0\" name=\"Working\" description=\"A working "
                   "day\"/><day-type id=\"1\" name=\"Nonworking\" description=\"A day off\"/><day-type id=\"2\" "
                   "name=\"Use base\" description=\"The base calendar's day\"/></day-types><calendar id=\"1\" "
                   "name=\"Default\"><default-week mon=\"0\" tue=\"0\" wed=\"0\" thu=\"0\" fri=\"0\" sat=\"1\" "
                   "sun=\"1\"/><overridden-day-types><overridden-day-type id=\"0\"><interval start=\"0800\" "
                   "end=\"1200\"/><interval start=\"1300\" end=\"1700\"/></overridden-day-type>"
                   "</overridden-day-types><days/></calendar></calendars>\n<tasks>\n";
    for (int i = 1; i <= 100; ++i) {
        x += "<task id=\"" + QByteArray::number(i) + "\" name=\"Task " + QByteArray::number(i) +
             "\" note=\"\" work=\"28800\" start=\"20260105T080000Z\" end=\"20260105T170000Z\" "
             "work-start=\"20260105T080000Z\" percent-complete=\"0\" priority=\"0\" type=\"normal\" "
             "scheduling=\"fixed-work\">";
        if (i > 1)
            x += "<predecessors><predecessor id=\"1\" predecessor-id=\"" + QByteArray::number(i - 1) +
                 "\" type=\"FS\"/></predecessors>";
        x += "</task>\n";
    }
    x += "</tasks>\n<resource-groups/>\n<resources/>\n<allocations/>\n</project>\n";
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(x) != x.size())
        return QString();
    return path;
}

void BM_PlannerStart100Tasks(benchmark::State &state)
{
    const QString planner = QStandardPaths::findExecutable(QStringLiteral("planner"));
    const QString plan = planFile();
    if (planner.isEmpty() || plan.isEmpty()) {
        state.SkipWithError("planner is not installed");
        return;
    }
    for (auto _ : state) {
        const double ms = startToWindow(planner, {plan}, QDir::tempPath(), "planner");
        if (ms < 0) {
            state.SkipWithError("no Planner window");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
    }
}
BENCHMARK(BM_PlannerStart100Tasks)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9);

// A program folder whose settings log the administrator in without the window.
bool prepare(const QTemporaryDir &dir)
{
    return copyProgram(dir, QStringLiteral(VANTREL_BIN_DIR)) &&
           Win1251::writeLines(dir.filePath("vantrel.ini"),
                               {"DefaultUserName=admin", "DefaultUserSignature=" + Scrambler::scramble("admin")});
}

QProcessEnvironment programEnv()
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("VANTREL_TEST_ANSWER_BOXES"), QStringLiteral("1"));
    return env;
}

void BM_StartupFreshFolderToWindow(benchmark::State &state)
{
    for (auto _ : state) {
        QTemporaryDir dir;
        if (!prepare(dir)) {
            state.SkipWithError("program files missing");
            return;
        }
        const double ms = startToWindow(dir.filePath("vantrel"), {}, dir.path(), "vantrel", programEnv());
        if (ms < 0) {
            state.SkipWithError("no main window");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
    }
}
BENCHMARK(BM_StartupFreshFolderToWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9);

// Made once by a first start: the program's database of a new installation.
QTemporaryDir *existingDatabase()
{
    static QTemporaryDir dir;
    static const bool ready = prepare(dir) && startToWindow(dir.filePath("vantrel"), {}, dir.path(), "vantrel",
                                                            programEnv()) >= 0;
    return ready ? &dir : nullptr;
}

void BM_StartupExistingDatabaseToWindow(benchmark::State &state)
{
    QTemporaryDir *dir = existingDatabase();
    if (!dir) {
        state.SkipWithError("could not prepare the database");
        return;
    }
    for (auto _ : state) {
        const double ms = startToWindow(dir->filePath("vantrel"), {}, dir->path(), "vantrel", programEnv());
        if (ms < 0) {
            state.SkipWithError("no main window");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
    }
}
BENCHMARK(BM_StartupExistingDatabaseToWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!startXvfb()) {
        std::fprintf(stderr, "Xvfb could not be started\n");
        return 1;
    }
    std::vector<char *> args = interleavedArgs(argc, argv);
    int n = int(args.size()) - 1;
    benchmark::Initialize(&n, args.data());
    RatioReporter reporter({{"BM_StartupExistingDatabaseToWindow", "BM_PlannerStart100Tasks",
                             "start to main window, existing database / Planner, 100 tasks (ms)"},
                            {"BM_StartupFreshFolderToWindow", "BM_PlannerStart100Tasks",
                             "start to main window, fresh folder / Planner, 100 tasks (ms)"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    stopXvfb();
    return 0;
}
