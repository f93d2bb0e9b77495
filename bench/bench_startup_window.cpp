// The program's start to its main window painted on an X server, side by side with GNOME Planner's start to its
// window with a plan of 100 tasks, both in one run under a private Xvfb display: on an existing database and on
// a fresh program folder. Each figure is one process start, from the start to the first drawing into the
// program's main window after the X server mapped it (seen by a client of the display that watches the root
// window's children and their damage); the time to the map alone is the counter "mapped_ms". The medians and
// the ratios to Planner come from the interleaved repetitions. After them, the median time of each phase of
// the program's start (the marks it writes where VANTREL_TRACE names a file), from the same starts.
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
#include <X11/extensions/Xdamage.h>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <map>
#include <poll.h>
#include <string>
#include <time.h>
#include <vector>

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

// Windows of the started program may be gone before this client asks about them.
int ignoreXError(Display *, XErrorEvent *) { return 0; }

struct Shown {
    double mapped = -1, painted = -1;
    long long startedUs = 0; // CLOCK_MONOTONIC at the program's start, as the program's marks count
};

long long monotonicUs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// Milliseconds from the start of program (with args, in dir) to the map of its main window and to the first
// drawing into it; -1 each when that did not come within a minute.
Shown startToWindow(const QString &program, const QStringList &args, const QString &dir, const QByteArray &name,
                    const QProcessEnvironment &extra = {})
{
    Shown shown;
    Display *d = XOpenDisplay(g_display.toLatin1().constData());
    if (!d)
        return shown;
    int damageEvent = 0, damageError = 0;
    if (!XDamageQueryExtension(d, &damageEvent, &damageError)) {
        XCloseDisplay(d);
        return shown;
    }
    XErrorHandler previous = XSetErrorHandler(ignoreXError);
    const Window root = DefaultRootWindow(d);
    XSelectInput(d, root, SubstructureNotifyMask);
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
    // Every top-level window gets its damage watch as it is made, before it can be mapped and drawn.
    std::map<Window, Damage> damages;
    Window main = 0;
    QElapsedTimer t;
    t.start();
    shown.startedUs = monotonicUs();
    p.start(program, args);
    pollfd fd{ConnectionNumber(d), POLLIN, 0};
    while (shown.painted < 0 && t.elapsed() < 60000 && p.state() != QProcess::NotRunning) {
        while (shown.painted < 0 && XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == CreateNotify && e.xcreatewindow.parent == root && !e.xcreatewindow.override_redirect) {
                damages[e.xcreatewindow.window] = XDamageCreate(d, e.xcreatewindow.window, XDamageReportNonEmpty);
            } else if (e.type == MapNotify && !main && damages.count(e.xmap.window) &&
                       isMainWindow(d, e.xmap.window, name)) {
                main = e.xmap.window;
                shown.mapped = double(t.nsecsElapsed()) / 1e6;
            } else if (e.type == damageEvent + XDamageNotify) {
                const auto &de = reinterpret_cast<const XDamageNotifyEvent &>(e);
                if (main && de.drawable == main)
                    shown.painted = double(t.nsecsElapsed()) / 1e6;
                XDamageSubtract(d, de.damage, None, None);
            }
        }
        if (shown.painted < 0)
            poll(&fd, 1, 5);
    }
    p.terminate();
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished(5000);
    }
    for (const auto &[w, damage] : damages)
        XDamageDestroy(d, damage);
    XSync(d, False);
    XSetErrorHandler(previous);
    XCloseDisplay(d);
    return shown;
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

// One start timed: the drawing into the main window as the iteration's time, its map as a counter.
bool timeStart(benchmark::State &state, const Shown &shown)
{
    if (shown.painted < 0)
        return false;
    state.SetIterationTime(shown.painted / 1000.0);
    state.counters["mapped_ms"] = shown.mapped;
    return true;
}

void BM_PlannerStart100Tasks(benchmark::State &state)
{
    const QString planner = QStandardPaths::findExecutable(QStringLiteral("planner"));
    const QString plan = planFile();
    if (planner.isEmpty() || plan.isEmpty()) {
        state.SkipWithError("planner is not installed");
        return;
    }
    for (auto _ : state)
        if (!timeStart(state, startToWindow(planner, {plan}, QDir::tempPath(), "planner"))) {
            state.SkipWithError("no Planner window");
            return;
        }
}
BENCHMARK(BM_PlannerStart100Tasks)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9);

const QByteArray kSignatureKey = "DefaultUserSignature=";

// Settings that log the administrator in without the window: the remembered password in the form of an older
// settings file, which every start can read (no secret service runs under the bench, so a start drops it
// after its login), over the settings lines given.
bool writeSettings(const QString &dir, QStringList lines)
{
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const QString &l) {
                                   return l.startsWith(QLatin1String("DefaultUserName=")) ||
                                          l.startsWith(QLatin1String(kSignatureKey));
                               }),
                lines.end());
    lines << QStringLiteral("DefaultUserName=admin") << QString::fromLatin1(kSignatureKey) + Scrambler::scramble("admin");
    return Win1251::writeLines(dir + QStringLiteral("/vantrel.ini"), lines);
}

