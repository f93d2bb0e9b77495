// The database commands of the main window: renaming, creating, deleting and changing databases, import and
// export, the change of user, one's own login and password, SQL scripts, the restart, and the task-bar
// flashing with which long database jobs call the user back.
#include "Mainunit.h"
#include "LoginCore.h"

#include "DbSession.h"
#include "DbTransfer.h"
#include "ImportExportDatabaseForm.h"
#include "MsgDlg.h"
#include "Passwords.h"
#include "PleaseWaitForm.h"
#include "ProgramDir.h"
#include "ProgramRestart.h"
#include "ReportsOpenDialog.h"
#include "SchemaUpgrade.h"
#include "SelectDatabaseForm.h"
#include "SqlText.h"
#include "SynchronizeDatabaseForm.h"
#include "SysUsers.h"
#include "Win1251.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QTimer>

namespace {
// Local time as fourteen digits, from the year down to the seconds, so that stamps sort by time
// when compared as text.
QString stampNow() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")); }
} // namespace

void TFormMain::initDatabaseCommands()
{
    auto handle = [this](QAction *a, void (TFormMain::*fn)()) {
        if (a)
            connect(a, &QAction::triggered, this, [this, fn] { (this->*fn)(); });
    };
    handle(MenuChangeDBName, &TFormMain::MenuChangeDBNameClick);
    handle(MenuCreateDatabase, &TFormMain::MenuCreateDatabaseClick);
    handle(MenuDeleteDatabase, &TFormMain::MenuDeleteDatabaseClick);
    handle(MenuImportOtherDataBase, &TFormMain::MenuImportOtherDataBaseClick);
    handle(MenuImportDatabaseFile, &TFormMain::MenuImportDatabaseFileClick);
    handle(MenuExportOtherDataBase, &TFormMain::MenuExportOtherDataBaseClick);
    handle(MenuExportDatabaseFile, &TFormMain::MenuExportDatabaseFileClick);
    handle(MenuSynhronizeOtherDataBase, &TFormMain::MenuSynhronizeOtherDataBaseClick);
    handle(MenuSynchronizeArchiveFile, &TFormMain::MenuSynchronizeArchiveFileClick);
    handle(N147, &TFormMain::N147Click);
    handle(N150, &TFormMain::N150Click);
    handle(N155, &TFormMain::N155Click);
    handle(dxBBRunSQLQueryFile, &TFormMain::dxBBRunSQLQueryFileClick);
    // The guard allows one timer and one application-state connection; a second one would call
    // ApplicationEvents1Activate() twice for one activation.
    if (!Timer1) {
        Timer1 = new QTimer(this);
        Timer1->setObjectName(QStringLiteral("Timer1"));
        Timer1->setInterval(1000);
        connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
        connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
            if (s == Qt::ApplicationActive)
                ApplicationEvents1Activate();
        });
    }
}

TImportExportDatabaseForm *TFormMain::importExportForm()
{
    // Made on first use and then kept as a child of the main window, so restartAfterImport() can
    // still read NewDBName after the dialog has closed.
    if (!ImportExportDatabaseForm)
        ImportExportDatabaseForm = new TImportExportDatabaseForm(this);
    return ImportExportDatabaseForm;
}

TSynchronizeDatabaseForm *TFormMain::synchronizeForm()
{
    if (!SynchronizeDatabaseForm)
        SynchronizeDatabaseForm = new TSynchronizeDatabaseForm(this);
    return SynchronizeDatabaseForm;
}

TFormSelectConnectToDatabase *TFormMain::chooserForm()
{
    // One chooser serves the change of database and the deletion; each calls LoadServerList() with
    // its own mode first, which sets the Sel fields back to the current connection.
    if (!FormSelectConnectToDatabase)
        FormSelectConnectToDatabase = new TFormSelectConnectToDatabase(this);
    return FormSelectConnectToDatabase;
}

// Task-bar flashing

void TFormMain::StartFlashWindow()
{
    // A running timer is left alone: start() would begin its second anew, and calls coming faster
    // than that would keep it from ever firing.
    if (Timer1 && !Timer1->isActive())
        Timer1->start();
}

