// Construction, the start-up sequence and the shutdown of the main window.
#include "Mainunit.h"
#include "TskListView.h"

#include "AlarmListView.h"
#include "AlarmWave.h"
#include "AppExit.h"
#include "ClientConnect.h"
#include "ColumnLimit.h"
#include "AttrListView.h"
#include "BarLayout.h"
#include "DbHooks.h"
#include "DbSession.h"
#include "DiskSpace.h"
#include "Dbsqlwork2unit.h"
#include "EmbeddedRepair.h"
#include "EmbeddedServer.h"
#include "ImageList.h"
#include "InstanceLock.h"
#include "ProgramRestart.h"
#include "ItemData.h"
#include "MsgDlg.h"
#include "ProgramDir.h"
#include "RepairBox.h"
#include "RepairLines.h"
#include "RepairNotice.h"
#include "RepairTrace.h"
#include "ScreenFit.h"
#include "ServerStarts.h"
#include "SqlText.h"
#include "FirstStartForm.h"
#include "HatchBrush.h"
#include "StartAhead.h"
#include "StartTimes.h"
#include "SummuryForm.h"
#include "RepairNotice.h"
#include "DbSync.h"
#include "SyncJournal.h"
#include "TableCheck.h"
#include "TipDialog.h"
#include "LoginAhead.h"
#include "LoginCore.h"
#include "TraceLog.h"
#include "WindowHooks.h"
#include "X11Connection.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QHeaderView>
#include <QTreeWidget>
#include <QGuiApplication>
#include <QMenu>
#include <QStandardItemModel>
#include <QLabel>
#include <QImage>
#include <QScreen>
#include <QFileInfo>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QPointer>
#include <cstdio>

TFormMain *FormMain = nullptr;

TFormMain::TFormMain(QWidget *owner) : QMainWindow(owner)
{
    FormMain = this;
    setObjectName(QStringLiteral("FormMain"));
    // Every window and dialog opens within the work area of its screen, in its middle.
    ScreenFit::install();
    try {
        StartTimes::mark("window build begins");
        buildControls();
        buildStatusBar();
        StartTimes::mark("window built");
        startUp();
        StartTimes::mark("start-up sequence done");
        initShellState();
        initFolderCommands();
        initTreeEditCommands();
        initCalendarCommands();
        initReplicateCommands();
        initNotesTools();
        initTskListCommands();
        initCardEditors();
        initTaskNetCommands();
        initLinkTabs();
        initAlarmCommands();
        initAdminCommands();
        initStatusAndDateEditors();
        initFilterCommands();
        StartTimes::mark("commands connected");
        if (StartupComplete) {
            // Every handler is connected now: the first module opens once, as a click on its button would.
            activateInterface();
            StartTimes::mark("first module open");
            // The analysis window is made once the window has been painted; with the desktop job on it draws the
            // wallpaper once.
            afterFirstPaint([this] {
                SummuryForm(*this).RunCreationPass();
                StartTimes::mark("analysis window made");
            });
            // The administrator's token, when the login did not wait for it, is kept as soon as it is made.
            if (!LoginCore::settleAdminToken(*Session, DBAdminToken, false)) {
                auto *poll = new QTimer(this);
                poll->setInterval(20);
                connect(poll, &QTimer::timeout, this, [this, poll] {
                    if (!Session || LoginCore::settleAdminToken(*Session, DBAdminToken, false))
                        poll->deleteLater();
                });
                poll->start();
            }
            // The timer and the tray's normal picture once the window's parts exist.
            ArmTimerMain();
            SetTrayIcon(true);
            WriteTrace(QStringLiteral("ApplicationActivate done..."));
            WriteTrace(QStringLiteral("Done1..."));
        }
    } catch (...) {
        // No destructor runs for a window whose construction fails: nothing may keep pointing at it.
        releaseWindow();
        throw;
    }
}

namespace {
// The window that tells the session's repairs; read and written on the window's thread only.
QPointer<TFormMain> g_repairsTold;

// The parts of the window are destroyed after its own members: from then on none of them may call back into
// it, neither through an event filter, nor a list delegate that reads its settings, nor a signal.
void detachParts(TFormMain &w)
{
    WindowHooks::removeAll(&w);
    for (QAbstractItemView *v : {static_cast<QAbstractItemView *>(w.ListViewTasks),
                                 static_cast<QAbstractItemView *>(w.ListViewAlarms)})
        if (v)
            v->setItemDelegate(new QStyledItemDelegate(v));
    for (TAttrListView *l : w.findChildren<TAttrListView *>()) {
        l->Editing = nullptr;
        l->Edited = nullptr;
        l->KeyDown = nullptr;
        l->RowSelected = nullptr;
        l->DoubleClicked = nullptr;
        l->Resized = nullptr;
    }
    for (QObject *o : w.findChildren<QObject *>())
        QObject::disconnect(o, nullptr, &w, nullptr);
    if (QCoreApplication *app = QCoreApplication::instance())
        QObject::disconnect(app, nullptr, &w, nullptr);
}
} // namespace

