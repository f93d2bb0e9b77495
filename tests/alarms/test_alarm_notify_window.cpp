// The announcing of due alarms by the main window: the tray icon, the sound (replaced by a recorder), the ticker
// window or the alarms page by the settings; the ticker's cycle, frame, placement and double click; the main
// timer starting the background pass on the second connection.
#include "AlarmScan.h"
#include "AlarmSound.h"
#include "Dbsqlwork2unit.h"
#include "ImageList.h"
#include "ListFixture.h"
#include "LocaleProvider.h"
#include "MainWindowFixture.h"
#include "Mainunit.h"
#include "SchemaFixture.h"
#include "SqlText.h"
#include "TestEnv.h"
#include "TickerForm.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

using namespace ListFixture;
using SqlText::sql;

namespace {

// Drives a real main window at a fixed noon, 2026-12-20 12:00, so that an alarm inserted for 11:59
// is due. Alarms go into the database as rows, NotifyDueAlarms reads them and passes their lines
// to the ticker, or opens the alarms page, while a recorder keeps the sound calls. No test waits
// for a timer: the timer methods of the ticker and the window are called by hand, so elapsed time
// is a number of calls. Fixture helpers build the expected ticker line and compare the tray image.
// Tests clear the recorder before the step they judge, because earlier steps may also start or
// stop the sound.
const QDateTime kNow(QDate(2026, 12, 20), QTime(12, 0, 0));

// Stands in for the player and keeps play and stop in one list, so a comparison with the list
// checks order and number of calls as well as the looping flag.
struct RecordedSound : TAlarmSignalSound {
    QStringList calls;
    void play(bool loop) override { calls << (loop ? "loop" : "once"); }
    void stop() override { calls << "stop"; }
};

class NotifyWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LocaleProvider::setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
        TestEnv::resetBoxes();
        TestEnv::resetDialogs();
        // The clock and the recorder are set before a test first calls NotifyDueAlarms; otherwise
        // due times would be judged against another clock and the calls would go to another sound
        // object.
        w = MainWindowFixture::make(ListFixture::session());
        w->AlarmClock = [] { return kNow; };
        sound = std::make_shared<RecordedSound>();
        w->AlarmSignalSound = sound;
        w->AlarmSoundType = 1;
        w->EventsShowMethod = 0;
        ticker = w->FormTicker;
        ASSERT_NE(ticker, nullptr);
        ASSERT_NE(w->LMDTrayIcon1, nullptr);
    }
    void TearDown() override
    {
        TestEnv::resetDialogs();
        w.reset();
    }
    DbSession &db() { return *w->Session; }
    // Inserts an unhandled alarm of task 1. The ASSERT needs a void function and leaves only this
    // helper, so a failed insert does not stop the calling test at once; the default time lies one
    // minute before kNow.
    void due(int taid, const QString &msg, const QString &time = "11:59:00", int uid = 0)
    {
        ASSERT_TRUE(db().Exec(sql(u"insert into task_alarms (objgr,tskid,grid,uid,taid,taevent,tadate,tatime,taaction,"
                                  u"tastatus,tamsg,talastmodifyed,tadeleted) values (0,%1,0,%2,%3,0,'2026-12-20',%4,0,0,"
                                  u"%5,'20200101000000',0)",
                                  {tsk(1), uid, taid, time, msg})));
    }
    // Ticker text of one alarm: 0, the task id, the alarm number, a dash, the date and the time,
    // then the message without a space. Alarm 2 "call back" gives 0, tsk(1), then
    // "2-20/12/202611:59call back". The date order relies on the British locale set in SetUp, and
    // seconds are not shown.
    QString line(int taid, const QString &msg, const QString &time = "11:59")
    {
        return "0" + tsk(1) + QString::number(taid) + "-20/12/2026" + time + msg;
    }
    // Compares the rendered pixels, as an icon does not tell which list image it came from.
    bool trayShows(int image)
    {
        return w->LMDTrayIcon1->icon().pixmap(16, 16).toImage() == w->ctrlImageList->pixmap(image).toImage();
    }
    // Ticks until the ticker wraps to its header (bounded).
    void tickToWrap()
    {
        for (int i = 0; i < 5000; ++i) {
            ticker->TimerTimer();
            if (ticker->NextLineIndex == 1 && ticker->ScrollOffset == 1)
                return;
        }
        FAIL() << "no wrap";
    }
    std::unique_ptr<TFormMain> w;
    std::shared_ptr<RecordedSound> sound;
    TFormTicker *ticker = nullptr;
};

} // namespace

