// Report window and reports menu figures, offscreen: reports of 15 MB and 20 MB generated from their templates
// (read, expanded with a field tag on every line, written in Windows-1251, linking the shipped style sheet) and
// loaded into the report window's web view, into a bare web view of the same engine and into Debian's chromium
// (headless), their repetitions interleaved: the seconds until the page is laid out and shows its rows, the
// renderer's peak resident size and its CPU time, and the ratios to chromium; the reports menu of a group with
// 1,000 templates in ten sub-folders and a 5,000-line usage file, built as the module switch builds it, and one
// counted use (the usage file read, sorted and written, the most-used menu built again).
#include "BenchWindow.h"
#include "BenchSchema.h"
#include "DbSession.h"
#include "HTMLReportForm.h"
#include "MsgDlg.h"
#include "Mainunit.h"
#include "ProgramDir.h"
#include "ReportEngine.h"
#include "ReportGenerate.h"
#include "ReportOutput.h"
#include "Win1251.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>
#include <functional>
#include <map>

namespace {

TFormMain *g_w = nullptr;

// The renderer under root: the one of the processes under it with the highest resident size (VmHWM), in MB (the
// web engine's renderers, which its zygotes fork, are the largest of them), and the CPU time it has used, user
// and system, in seconds (less swayed than the real time by the machine's load).
struct RendererFigures {
    double peakMB = 0, cpuS = 0;
    void report(benchmark::State &state) const
    {
        state.counters["rendererMB"] = peakMB;
        state.counters["rendererCpuS"] = cpuS;
    }
};
RendererFigures renderer(qint64 root)
{
    auto read = [](const QString &pid, const char *file) {
        QFile f(QStringLiteral("/proc/") + pid + u'/' + QLatin1String(file));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    auto field = [&read](const QString &pid, const char *key) {
        for (const QByteArray &line : read(pid, "status").split('\n'))
            if (line.startsWith(key))
                return line.mid(qstrlen(key)).trimmed();
        return QByteArray();
    };
    // utime and stime, the 14th and 15th fields of stat, counted after the command's closing parenthesis.
    auto cpu = [&read](const QString &pid) {
        const QByteArray stat = read(pid, "stat");
        const QList<QByteArray> f = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        return f.size() > 12 ? (f[11].toDouble() + f[12].toDouble()) / double(sysconf(_SC_CLK_TCK)) : 0.0;
    };
    const QString top = QString::number(root);
    RendererFigures out;
    QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString pid = QFileInfo(it.next()).fileName();
        if (pid == top || !pid.front().isDigit())
            continue;
        QString up = pid;
        for (int depth = 0; depth < 6 && !up.isEmpty() && up != top; ++depth)
            up = QString::fromLatin1(field(up, "PPid:"));
        if (up != top)
            continue;
        const double mb = field(pid, "VmHWM:").split(' ').first().toDouble() / 1024.0;
        if (mb > out.peakMB)
            out = {mb, cpu(pid)};
    }
    return out;
}

// Runs the events for ms.
void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Waits, at most 30 s, until the process has ended.
void waitGone(qint64 pid)
{
    QElapsedTimer t;
    t.start();
    while (pid > 0 && ::kill(pid_t(pid), 0) == 0 && t.elapsed() < 30000)
        pause(50);
}

bool setUp()
{
    static int state = 0;
    if (state != 0)
        return state > 0;
    state = -1;
    auto session = BenchSchema::newDatabase(QStringLiteral("bench_report_window"));
    if (!session || !BenchSchema::load(*session))
        return false;
    g_w = new TFormMain;
    g_w->Session = std::move(session);
    g_w->CurrentUID = 0;
    // 1,000 templates in ten numbered sub-folders, and 5,000 usage lines over them and over files since gone.
    const QString folder = ProgramDir::file(QStringLiteral("reports0/"));
    QStringList usage;
    for (int f = 0; f < 10; ++f) {
        const QString sub = folder + QStringLiteral("%1. Folder %1/").arg(f);
        QDir().mkpath(sub);
        for (int t = 0; t < 100; ++t) {
            QFile file(sub + QStringLiteral("%1. Report %2.html").arg(t % 7).arg(t));
            if (!file.open(QIODevice::WriteOnly))
                return false;
        }
    }
    for (int n = 0; n < 5000; ++n)
        usage << QStringLiteral("%1_").arg(99999999 - n % 400, 8, 10, QLatin1Char('0')) + folder +
                     QStringLiteral("%1. Folder %1/%2. Report %3.html").arg(n % 10).arg(n % 7).arg(n);
    if (!Win1251::writeLines(ProgramDir::file(QStringLiteral("vantrel_0.trl")), usage))
        return false;
    // The templates of a 15 MB and a 20 MB report: 150,000 and 200,000 table rows, each with a field tag, under
    // the shipped style sheet as the shipped templates link it (its cell rules make the page's layout dearer).
    for (const int rows : {150000, 200000}) {
        QStringList lines{QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                                         "charset=windows-1251\"><link rel=\"stylesheet\" type=\"text/css\" "
                                         "href=\"[CSS_FILE]\"></head><body><table class=\"objects\">")};
        for (int n = 0; n < rows; ++n)
            lines << QStringLiteral("<tr><td>%1</td><td>[VANTREL_FOLDERS_CURRENT_NAME]</td><td>строка отчета</td>"
                                    "<td>some more text of the row</td></tr>")
                         .arg(n, 8, 10, QLatin1Char('0'));
        lines << QStringLiteral("</table></body></html>");
        if (!Win1251::writeLines(ProgramDir::file(QStringLiteral("big%1.html").arg(rows)), lines))
            return false;
    }
    state = 1;
    return true;
}

