#include "AppExit.h"
#include "Application.h"
#include "EmbeddedServer.h"
#include "Mainunit.h"
#include "StartAhead.h"

int main(int argc, char **argv)
{
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    TApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("VANTREL"));
    AppExit::addCleanup([] { EmbeddedServer::stop(); });
    StartAhead::beginServer();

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
    AppExit::runCleanups();
    return rc;
}