TEST_F(NotifyWindowTest, SettingsChooseTheSoundAndTheTickerOrThePage)
{
    due(2, "call back");
    const struct {
        int soundType, showMethod;
        QStringList calls;
    } cases[] = {
        {0, 0, {}}, {1, 0, {"once"}}, {2, 0, {"loop"}}, {1, 1, {"once"}}, {7, 0, {}},
    };
    for (const auto &c : cases) {
        // Two digits name the failing case: sound type 1 with show method 1 is traced as 11.
        SCOPED_TRACE(c.soundType * 10 + c.showMethod);
        // Undoes what the case before left: a looping sound, a running ticker or a shown window.
        // The recorder is cleared after StopAlarmSignal, since that call can itself record a stop.
        w->StopAlarmSignal();
        ticker->StopTicker();
        ticker->hide();
        w->hide();
        w->WindowHidden = true;
        w->CurrentObjectGR = mmTasks;
        sound->calls.clear();
        w->AlarmSoundType = c.soundType;
        w->EventsShowMethod = c.showMethod;
        w->NotifyDueAlarms(false);
        EXPECT_TRUE(trayShows(AlarmScan::kTrayAlarmImage));
        EXPECT_EQ(sound->calls, c.calls);
        if (c.showMethod == 1) {
            EXPECT_FALSE(ticker->isVisible());
            EXPECT_EQ(w->CurrentObjectGR, mmAlarms);
            EXPECT_TRUE(w->isVisible());
            EXPECT_FALSE(w->WindowHidden);
        } else {
            EXPECT_TRUE(ticker->isVisible());
            EXPECT_TRUE(ticker->Timer->isActive());
            // The header holds the number of alarm lines between L258 and L259, so one due alarm
            // gives L2581L259 followed by its own line.
            EXPECT_EQ(ticker->TickerLines, (QStringList{"L2581L259", line(2, "call back")}));
            EXPECT_FALSE(w->isVisible());
        }
    }
    // The alarm command's quiet state.
    sound->calls.clear();
    // The table ends with sound type 7, which plays nothing, so the looping type is set again
    // before a stop is expected.
    w->AlarmSoundType = 2;
    w->StopAlarmSignal();
    EXPECT_EQ(sound->calls, QStringList{"stop"});
    EXPECT_TRUE(trayShows(AlarmScan::kTrayQuietImage));
    // With the check switched off the timer never announces.
    w->TimerScanAlarmsUpdateEnabled = w->TimerAlarmsUpdateEnabled = 0;
    w->TimerNetworkUpdateEnabled = w->TimerDesktopUpdateEnabled = 0;
    ticker->hide();
    sound->calls.clear();
    w->ArmTimerMain();
    // At 20 s a tick, 40 ticks stand for 800 s, well beyond the 18th tick at which the enabled
    // check announces in the last test.
    for (int i = 0; i < 40; ++i)
        w->TimerMainTimer();
    EXPECT_TRUE(sound->calls.isEmpty());
    EXPECT_FALSE(ticker->isVisible());
}

