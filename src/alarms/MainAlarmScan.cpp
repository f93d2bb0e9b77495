// The periodic jobs of the alarms: the start of the background pass and the check for due alarms, which the
// tray icon, the sound and the ticker (or the alarms page) announce; the quiet state of the notifier.
#include "Mainunit.h"

#include "AlarmScan.h"
#include "AlarmSoundWave.h"
#include "BackgroundPass.h"
#include "DbSession.h"
#include "Dbsqlwork2unit.h"
#include "ImageList.h"
#include "PassHold.h"
#include "TickerForm.h"

#include <QDeadlineTimer>
#include <QSystemTrayIcon>
#include <QThread>

namespace {
// How long a close of the second connection waits for a running pass to end its task.
constexpr int kPassIdleWaitMs = 30000;
} // namespace

void TFormMain::initAlarmScan()
{
    if (!AlarmSignalSound)
        AlarmSignalSound = std::make_shared<TWaveAlarmSound>([this] { return AlarmWave; });
    if (FormTicker)
        return;
    FormTicker = new TFormTicker(this);
    // The strip has no Qt owner; it goes with this window.
    TFormTicker *ticker = FormTicker;
    connect(this, &QObject::destroyed, ticker, [ticker] { delete ticker; });
}

void TFormMain::StoreTickerPosition()
{
    if (!FormTicker)
        return;
    FormTickerLeftPosition = FormTicker->x();
    FormTickerTopPosition = FormTicker->y();
}

bool TFormMain::TickerVisible() const { return FormTicker && FormTicker->isVisible(); }

void TFormMain::StartAlarmScanThread()
{
    // A request while a pass runs is dropped; the flag is set here, before the thread runs, so that no second
    // request can come in between.
    bool idle = false;
    if (!SecondDB || PassHold::held() || !TicketShowThreadBusy.compare_exchange_strong(idle, true))
        return;
    TicketShowThreadStop = false;
    BackgroundPass::TContext ctx;
    ctx.autoBeginId = StatusAutoBeginID;
    ctx.handBeginId = StatusHandBeginID;
    ctx.grid = CurrentGRID;
    ctx.clock = PassClock;
    ctx.stop = &TicketShowThreadStop;
    auto *thread = new TTicketShowThread(*SecondDB, std::move(ctx), &TicketShowThreadBusy);
    TicketShowThread = thread;
    // The thread frees itself when it ends (on this window's thread).
    connect(thread, &QThread::finished, this, [this, thread] {
        if (TicketShowThread == thread)
            TicketShowThread = nullptr;
        thread->deleteLater();
    });
    thread->start(QThread::LowPriority);
}

void TFormMain::WaitBackgroundPassIdle()
{
    if (!TicketShowThreadBusy && !TicketShowThread)
        return;
    // The pass ends after the task it is on and sends nothing more once the flag is up.
    TicketShowThreadStop = true;
    QDeadlineTimer deadline(kPassIdleWaitMs);
    if (QThread *t = TicketShowThread) {
        if (t->wait(deadline))
            TicketShowThread = nullptr; // its finished handler still frees it
    }
    while (TicketShowThreadBusy && !deadline.hasExpired())
        QThread::msleep(1);
    // A pass that did not end keeps the stop request up: it can send nothing on a closed connection. The
    // next start clears it.
    if (!TicketShowThreadBusy)
        TicketShowThreadStop = false;
}

void TFormMain::StopAlarmSignal()
{
    if (AlarmSoundType > 0 && AlarmSignalSound)
        AlarmSignalSound->stop();
    if (LMDTrayIcon1 && ctrlImageList)
        LMDTrayIcon1->setIcon(ctrlImageList->icon(AlarmScan::kTrayQuietImage));
}

void TFormMain::NotifyDueAlarms(bool restart)
{
    DbSession *db = LiveSession();
    const QDateTime now = AlarmNow();
    // A failed count counts as none.
    const int count = db ? AlarmScan::dueCount(*db, CurrentUID, now) : -1;
    if (count < 1) {
        if (TickerVisible()) {
            FormTicker->StopTicker();
            FormTicker->hide();
            StopAlarmSignal();
        } else if (AlarmSoundType == 2 && AlarmSignalSound) {
            // Nothing is left to handle: a sound played until handled ends.
            AlarmSignalSound->stop();
        }
        return;
    }
    if (LMDTrayIcon1 && ctrlImageList)
        LMDTrayIcon1->setIcon(ctrlImageList->icon(AlarmScan::kTrayAlarmImage));
    if (AlarmSignalSound) {
        if (AlarmSoundType == 1)
            AlarmSignalSound->play(false);
        else if (AlarmSoundType == 2)
            AlarmSignalSound->play(true);
    }
    if (EventsShowMethod == 1) {
        CurrentObjectGR = mmAlarms;
        RestoreFromTray();
        return;
    }
    if (!FormTicker)
        return;
    FormTicker->NewLinesPending = false;
    FormTicker->QueuedLines = AlarmScan::dueLines(*db, CurrentUID, now);
    if (!FormTicker->isVisible()) {
        FormTicker->show();
        FormTicker->StartTicker();
    } else if (restart) {
        FormTicker->StartTicker();
    } else {
        FormTicker->NewLinesPending = true;
    }
}