void TFormMain::StopFlashWindow()
{
    if (!Timer1)
        return;
    // Read before stop(), after which isActive() is false and the closing request below would
    // never be made.
    const bool flashing = Timer1->isActive();
    Timer1->stop();
    // A last short request ends the one still shown.
    if (flashing && !isActiveWindow())
        QApplication::alert(this, 1);
}

void TFormMain::Timer1Timer()
{
    // Half of each second lit.
    QApplication::alert(this, 500);
}

void TFormMain::ApplicationEvents1Activate()
{
    if (Timer1 && Timer1->isActive())
        StopFlashWindow();
}

// The restart

bool TFormMain::Restart()
{
    // The inner block ends the wait window before the outcome is handled, so it is gone when this
    // window closes or goes on.
    bool started = false;
    {
        PleaseWait wait(Lang(2398));
        started = ProgramRestart::launch();
        MsgDlg::beep();
    }
    // The handlers here pause the main timer before calling Restart(), so a failed launch resumes
    // it and they need no step of their own.
    if (!started) {
        WriteTrace(QStringLiteral("Restart: the program could not be started again"));
        ResumeTimerMain();
        return false;
    }
    WindowHidden = true;
    close();
    return true;
}

// Renaming

void TFormMain::MenuChangeDBNameClick()
{
    if (CurrentUID != 0) {
        MsgDlg::show(Lang(163), Lang(164), MsgDlg::Ok);
        return;
    }
    QString answer = DBTitle;
    if (!MsgDlg::inputBox(Lang(1548), Lang(1549), answer) || answer == DBTitle)
        return;
    // Quotes are dropped after the comparison and before the length check, so a title typed as
    // Main "A" is measured and stored as Main A.
    answer.remove(u'\'').remove(u'"');
    // A title over its column (trailing blanks counted) is refused before the write: the old title stays.
    if (!TextFitsColumn(QStringLiteral("task_properties"), QStringLiteral("s3"), answer, 1548))
        return;
    // The title is read back because a statement that succeeded does not prove that the column
    // kept the whole text; a shortened value counts as not stored.
    const bool stored =
        Session->Exec(SqlText::sql(u"update task_properties set s3=%1 where objgr=1000 and objid=0", {answer})) &&
        Session->QueryString(QStringLiteral("select s3 from task_properties where objgr=1000 and objid=0")) == answer;
    if (!stored) {
        // The old title stays.
        MsgDlg::show(Lang(1562), Lang(1548), MsgDlg::Ok, MsgDlg::Error);
        return;
    }
    // Memory, caption and display name follow only after the database has confirmed the title.
    // With title Shop and user Ann the caption begins "Shop [Ann] - ".
    DBTitle = answer;
    QString caption = DBTitle;
    if (!CurrentUserName.isEmpty())
        caption += QStringLiteral(" [") + CurrentUserName + u']';
    caption += QStringLiteral(" - ") + Lang(260);
    setWindowTitle(caption);
    QApplication::setApplicationDisplayName(caption);
}

// Import, export, creation

namespace {
// The administrator's commands check him in their handler, whatever the menu shows.
bool administrator(TFormMain &w)
{
    if (w.CurrentUID == 0)
        return true;
    MsgDlg::show(w.Lang(163), w.Lang(164), MsgDlg::Ok);
    return false;
}

// Shows the import/export window in the mode; true when its run replaced the current database.
bool runImportExport(TFormMain &w, int mode)
{
    // Cleared first, so that a value left by an earlier run is not taken for the outcome of this
    // one; the modal run is over before it is read.
    w.DBReloadNeeded = false;
    TImportExportDatabaseForm *f = w.importExportForm();
    f->SetMode(mode);
    MsgDlg::execDialog(f);
    w.StopFlashWindow();
    return w.DBReloadNeeded;
}

void restartAfterImport(TFormMain &w, int mode)
{
    // The administrator's check comes first, so no window opens for others; a run that replaced
    // nothing ends here without a restart.
    if (!administrator(w) || !runImportExport(w, mode))
        return;
    w.PauseTimerMain();
    // The new name must be in the settings before Restart(), which launches the program again at
    // once. The other modes work on the current database and keep its name.
    if (mode == 4) {
        w.DBName = w.importExportForm()->NewDBName;
        w.SaveUserINI();
    }
    // The user is told before the window goes.
    MsgDlg::show(mode == 4 ? w.Lang(2729).replace(QStringLiteral("%1"), w.DBName) : w.Lang(2730), w.Lang(2731),
                 MsgDlg::Ok, MsgDlg::Information);
    w.Restart();
}
} // namespace

