// The main connection and the query functions of the main window.
#include "Mainunit.h"

#include "AppExit.h"
#include "ConnectProblem.h"
#include "DbSession.h"
#include "DiskSpace.h"
#include "Dbsqlwork2unit.h"
#include "MsgDlg.h"
#include <QTimer>
#include "SqlText.h"

#include <QLabel>
#include <QElapsedTimer>
#include <QThread>

bool TFormMain::DBConnected() const
{
    return Session && Session->DBConnected;
}

// A connection the server dropped counts as live: its statements try to open it again and fail, each reported
// as a failed statement is, until the server is back.
DbSession *TFormMain::LiveSession() const
{
    return DBConnected() || (Session && Session->Dropped()) ? Session.get() : nullptr;
}

TUserScope TFormMain::CurrentScope() const
{
    return {CurrentObjectGR, CurrentGRID, CurrentUID, SettingsGrid, SettingsUserID};
}

TMySQLQuery *TFormMain::Query1() const { return Session->Query1.get(); }
TMySQLQuery *TFormMain::Query2() const { return Session->Query2.get(); }
TMySQLQuery *TFormMain::Query3() const { return Session->Query3.get(); }
TMySQLQuery *TFormMain::Query4() const { return Session->Query4.get(); }

bool TFormMain::OpenDBConnection()
{
    Session->HostName = HostName;
    Session->DBName = DBName;
    Session->DBUser = DBUser;
    Session->DBPwd = DBPwd;
    if (!Session->Open())
        return false;
    SecondDB->SetParams(HostName, DBUser, DBPwd, DBName);
    SecondDB->Connect();
    RzStatusPane4->setText(HostName.isEmpty() ? QStringLiteral("Embedded") : HostName);
    RzStatusPane5->setText(DBName);
    return true;
}

void TFormMain::CloseDBConnection()
{
    WaitBackgroundPassIdle();
    Session->Close();
    SecondDB->Close();
}

bool TFormMain::DBConnect()
{
    for (;;) {
        // A series of attempts ends after its count or after kConnectSeriesMs, whichever comes first; at once
        // when the cause is one that waiting does not mend (an account refused, no such database).
        QElapsedTimer series;
        series.start();
        ConnectCause::Result cause;
        for (int attempt = 0; attempt < ConnectAttempts && !DBConnected() && series.elapsed() < kConnectSeriesMs;
             ++attempt) {
            if (OpenDBConnection())
                break;
            if (attempt == 0) {
                cause = ConnectCause::check(HostName, DBUser, DBPwd, DBName);
                if (cause.cause == ConnectCause::Cause::None)
                    continue;
                WriteTrace(QStringLiteral("DBConnect: ") + cause.text);
                if (cause.cause == ConnectCause::Cause::AccountRefused || cause.cause == ConnectCause::Cause::NoDatabase)
                    break;
            }
            QThread::msleep(100);
        }
        if (DBConnected())
            return true;
        const QString why = cause.cause == ConnectCause::Cause::None ? QString()
                                                                     : connectProblemText(*this, cause) + QStringLiteral("\n\n");
        if (MsgDlg::show(why + Lang(185), Lang(186), MsgDlg::Yes | MsgDlg::No, MsgDlg::Question) != MsgDlg::Yes)
            return false;
    }
}

void TFormMain::onLostConnection()
{
    MsgDlg::beep();
    MsgDlg::show(Lang(183), Lang(182), MsgDlg::Ok, MsgDlg::Error);
    AppExit::exit(1);
}

void TFormMain::onConnectionDropped(bool restored)
{
    const QString server = HostName.isEmpty() ? QStringLiteral("Embedded") : HostName;
    if (RzStatusPane4)
        RzStatusPane4->setText(Lang(restored ? 1877 : 1878).replace(QStringLiteral("%1"), server));
    if (restored) {
        DropTellPending = false;
        // The second connection was dropped with the main one.
        if (SecondDB) {
            WaitBackgroundPassIdle();
            SecondDB->Close();
            SecondDB->Connect();
        }
        return;
    }
    MsgDlg::beep();
    // A command that met the drop says itself that its change was not saved: one box, not two.
    DropTellPending = true;
    QTimer::singleShot(0, this, [this, server] {
        if (!DropTellPending)
            return;
        DropTellPending = false;
        MsgDlg::show(Lang(1876).replace(QStringLiteral("%1"), server), Lang(182), MsgDlg::Ok, MsgDlg::Warning);
    });
}

