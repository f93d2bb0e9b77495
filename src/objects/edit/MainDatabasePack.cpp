// The main window's database pack: flagged rows removed for good behind the please-wait notice, then the
// tables optimised with the connection opened afresh after each.
#include "Mainunit.h"

#include "DbSession.h"
#include "MsgDlg.h"
#include "PleaseWaitForm.h"
#include "TimerPauseGuard.h"
#include "TskPack.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QThread>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// Swallows the user's input to every window while the main connection is closed.
class InputBlocker : public QObject {
public:
    InputBlocker() { qApp->installEventFilter(this); }
    ~InputBlocker() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::Close: {
            // A message box or dialog shown meanwhile is modal and must still take its answer.
            auto *w = qobject_cast<QWidget *>(o);
            if (w && w->window()->windowModality() != Qt::NonModal)
                return QObject::eventFilter(o, e);
            return true;
        }
        default:
            return QObject::eventFilter(o, e);
        }
    }
};

} // namespace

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
    if (!LiveSession())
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
    if (failed > 0)
        MsgDlg::show(Lang(1488).replace(QStringLiteral("%1"), QString::number(failed)), Lang(203), MsgDlg::Ok,
                     MsgDlg::Warning);
    else
        MsgDlg::show(Lang(204), Lang(203), MsgDlg::Ok, MsgDlg::Information);
}

bool TFormMain::OptimizeTables()
{
    PackFailedStatements = 0;
    for (const TskPack::Table &t : TskPack::kTables) {
        if (!Session || !TskPack::optimizeTable(*Session, t))
            ++PackFailedStatements;
        InputBlocker block;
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