void TFormMain::MenuImportOtherDataBaseClick() { restartAfterImport(*this, 0); }
void TFormMain::MenuImportDatabaseFileClick() { restartAfterImport(*this, 2); }
void TFormMain::MenuCreateDatabaseClick() { restartAfterImport(*this, 4); }

void TFormMain::MenuExportOtherDataBaseClick()
{
    if (administrator(*this))
        runImportExport(*this, 1);
}

void TFormMain::MenuExportDatabaseFileClick()
{
    if (administrator(*this))
        runImportExport(*this, 3);
}

// Synchronisation

void TFormMain::MenuSynhronizeOtherDataBaseClick()
{
    // Both copies are rewritten: the administrator's.
    if (!administrator(*this))
        return;
    DBReloadNeeded = false;
    TSynchronizeDatabaseForm *f = synchronizeForm();
    f->SetMode(0);
    MsgDlg::execDialog(f);
    StopFlashWindow();
    if (DBReloadNeeded)
        MenuSynchronizeNetServerClick();
}

void TFormMain::MenuSynchronizeArchiveFileClick()
{
    // Open to every user: the run of one who is not the administrator leaves users and rights as they are.
    if (runImportExport(*this, 5))
        MenuSynchronizeNetServerClick();
}

// Change of user and of database

void TFormMain::N147Click()
{
    PauseTimerMain();
    // Needs the signature, so it comes before clear(); the emptied value is then saved before the
    // new program starts.
    ForgetPassword(DefaultUserSignature);
    DefaultUserSignature.clear();
    SaveUserINI();
    Restart();
}

void TFormMain::N150Click()
{
    PauseTimerMain();
    // The Sel fields are copied only on acceptance, since they already change while the user moves
    // between servers and databases.
    TFormSelectConnectToDatabase *c = chooserForm();
    c->LoadServerList(2);
    if (MsgDlg::execDialog(c) != QDialog::Accepted) {
        ResumeTimerMain();
        return;
    }
    HostName = c->SelHost;
    DBUser = c->SelUser;
    DBPwd = c->SelPassword;
    DBName = c->SelDatabase;
    SaveUserINI();
    Restart();
}

void TFormMain::MenuDeleteDatabaseClick()
{
    if (!administrator(*this))
        return;
    // From here each path runs to ResumeTimerMain() at the end, refusals and failures too; an
    // early return would leave the main timer paused.
    PauseTimerMain();
    TFormSelectConnectToDatabase *c = chooserForm();
    c->LoadServerList(3);
    if (MsgDlg::execDialog(c) == QDialog::Accepted &&
        MsgDlg::show(Lang(1545), Lang(1546), MsgDlg::Yes | MsgDlg::No, MsgDlg::Warning) == MsgDlg::Yes) {
        PrivateConnection::Params p;
        p.host = c->SelHost;
        p.user = c->SelUser;
        p.password = c->SelPassword;
        p.port = c->SelPort;
        // Two connections: server names no database, since its target is about to vanish, and
        // current lets dropDatabase() find out whether the target is the one in use.
        PrivateConnection server, current;
        PrivateConnection::Params cur;
        cur.host = HostName;
        cur.user = DBUser;
        cur.password = DBPwd;
        cur.database = DBName;
        QString error;
        // The chain stops at the first failure. Only dropDatabase() is given error, so it stays
        // empty when a connection did not open, and the general message is shown.
        const bool dropped = server.open(p) && current.open(cur) &&
                             DbTransfer::dropDatabase(server, c->SelDatabase, &current, &error);
        if (!dropped) {
            WriteTrace(QStringLiteral("Database not deleted: ") + c->SelDatabase + QStringLiteral(": ") + error);
            // The choice hangs on the exact wording of the error text, which must stay the same
            // here and where dropDatabase() sets it.
            MsgDlg::show(error == QLatin1String("the current database")
                             ? Lang(1560)
                             : Lang(1547).replace(QStringLiteral("%1"), c->SelDatabase),
                         Lang(1546), MsgDlg::Ok, MsgDlg::Error);
        }
    }
    ResumeTimerMain();
}