void BM_ReportMenuOf1000Templates(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("no set-up");
        return;
    }
    for (auto _ : state)
        g_w->LoadReportMenus(0);
    int items = 0;
    for (const QAction *a : g_w->MenuRepList->actions())
        if (a->menu())
            items += int(a->menu()->actions().size());
    state.counters["items"] = items;
    state.counters["top"] = double(g_w->MenuTopRepList->actions().size());
}
BENCHMARK(BM_ReportMenuOf1000Templates)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);

void BM_CountReportUseOf5000Lines(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("no set-up");
        return;
    }
    const QString path = ProgramDir::file(QStringLiteral("reports0/3. Folder 3/3. Report 3.html"));
    for (auto _ : state)
        g_w->CountReportUse(0, path);
}
BENCHMARK(BM_CountReportUseOf5000Lines)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);

std::map<int, QString> g_reports; // by rows: the reports the generation bench wrote

// How long a load and each step after it may take: far longer than any load measured on a loaded machine.
constexpr int kLoadBoundMs = 1200000;

// Writes the report of the template of that many rows into the documents folder.
ReportGenerate::TResult generate(int rows)
{
    TReportEngine e(*g_w->Session);
    e.Env.imageBase = ProgramDir::file(QStringLiteral("images/"));
    e.Env.cssFile = QStringLiteral(VANTREL_BIN_DIR "/repstylus/st.css");
    TReportCapture c;
    c.tfName = QStringLiteral("Folder & name");
    return ReportGenerate::run(e, ProgramDir::file(QStringLiteral("big%1.html").arg(rows)), c,
                               QDateTime::currentDateTime(), ProgramDir::file(QStringLiteral("documents/")));
}

