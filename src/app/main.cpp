#include "AppExit.h"
#include "Application.h"
#include "EmbeddedServer.h"
#include "Mainunit.h"
#include "MsgDlg.h"
#include "ResourceCalendarForm.h"
#include "StartAhead.h"
#include "StartTimes.h"
#include "WorkAhead.h"
#ifdef VANTREL_TEST_HOOKS
#include "TestAnswers.h"
#endif

#include <QGuiApplication>
#include <QThread>
#include <clocale>
#include <exception>
#include <thread>
#include <unistd.h>

namespace {
void showException(const QString &message)
{
    MsgDlg::show(message, QGuiApplication::applicationDisplayName(), MsgDlg::Ok, MsgDlg::Error);
}
} // namespace

int main(int argc, char **argv)
{
    StartTimes::mark("main");
    WorkAhead::loadFontConfig();
    TApplication::configureWebEngineSandbox(::geteuid());
    // The server's start needs no application object: it runs on the database thread while the application
    // and the window are made. The environment and the locale that the application object would set are set
    // before that thread reads them. The settings it starts from are read, and the start queued, on a thread of
    // their own while the application object is made; the windows that take what was read come after the join.
    std::setlocale(LC_ALL, "");
    // This thread is the toolkit's main thread: the first thread that asks for its own thread object becomes it,
    // and the one below makes objects of the toolkit too.
    QThread::currentThread();
    std::jthread serverAhead([] {
        StartAhead::beginServer();
        StartTimes::mark("server start queued");
    });
    // The report window's web view shares the application's OpenGL contexts; this must be set before the
    // application object exists. The shared context itself is made with the first web view.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    TApplication::deferSharedGlContext();
    TApplication app(argc, argv);
#ifdef VANTREL_TEST_HOOKS
    TestAnswers::install();
#endif
    app.setApplicationName(QStringLiteral("VANTREL"));
    app.installEndRequests();
    AppExit::addCleanup([] { EmbeddedServer::stop(); });
    // Run before the server's stop and before the application object goes, also when the program ends early.
    AppExit::addCleanup([] { WorkAhead::stop(); });
    StartTimes::mark("application made");
    serverAhead.join();

    // The work-calendar form first, the main window second. An error that escapes them or the message loop is
    // shown, and the program ends with code 0.
    TFormMain *main = nullptr;
    int rc = 0;
    try {
        // The sizes of the tool bars' and the frame's button icons: their SVG files are drawn on workers while the
        // window is shown.
        WorkAhead::setIconSizes({QSize(16, 16), QSize(20, 20)});
        ResourceCalendarForm = new TResourceCalendarForm();
        StartTimes::mark("work-calendar form made");
        main = new TFormMain();
        StartTimes::mark("window constructed");
        TApplication::setTrace([main](const QString &t) { main->WriteTrace(t); });
        TApplication::setEndRequest([main] { main->MenuExitClick(); });
        main->FormCreate();
        StartTimes::mark("create handler done");
        if (!main->TerminateRequested) {
            main->ShowAtStart();
            StartTimes::mark("shown");
            rc = app.exec();
        }
    } catch (const std::exception &e) {
        showException(QString::fromLocal8Bit(e.what()));
        rc = 0;
    } catch (...) {
        showException(QString());
        rc = 0;
    }
    TApplication::setTrace(nullptr);
    TApplication::setEndRequest(nullptr);
    delete main;
    delete ResourceCalendarForm;
    ResourceCalendarForm = nullptr;
    AppExit::runCleanups();
    return rc;
}