void TFormMain::onServerDiskFull(const QString &server)
{
    // A long write of the program's own that was stopped says so itself (its summary takes the full disk);
    // any other statement is told here, once for a run of stopped statements.
    if (DiskFullTellPending || DiskSpace::watching() > 0 || !DiskSpace::fullSeen())
        return;
    DiskFullTellPending = true;
    QTimer::singleShot(0, this, [this, server] {
        DiskFullTellPending = false;
        if (DiskSpace::watching() > 0 || !DiskSpace::takeFull())
            return;
        MsgDlg::beep();
        MsgDlg::show(Lang(2059).replace(QStringLiteral("%1"), server), Lang(1945), MsgDlg::Ok, MsgDlg::Warning);
    });
}

bool TFormMain::TellChangeNotSaved() { return TellNoConnection(true); }

bool TFormMain::TellNoConnection(bool change)
{
    if (!Session || !Session->Dropped())
        return false;
    DropTellPending = false;
    const QString server = HostName.isEmpty() ? QStringLiteral("Embedded") : HostName;
    MsgDlg::show(Lang(change ? 1886 : 1887).replace(QStringLiteral("%1"), server), Lang(182), MsgDlg::Ok,
                 MsgDlg::Warning);
    return true;
}

DbSession *TFormMain::CommandSession(bool change)
{
    if (!Session)
        return nullptr;
    // Never opened: the start says so.
    if (!Session->DBConnected && !Session->Dropped())
        return nullptr;
    // A user's command tries the server now, whatever the interval the statements of the timers keep.
    if (Session->ReconnectNow())
        return Session.get();
    TellNoConnection(change);
    return nullptr;
}

void TFormMain::onDamagedTable(const QString &table, bool repaired)
{
    // A statement stopped in a network server's wait for space may leave its table marked damaged, and a full
    // disk refuses its repair: the full disk is told instead, and the next start there checks every table.
    if (!repaired && DiskSpace::fullSeen() && DiskSpace::fullOnServer())
        return;
    MsgDlg::show(Lang(repaired ? 1879 : 1880).replace(QStringLiteral("%1"), table), Lang(1881), MsgDlg::Ok,
                 repaired ? MsgDlg::Warning : MsgDlg::Error);
}

void TFormMain::ExecSQL(const QString &sql) { Session->ExecSQL(sql); }
int TFormMain::QueryInt(const QString &sql) { return Session->QueryInt(sql); }
double TFormMain::QueryFloat(const QString &sql) { return Session->QueryFloat(sql); }
bool TFormMain::QueryTwoFloats(const QString &sql, double &a, double &b) { return Session->QueryTwoFloats(sql, a, b); }
QString TFormMain::QueryStringInt(const QString &sql, int &n) { return Session->QueryStringInt(sql, n); }
QString TFormMain::QueryString(const QString &sql) { return Session->QueryString(sql); }

static bool openQuery(DbSession &s, TMySQLQuery *q)
{
    if (!q) {
        s.ExecSQL(QString()); // no connection: the lost-connection handling
        return true;
    }
    return s.OpenQuery(*q);
}

bool TFormMain::OpenQuery1() { return openQuery(*Session, Query1()); }
bool TFormMain::OpenQuery2() { return openQuery(*Session, Query2()); }
bool TFormMain::OpenQuery3() { return openQuery(*Session, Query3()); }
bool TFormMain::OpenQuery4() { return openQuery(*Session, Query4()); }

QString TFormMain::EscapeSQLText(const QString &text)
{
    return SqlText::escape(text);
}