TFormMain::~TFormMain()
{
    detachParts(*this);
    releaseWindow();
}

void TFormMain::releaseWindow()
{
    if (g_repairsTold == this) {
        RepairNotice::setTeller({});
        g_repairsTold = nullptr;
    }
    shutdownDatabase();
    DbHooks::setTrace(nullptr);
    DbHooks::setLostConnection(nullptr);
    DbHooks::setConnectionDropped(nullptr);
    DbHooks::setDamagedTable(nullptr);
    DbHooks::setServerDiskFull(nullptr);
    if (FormMain == this)
        FormMain = nullptr;
}

void TFormMain::shutdownDatabase()
{
    if (m_cleanupHandle) {
        AppExit::removeCleanup(m_cleanupHandle);
        m_cleanupHandle = 0;
    }
    // The background pass works on the second connection: it ends before that closes.
    WaitBackgroundPassIdle();
    if (DBConnected())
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

bool TFormMain::TextFitsColumn(const QString &table, const QString &column, const QString &text, int captionLine)
{
    if (!Session)
        return true;
    const ColumnLimit::Limit l = ColumnLimit::of(*Session, table, column);
    if (ColumnLimit::fits(text, l))
        return true;
    WriteTrace(QStringLiteral("Edit refused, the text is too long for %1.%2").arg(table, column));
    MsgDlg::show(ColumnLimit::refusal(Lang(2787), Lang(2093), l, text), Lang(captionLine), MsgDlg::Ok, MsgDlg::Warning);
    return false;
}

namespace {
// The text with %1, %2 and %3 filled in one pass, so that a value holding a mark stays as it is.
QString fill(const QString &text, const QStringList &values)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int n = i + 1 < text.size() ? text[i + 1].digitValue() : -1;
        if (text[i] == u'%' && n >= 1 && n <= values.size()) {
            out += values[n - 1];
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The embedded server did not start: a copy of the data folder kept, the engine's repair offered, and the
// program started again after it.
void offerEngineRepair(TFormMain &w)
{
    const QString program = ProgramDir::path();
    const QString data = ProgramDir::file(QStringLiteral("data"));
    w.WriteTrace(QStringLiteral("Can't init internal database server: ") + data);
    const QString caption = w.Lang(2075);
    // The start right after a repair that still fails is not repaired again.
    if (const auto before = EmbeddedRepair::take(program)) {
        w.WriteTrace(QStringLiteral("The server does not start after the engine's repair either"));
        MsgDlg::show(fill(w.Lang(2079), {data, before->kept}), caption, MsgDlg::Ok, MsgDlg::Error);
        return;
    }
    QString notCopied;
    const QString kept = EmbeddedRepair::keepCopy(program, &notCopied);
    if (kept.isEmpty()) {
        w.WriteTrace(QStringLiteral("Data folder not copied: ") + notCopied);
        MsgDlg::show(fill(w.Lang(2077), {data, notCopied}), caption, MsgDlg::Ok, MsgDlg::Error);
        return;
    }
    w.WriteTrace(QStringLiteral("Data folder kept in ") + kept);
    if (EmbeddedRepair::tool().isEmpty()) {
        w.WriteTrace(QStringLiteral("The engine's repair tool aria_chk is not installed"));
        MsgDlg::show(fill(w.Lang(2078), {data, kept}), caption, MsgDlg::Ok, MsgDlg::Error);
        return;
    }
    if (MsgDlg::show(fill(w.Lang(2076), {data, kept}), caption, MsgDlg::Yes | MsgDlg::No, MsgDlg::Warning) != MsgDlg::Yes) {
        w.WriteTrace(QStringLiteral("The engine's repair declined"));
        return;
    }
    const EmbeddedRepair::Outcome o = EmbeddedRepair::repair(program, kept);
    w.WriteTrace(QStringLiteral("Data folder repaired by the engine: tables %1, not recovered %2")
                   .arg(o.tables.size())
                   .arg(o.failed.size()));
    if (!o.ok()) {
        MsgDlg::show(fill(w.Lang(2079), {o.failed.join(QStringLiteral(", ")), kept}), caption, MsgDlg::Ok, MsgDlg::Error);
        return;
    }
    // The next start checks every table (this run leaves no clean-stop mark) and tells what the repair kept.
    EmbeddedRepair::save(program, o);
    if (!ProgramRestart::launch())
        MsgDlg::show(w.Lang(2080), caption, MsgDlg::Ok, MsgDlg::Information);
}

// The start after the engine's repair tells what the repair kept.
void tellEngineRepair(TFormMain &w)
{
    const auto o = EmbeddedRepair::take(ProgramDir::path());
    if (!o)
        return;
    QStringList lines{fill(w.Lang(2081), {o->kept})};
    for (const EmbeddedRepair::Table &t : o->lost())
        lines << fill(w.Lang(2082), {t.name, QString::number(t.before), QString::number(t.after)});
    if (lines.size() == 1)
        lines << w.Lang(2083);
    w.WriteTrace(QStringLiteral("After the engine's repair, tables with fewer rows: %1").arg(o->lost().size()));
    MsgDlg::show(lines.join(u'\n'), w.Lang(2075), MsgDlg::Ok, o->lost().isEmpty() ? MsgDlg::Information : MsgDlg::Warning);
}
} // namespace

bool TFormMain::startServer()
{
    if (EmbeddedServer::start(ProgramDir::path(), DBCharset)) {
        // Started under the reserve: the long writes will be stopped, and the user is told why at once.
        if (DiskSpace::low()) {
            const QString folder = DiskSpace::dataFolder();
            const auto mb = [](qint64 bytes) { return QString::number(bytes >> 20); };
            WriteTrace(QStringLiteral("Started under the disk's reserve: ") + folder);
            MsgDlg::show(Lang(2117)
                             .replace(QStringLiteral("%1"), folder)
                             .replace(QStringLiteral("%2"), mb(DiskSpace::freeBytes(folder)))
                             .replace(QStringLiteral("%3"), mb(DiskSpace::reserve())),
                         Lang(1945), MsgDlg::Ok, MsgDlg::Warning);
        }
        return true;
    }
    if (DiskSpace::low()) {
        WriteTrace(QStringLiteral("Can't init internal database server: the disk is full: ") + DiskSpace::dataFolder());
        MsgDlg::show(Lang(1944).replace(QStringLiteral("%1"), DiskSpace::dataFolder()), Lang(1945), MsgDlg::Ok,
                     MsgDlg::Error);
        return false;
    }
    if (!EmbeddedServer::refusedToStart()) {
        MsgDlg::show(QStringLiteral("Can't init internal database server."), QStringLiteral("Application critical error!"),
                     MsgDlg::Ok, MsgDlg::Error);
        return false;
    }
    offerEngineRepair(*this);
    return false;
}

namespace {
// Each table given its name back and each one repaired has its line in the start's box.
void tellTableRepairs(const TableCheck::Result &r)
{
    for (const QString &t : r.namedBack)
        RepairNotice::add(RepairLines::kTableSwap, true, t);
    for (const QString &t : r.repaired)
        RepairNotice::add(RepairLines::kTableRepair, true, t);
}

// The check of every table after a start that did not follow a clean stop; false (after telling the user)
// when a table could not be repaired.
bool checkTablesAfterUncleanStop(TFormMain &w)
{
    w.WriteTrace(QStringLiteral("Tables check after an unclean stop..."));
    for (const QString &t : EmbeddedServer::splitTablesAtStart().mended) {
        w.WriteTrace(QStringLiteral("Table swap cut short, made whole: ") + t);
        RepairNotice::add(RepairLines::kTableSwap, true, t);
    }
    for (const QString &t : EmbeddedServer::splitTablesAtStart().failed)
        w.WriteTrace(QStringLiteral("Table swap cut short, not made whole: ") + t);
    DbSession server;
    server.DBUser = QStringLiteral("root");
    server.DBName = QStringLiteral("mysql");
    if (!server.Open())
        return true; // the connection's own failure is the connect loop's to tell
    const TableCheck::Result r = TableCheck::checkAll(server);
    server.Close();
    w.WriteTrace(QStringLiteral("Tables checked: %1, repaired: %2, damaged beyond repair: %3")
                   .arg(r.checked)
                   .arg(r.repaired.size())
                   .arg(r.failed.size()));
    tellTableRepairs(r);
    if (r.ok())
        return true;
    EmbeddedServer::withholdCleanMark();
    MsgDlg::show(w.Lang(1802).replace(QStringLiteral("%1"), r.failed.join(QStringLiteral(", "))), w.Lang(1803),
                 MsgDlg::Ok, MsgDlg::Error);
    return false;
}

// What the repairs of this start finished or undid (those run ahead included), in one box; once, as the list is
// taken. Later in the session, what a repair did as it ran, in a box of its own.
void showRepairs(TFormMain &w, bool atStart)
{
    const QString text = RepairBox::text(RepairNotice::take(), [&w](int n) { return w.Lang(n); }, atStart);
    if (!text.isEmpty())
        MsgDlg::show(text, w.Lang(atStart ? RepairBox::kCaption : RepairBox::kSessionCaption), MsgDlg::Ok,
                     MsgDlg::Information);
}

// From the start's box on, a repair on any thread has its box shown on the window's thread.
void tellRepairsFromNowOn(TFormMain &w)
{
    g_repairsTold = &w;
    RepairNotice::setTeller([] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [] {
                if (g_repairsTold)
                    showRepairs(*g_repairsTold, false);
            },
            Qt::QueuedConnection);
    });
}

// A network database, whose server the program does not start: what a cut table rebuild left is put right
// first (a table without its name gets it back), and a table the server cannot open is repaired where the
// engine can and named to the user.
void checkNetworkTables(TFormMain &w, DbSession &db, const QString &database)
{
    const ServerStarts::Check c = ServerStarts::atStart(db, w.HostName, ClientConnect::defaultPort(), database);
    for (const QString &t : c.result.leftovers)
        w.WriteTrace(QStringLiteral("Table rebuild cut short, put right: ") + t);
    if (c.stopped || c.restarted)
        w.WriteTrace(QStringLiteral("Tables check after %1: %2 checked, repaired: %3, damaged beyond repair: %4")
                         .arg(c.stopped ? QStringLiteral("a statement stopped in the server's wait for space")
                                        : QStringLiteral("the server's restart"))
                         .arg(c.result.checked)
                         .arg(c.result.repaired.size())
                         .arg(c.result.failed.size()));
    tellTableRepairs(c.result);
    TableCheck::repairUnopenable(db, database);
}

// A synchronisation cut off by the end of its program leaves its record in the master on either server: it is
// finished or undone before the window opens, and the start-up's box says which.
void repairCutSync(TFormMain &w)
{
    PrivateConnection c;
    if (!c.open(PrivateConnection::Params{w.HostName, w.DBUser, w.DBPwd, w.DBName, 0}))
        return;
    SyncJournal::CutRun r = SyncJournal::repair(c);
    // This database the slave of a run cut off, whose master is another database of the server.
    if (!r.found)
        r = SyncJournal::repairAsSlave(c, PrivateConnection::Params{w.HostName, w.DBUser, w.DBPwd, w.DBName, 0});
    // An earlier version's background pass wrote its record over the last run's: told once, before the pass
    // takes its old record away; the next run asks how to treat the master's deletes.
    if (DbSync::readLastRun(c).lost &&
        c.queryString(QStringLiteral("select s1 from task_properties where objgr=1000 and objid=") +
                      QString::number(DbSync::kLastRunRecord)) == u"pass") {
        w.WriteTrace(QStringLiteral("Synchronisation: the record of the last run was written over"));
        RepairNotice::addOutcome(RepairLines::kSynchronisation, RepairLines::kSyncRecordLost);
    }
    if (!r.found)
        return;
    // Made whole in this master: the slave's staging copies go too where it is a database of this server.
    if (!r.failed && !r.slave.isEmpty() && r.slave != w.DBName) {
        PrivateConnection slave;
        if (slave.open(PrivateConnection::Params{w.HostName, w.DBUser, w.DBPwd, r.slave, 0}))
            SyncJournal::repairAsSlave(slave, PrivateConnection::Params{w.HostName, w.DBUser, w.DBPwd, r.slave, 0});
    }
    w.WriteTrace(QStringLiteral("Synchronisation cut short ") + r.stamp + u' ' + r.slave +
                 (r.failed ? QStringLiteral(": not made whole, left for the next start")
                           : r.completed ? QStringLiteral(": completed") : QStringLiteral(": undone")));
    if (!r.failed)
        RepairNotice::add(RepairLines::kSynchronisation, r.completed,
                          r.slave + u' ' +
                              QDateTime::fromString(r.stamp, QStringLiteral("yyyyMMddHHmmss"))
                                  .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}
} // namespace

// The wizard; accepted settings are saved, a cancelled one ends the program.
bool TFormMain::runFirstStart()
{
    if (FirstStartWizard()) {
        SaveUserINI();
        return true;
    }
    WindowHidden = true;
    TerminateRequested = true;
    return false;
}

// The embedded server's own database, made from the package when the data folder lacks it; on a first
// start that is the database the wizard looks for first.
void TFormMain::ensureFirstDatabase()
{
    if (ProgramFirstStart != 1) {
        ensureProgramDatabase();
        return;
    }
    const QString host = HostName, name = DBName;
    HostName.clear();
    DBName = QStringLiteral("vantrelpe");
    ensureProgramDatabase();
    HostName = host;
    DBName = name;
}

void TFormMain::ConnectDatabaseHooks()
{
    DbHooks::setTrace([this](const QString &t) { WriteTrace(t); });
    DbHooks::setLostConnection([this] { onLostConnection(); });
    DbHooks::setConnectionDropped([this](bool restored) { onConnectionDropped(restored); });
    DbHooks::setDamagedTable([this](const QString &table, bool repaired) { onDamagedTable(table, repaired); });
    DbHooks::setServerDiskFull([this](const QString &server) {
        QMetaObject::invokeMethod(this, [this, server] { onServerDiskFull(server); }, Qt::QueuedConnection);
    });
}

void TFormMain::startUp()
{
    TraceLines = std::make_unique<TraceLog>();
    TraceLines->setPath(ProgramDir::file(QStringLiteral("trace.log")));
    TraceLines->setEnabled(true);
    // The file is written once this copy holds the data folder: a second copy leaves the first one's alone.
    TraceLines->hold();
    TraceEnabled = true;
    ConnectDatabaseHooks();
    WriteTrace(QStringLiteral("Application start..."));
    // Only Exit ends the program: a window that closes while this one is hidden in the tray does not.
    QGuiApplication::setQuitOnLastWindowClosed(false);

    FormCreated = false;
    SetTrayIcon(false);
    WorkCalendarTFID.clear();
    CurrentUserName.clear();
    // The ticker's place by default: the lower right corner of the work area.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        FormTickerLeftPosition = area.left() + area.width() - 418;
        FormTickerTopPosition = area.top() + area.height() - 69;
    }
    // The tray's commands stay off until the start-up is through.
    for (QAction *a : {N1, N11, MenuTBSF1, MenuTBSF2, MenuTBSF3, MenuTBSF4, MenuTBSF5, MenuTBSF6, MenuTBSF7, MenuTBSF8,
                       MenuTBSF9, MenuTBSF0})
        if (a)
            a->setEnabled(false);
    LoadBarLayout();
    LoadHatchBitmaps();
    StartTimes::mark("bars and bitmaps loaded");
    TimerMainStep = 20000;
    WriteTrace(QStringLiteral("AppType...1 0"));

    // A copy started by a restart waits until the copy that started it has let the data folder go; after the
    // bound it goes on to the check of the folder below, which tells that the folder is in use and ends.
    if (ProgramRestart::isRestartedCopy() && !ProgramRestart::waitForDataFolder(ProgramDir::path()))
        WriteTrace(QStringLiteral("Restart: the copy before did not let the data folder go within %1 ms")
                       .arg(ProgramRestart::waitBound()));
    InstanceMutex = std::make_unique<InstanceLock>();
    InstanceNo = InstanceMutex->acquire();

    const QDate today = QDate::currentDate();
    TskWorkPeriodBegin = TDateTime::fromDate(QDate(today.year(), 1, 1));
    TskWorkPeriodEnd = TDateTime::fromDate(QDate(today.year(), 12, 31));

    const bool systemIniRead = LoadSystemINI();
    LoadUserINI();
    LoadLangFile();
    StartTimes::mark("settings and language read");
    // A copy that ends before it holds the data folder leaves the trace file alone; its entries go to the standard
    // error instead.
    auto traceToStandardError = [this] {
        for (const QString &line : TraceLines->lines())
            std::fprintf(stderr, "trace: %s\n", line.toLocal8Bit().constData());
    };
    if (LangLoaded == 0) {
        traceToStandardError();
        StartupFailed = true;
        AppExit::exit(0);
    }
    // One process over one data folder: a second copy says so and ends before it starts the server.
    if (EmbeddedServer::lockDataFolder(ProgramDir::path()) == EmbeddedServer::FolderLock::Busy) {
        WriteTrace(QStringLiteral("Data folder in use by another copy: ") + ProgramDir::file(QStringLiteral("data")));
        traceToStandardError();
        MsgDlg::show(Lang(1800).replace(QStringLiteral("%1"), ProgramDir::file(QStringLiteral("data"))), Lang(1801),
                     MsgDlg::Ok, MsgDlg::Warning);
        StartupFailed = true;
        AppExit::exit(0);
    }
    TraceLines->letGo();
    LoadIconSets();
    LoadTFSFile();
    WriteTrace(QStringLiteral("SetLangString start..."));
    // The alarm sound beside the program; without it alarms are silent.
    AlarmWave = new TAlarmWave(this);
    if (const QString wav = ProgramDir::file(QStringLiteral("sound/alarm.wav")); QFileInfo::exists(wav))
        AlarmWave->setSource(wav);
    else
        AlarmSoundType = 0;

    PrepareStartControls();
    StartTimes::mark("icons, type filters, sound, start controls");
    WriteTrace(QStringLiteral("FirstStartTest start..."));
    // The wizard's window is built while the server starts and the database is made.
    if (ProgramFirstStart == 1) {
        TFirstStartForm::prepare(Lang(865));
        StartTimes::mark("first start's window built ahead");
    }
    if (!startServer()) {
        StartupFailed = true;
        AppExit::exit(1);
    }
    StartTimes::mark("server start waited for");
    // A password check begun right after the server's start becomes the login's check begun ahead.
    LoginCore::takeEarlyCheck();
    m_cleanupHandle = AppExit::addCleanup([this] {
        m_cleanupHandle = 0;
        shutdownDatabase();
    });
    // After a run that did not stop the server, the tables are checked before anything reads them.
    if (!EmbeddedServer::lastStopWasClean() && !checkTablesAfterUncleanStop(*this)) {
        StartupFailed = true;
        AppExit::exit(1);
    }
    tellEngineRepair(*this);
    Session = std::make_unique<DbSession>();
    SecondDB = std::make_unique<TMySQLDB>(HostName, DBUser, DBPwd, DBName);
    ensureFirstDatabase();
    StartTimes::mark("program database ensured");
    if (ProgramFirstStart == 1) {
        if (!runFirstStart())
            return;
        StartTimes::mark("first start's wizard done");
    }
    WriteTrace(QStringLiteral("FirstStartTest end..."));
    WriteTrace(QStringLiteral("DBConnect start..."));
    while (!DBConnect()) {
        if (MsgDlg::show(Lang(894), Lang(186), MsgDlg::Yes | MsgDlg::No, MsgDlg::Question) != MsgDlg::Yes) {
            StartupFailed = true;
            AppExit::exit(1);
        }
        if (!runFirstStart())
            return;
        ensureProgramDatabase();
    }
    WriteTrace(QStringLiteral("DBConnect end..."));
    // A network server whose disk is full makes the start's writes wait for good: from here to the end of the
    // start its statements are watched, and a full disk there ends the start with a box.
    std::unique_ptr<DiskSpace::TWatch> serverWatch;
    if (!HostName.isEmpty() && Session && Session->DBConnection)
        serverWatch = std::make_unique<DiskSpace::TWatch>(Session->DBConnection, false);
    const auto serverFull = [&] {
        if (!serverWatch || !serverWatch->full())
            return false;
        serverWatch->undoing();
        WriteTrace(QStringLiteral("Start stopped, the disk of the database server is full: ") + HostName);
        DiskSpace::takeFull();
        MsgDlg::show(Lang(2060).replace(QStringLiteral("%1"), HostName), Lang(1945), MsgDlg::Ok, MsgDlg::Error);
        StartupFailed = true;
        AppExit::exit(1);
        return true;
    };
    if (!HostName.isEmpty())
        checkNetworkTables(*this, *Session, DBName);
    StartTimes::mark("connected");
    if (serverFull())
        return;
    checkLoginAhead(*this);
    CheckDatabaseRows();
    if (serverFull())
        return;
    if (CreateMyCNFFileNeed == 1) {
        TestMyCnf();
        WriteTrace(QStringLiteral("My.cnf tested..."));
    }
    LoadUserNames();
    WriteTrace(QStringLiteral("UDate tested..."));
    ApplyColumnDisplayOrder();
    for (auto &id : LastTFID)
        id.clear();
    for (auto &id : LastTskID)
        id.clear();
    LastCardPage.fill(0);
    StartTimes::mark("user names, column order");
    DBNormalize();
    StartTimes::mark("schema normalised");
    if (serverFull())
        return;
    WriteTrace(QStringLiteral("DBNormalize done..."));
    LoadProgressValues();
    WriteTrace(QStringLiteral("ProgressValuesLoading done..."));
    LoadStandardFolderFilters();
    LoadReportStyleList();
    // Run right after the normalisation ahead when the start-up took that run, else now.
    std::optional<StartAhead::FollowingRun> repairs = StartAhead::takeRepairs();
    if (!repairs)
        if (DbSession *db = LiveSession())
            repairs = StartAhead::repairNow(*db, HostName.isEmpty());
    if (repairs) {
        // Each repair's own trace, then its line.
        auto traced = [this](const QStringList &entries, const QString &line) {
            for (const QString &t : entries)
                DbHooks::trace(t);
            if (!line.isEmpty())
                WriteTrace(line);
        };
        traced(repairs->foldersTrace, RepairTrace::parkedFolders(repairs->parkedFolders));
        traced(repairs->objectsTrace, RepairTrace::parkedObjects(repairs->parkedObjects));
        traced(repairs->operationsTrace, RepairTrace::operations(repairs->operations));
        traced(repairs->projectTrace, RepairTrace::projectStart(repairs->projectStart));
    }
    repairCutSync(*this);
    if (serverFull())
        return;
    showRepairs(*this, true);
    tellRepairsFromNowOn(*this);
    StartTimes::mark("catalog caches, filters, styles, repairs");
    // The database commands wait for the login; the users menu stays, its own commands are every user's.
    if (MenuDatabaseManage)
        MenuDatabaseManage->menuAction()->setVisible(false);
    if (MenuSysuserManage)
        MenuSysuserManage->setVisible(false);
    for (QAction *a : {DatabasePack, MenuChangeDBName, MenuImportOtherDataBase, MenuExportOtherDataBase,
                       MenuImportDatabaseFile, MenuExportDatabaseFile})
        if (a)
            a->setEnabled(false);
    WriteTrace(QStringLiteral("SystemInit done..."));

    if (!LoginDataAccept()) {
        CurrentUID = -1;
        WindowHidden = true;
        TerminateRequested = true;
        WriteTrace(QStringLiteral("Done1..."));
        return;
    }
    StartTimes::mark("logged in");
    if (serverFull())
        return;
    WriteTrace(QStringLiteral("LoginDataAccept done..."));
    {
        // The database commands and the administrator settings belong to the administrator (uid 0).
        const bool admin = CurrentUID == 0;
        if (admin) {
            if (MenuDatabaseManage)
                MenuDatabaseManage->menuAction()->setVisible(true);
            if (dxBBRunSQLQueryFile)
                dxBBRunSQLQueryFile->setVisible(true);
        }
        for (QAction *a : {MenuChangeDBName, MenuCreateDatabase, MenuDeleteDatabase, MenuImportOtherDataBase,
                           MenuExportOtherDataBase, MenuImportDatabaseFile, MenuExportDatabaseFile, DatabasePack,
                           findChild<QAction *>(QStringLiteral("MenuAdminSettings"))})
            if (a)
                a->setEnabled(admin);
    }
    SettingsUserID = (QStringLiteral("0000") + QString::number(CurrentUID)).right(4);
    if (!systemIniRead) {
        ReportSystemINIProblem();
        CurrentUID = -1;
        WindowHidden = true;
        TerminateRequested = true;
        WriteTrace(QStringLiteral("Done1..."));
        return;
    }
    WriteTrace(QStringLiteral("SystemINIAccept done..."));
    EnableCreateCurrentCommands();
    RestoreColumnWidths();
    if (serverFull())
        return;
    StartupComplete = true;
}

