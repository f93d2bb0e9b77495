#include "Application.h"

#include "AppExit.h"

#include <exception>

namespace {
std::function<void(const QString &)> g_trace;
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
