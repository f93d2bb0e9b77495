/*
 * Wraps Xlib connections so that a failed request is counted and a lost server is recorded on the
 * connection concerned. Xlib has one error handler for the whole process, so it looks the display
 * up in g_open and passes errors of other displays to the handler set before. Callers send
 * requests and then call sync() to learn whether they succeeded.
 */
#include "X11Connection.h"

#include <QGuiApplication>
#include <QList>

#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace {
QList<X11Connection *> g_open;
XErrorHandler g_previousHandler = nullptr;
bool g_handlerInstalled = false;
} // namespace

// The error handlers reach the private counters through this.
struct X11ConnectionAccess {
    static X11Connection *of(Display *d)
    {
        for (X11Connection *c : g_open)
            if (c->m_display == d)
                return c;
        return nullptr;
    }
    static int onError(Display *d, XErrorEvent *e)
    {
        if (X11Connection *c = of(d)) {
            ++c->m_errors;
            return 0;
        }
        // Another part of the process (the toolkit) keeps its own handling.
        return g_previousHandler ? g_previousHandler(d, e) : 0;
    }
    static void onLost(Display *d, void *)
    {
        if (X11Connection *c = of(d))
            c->m_dead = true;
    }
};

std::unique_ptr<X11Connection> X11Connection::open(QString *whyNot)
{
    const QByteArray name = qgetenv("DISPLAY");
    if (name.isEmpty()) {
        if (whyNot)
            *whyNot = QStringLiteral("no X display (DISPLAY is not set)");
        return nullptr;
    }
    Display *d = XOpenDisplay(name.constData());
    if (!d) {
        if (whyNot)
            *whyNot = QStringLiteral("the X display %1 cannot be opened").arg(QString::fromLocal8Bit(name));
        return nullptr;
    }
    // Done once only: a second call would store our own handler as the previous one, and it would
    // then call itself without end.
    if (!g_handlerInstalled) {
        g_previousHandler = XSetErrorHandler(&X11ConnectionAccess::onError);
        g_handlerInstalled = true;
    }
    // Takes the place of Xlib's default step after a lost connection, which ends the process.
    XSetIOErrorExitHandler(d, &X11ConnectionAccess::onLost, nullptr);
    return std::unique_ptr<X11Connection>(new X11Connection(d));
}

X11Connection::X11Connection(_XDisplay *display) : m_display(display) { g_open.append(this); }

X11Connection::~X11Connection()
{
    if (m_display && !m_dead)
        XCloseDisplay(m_display);
    // Closing can still deliver errors of earlier requests, so the connection stays listed until
    // that is done.
    g_open.removeAll(this);
}

int X11Connection::fd() const { return m_display ? ConnectionNumber(m_display) : -1; }

bool X11Connection::sync()
{
    if (!m_display || m_dead)
        return false;
    XSync(m_display, False);
    const bool ok = m_errors == 0 && !m_dead;
    // Each call starts a new count: after two failed requests this call returns false, and the
    // next returns true if nothing else fails.
    m_errors = 0;
    return ok;
}

void X11Connection::flushToolkit()
{
    // Other platforms may answer for the interface too (the offscreen one does, with no connection).
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    if (auto *x11 = app->nativeInterface<QNativeInterface::QX11Application>())
        if (xcb_connection_t *c = x11->connection())
            xcb_flush(c);
}