void TFormMain::activateInterface()
{
    WriteTrace(QStringLiteral("InterfaceActivate start..."));
    for (int g = 0; g <= 4; ++g)
        if (SectionSwitches[g]) {
            OpenObjectModule(g);
            break;
        }
    WriteTrace(QStringLiteral("InterfaceActivate done..."));
    ApplySectionSwitches();
    for (QAction *a : {N1, N11, MenuTBSF1, MenuTBSF2, MenuTBSF3, MenuTBSF4, MenuTBSF5, MenuTBSF6, MenuTBSF7, MenuTBSF8,
                       MenuTBSF9, MenuTBSF0})
        if (a)
            a->setEnabled(true);
    ApplyAppType(false);
}

void TFormMain::ApplyAppType(bool keepNetworkItems)
{
    for (QAction *a : {ToolButtonTskPerformerFilterSelect, MenuTskPerformerFilterSelect->menuAction(),
                       MenuTaskTimeIntervalSearch})
        a->setVisible(false);
    RzStatusPane3->setVisible(false);
    // The change of user is every user's command, whichever kind of start.
    if (!keepNetworkItems)
        for (QAction *a : {MenuSynchronizeNetServer, MenuSynchronizeFolder})
            a->setVisible(false);
}

void TFormMain::FormCreate()
{
    if (!TerminateRequested && MinimizeOnStart != 1)
        WindowHidden = false;
    FormCreated = true;
    SetLangString();
    WriteTrace(QStringLiteral("SetLangString end..."));
    ApplyGroupLayout();
    WriteTrace(QStringLiteral("Work..."));
}