// One's own login and password

void TFormMain::N155Click()
{
    const QString caption = Lang(1550);
    QString old;
    if (!MsgDlg::passwordBox(caption, Lang(1551), old) || old.isEmpty())
        return;
    const QString stored =
        QueryString(SqlText::sql(u"select upwd from task_users where grid=0 and uid=%1", {CurrentUID}));
    // An empty stored value is refused before verify() is asked. The value was just read from
    // task_users, so a password changed elsewhere in the meantime counts.
    if (stored.isEmpty() || !Passwords::verify(stored, old)) {
        MsgDlg::show(Lang(1552), caption, MsgDlg::Ok, MsgDlg::Error);
        return;
    }
    QString login, password;
    if (!MsgDlg::inputBox(caption, Lang(1553), login))
        login.clear();
    if (!MsgDlg::passwordBox(caption, Lang(1554), password))
        password.clear();
    if (login.isEmpty() || password.isEmpty()) {
        MsgDlg::show(Lang(1555), caption, MsgDlg::Ok, MsgDlg::Error);
        return;
    }
    // The sizes count UTF-16 units: a login of 10 passes and one of 11 is refused.
    if (login.size() > 10 || password.size() > 255) {
        MsgDlg::show(Lang(1556), caption, MsgDlg::Ok, MsgDlg::Error);
        return;
    }
    // A negative result is taken as a login nobody holds. For user 7, an owner of 7 passes, so the
    // login can stay while the password changes; an owner of 3 is refused.
    const int owner = QueryInt(SqlText::sql(u"select uid from task_users where grid=0 and ulogin=%1", {login}));
    if (owner >= 0 && owner != CurrentUID) {
        MsgDlg::show(Lang(1557), caption, MsgDlg::Ok, MsgDlg::Error);
        return;
    }
    if (MsgDlg::show(Lang(1558).replace(QStringLiteral("%1"), login), Lang(2308), MsgDlg::Yes | MsgDlg::No,
                     MsgDlg::Warning) != MsgDlg::Yes)
        return;
    if (!SysUsers::writeCredentials(*Session, CurrentUID, login, Passwords::hash(password), stampNow())) {
        MsgDlg::show(Lang(1561), caption, MsgDlg::Ok, MsgDlg::Error);
        return;
    }
    // The administrator's token follows his login and password.
    if (CurrentUID == 0) {
        // A token of the old password still being made must not land after the new one.
        LoginCore::settleAdminToken(*Session, DBAdminToken, true);
        // The digest takes in both login and password, so it is made anew when either changes.
        // DBAdminToken is replaced only when the database has taken the token, which keeps the two
        // equal.
        const QString token = Passwords::adminTokenDigest(login, password);
        if (!token.isEmpty() && SchemaUpgrade::storeAdminToken(*Session, token))
            DBAdminToken = token;
    }
}

// SQL scripts

void TFormMain::dxBBRunSQLQueryFileClick()
{
    if (!administrator(*this))
        return;
    QFileDialog &d = reportsOpenDialog(*this);
    d.setNameFilter(Lang(2397));
    d.setDirectory(ProgramDir::path());
    d.selectFile(QString());
    if (MsgDlg::execDialog(&d) != QDialog::Accepted || d.selectedFiles().isEmpty())
        return;
    QStringList lines;
    if (!Win1251::readLines(d.selectedFiles().first(), lines))
        return;
    // Each line is run by itself, so a statement has to fit on one line; spread over two, it would
    // go out as two incomplete ones.
    for (const QString &line : lines)
        ExecSQL(line);
    MenuSynchronizeNetServerClick();
}
