// The main window's database pack behind the please-wait notice: each table rebuilt without its flagged rows
// and those of flagged objects and folders, with the connection opened afresh after each.
#include "Mainunit.h"

#include "DbSession.h"
#include "DiskSpace.h"
#include "InputBlocker.h"
#include "MsgDlg.h"
#include "PleaseWaitForm.h"
#include "TimerPauseGuard.h"
#include "TskPack.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

void TFormMain::DatabasePackClick()
{
    TimerPauseGuard pause(*this);
    // The administrator's command, whatever the menu shows.
    if (CurrentUID != 0) {
        MsgDlg::show(Lang(163), Lang(164), MsgDlg::Ok, MsgDlg::Warning);
        return;
    }
    if (MsgDlg::show(Lang(202), Lang(203), MsgDlg::Yes | MsgDlg::No, MsgDlg::Warning) != MsgDlg::Yes)
        return;
    if (!CommandSession(true))
        return;
    int failed = 0;
    {
        TFormPleaseWait wait(nullptr);
        wait.showNotice();
        failed = wait.PackDatabase();
    }
    const bool reopened = failed >= 0;
    if (!reopened)
        return; // OptimizeTables told what it could not do
    if (DiskSpace::takeFull())
        MsgDlg::show(Lang(DiskSpace::fullLine()).replace(QStringLiteral("%1"), DiskSpace::fullPlace()), Lang(1945), MsgDlg::Ok,
                     MsgDlg::Error);
    else if (failed > 0)
        MsgDlg::show(Lang(1488).replace(QStringLiteral("%1"), QString::number(failed)), Lang(203), MsgDlg::Ok,
                     MsgDlg::Warning);
    else
        MsgDlg::show(Lang(204), Lang(203), MsgDlg::Ok, MsgDlg::Information);
}

bool TFormMain::OptimizeTables()
{
    PackFailedStatements = 0;
    TskPack::Pass pass;
    for (const TskPack::Table &t : TskPack::kTables) {
        // After a full disk the tables left are not rebuilt.
        if (!Session || DiskSpace::fullSeen() || !pass.rebuild(*Session, t))
            ++PackFailedStatements;
        // No input reaches any window while the main connection is closed, but the box telling that it did
        // not open again takes its answer.
        const TInputBlocker block(TInputBlocker::PassModal);
        CloseDBConnection();
        QElapsedTimer waited;
        waited.start();
        while (!OpenDBConnection()) {
            if (waited.elapsed() >= PackReconnectMs) {
                const QString text = Lang(1487).replace(QStringLiteral("%1"), QLatin1String(t.name));
                WriteTrace(QStringLiteral("Database pack: no connection after ") + QLatin1String(t.name));
                MsgDlg::show(text, Lang(203), MsgDlg::Ok, MsgDlg::Error);
                return false;
            }
            QThread::msleep(10);
            QApplication::processEvents();
        }
        if (PackWaitStep)
            PackWaitStep();
    }
    return true;
}