void TFormMain::FormShow()
{
    auto *tips = qobject_cast<TTipDialog *>(LMDTipDlg);
    const bool tipNow = tips && FirstShowPending && ShowToolTipsOnStart == 1;
    FirstShowPending = false;
    if (!tipNow) {
        if (tips)
            tips->ShowAtStart = ShowToolTipsOnStart == 1;
        SaveUserINI();
        return;
    }
    // The tip comes once the window has been painted: a modal box inside the show event would hold the
    // window's first paint until it closes, and one built before that paint delays it.
    afterFirstPaint([this, tips] {
        if (!isVisible())
            return;
        // Not over another window that is already asking the user something.
        for (QWidget *other : QApplication::topLevelWidgets())
            if (other != this && other != tips && other->isVisible() && qobject_cast<QDialog *>(other))
                return;
        tips->ShowAtStart = ShowToolTipsOnStart == 1;
        tips->Execute();
        ShowToolTipsOnStart = tips->ShowAtStart ? 1 : 0;
        SaveUserINI();
    });
}

void TFormMain::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    FormShow();
}

void TFormMain::afterFirstPaint(std::function<void()> f)
{
    if (m_painted)
        QTimer::singleShot(0, this, std::move(f));
    else if (!m_afterFirstPaint)
        m_afterFirstPaint = std::move(f);
    else
        m_afterFirstPaint = [first = std::move(m_afterFirstPaint), then = std::move(f)] {
            first();
            then();
        };
}