TEST_F(NotifyWindowTest, NothingDueHidesTheTickerAndStopsALoopingSound)
{
    due(2, "call back");
    w->AlarmSoundType = 2;
    w->NotifyDueAlarms(false);
    ASSERT_TRUE(ticker->isVisible());
    // A viewed alarm is no longer due, so the next call finds nothing although the row is still
    // there.
    ASSERT_TRUE(db().Exec("update task_alarms set taviewed=1"));
    sound->calls.clear();
    w->NotifyDueAlarms(false);
    EXPECT_FALSE(ticker->isVisible());
    EXPECT_FALSE(ticker->Timer->isActive());
    EXPECT_TRUE(trayShows(AlarmScan::kTrayQuietImage));
    EXPECT_EQ(sound->calls, QStringList{"stop"});

    // Announced by the page: the ticker is hidden, and the loop ends once nothing is due any more; the tray
    // icon stays until an alarm command.
    ASSERT_TRUE(db().Exec("update task_alarms set taviewed=0"));
    w->EventsShowMethod = 1;
    w->NotifyDueAlarms(false);
    ASSERT_TRUE(db().Exec("update task_alarms set taviewed=1"));
    // Drops the "loop" recorded by the page announcement, so that the one stop expected below
    // belongs to the next call.
    sound->calls.clear();
    w->NotifyDueAlarms(false);
    EXPECT_EQ(sound->calls, QStringList{"stop"});
    EXPECT_TRUE(trayShows(AlarmScan::kTrayAlarmImage));
}

TEST_F(NotifyWindowTest, NewAlarmsWaitForTheCycleUnlessARestartIsAsked)
{
    due(2, "first");
    w->NotifyDueAlarms(false);
    ASSERT_EQ(ticker->TickerLines.size(), 2);
    due(3, "second", "11:59:30");
    w->NotifyDueAlarms(false);
    EXPECT_TRUE(ticker->NewLinesPending);
    // The queue holds alarm lines without a header, here both alarms; TickerLines counts the
    // header too, so its 2 are the header and the first alarm. After the wrap it becomes 3.
    EXPECT_EQ(ticker->QueuedLines.size(), 2);
    EXPECT_EQ(ticker->TickerLines.size(), 2) << "the shown cycle runs on";
    tickToWrap();
    EXPECT_EQ(ticker->TickerLines.value(0), "L2582L259");
    EXPECT_EQ(ticker->TickerLines.size(), 3);
    EXPECT_FALSE(ticker->NewLinesPending);
    EXPECT_TRUE(ticker->QueuedLines.isEmpty());

    due(4, "third", "11:59:40");
    // True restarts the cycle at once: the new lines are taken over without a tick, and offset 0
    // shows that nothing of the header has been drawn yet.
    w->NotifyDueAlarms(true);
    EXPECT_EQ(ticker->TickerLines.value(0), "L2583L259");
    EXPECT_EQ(ticker->NextLineIndex, 1);
    EXPECT_EQ(ticker->ScrollOffset, 0);
}