// A program folder that has not run yet.
bool prepare(const QTemporaryDir &dir)
{
    return copyProgram(dir, QStringLiteral(VANTREL_BIN_DIR)) && writeSettings(dir.path(), {});
}

// The phases of the program's start, by benchmark: each mark's name in the order first seen, and its times
// (milliseconds from the start) over the repetitions.
struct Phases {
    std::vector<std::string> order;
    std::map<std::string, std::vector<double>> ms;
    void add(const std::string &name, double v)
    {
        if (!ms.count(name))
            order.push_back(name);
        ms[name].push_back(v);
    }
};
std::map<std::string, Phases> g_phases;

QString marksFile()
{
    static QTemporaryDir dir;
    return dir.filePath(QStringLiteral("marks.txt"));
}

QProcessEnvironment programEnv()
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("VANTREL_TEST_ANSWER_BOXES"), QStringLiteral("1"));
    env.insert(QStringLiteral("VANTREL_TRACE"), marksFile());
    return env;
}

// The marks of one start, kept under the benchmark's name (none for the start that made the database).
void keepMarks(const std::string &bench, const Shown &shown)
{
    QFile f(marksFile());
    if (bench.empty() || shown.painted < 0 || !f.open(QIODevice::ReadOnly))
        return;
    Phases &ph = g_phases[bench];
    for (const QByteArray &line : f.readAll().split('\n')) {
        const qsizetype blank = line.indexOf(' ');
        if (blank <= 0)
            continue;
        bool ok = false;
        const long long us = line.left(blank).toLongLong(&ok);
        if (ok)
            ph.add(line.mid(blank + 1).toStdString(), double(us - shown.startedUs) / 1000.0);
    }
    ph.add("(bench) main window mapped", shown.mapped);
    ph.add("(bench) main window painted", shown.painted);
}

double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? -1 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void printPhases()
{
    for (const auto &[bench, ph] : g_phases) {
        std::printf("\nPhases of the start, %s: median ms from the start, and the step from the line before\n",
                    bench.c_str());
        // In the order of their medians: marks of the database thread fall between those of the window's.
        std::vector<std::pair<double, std::string>> rows;
        for (const std::string &name : ph.order)
            rows.push_back({medianOf(ph.ms.at(name)), name});
        std::stable_sort(rows.begin(), rows.end());
        double before = 0;
        for (const auto &[ms, name] : rows) {
            std::printf("  %9.1f  %+8.1f  %s (%zu)\n", ms, ms - before, name.c_str(), ph.ms.at(name).size());
            before = ms;
        }
    }
    std::fflush(stdout);
}

Shown startProgram(const QString &dir, const std::string &bench = std::string())
{
    QFile::remove(marksFile());
    const Shown shown = startToWindow(dir + QStringLiteral("/vantrel"), {}, dir, "vantrel", programEnv());
    keepMarks(bench, shown);
    return shown;
}

void BM_StartupFreshFolderToWindow(benchmark::State &state)
{
    for (auto _ : state) {
        QTemporaryDir dir;
        if (!prepare(dir)) {
            state.SkipWithError("program files missing");
            return;
        }
        if (!timeStart(state, startProgram(dir.path(), "fresh folder"))) {
            state.SkipWithError("no main window");
            return;
        }
    }
}
BENCHMARK(BM_StartupFreshFolderToWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9);

// Made once by a first start: the program's database of a new installation, and the settings that start
// wrote.
struct Existing {
    QTemporaryDir dir;
    QStringList settings;
};
Existing *existingDatabase()
{
    static Existing e;
    static const bool ready = prepare(e.dir) && startProgram(e.dir.path()).painted >= 0 &&
                              Win1251::readLines(e.dir.filePath("vantrel.ini"), e.settings);
    return ready ? &e : nullptr;
}

void BM_StartupExistingDatabaseToWindow(benchmark::State &state)
{
    Existing *e = existingDatabase();
    if (!e) {
        state.SkipWithError("could not prepare the database");
        return;
    }
    for (auto _ : state) {
        if (!writeSettings(e->dir.path(), e->settings) || !timeStart(state, startProgram(e->dir.path(), "existing database"))) {
            state.SkipWithError("no main window");
            return;
        }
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
                             "start to main window painted, existing database / Planner (ms)"},
                            {"BM_StartupFreshFolderToWindow", "BM_PlannerStart100Tasks",
                             "start to main window painted, fresh folder / Planner (ms)"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    printPhases();
    benchmark::Shutdown();
    stopXvfb();
    return 0;
}
