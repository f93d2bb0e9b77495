#include "AppExit.h"
#include "Application.h"
#include "EmbeddedServer.h"
#include "Mainunit.h"
#include "MsgDlg.h"
#include "ResourceCalendarForm.h"
#include "StartAhead.h"
#ifdef VANTREL_TEST_HOOKS
#include "TestAnswers.h"
#endif

#include <QGuiApplication>
#include <exception>
#include <unistd.h>

namespace {
void showException(const QString &message)
{
    MsgDlg::show(message, QGuiApplication::applicationDisplayName(), MsgDlg::Ok, MsgDlg::Error);
}
} // namespace

int main(int argc, char **argv)
{
    TApplication::configureWebEngineSandbox(::geteuid());
    // The report window's web view shares the application's OpenGL contexts; this must be set before the
    // application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    TApplication app(argc, argv);
#ifdef VANTREL_TEST_HOOKS
    TestAnswers::install();
#endif
    app.setApplicationName(QStringLiteral("VANTREL"));
    app.installEndRequests();
    AppExit::addCleanup([] { EmbeddedServer::stop(); });
    StartAhead::beginServer();

    // The work-calendar form first, the main window second. An error that escapes them or the message loop is
    // shown, and the program ends with code 0.
    TFormMain *main = nullptr;
    int rc = 0;
    try {
        ResourceCalendarForm = new TResourceCalendarForm();
        main = new TFormMain();
        TApplication::setTrace([main](const QString &t) { main->WriteTrace(t); });
        TApplication::setEndRequest([main] { main->MenuExitClick(); });
        main->FormCreate();
        if (!main->TerminateRequested) {
            main->ShowAtStart();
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
