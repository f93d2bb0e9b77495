// Construction, the start-up sequence and the shutdown of the main window.
#include "Mainunit.h"

#include "AppExit.h"
#include "DbHooks.h"
#include "DbSession.h"
#include "Dbsqlwork2unit.h"
#include "EmbeddedServer.h"
#include "InstanceLock.h"
#include "MsgDlg.h"
#include "ProgramDir.h"
#include "SqlText.h"
#include "TraceLog.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QLabel>
#include <QStatusBar>

TFormMain *FormMain = nullptr;

TFormMain::TFormMain(QWidget *owner) : QMainWindow(owner)
{
    FormMain = this;
    setObjectName(QStringLiteral("FormMain"));
    buildControls();
    buildStatusBar();
    startUp();
    initShellState();
    initFolderCommands();
}

TFormMain::~TFormMain()
{
    shutdownDatabase();
    DbHooks::setTrace(nullptr);
    DbHooks::setLostConnection(nullptr);
    if (FormMain == this)
        FormMain = nullptr;
}

void TFormMain::shutdownDatabase()
{
    if (m_cleanupHandle) {
        AppExit::removeCleanup(m_cleanupHandle);
        m_cleanupHandle = 0;
    }
    if (Session && Session->DBConnected)
        CloseDBConnection();
    if (SecondDB)
        SecondDB->Close();
    if (InstanceMutex)
        InstanceMutex->release();
}

void TFormMain::buildStatusBar()
{
    auto pane = [this](const char *name) {
        auto *l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        statusBar()->addWidget(l);
        return l;
    };
    RzStatusPane1 = pane("RzStatusPane1");
    RzStatusPane2 = pane("RzStatusPane2");
    RzStatusPane3 = pane("RzStatusPane3");
    RzStatusPane4 = pane("RzStatusPane4");
    RzStatusPane5 = pane("RzStatusPane5");
}

void TFormMain::WriteTrace(const QString &text)
{
    if (TraceEnabled && TraceLines)
        TraceLines->write(text);
}

QString TFormMain::Lang(int n)
{
    if (n >= 0 && n < LangStrings.size())
        return LangStrings[n];
    if (!m_missingLangLines.contains(n)) {
        m_missingLangLines.insert(n);
        WriteTrace(QStringLiteral("Language line %1 is missing").arg(n));
    }
    return QString();
}

bool TFormMain::startServer()
{
    if (EmbeddedServer::start(ProgramDir::path(), DBCharset))
        return true;
    MsgDlg::show(QStringLiteral("Can't init internal database server."), QStringLiteral("Application critical error!"),
                 MsgDlg::Ok, MsgDlg::Error);
    return false;
}

// A new installation works on the embedded server's own database, made empty when it is not there yet.
void TFormMain::ensureFirstDatabase()
{
    if (ProgramFirstStart != 1)
        return;
    HostName.clear();
    DBName = QStringLiteral("vantrelpe");
    ProgramFirstStart = 0;
}

void TFormMain::startUp()
{
    TraceLines = std::make_unique<TraceLog>();
    TraceLines->setPath(ProgramDir::file(QStringLiteral("trace.log")));
    TraceLines->setEnabled(true);
    TraceEnabled = true;
    DbHooks::setTrace([this](const QString &t) { WriteTrace(t); });
    DbHooks::setLostConnection([this] { onLostConnection(); });
    WriteTrace(QStringLiteral("Application start..."));

    FormCreated = false;
    WorkCalendarTFID.clear();
    CurrentUserName.clear();
    TimerMainStep = 20000;
    WriteTrace(QStringLiteral("AppType...1 0"));

    InstanceMutex = std::make_unique<InstanceLock>();
    InstanceNo = InstanceMutex->acquire();

    const QDate today = QDate::currentDate();
    TskWorkPeriodBegin = TDateTime::fromDate(QDate(today.year(), 1, 1));
    TskWorkPeriodEnd = TDateTime::fromDate(QDate(today.year(), 12, 31));

    LoadSystemINI();
    LoadUserINI();
    LoadLangFile();
    LoadTFSFile();
    if (LangLoaded == 0) {
        StartupFailed = true;
        AppExit::exit(0);
    }
    WriteTrace(QStringLiteral("SetLangString start..."));

    WriteTrace(QStringLiteral("FirstStartTest start..."));
    if (!startServer()) {
        StartupFailed = true;
        AppExit::exit(1);
    }
    m_cleanupHandle = AppExit::addCleanup([this] {
        m_cleanupHandle = 0;
        shutdownDatabase();
    });
    Session = std::make_unique<DbSession>();
    SecondDB = std::make_unique<TMySQLDB>(HostName, DBUser, DBPwd, DBName);
    const bool firstStart = ProgramFirstStart == 1;
    ensureFirstDatabase();
    if (firstStart)
        SaveUserINI();
    WriteTrace(QStringLiteral("FirstStartTest end..."));
    ensureProgramDatabase();
    WriteTrace(QStringLiteral("DBConnect start..."));
    while (!DBConnect()) {
        if (MsgDlg::show(Lang(894), Lang(186), MsgDlg::Yes | MsgDlg::No, MsgDlg::Question) != MsgDlg::Yes) {
            StartupFailed = true;
            AppExit::exit(1);
        }
    }
    WriteTrace(QStringLiteral("DBConnect end..."));
    DBNormalize();
    WriteTrace(QStringLiteral("DBNormalize done..."));
    RestoreColumnWidths();
    ApplySectionSwitches();
    ApplyAppType(false);
    WriteTrace(QStringLiteral("Done1..."));
}

void TFormMain::ApplyAppType(bool keepNetworkItems)
{
    for (QAction *a : {ToolButtonTskPerformerFilterSelect, MenuTskPerformerFilterSelect->menuAction(),
                       MenuTaskTimeIntervalSearch})
        a->setVisible(false);
    RzStatusPane3->setVisible(false);
    if (!keepNetworkItems)
        for (QAction *a : {MenuSynchronizeNetServer, MenuSynchronizeFolder, N147})
            a->setVisible(false);
}

void TFormMain::FormCreate()
{
    WindowHidden = false;
    FormCreated = true;
    SetLangString();
    WriteTrace(QStringLiteral("SetLangString end..."));
    ApplyGroupLayout();
    WriteTrace(QStringLiteral("Work..."));
}

void TFormMain::FormShow()
{
    FirstShowPending = false;
}

void TFormMain::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    FormShow();
}

void TFormMain::MenuExitClick()
{
    WindowHidden = true;
    close();
}

void TFormMain::closeEvent(QCloseEvent *e)
{
    e->accept();
    SaveUserINI();
    if (SystemINILoaded)
        SaveSystemINI();
    WriteTrace(QStringLiteral("Exit..."));
    AppExit::exit(0);
}