void BM_GenerateReport(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("no set-up");
        return;
    }
    const int rows = int(state.range(0));
    ReportGenerate::TResult r;
    for (auto _ : state) {
        r = generate(rows);
        if (r.outcome != ReportGenerate::Written) {
            state.SkipWithError("not written");
            return;
        }
    }
    g_reports[rows] = r.path;
    state.counters["MB"] = double(QFileInfo(r.path).size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_GenerateReport)->Arg(150000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(1);

// The report of that many rows, written first when the generation bench has not run yet (the repetitions run
// in a random order).
QString reportOf(int rows)
{
    if (g_reports[rows].isEmpty() && setUp()) {
        const ReportGenerate::TResult r = generate(rows);
        if (r.outcome == ReportGenerate::Written)
            g_reports[rows] = r.path;
    }
    return g_reports[rows];
}

// The rows of the report a view shows: the count of the page's rows when a row is on screen, else 0.
const QString kRowsShown = QStringLiteral(
    "(function () { var e = document.elementFromPoint(60, 30); return e && e.closest('tr') ? "
    "document.getElementsByTagName('tr').length : 0; })()");

// The report window, as a user waits for it: from the load's start until the whole page is laid out and its rows
// are on screen, the held first screen gone; its load event alone beside it. A load that fails says why.
void BM_LoadReportIntoTheWindow(benchmark::State &state)
{
    const int rows = int(state.range(0));
    const QString report = reportOf(rows);
    if (!setUp() || report.isEmpty()) {
        state.SkipWithError("no report");
        return;
    }
    TFormHTMLReport &form = g_w->HTMLReportForm();
    form.resize(1200, 800);
    form.show();
    QStringList told;
    MsgDlg::setBoxResponder([&told](const MsgDlg::Request &r) {
        told << r.text;
        return int(MsgDlg::Ok);
    });
    double loadS = 0;
    RendererFigures figures;
    std::string error;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        form.RepOutputPath = report;
        form.ShowFile(report);
        const qint64 pid = form.RendererPid();
        if (!form.WaitLoaded(kLoadBoundMs)) {
            error = t.elapsed() >= kLoadBoundMs ? "report not loaded within the bound"
                    : form.RendererPid() != pid ? "the report's renderer ended"
                                                : "the report's load failed";
            break;
        }
        loadS = double(t.nsecsElapsed()) / 1e9;
        // The page's height needs the whole document laid out: the answer comes when it is.
        if (form.RunScript(QStringLiteral("document.documentElement.scrollHeight"), kLoadBoundMs).toInt() <= 0) {
            error = "no layout";
            break;
        }
        // The held first screen goes a moment after the load: the rows the user sees then are the live page's.
        QElapsedTimer held;
        held.start();
        while (form.findChild<QWidget *>(QStringLiteral("loadingPicture")) && held.elapsed() < 30000)
            pause(20);
        const int shown = form.RunScript(kRowsShown, kLoadBoundMs).toInt();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        if (form.findChild<QWidget *>(QStringLiteral("loadingPicture")) || shown != rows) {
            error = "the report's rows are not shown (" + std::to_string(shown) + " rows)";
            break;
        }
        figures = renderer(QCoreApplication::applicationPid());
    }
    MsgDlg::setBoxResponder([](const MsgDlg::Request &) { return int(MsgDlg::Ok); });
    if (!error.empty()) {
        if (!told.isEmpty())
            error += ": " + told.join(QLatin1Char(' ')).toStdString();
        state.SkipWithError(error.c_str());
    }
    state.counters["loadS"] = loadS;
    figures.report(state);
    // This report's renderer goes now, with its page, not to stand beside the next measure.
    const qint64 pid = form.RendererPid();
    const QString blank = ProgramDir::file(QStringLiteral("blank.html"));
    Win1251::writeLines(blank, {QStringLiteral("<html><body></body></html>")});
    form.ShowFile(blank);
    form.WaitLoaded(60000);
    waitGone(pid);
    form.hide();
}
BENCHMARK(BM_LoadReportIntoTheWindow)->Arg(150000)->Arg(200000)->Unit(benchmark::kMillisecond)->UseManualTime()
    ->Iterations(1)->Repetitions(3);

// A bare web view of the same engine, as a top-level window of the same size, with the engine's default
// profile and settings: what the report window's own view, page and waiting add shows beside it. Timed as the
// window: until the page is laid out and shows its rows.
void BM_LoadReportIntoABareView(benchmark::State &state)
{
    const int rows = int(state.range(0));
    const QString report = reportOf(rows);
    if (report.isEmpty()) {
        state.SkipWithError("no report");
        return;
    }
    auto view = std::make_unique<QWebEngineView>();
    view->resize(1200, 800);
    view->show();
    const auto run = [&view](const QString &script) {
        QVariant answer;
        QEventLoop loop;
        view->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant &v) {
            answer = v;
            loop.quit();
        });
        QTimer::singleShot(kLoadBoundMs, &loop, &QEventLoop::quit);
        loop.exec();
        return answer;
    };
    double loadS = 0;
    RendererFigures figures;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        bool ok = false;
        {
            QEventLoop loop;
            QObject::connect(view.get(), &QWebEngineView::loadFinished, &loop, [&](bool b) {
                ok = b;
                loop.quit();
            });
            QTimer::singleShot(kLoadBoundMs, &loop, &QEventLoop::quit);
            view->load(QUrl::fromLocalFile(report));
            loop.exec();
        }
        if (!ok) {
            state.SkipWithError("report did not load");
            return;
        }
        loadS = double(t.nsecsElapsed()) / 1e9;
        if (run(QStringLiteral("document.documentElement.scrollHeight")).toInt() <= 0) {
            state.SkipWithError("no layout");
            return;
        }
        const int shown = run(kRowsShown).toInt();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        if (shown != rows) {
            state.SkipWithError("the report's rows are not shown");
            return;
        }
        figures = renderer(QCoreApplication::applicationPid());
    }
    state.counters["loadS"] = loadS;
    figures.report(state);
    // The view goes with its renderer, not to stand beside the next measure.
    const qint64 pid = view->page()->renderProcessPid();
    view.reset();
    waitGone(pid);
}
BENCHMARK(BM_LoadReportIntoABareView)->Arg(150000)->Arg(200000)->Unit(benchmark::kMillisecond)->UseManualTime()
    ->Iterations(1)->Repetitions(3);