TEST_F(NotifyWindowTest, TickerScrollsTheHeaderOutAndIsPlacedInTheWorkArea)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The strip is 400 by 32, so 410 and 42 leave 10 pixels to the right and bottom edges. In an
    // area of 1920 by 1080 starting at 0,0 the corner is 1510,1038.
    const QPoint corner(area.left() + area.width() - 410, area.top() + area.height() - 42);
    // Filling the queue directly keeps the database out of this test; StartTicker takes the three
    // lines over, puts the header before them and empties the queue.
    ticker->QueuedLines = QStringList{line(1, "a"), line(2, "End :: 1. b"), line(3, "c")};
    w->FormTickerLeftPosition = 20;
    w->FormTickerTopPosition = 30;
    ticker->show();
    ticker->StartTicker();
    EXPECT_EQ(ticker->pos(), QPoint(20, 30));
    EXPECT_EQ(ticker->TickerLines.value(0), "L2583L259");
    EXPECT_TRUE(ticker->QueuedLines.isEmpty());
    EXPECT_TRUE(ticker->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(ticker->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(ticker->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_NEAR(ticker->windowOpacity(), 0.5, 0.01);
    EXPECT_EQ(ticker->size(), QSize(400, 32));

    ticker->TimerTimer();
    EXPECT_EQ(ticker->FrameBitmap, ticker->CurrentLineBitmap) << "the header, whole";
    const QImage &head = ticker->CurrentLineBitmap;
    EXPECT_EQ(head.pixelColor(0, 5), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(head.pixelColor(1, 5), QColor(Qt::black));
    EXPECT_EQ(head.pixelColor(2, 5), QColor(Qt::white));
    EXPECT_EQ(head.pixelColor(3, 5), QColor(0x80, 0x80, 0x80));
    // Finds the outermost columns that are not black, starting at 4 to pass the border columns
    // checked above; their middle must lie within 4 pixels of the strip's centre.
    int first = -1, last = -1;
    for (int x = 4; x < 400; ++x)
        for (int y = 0; y < 32; ++y)
            if (head.pixelColor(x, y) != QColor(Qt::black)) {
                if (first < 0)
                    first = x;
                last = x;
            }
    ASSERT_GE(first, 0);
    EXPECT_NEAR((first + last) / 2, 200, 4) << "centred";
    for (int i = 0; i < 10; ++i)
        ticker->TimerTimer();
    // Eleven ticks have drawn offsets 0 to 10, so the offset is already 11 while the frame shows
    // the header moved by 10: its last 390 columns, then the first 10 of the next line.
    EXPECT_EQ(ticker->ScrollOffset, 11);
    EXPECT_EQ(ticker->FrameBitmap.copy(0, 0, 390, 32), ticker->CurrentLineBitmap.copy(10, 0, 390, 32));
    EXPECT_EQ(ticker->FrameBitmap.copy(390, 0, 10, 32), ticker->NextLineBitmap.copy(0, 0, 10, 32));

    // A stored place that puts the strip partly outside goes to the corner.
    for (QPoint stored : {QPoint(area.width() - 399, 30), QPoint(20, area.height() - 31), QPoint(-1, 30)}) {
        // Each place is one pixel too far, for an area starting at 0,0: width - 399 + 400 ends at
        // width + 1, height - 31 + 32 at height + 1, and -1 begins left of the area.
        w->FormTickerLeftPosition = stored.x();
        w->FormTickerTopPosition = stored.y();
        ticker->StartTicker();
        EXPECT_EQ(ticker->pos(), corner) << stored.x() << "," << stored.y();
    }
    // The real exit keeps the strip's place.
    ticker->move(55, 66);
    w->StoreTickerPosition();
    EXPECT_EQ(w->FormTickerLeftPosition, 55);
    EXPECT_EQ(w->FormTickerTopPosition, 66);
}

TEST_F(NotifyWindowTest, DoubleClickMarksTheAlarmAndOpensItsObject)
{
    for (int off : {1, 0}) {
        SCOPED_TRACE(off);
        // Removes the alarm of the previous round, which is marked as viewed, so that number 2 can
        // be inserted again as a due one.
        ASSERT_TRUE(db().Exec("delete from task_alarms where taid>1"));
        due(2, "open me");
        w->EventsOffAfterGotoObject = off;
        w->AlarmSoundType = 2;
        w->NotifyDueAlarms(false);
        ASSERT_TRUE(ticker->isVisible());
        ticker->TimerTimer(); // the header is shown, line 1 comes in
        sound->calls.clear();
        ticker->move(40, 50);
        ticker->FormDblClick(10); // over the header: the first alarm line
        // The status column takes the value of the setting, while the viewed mark is set in both
        // rounds, so the alarm stops being due even with 0. The modification stamp is kNow, from
        // the window's clock.
        EXPECT_EQ(SchemaFixture::rows(db(), "select tastatus,taviewed,talastmodifyed from task_alarms where taid=2"),
                  QStringList{QString("%1|1|20261220120000").arg(off)});
        EXPECT_EQ(w->LastTskID[0], tsk(1));
        EXPECT_EQ(w->LastTFID[0], kA);
        EXPECT_TRUE(w->isVisible());
        EXPECT_FALSE(ticker->isVisible()) << "it was the last due alarm";
        EXPECT_TRUE(trayShows(AlarmScan::kTrayQuietImage));
        EXPECT_TRUE(sound->calls.contains("stop"));
        EXPECT_EQ(w->FormTickerLeftPosition, 40);
        EXPECT_EQ(w->FormTickerTopPosition, 50);
    }

    // A ticker without alarm lines (its line query failed) opens the alarms page instead.
    w->hide();
    w->WindowHidden = true;
    ticker->QueuedLines.clear();
    ticker->show();
    ticker->StartTicker();
    ticker->FormDblClick(10);
    EXPECT_EQ(w->CurrentObjectGR, mmAlarms);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(ticker->isVisible());
    EXPECT_FALSE(ticker->Timer->isActive());
}

TEST_F(NotifyWindowTest, MainTimerRunsThePassAndTheCheckAnnouncesItsAlarm)
{
    // The pass works on the second connection, so it is reopened on the database of the test's
    // session; otherwise the rows read below would not show its work.
    w->SecondDB->Close();
    w->SecondDB->SetParams(QString(), "root", QString(), db().DBName);
    ASSERT_TRUE(w->SecondDB->Connect());
    // The pass has a clock of its own; setting AlarmClock alone would not fix the time it works
    // with.
    w->PassClock = [] { return kNow; };
    w->TimerAlarmsUpdateEnabled = w->TimerScanAlarmsUpdateEnabled = 1;
    w->TimerNetworkUpdateEnabled = w->TimerDesktopUpdateEnabled = 0;
    w->ArmTimerMain();
    for (int i = 0; i < 14; ++i)
        w->TimerMainTimer();
    EXPECT_EQ(w->TicketShowThread, nullptr);
    w->TimerMainTimer(); // the 15th tick: 300 s
    // The pointer is kept because the window's field is cleared by hand below. No events are
    // processed before the wait, so the finished thread has not yet freed itself.
    QThread *pass = w->TicketShowThread;
    ASSERT_NE(pass, nullptr);
    ASSERT_TRUE(pass->wait(30000));
    EXPECT_FALSE(w->TicketShowThreadBusy);
    EXPECT_EQ(SchemaFixture::rows(db(), sql(u"select tskstatusid,tsklmuid from task_tasks where tskid=%1", {tsk(4)})),
              QStringList{kExec + "|0"});

    // A request while a pass runs is dropped.
    w->TicketShowThread = nullptr;
    w->TicketShowThreadBusy = true;
    w->StartAlarmScanThread();
    EXPECT_EQ(w->TicketShowThread, nullptr);
    w->TicketShowThreadBusy = false;

    // The check on the 18th tick announces the pass's alarm.
    ASSERT_FALSE(ticker->isVisible());
    // Ticks 16 to 18 bring the time to 360 s, one minute after the pass began.
    for (int i = 0; i < 3; ++i)
        w->TimerMainTimer();
    ASSERT_TRUE(ticker->isVisible());
    // The task is past its planned end as well: the same pass also wrote its end alarm.
    EXPECT_EQ(ticker->TickerLines.value(0), "L2582L259");
    EXPECT_TRUE(ticker->TickerLines.contains("0" + tsk(4) + "0-20/12/202611:59Start :: 1. delta"));
    EXPECT_TRUE(ticker->TickerLines.contains("0" + tsk(4) + "1-20/12/202611:59End :: 1. delta"));

    // Closing the connection waits for a running pass, which ends after its task.
    w->StartAlarmScanThread();
    ASSERT_NE(w->TicketShowThread, nullptr);
    // Returns with the busy and stop flags down and the thread pointer cleared, so a later pass
    // can start normally.
    w->WaitBackgroundPassIdle();
    EXPECT_FALSE(w->TicketShowThreadBusy);
    EXPECT_FALSE(w->TicketShowThreadStop);
    EXPECT_EQ(w->TicketShowThread, nullptr);
    QCoreApplication::processEvents(); // the finished thread frees itself
}
