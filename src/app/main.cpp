#include "AppExit.h"
#include "Application.h"
#include "EmbeddedServer.h"
#include "Mainunit.h"
#include "ResourceCalendarForm.h"
#include "StartAhead.h"
#ifdef VANTREL_TEST_HOOKS
#include "TestAnswers.h"
#endif

#include <unistd.h>

int main(int argc, char **argv)
{
    TApplication::configureWebEngineSandbox(::geteuid());
    TApplication app(argc, argv);
#ifdef VANTREL_TEST_HOOKS
    TestAnswers::install();
#endif
    app.setApplicationName(QStringLiteral("VANTREL"));
    AppExit::addCleanup([] { EmbeddedServer::stop(); });
    StartAhead::beginServer();

    // The work-calendar form first, the main window second.
    ResourceCalendarForm = new TResourceCalendarForm();
    auto *main = new TFormMain();
    TApplication::setTrace([main](const QString &t) { main->WriteTrace(t); });
    main->FormCreate();
    int rc = 0;
    if (!main->TerminateRequested) {
        if (main->MinimizeOnStart == 1)
            main->MinimizeToTray();
        else
            main->showMaximized();
        rc = app.exec();
    }
    delete main;
    delete ResourceCalendarForm;
    ResourceCalendarForm = nullptr;
    AppExit::runCleanups();
    return rc;
}
