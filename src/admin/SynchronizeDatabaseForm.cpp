/*
 * Runs a synchronisation of two databases and shows its two phases, the merge in the upper half of
 * the window and the copy in the lower. SetMode comes first and decides whether the user picks the
 * other database or SlaveDBName names it. Button1Click then gathers the connection parameters and
 * calls run, which opens both connections and passes the callbacks of progress to
 * DbSync::synchronize. Those callbacks write the counters into the panes and bars and repaint the
 * window while the run keeps the calling thread busy. The outcome stays in LastResult for whoever
 * started the run.
 */
#include "SynchronizeDatabaseForm.h"

#include "ImportExportDatabaseForm.h"
#include "Mainunit.h"
#include "MsgDlg.h"
#include "SelectDatabaseForm.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Gives an empty text while there is no main window, so the form can be built without one.
QString lang(int n) { return FormMain ? FormMain->Lang(n) : QString(); }

QLabel *pane(QWidget *parent, const char *name)
{
    auto *l = new QLabel(QStringLiteral("0"), parent);
    l->setObjectName(QLatin1String(name));
    l->setFrameShape(QFrame::StyledPanel);
    l->setMinimumWidth(70);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

QLabel *label(QWidget *parent, const char *name, int line)
{
    auto *l = new QLabel(lang(line), parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QProgressBar *bar(QWidget *parent, const char *name)
{
    auto *b = new QProgressBar(parent);
    b->setObjectName(QLatin1String(name));
    b->setRange(0, 100);
    b->setValue(0);
    return b;
}

// A negative line number makes a box without a title.
QGroupBox *group(QWidget *parent, const char *name, int line)
{
    auto *g = new QGroupBox(line >= 0 ? lang(line) : QString(), parent);
    g->setObjectName(QLatin1String(name));
    return g;
}

// A total of zero gives 0 instead of a division by zero, and the cap holds when more rows are done
// than were announced. For example 45 of 60 gives 4500 / 60 = 75, and 130 of 120 gives 108, shown
// as 100.
int percent(qint64 done, qint64 total) { return total > 0 ? int(qMin<qint64>(100, done * 100 / total)) : 0; }
} // namespace

TSynchronizeDatabaseForm::TSynchronizeDatabaseForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("SynchronizeDatabaseForm"));
    // No close box: only "Close" leaves.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(lang(1603));
    auto *top = new QVBoxLayout(this);

    // The upper half belongs to phase 1. RzGroupBox2 follows the current table: panes 1 and 2 show
    // rows done and rows in the table, 3 the updated and 4 the added ones. RzGroupBox3 repeats
    // this for the whole phase with panes 5 to 8.
    RzGroupBox1 = group(this, "RzGroupBox1", 1604);
    auto *p1 = new QVBoxLayout(RzGroupBox1);
    RzGroupBox2 = group(RzGroupBox1, "RzGroupBox2", 2391);
    auto *g2 = new QGridLayout(RzGroupBox2);
    RzProgressBar1 = bar(RzGroupBox2, "RzProgressBar1");
    RzLabel1 = label(RzGroupBox2, "RzLabel1", 2393);
    RzStatusPane1 = pane(RzGroupBox2, "RzStatusPane1");
    RzStatusPane2 = pane(RzGroupBox2, "RzStatusPane2");
    RzLabel2 = label(RzGroupBox2, "RzLabel2", 1608);
    RzStatusPane3 = pane(RzGroupBox2, "RzStatusPane3");
    RzLabel3 = label(RzGroupBox2, "RzLabel3", 1609);
    RzStatusPane4 = pane(RzGroupBox2, "RzStatusPane4");
    g2->addWidget(RzProgressBar1, 0, 0, 1, 3);
    g2->addWidget(RzLabel1, 1, 0);
    g2->addWidget(RzStatusPane1, 1, 1);
    g2->addWidget(RzStatusPane2, 1, 2);
    g2->addWidget(RzLabel2, 2, 0);
    g2->addWidget(RzStatusPane3, 2, 1);
    g2->addWidget(RzLabel3, 3, 0);
    g2->addWidget(RzStatusPane4, 3, 1);
    p1->addWidget(RzGroupBox2);
    RzGroupBox3 = group(RzGroupBox1, "RzGroupBox3", 2392);
    auto *g3 = new QGridLayout(RzGroupBox3);
    RzProgressBar2 = bar(RzGroupBox3, "RzProgressBar2");
    RzLabel4 = label(RzGroupBox3, "RzLabel4", 2393);
    RzStatusPane5 = pane(RzGroupBox3, "RzStatusPane5");
    RzStatusPane6 = pane(RzGroupBox3, "RzStatusPane6");
    RzLabel5 = label(RzGroupBox3, "RzLabel5", 1608);
    RzStatusPane7 = pane(RzGroupBox3, "RzStatusPane7");
    RzLabel6 = label(RzGroupBox3, "RzLabel6", 1609);
    RzStatusPane8 = pane(RzGroupBox3, "RzStatusPane8");
    g3->addWidget(RzProgressBar2, 0, 0, 1, 3);
    g3->addWidget(RzLabel4, 1, 0);
    g3->addWidget(RzStatusPane5, 1, 1);
    g3->addWidget(RzStatusPane6, 1, 2);
    g3->addWidget(RzLabel5, 2, 0);
    g3->addWidget(RzStatusPane7, 2, 1);
    g3->addWidget(RzLabel6, 3, 0);
    g3->addWidget(RzStatusPane8, 3, 1);
    p1->addWidget(RzGroupBox3);
    top->addWidget(RzGroupBox1);

    // The lower half belongs to the copy phase, which shows no updated or added rows: panes 9 and
    // 10 count the current table, 13 and 14 the whole phase.
    RzGroupBox4 = group(this, "RzGroupBox4", 1605);
    auto *p2 = new QVBoxLayout(RzGroupBox4);
    RzGroupBox5 = group(RzGroupBox4, "RzGroupBox5", 2391);
    auto *g5 = new QGridLayout(RzGroupBox5);
    RzProgressBar3 = bar(RzGroupBox5, "RzProgressBar3");
    RzLabel7 = label(RzGroupBox5, "RzLabel7", 2393);
    RzStatusPane9 = pane(RzGroupBox5, "RzStatusPane9");
    RzStatusPane10 = pane(RzGroupBox5, "RzStatusPane10");
    g5->addWidget(RzProgressBar3, 0, 0, 1, 3);
    g5->addWidget(RzLabel7, 1, 0);
    g5->addWidget(RzStatusPane9, 1, 1);
    g5->addWidget(RzStatusPane10, 1, 2);
    p2->addWidget(RzGroupBox5);
    RzGroupBox6 = group(RzGroupBox4, "RzGroupBox6", 2392);
    auto *g6 = new QGridLayout(RzGroupBox6);
    RzProgressBar4 = bar(RzGroupBox6, "RzProgressBar4");
    RzLabel10 = label(RzGroupBox6, "RzLabel10", 2393);
    RzStatusPane13 = pane(RzGroupBox6, "RzStatusPane13");
    RzStatusPane14 = pane(RzGroupBox6, "RzStatusPane14");
    g6->addWidget(RzProgressBar4, 0, 0, 1, 3);
    g6->addWidget(RzLabel10, 1, 0);
    g6->addWidget(RzStatusPane13, 1, 1);
    g6->addWidget(RzStatusPane14, 1, 2);
    p2->addWidget(RzGroupBox6);
    top->addWidget(RzGroupBox4);

    auto *buttons = new QHBoxLayout;
    Button1 = new QPushButton(lang(2390), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(lang(2310), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    top->addLayout(buttons);
    // The layout holds the window at the size its contents ask for, so the user cannot resize it.
    top->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(460);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

TSynchronizeDatabaseForm::~TSynchronizeDatabaseForm() = default;

// QDialog sends Escape and close requests here. Because this override does nothing, Button2Click
// has to leave through accept.
void TSynchronizeDatabaseForm::reject()
{
    // Neither Escape nor a close box ends the window.
}

// Called from the progress callbacks in the middle of a run. Events other than user input, such as
// timers and repaints, are still delivered here, so other code can run between two steps of the
// synchronisation.
void TSynchronizeDatabaseForm::refresh()
{
    // The display repaints; the user's input waits until the run is over.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Puts back the neutral titles of the two table boxes as well, because a run replaces them with
// table captions. The titles of the outer boxes belong to SetMode and stay.
void TSynchronizeDatabaseForm::resetDisplay()
{
    RzGroupBox2->setTitle(lang(2391));
    RzGroupBox5->setTitle(lang(2391));
    for (QProgressBar *b : {RzProgressBar1, RzProgressBar2, RzProgressBar3, RzProgressBar4})
        b->setValue(0);
    for (QLabel *l : {RzStatusPane1, RzStatusPane2, RzStatusPane3, RzStatusPane4, RzStatusPane5, RzStatusPane6,
                      RzStatusPane7, RzStatusPane8, RzStatusPane9, RzStatusPane10, RzStatusPane13, RzStatusPane14})
        l->setText(QStringLiteral("0"));
}

// Call this before Button1Click, which branches on Mode. It also enables Button1 again, which a
// successful run leaves disabled. A mode other than 0 and 1 is stored, but keeps the captions,
// buttons and window flags of the mode before.
void TSynchronizeDatabaseForm::SetMode(int mode)
{
    Mode = mode;
    resetDisplay();
    Button1->setEnabled(true);
    if (mode == 0) {
        setWindowTitle(lang(1603));
        RzGroupBox1->setTitle(lang(1604));
        RzGroupBox4->setTitle(lang(1605));
        Button1->setVisible(true);
        Button2->setVisible(true);
        setWindowFlag(Qt::WindowStaysOnTopHint, false);
    } else if (mode == 1) {
        setWindowTitle(lang(2381));
        RzGroupBox1->setTitle(lang(1606));
        RzGroupBox4->setTitle(lang(1607));
        Button1->setVisible(false);
        Button2->setVisible(false);
        // Changing a window flag makes Qt hide a visible window, so the caller has to show the
        // form after SetMode, not before it.
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
    }
}

// Builds the callbacks that DbSync calls during the run. They hold a pointer to this form, so the
// form must outlive the run. Each one ends with refresh, without which the window would not
// repaint until the run is over.
DbSync::Progress TSynchronizeDatabaseForm::progress()
{
    DbSync::Progress p;
    // The same entry number means different tables in the two phases, so the phase must pick the
    // list before the entry indexes it.
    auto caption = [](const DbSync::Counters &c) {
        return lang(c.phase == 1 ? DbSync::mergeList()[size_t(c.entry)].captionLine
                                 : DbSync::copyList()[size_t(c.entry)].captionLine);
    };
    // The total counts one phase, not the whole run, so the done count starts again at 0 with it.
    p.total = [this](const DbSync::Counters &c) {
        TotalRecords = c.total;
        DoneRecords = 0;
        (c.phase == 1 ? RzStatusPane6 : RzStatusPane14)->setText(QString::number(c.total));
        refresh();
    };
    // Only the panes and the bar of the current table start over here; those of the whole phase
    // keep growing across tables.
    p.tableStart = [this, caption](const DbSync::Counters &c) {
        if (c.phase == 1) {
            RzGroupBox2->setTitle(caption(c));
            RzProgressBar1->setValue(0);
            RzStatusPane2->setText(QString::number(c.tableRows));
            for (QLabel *l : {RzStatusPane1, RzStatusPane3, RzStatusPane4})
                l->setText(QStringLiteral("0"));
        } else {
            RzGroupBox5->setTitle(caption(c));
            RzProgressBar3->setValue(0);
            RzStatusPane9->setText(QStringLiteral("0"));
            RzStatusPane10->setText(QString::number(c.tableRows));
        }
        refresh();
    };
    // The counters arrive as running sums, tableDone within the table and done within the phase,
    // so they are shown as they are and nothing is added up here.
    p.rows = [this](const DbSync::Counters &c) {
        DoneRecords = c.done;
        if (c.phase == 1) {
            UpdatedRecords = c.updated;
            AddedRecords = c.added;
            RzStatusPane1->setText(QString::number(c.tableDone));
            RzStatusPane3->setText(QString::number(c.tableUpdated));
            RzStatusPane4->setText(QString::number(c.tableAdded));
            RzProgressBar1->setValue(percent(c.tableDone, c.tableRows));
            RzStatusPane5->setText(QString::number(c.done));
            RzStatusPane7->setText(QString::number(c.updated));
            RzStatusPane8->setText(QString::number(c.added));
            RzProgressBar2->setValue(percent(c.done, c.total));
        } else {
            RzStatusPane9->setText(QString::number(c.tableDone));
            // An empty table counts as finished in the copy phase and fills the bar, where percent
            // alone would give 0.
            RzProgressBar3->setValue(c.tableRows > 0 ? percent(c.tableDone, c.tableRows) : 100);
            RzStatusPane13->setText(QString::number(c.done));
            RzProgressBar4->setValue(percent(c.done, c.total));
        }
        refresh();
    };
    // Writes the final sums of the phase once more, then clears the panes of the last table and
    // fills its bar, so that no single table seems to be still in work.
    p.phaseDone = [this](const DbSync::Counters &c) {
        if (c.phase == 1) {
            UpdatedRecords = c.updated;
            AddedRecords = c.added;
            RzStatusPane5->setText(QString::number(c.done));
            RzStatusPane7->setText(QString::number(c.updated));
            RzStatusPane8->setText(QString::number(c.added));
            RzGroupBox2->setTitle(lang(1610));
            RzProgressBar1->setValue(100);
            for (QLabel *l : {RzStatusPane1, RzStatusPane2, RzStatusPane3, RzStatusPane4})
                l->setText(QStringLiteral("0"));
        } else {
            RzStatusPane13->setText(QString::number(c.done));
            RzGroupBox5->setTitle(lang(1611));
            RzProgressBar3->setValue(100);
            RzStatusPane9->setText(QStringLiteral("0"));
            RzStatusPane10->setText(QStringLiteral("0"));
        }
        refresh();
    };
    return p;
}

// Returns true only when the synchronisation succeeded; a failure has already been shown to the
// user by then. The order of the arguments matters, as DbSync treats master and slave differently.
bool TSynchronizeDatabaseForm::run(const DbTransfer::Params &master, const DbTransfer::Params &slave)
{
    MasterDB = std::make_unique<DbTransfer::Connection>();
    SlaveDB = std::make_unique<DbTransfer::Connection>();
    // Each connection is paired with its parameters so that the message can name the database that
    // failed to open. If the master fails, the slave is not tried.
    for (auto [c, p] : {std::pair{MasterDB.get(), &master}, std::pair{SlaveDB.get(), &slave}})
        if (!c->open(*p)) {
            // Nothing is written to either database.
            LastResult = DbSync::Result();
            // DbSync has not run at this point, so the error is set by hand; otherwise a caller
            // reading LastResult would take the run for a good one.
            LastResult.error = DbSync::Error::Server;
            LastResult.detail = c->lastError();
            MsgDlg::show(lang(1544).replace(QStringLiteral("%1"), p->database), lang(1630), MsgDlg::Ok, MsgDlg::Error);
            MasterDB.reset();
            SlaveDB.reset();
            return false;
        }
    // The background pass must not wait for the run's locks on the one database thread.
    FormMain->WaitBackgroundPassIdle();
    // Fourteen digits from the year down to the second, so that later stamps also sort later as
    // text.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    LastResult = DbSync::synchronize(*MasterDB, *SlaveDB, stamp, progress(), TestHooks);
    // Copied for failed runs too, since rows may have been written before the error came.
    UpdatedRecords = LastResult.updated;
    AddedRecords = LastResult.added;
    // Both connections are released before any message box opens, so none stays open while a
    // message waits for the user.
    SlaveDB.reset();
    MasterDB.reset();
    const DbSync::Result &r = LastResult;
    // The trace gets the full description whatever the error, while the user gets a text chosen by
    // its kind. Kinds without a text of their own fall to the default, which shows the
    // description.
    if (!r.ok()) {
        FormMain->WriteTrace(QStringLiteral("Synchronisation failed: ") + r.describe());
        using E = DbSync::Error;
        switch (r.error) {
        case E::SameDatabase: MsgDlg::show(lang(1560), lang(1630), MsgDlg::Ok, MsgDlg::Error); break;
        case E::Busy: MsgDlg::show(lang(1627), lang(1630), MsgDlg::Ok, MsgDlg::Error); break;
        case E::UserConflict:
            MsgDlg::show(lang(1628).replace(QStringLiteral("%1"), r.userConflicts.join(QStringLiteral(", "))),
                         lang(1630), MsgDlg::Ok, MsgDlg::Error);
            break;
        case E::CopyBack:
            MsgDlg::show(lang(1626).replace(QStringLiteral("%1"), r.detail), lang(1630), MsgDlg::Ok, MsgDlg::Error);
            break;
        default:
            MsgDlg::show(lang(1625).replace(QStringLiteral("%1"), r.describe()), lang(1630), MsgDlg::Ok,
                         MsgDlg::Error);
            break;
        }
        return false;
    }
    // Alarm conflicts do not make the run fail: the user is informed and the result is still true.
    if (!r.alarmConflicts.isEmpty())
        MsgDlg::show(lang(1629).replace(QStringLiteral("%1"), r.alarmConflicts.join(QStringLiteral(", "))), lang(1630),
                     MsgDlg::Ok, MsgDlg::Information);
    return true;
}

// Serves the button in mode 0 and is called directly by the archive synchronisation in mode 1. It
// returns when the run is over, so such a caller can read LastResult at once.
void TSynchronizeDatabaseForm::Button1Click()
{
    // The chooser and refresh both process events, so a second call could arrive during a run; it
    // is dropped here.
    if (Running || !FormMain)
        return;
    Running = true;
    RunStarted = false;
    // Cleared before the chooser opens: if the user cancels, RunStarted stays false and no result
    // of an earlier run is left to be read.
    LastResult = DbSync::Result();
    // In mode 1 the buttons are hidden and the calling form has already paused the main timer, so
    // both are left alone.
    if (Mode == 0) {
        Button1->setEnabled(false);
        Button2->setEnabled(false);
        FormMain->PauseTimerMain();
    }
    resetDisplay();
    DbTransfer::Params current;
    current.host = FormMain->HostName;
    current.user = FormMain->DBUser;
    current.password = FormMain->DBPwd;
    current.database = FormMain->DBName;
    bool ok = false;
    if (Mode == 0) {
        TFormSelectConnectToDatabase *chooser = FormMain->chooserForm();
        chooser->LoadServerList(0);
        if (MsgDlg::execDialog(chooser) == QDialog::Accepted) {
            RunStarted = true;
            DbTransfer::Params chosen;
            chosen.host = chooser->SelHost;
            chosen.user = chooser->SelUser;
            chosen.password = chooser->SelPassword;
            chosen.database = chooser->SelDatabase;
            chosen.port = chooser->SelPort;
            // The checked button makes the chosen database the master and the current one the
            // slave; unchecked, the roles are swapped.
            const bool chosenIsMaster = chooser->ToolButton1->isChecked();
            ok = run(chosenIsMaster ? chosen : current, chosenIsMaster ? current : chosen);
        }
    } else if (Mode == 1) {
        RunStarted = true;
        // The slave lies on the same server under the same login, so only the database name
        // differs. SlaveDBName must be set before the call.
        DbTransfer::Params slave = current;
        slave.database = SlaveDBName;
        ok = run(current, slave);
    }
    if (Mode == 0) {
        FormMain->ResumeTimerMain();
        // The current database may have taken rows even from a run that failed later.
        if (ok || LastResult.updated > 0 || LastResult.added > 0)
            FormMain->DBReloadNeeded = true;
        // After a success Button1 stays disabled until the next SetMode; after a failure or a
        // cancelled choice the user can try again at once.
        if (ok)
            FormMain->StartFlashWindow();
        else
            Button1->setEnabled(true);
        Button2->setEnabled(true);
    } else {
        // Without visible buttons the user could not close the window in this mode, so it goes
        // away by itself, whether the run succeeded or not.
        hide();
    }
    Running = false;
}

void TSynchronizeDatabaseForm::Button2Click()
{
    if (Running)
        return;
    // Ends the flashing that a successful run started.
    if (FormMain)
        FormMain->StopFlashWindow();
    accept();
}