void TFormMain::releaseFirstPaintWaiters()
{
    if (m_afterFirstPaint)
        QTimer::singleShot(0, this, std::exchange(m_afterFirstPaint, nullptr));
}

bool TFormMain::event(QEvent *e)
{
    // The window's own paint comes first in a paint of the whole window, once its backing store is made: the
    // X server is sent that store's requests now, and what waits for the paint runs after it has been shown.
    if (e->type() == QEvent::Paint && !m_painted) {
        m_painted = true;
        StartTimes::mark("first paint");
        X11Connection::flushToolkit();
        releaseFirstPaintWaiters();
    }
    return QMainWindow::event(e);
}

void TFormMain::MenuExitClick()
{
    WindowHidden = true;
    close();
}

void TFormMain::closeEvent(QCloseEvent *e)
{
    CommitTskEdits();
    if (!WindowHidden) {
        e->ignore();
        MinimizeToTray();
        return;
    }
    e->accept();
    StoreTickerPosition();
    SaveUserINI();
    if (SystemINILoaded)
        SaveSystemINI();
    WriteTrace(QStringLiteral("Exit..."));
    AppExit::exit(0);
}

void TFormMain::PrepareStartControls()
{
    // One icon item per picture of the user image list, captioned with its number.
    for (QComboBox *c : {ComboBoxExTypeIconC, ComboBoxExTypeIconO}) {
        // The combo's own model, a QStandardItemModel.
        auto *model = c ? qobject_cast<QStandardItemModel *>(c->model()) : nullptr;
        if (!model)
            continue;
        const QSignalBlocker block(c);
        c->clear();
        // All rows in one insertion: added one by one, each row relaid the combo and its view.
        QList<QStandardItem *> rows;
        rows.reserve(usrImageList->count());
        for (int i = 0; i < usrImageList->count(); ++i)
            rows << new QStandardItem(usrImageList->icon(i), QString::number(i));
        model->invisibleRootItem()->appendRows(rows);
        c->setMinimumContentsLength(int(QString::number(qMax(0, int(usrImageList->count()) - 1)).size()));
    }
    // The three lists of the alarms page.
    if (TreeViewAlarms) {
        TreeViewAlarms->clear();
        const int lines[3] = {4, 5, 6}, images[3] = {152, 153, 154};
        for (int k = 0; k < 3; ++k) {
            auto *node = new QTreeWidgetItem(TreeViewAlarms, QStringList(Lang(lines[k])));
            node->setData(0, ItemData::DataRole, QStringLiteral("%1-0").arg(k));
            ItemData::setImages(node, usrImageList, images[k], images[k]);
        }
    }
    if (TreeViewProperties) {
        TreeViewProperties->setEditTriggers(QAbstractItemView::NoEditTriggers);
        TreeViewProperties->setSelectionMode(QAbstractItemView::SingleSelection);
    }
    if (ListViewTypes)
        ListViewTypes->setSelectionBehavior(QAbstractItemView::SelectRows);
}