// Debian's chromium through its DevTools pipe (file descriptors 3 and 4, one JSON message ended by a NUL each
// way): started and its page opened before the clock starts; then from the navigation to the loaded page laid out
// (the load event, then the page's height read); its exit after the clock stopped.
class DevToolsPipe {
public:
    bool start(const QString &chromium, const QString &profile)
    {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0)
            return false;
        m_write = in[1];
        m_read = out[0];
        const int childIn = in[0], childOut = out[1];
        m_p.setChildProcessModifier([childIn, childOut, w = m_write, r = m_read] {
            // Moved above 4 first, so that placing one cannot close the other.
            const int a = fcntl(childIn, F_DUPFD, 10), b = fcntl(childOut, F_DUPFD, 10);
            ::close(w);
            ::close(r);
            dup2(a, 3);
            dup2(b, 4);
        });
        m_p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_p.setStandardOutputFile(QProcess::nullDevice());
        m_p.start(chromium, {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
                             QStringLiteral("--no-first-run"), QStringLiteral("--disable-background-networking"),
                             QStringLiteral("--disable-component-update"), QStringLiteral("--disable-sync"),
                             QStringLiteral("--remote-debugging-pipe"), QStringLiteral("--user-data-dir=") + profile,
                             QStringLiteral("--window-size=1200,800")});
        ::close(childIn);
        ::close(childOut);
        return m_p.waitForStarted(30000);
    }
    ~DevToolsPipe()
    {
        if (m_p.state() != QProcess::NotRunning) {
            send({{"method", "Browser.close"}});
            if (!m_p.waitForFinished(10000) && m_p.processId() > 0) {
                m_p.kill();
                m_p.waitForFinished(5000);
            }
        }
        if (m_write >= 0)
            ::close(m_write);
        if (m_read >= 0)
            ::close(m_read);
    }
    qint64 pid() const { return m_p.processId(); }
    // Sends a command and answers its id.
    int send(QJsonObject message, const QString &session = QString())
    {
        message[QStringLiteral("id")] = ++m_id;
        if (!session.isEmpty())
            message[QStringLiteral("sessionId")] = session;
        const QByteArray b = QJsonDocument(message).toJson(QJsonDocument::Compact) + '\0';
        for (qsizetype done = 0; done < b.size();) {
            const ssize_t n = ::write(m_write, b.constData() + done, size_t(b.size() - done));
            if (n <= 0)
                return -1;
            done += n;
        }
        return m_id;
    }
    // The next message that matches, read within ms; tick runs between reads (every 50 ms at most).
    QJsonObject waitFor(const std::function<bool(const QJsonObject &)> &match, int ms,
                        const std::function<void()> &tick = {})
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            for (qsizetype end; (end = m_buf.indexOf('\0')) >= 0;) {
                const QJsonObject o = QJsonDocument::fromJson(m_buf.left(end)).object();
                m_buf.remove(0, end + 1);
                if (match(o))
                    return o;
            }
            pollfd p{m_read, POLLIN, 0};
            if (poll(&p, 1, 50) > 0) {
                char chunk[65536];
                const ssize_t n = ::read(m_read, chunk, sizeof chunk);
                if (n <= 0)
                    return {};
                m_buf.append(chunk, n);
            }
            if (tick)
                tick();
        }
        return {};
    }
    QJsonObject reply(int id, int ms)
    {
        return waitFor([id](const QJsonObject &o) { return o.value(QStringLiteral("id")).toInt() == id; }, ms);
    }

