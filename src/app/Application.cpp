#include "Application.h"

#include "AppExit.h"

#include <QOpenGLContext>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <exception>
#include <sys/socket.h>
#include <unistd.h>

// Qt's own hold of the context that every context shares with; Qt WebEngine makes one at the application's
// start unless one is set already.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);
Q_GUI_EXPORT QOpenGLContext *qt_gl_global_share_context();
QT_END_NAMESPACE

namespace {
std::function<void(const QString &)> g_trace;
QOpenGLContext *g_deferredGl = nullptr; // set as the shared context, made only when first needed
bool g_deferredGlTried = false;

void dropDeferredGl()
{
    if (qt_gl_global_share_context() == g_deferredGl)
        qt_gl_set_global_share_context(nullptr);
    delete g_deferredGl;
    g_deferredGl = nullptr;
}
std::function<void()> g_endRequest;
int g_signalFds[2] = {-1, -1};

// The only work of the handler: a byte to the loop's end of the pair.
void onEndSignal(int)
{
    const char b = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalFds[0], &b, 1);
}
} // namespace

void TApplication::setEndRequest(std::function<void()> fn) { g_endRequest = std::move(fn); }

void TApplication::requestEnd()
{
    if (g_endRequest)
        g_endRequest();
    else
        AppExit::exit(0);
}

void TApplication::installEndRequests()
{
    if (g_signalFds[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalFds) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_signalFds[1], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [] {
        char buf[16];
        [[maybe_unused]] const ssize_t n = ::read(g_signalFds[1], buf, sizeof buf);
        guarded([] {
            requestEnd();
            return true;
        });
    });
    struct sigaction sa = {};
    sa.sa_handler = onEndSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &sa, nullptr);
    // The session's end: the program ends as by Exit once the request has been answered.
    connect(this, &QGuiApplication::commitDataRequest, this, [](QSessionManager &) {
        QTimer::singleShot(0, qApp, [] {
            guarded([] {
                requestEnd();
                return true;
            });
        });
    });
}

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv) {}

void TApplication::setTrace(std::function<void(const QString &)> fn) { g_trace = std::move(fn); }

void TApplication::traceException(const QString &message)
{
    if (g_trace)
        g_trace(QStringLiteral("Exception: ") + message);
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    return guarded([&] { return QApplication::notify(receiver, event); });
}

void TApplication::configureWebEngineSandbox(unsigned euid)
{
    if (euid == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

void TApplication::deferSharedGlContext()
{
    if (g_deferredGl || qt_gl_global_share_context())
        return;
    g_deferredGl = new QOpenGLContext;
    qt_gl_set_global_share_context(g_deferredGl);
    qAddPostRoutine(dropDeferredGl);
}

void TApplication::ensureSharedGlContext()
{
    if (!g_deferredGl && !qt_gl_global_share_context()) {
        // Nothing was set before the application object (a test's process): the context is set now, as the
        // web engine sets it itself when the program links it.
        deferSharedGlContext();
    }
    if (!g_deferredGl || g_deferredGlTried || qt_gl_global_share_context() != g_deferredGl)
        return;
    g_deferredGlTried = true;
    g_deferredGl->setScreen(QGuiApplication::primaryScreen());
    g_deferredGl->setFormat(QSurfaceFormat::defaultFormat());
    g_deferredGl->create();
}

bool TApplication::guarded(const std::function<bool()> &dispatch)
{
    try {
        return dispatch();
    } catch (const AppExit::Requested &) {
        throw;
    } catch (const std::exception &e) {
        traceException(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        traceException(QString());
    }
    return false;
}