void TFormMain::ApplyColumnDisplayOrder()
{
    // Each move puts a column at a display position, in this order.
    auto move = [](QTreeView *list, std::initializer_list<std::pair<int, int>> moves) {
        if (!list)
            return;
        QHeaderView *h = list->header();
        for (const auto &[column, position] : moves)
            if (column < h->count() && position < h->count())
                h->moveSection(h->visualIndex(column), position);
    };
    move(ListViewTasks, {{0, 3}, {2, 3}, {10, 8}, {11, 9}, {22, 3}, {35, 9}, {37, 10}});
    move(lvTypeValuesList, {{0, 1}});
    for (const char *name : {"ListViewTskAttributes", "ListViewTskAttributes0", "ListViewTskAttributes1",
                             "ListViewTskAttributes2"})
        move(findChild<QTreeView *>(QLatin1String(name)), {{0, 1}, {4, 1}});
}

void TFormMain::LoadHatchBitmaps()
{
    // images/Brush<colour><n>.bmp beside the program; a missing file is drawn here with the same pattern.
    for (int c = 0; c < HatchBrush::kColours; ++c)
        for (int n = 0; n < HatchBrush::kVariants; ++n) {
            const QString file = ProgramDir::file(HatchBrush::fileName(c, n));
            QPixmap &slot = HatchBitmaps[size_t(c * HatchBrush::kVariants + n)];
            if (QFileInfo::exists(file) && slot.load(file))
                continue;
            slot = QPixmap::fromImage(HatchBrush::image(c, n));
        }
}