private:
    QProcess m_p;
    int m_write = -1, m_read = -1, m_id = 0;
    QByteArray m_buf;
};

void BM_LoadReportIntoChromium(benchmark::State &state)
{
    const int rows = int(state.range(0));
    const QString report = reportOf(rows);
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (report.isEmpty() || chromium.isEmpty()) {
        state.SkipWithError(chromium.isEmpty() ? "no chromium (scripts/setup.sh installs it)" : "no report");
        return;
    }
    RendererFigures figures;
    for (auto _ : state) {
        QTemporaryDir profile;
        DevToolsPipe dt;
        if (!dt.start(chromium, profile.path())) {
            state.SkipWithError("chromium did not start");
            return;
        }
        // Its page, attached and told to report its events, before the clock.
        const QJsonObject target =
            dt.reply(dt.send({{"method", "Target.createTarget"}, {"params", QJsonObject{{"url", "about:blank"}}}}), 30000);
        const QString targetId = target[QStringLiteral("result")][QStringLiteral("targetId")].toString();
        const QJsonObject attached = dt.reply(
            dt.send({{"method", "Target.attachToTarget"}, {"params", QJsonObject{{"targetId", targetId}, {"flatten", true}}}}),
            30000);
        const QString session = attached[QStringLiteral("result")][QStringLiteral("sessionId")].toString();
        if (session.isEmpty() || dt.reply(dt.send({{"method", "Page.enable"}}, session), 30000).isEmpty()) {
            state.SkipWithError("chromium's page did not answer");
            return;
        }
        RendererFigures last;
        const auto tick = [&] {
            const RendererFigures now = renderer(dt.pid());
            last = {std::max(last.peakMB, now.peakMB), std::max(last.cpuS, now.cpuS)};
        };
        QElapsedTimer t;
        t.start();
        dt.send({{"method", "Page.navigate"}, {"params", QJsonObject{{"url", QUrl::fromLocalFile(report).toString()}}}},
                session);
        const QJsonObject loaded = dt.waitFor(
            [&](const QJsonObject &o) {
                return o.value(QStringLiteral("method")).toString() == QLatin1String("Page.loadEventFired") &&
                       o.value(QStringLiteral("sessionId")).toString() == session;
            },
            kLoadBoundMs, tick);
        const auto evaluate = [&](const QString &expression) {
            return dt.reply(dt.send({{"method", "Runtime.evaluate"},
                                     {"params", QJsonObject{{"expression", expression}, {"returnByValue", true}}}},
                                    session),
                            kLoadBoundMs)[QStringLiteral("result")][QStringLiteral("result")][QStringLiteral("value")]
                .toInt();
        };
        const int height = evaluate(QStringLiteral("document.documentElement.scrollHeight"));
        const int shown = evaluate(kRowsShown);
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        tick();
        // The page it measured is the report, laid out whole and showing its rows.
        if (loaded.isEmpty() || height < 100000 || shown != rows) {
            state.SkipWithError("chromium did not show the report");
            return;
        }
        figures = last;
    }
    figures.report(state);
}
BENCHMARK(BM_LoadReportIntoChromium)->Arg(150000)->Arg(200000)->Unit(benchmark::kMillisecond)->UseManualTime()
    ->Iterations(1)->Repetitions(3);

} // namespace

int main(int argc, char **argv)
{
    // The window and the bare view each against chromium on the same file, their repetitions interleaved.
    std::vector<RatioReporter::Pair> ratios;
    for (const char *rows : {"150000", "200000"}) {
        const std::string chromium = std::string("BM_LoadReportIntoChromium/") + rows;
        const std::string size = rows[0] == '1' ? "15 MB" : "20 MB";
        ratios.push_back({std::string("BM_LoadReportIntoTheWindow/") + rows, chromium, "window / chromium, " + size});
        ratios.push_back({std::string("BM_LoadReportIntoABareView/") + rows, chromium, "bare view / chromium, " + size});
    }
    return BenchWindow::run(argc, argv, false, [] {
        delete g_w;
        g_w = nullptr;
    }, ratios);
}
