/*
 * Runs a synchronisation between a master and a slave database and shows its progress in two
 * phases, a merge and a copy back. SetMode prepares the window, then Button1Click collects the
 * connection parameters and calls run, which opens both connections and drives a DbSync::Run step
 * by step. The engine reports through the callbacks built by progress(), which write its counters
 * into the labels and bars. The outcome stays in LastResult, which run fills and Button1Click
 * reads afterwards to decide what the main window has to reload. Running guards against a second
 * start, and m_run is set only while a DbSync::Run exists.
 */
#include "SynchronizeDatabaseForm.h"

#include "ImportExportDatabaseForm.h"
#include "LangFile.h"
#include "Mainunit.h"
#include "MsgDlg.h"
#include "ProgressBoxes.h"
#include "SelectDatabaseForm.h"

#include <QCloseEvent>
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

using ProgressBoxes::pane;
using ProgressBoxes::percent;

QGroupBox *group(QWidget *parent, const char *name, int line)
{
    auto *g = new QGroupBox(lang(line), parent);
    g->setObjectName(QLatin1String(name));
    return g;
}
} // namespace

TSynchronizeDatabaseForm::TSynchronizeDatabaseForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("SynchronizeDatabaseForm"));
    // No close box: only "Close" leaves.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(lang(1603));
    auto *top = new QVBoxLayout(this);
    using ProgressBoxes::label;

    RzGroupBox1 = group(this, "RzGroupBox1", 1604);
    auto *p1 = new QVBoxLayout(RzGroupBox1);
    // Phase 1: a table and all tables, each with its rows done, updated and added.
    auto merged = [&](const char *name, int caption, const char *barName, const char *rowsLabel, const char *done,
                      const char *all, const char *updatedLabel, const char *updated, const char *addedLabel,
                      const char *added, QLabel *&labelRows, QLabel *&labelUpdated, QLabel *&labelAdded,
                      QLabel *&paneDone, QLabel *&paneAll, QLabel *&paneUpdated, QLabel *&paneAdded,
                      QProgressBar *&bar) {
        // The reference parameters receive the widgets that counters creates, so the callbacks of
        // progress() can later write to them through the members.
        const ProgressBoxes::Box b =
            ProgressBoxes::counters(RzGroupBox1, name, lang(caption), barName, rowsLabel, lang(2393), done, all);
        labelRows = b.label;
        paneDone = b.done;
        paneAll = b.all;
        bar = b.bar;
        labelUpdated = label(b.box, updatedLabel, lang(1608));
        paneUpdated = pane(b.box, updated);
        labelAdded = label(b.box, addedLabel, lang(1609));
        paneAdded = pane(b.box, added);
        ProgressBoxes::addRow(b, labelUpdated, paneUpdated);
        ProgressBoxes::addRow(b, labelAdded, paneAdded);
        p1->addWidget(b.box);
        return b.box;
    };
    // The first box counts the current table and the second the whole phase, in the same order:
    // panes 1 to 4 and 5 to 8 hold rows done, rows in all, updated and added.
    RzGroupBox2 = merged("RzGroupBox2", 2391, "RzProgressBar1", "RzLabel1", "RzStatusPane1", "RzStatusPane2",
                         "RzLabel2", "RzStatusPane3", "RzLabel3", "RzStatusPane4", RzLabel1, RzLabel2, RzLabel3,
                         RzStatusPane1, RzStatusPane2, RzStatusPane3, RzStatusPane4, RzProgressBar1);
    RzGroupBox3 = merged("RzGroupBox3", 2392, "RzProgressBar2", "RzLabel4", "RzStatusPane5", "RzStatusPane6",
                         "RzLabel5", "RzStatusPane7", "RzLabel6", "RzStatusPane8", RzLabel4, RzLabel5, RzLabel6,
                         RzStatusPane5, RzStatusPane6, RzStatusPane7, RzStatusPane8, RzProgressBar2);
    top->addWidget(RzGroupBox1);

    RzGroupBox4 = group(this, "RzGroupBox4", 1605);
    auto *p2 = new QVBoxLayout(RzGroupBox4);
    // Phase 2: a table and all tables, each with its rows copied.
    auto copied = [&](const char *name, int caption, const char *barName, const char *labelName, const char *done,
                      const char *all, QLabel *&l, QLabel *&paneDone, QLabel *&paneAll, QProgressBar *&bar) {
        const ProgressBoxes::Box b =
            ProgressBoxes::counters(RzGroupBox4, name, lang(caption), barName, labelName, lang(2393), done, all);
        l = b.label;
        paneDone = b.done;
        paneAll = b.all;
        bar = b.bar;
        p2->addWidget(b.box);
        return b.box;
    };
    // Pane numbers jump from 10 to 13 here, and resetDisplay lists the panes with the same gap; a
    // pane added here has to be added there too.
    RzGroupBox5 = copied("RzGroupBox5", 2391, "RzProgressBar3", "RzLabel7", "RzStatusPane9", "RzStatusPane10", RzLabel7,
                         RzStatusPane9, RzStatusPane10, RzProgressBar3);
    RzGroupBox6 = copied("RzGroupBox6", 2392, "RzProgressBar4", "RzLabel10", "RzStatusPane13", "RzStatusPane14",
                         RzLabel10, RzStatusPane13, RzStatusPane14, RzProgressBar4);
    top->addWidget(RzGroupBox4);

    top->addLayout(ProgressBoxes::startClose(this, Button1, Button2, lang(2390), lang(2310)));
    // The layout keeps the window at its size hint, so the user cannot resize it and it follows
    // its captions when they change.
    top->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(460);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

TSynchronizeDatabaseForm::~TSynchronizeDatabaseForm() = default;

void TSynchronizeDatabaseForm::reject()
{
    // Escape does not end the window; "Close" and the close box do, never during a run.
}

// The event is ignored so that Qt does not close the window by itself; the decision goes through
// Button2Click, which hands on whether a run is active.
void TSynchronizeDatabaseForm::closeEvent(QCloseEvent *e)
{
    e->ignore();
    Button2Click();
}

// Each callback of progress() ends with this call, after its labels and bars are set.
void TSynchronizeDatabaseForm::refresh() { ProgressBoxes::refresh(); }

// Puts back the general titles of the two table boxes, because a run replaces them first with
// table captions and then with the text for a finished phase.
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

// Mode 0 lets the user choose the other database and start the run; mode 1 hides both buttons, so
// the start has to come from code, and the window stays on top. Call it before showing the window:
// Qt hides a visible widget when its window flags change.
void TSynchronizeDatabaseForm::SetMode(int mode)
{
    Mode = mode;
    resetDisplay();
    // A successful run in mode 0 leaves this button disabled, so preparing the window again has to
    // enable it.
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
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
    }
}

// The callbacks capture this form, so the returned object must not be used after the form is gone.
// The counters they receive are written as they come, not added to what is shown, so a repeated
// call does no harm to the totals.
DbSync::Progress TSynchronizeDatabaseForm::progress()
{
    DbSync::Progress p;
    // The entry is an index into a different list in each phase: mergeList in phase 1, copyList
    // otherwise.
    auto caption = [](const DbSync::Counters &c) {
        return lang(c.phase == 1 ? DbSync::mergeList()[size_t(c.entry)].captionLine
                                 : DbSync::copyList()[size_t(c.entry)].captionLine);
    };
    // Sets the row total of one phase and starts its done count at zero again, so TotalRecords and
    // DoneRecords describe the current phase, not the whole run.
    p.total = [this](const DbSync::Counters &c) {
        TotalRecords = c.total;
        DoneRecords = 0;
        (c.phase == 1 ? RzStatusPane6 : RzStatusPane14)->setText(QString::number(c.total));
        refresh();
    };
    // Clears only the box of the single table; the phase's own panes and bar keep counting across
    // tables.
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
    // UpdatedRecords and AddedRecords change only in phase 1, so the copy phase leaves the merge's
    // counts standing.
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
            // A table without rows counts as finished: 0 of 0 shows 100, while 50 of 200 goes
            // through percent.
            RzProgressBar3->setValue(c.tableRows > 0 ? percent(c.tableDone, c.tableRows) : 100);
            RzStatusPane13->setText(QString::number(c.done));
            RzProgressBar4->setValue(percent(c.done, c.total));
        }
        refresh();
    };
    // Writes the phase's final counts and returns the table box to a neutral state: a closing
    // title, a full bar and zeros, since no table is current any more.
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

// Returns true only when the run ended without an error; LastResult holds the details either way.
// FormMain must exist, which Button1Click checks beforehand. currentIsMaster tells which side is
// the program's current database, and matters only for reading a limited user's rights. Both
// connections are closed again on every return.
bool TSynchronizeDatabaseForm::run(const PrivateConnection::Params &master, const PrivateConnection::Params &slave,
                                   bool currentIsMaster)
{
    MasterDB = std::make_unique<PrivateConnection>();
    SlaveDB = std::make_unique<PrivateConnection>();
    // The master is opened first, and the first failure ends the run. The error text is copied
    // before the resets, because they destroy the connection that holds it.
    for (auto [c, p] : {std::pair{MasterDB.get(), &master}, std::pair{SlaveDB.get(), &slave}})
        if (!c->open(*p)) {
            // Nothing is written to either database.
            LastResult = DbSync::Result();
            LastResult.error = DbSync::Error::Server;
            LastResult.detail = c->lastError();
            MsgDlg::show(lang(1544).replace(QStringLiteral("%1"), p->database), lang(1630), MsgDlg::Ok, MsgDlg::Error);
            MasterDB.reset();
            SlaveDB.reset();
            return false;
        }
    // The background pass must not wait for the run's locks on the one database thread.
    FormMain->WaitBackgroundPassIdle();
    // Taken once before the loop, so a second attempt after the question carries the same stamp.
    // The form is fourteen digits, year first, and earlierRun is parsed with the same pattern
    // below.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    DbSync::Options options;
    // Only the administrator's run changes users, password hashes and rights rows; anyone else's writes only
    // what his rights in the current database let him write in the windows.
    options.keepUsersAndRights = FormMain->CurrentUID != 0;
    // Declared outside the loop because options keeps a pointer to it, which both attempts use.
    DbSync::UserLimits limits;
    if (FormMain->CurrentUID != 0) {
        // Group and user numbers belong to the current database, so its side has to be told apart
        // from the other: when the chosen database is the master, currentIsMaster is false and
        // current is SlaveDB.
        PrivateConnection &current = currentIsMaster ? *MasterDB : *SlaveDB;
        PrivateConnection &other = currentIsMaster ? *SlaveDB : *MasterDB;
        if (!limits.read(current, other, FormMain->CurrentGRID, FormMain->CurrentUID)) {
            LastResult = DbSync::Result();
            LastResult.error = DbSync::Error::Server;
            // The reading uses both connections, so the detail comes from the current one if it
            // reports an error and otherwise from the other.
            LastResult.detail = current.lastError().isEmpty() ? other.lastError() : current.lastError();
            MsgDlg::show(lang(1978).replace(QStringLiteral("%1"), LastResult.detail), lang(1630), MsgDlg::Ok,
                         MsgDlg::Error);
            MasterDB.reset();
            SlaveDB.reset();
            return false;
        }
        options.limits = &limits;
    }
    // Goes round at most twice: the second attempt happens only after a RecordLost answered with
    // Yes or No, and asked then ends the loop whatever the result.
    for (bool asked = false;;) {
        {
            // The inner block destroys this run before the question is shown and before another
            // run is made on the same two connections.
            DbSync::Run run(*MasterDB, *SlaveDB, stamp, progress(), TestHooks, options);
            m_run = &run;
            // The Parts' steps in their order: the plain tables, the folders of the five groups, then their objects.
            bool ok = run.begin();
            const std::vector<DbSync::MergeEntry> &list = DbSync::mergeList();
            // The first step that returns false ends the loop and also skips copyBack; the reason
            // is then read from result(). Plain entries are passed by index, the other kinds by
            // group, which MergeFolders and MergeTasks turn back into an index.
            for (int i = 0; ok && i < int(list.size()); ++i) {
                const DbSync::MergeEntry &e = list[size_t(i)];
                ok = e.kind == DbSync::Kind::Plain     ? MergeTable(i)
                     : e.kind == DbSync::Kind::Folders ? MergeFolders(e.objgr)
                                                       : MergeTasks(e.objgr);
            }
            if (ok)
                run.copyBack();
            // The result is copied while the run still exists, and m_run is cleared before the
            // block ends so that it never points to a destroyed run.
            LastResult = run.result();
            m_run = nullptr;
        }
        // Refused before its first write: the administrator says how the master's deletes are treated.
        if (LastResult.error != DbSync::Error::RecordLost || asked)
            break;
        asked = true;
        FormMain->WriteTrace(QStringLiteral("Synchronisation: the record of the last run is missing or unreadable"));
        const int answer = MsgDlg::show(lang(2032), lang(1630), MsgDlg::Yes | MsgDlg::No | MsgDlg::Cancel,
                                        MsgDlg::Question);
        // Cancel leaves LastResult at RecordLost, so run returns false below without a further
        // message.
        if (answer != MsgDlg::Yes && answer != MsgDlg::No)
            break;
        options.lostRecord = answer == MsgDlg::Yes ? DbSync::LostRecord::KeepDeletes : DbSync::LostRecord::MergeAll;
    }
    UpdatedRecords = LastResult.updated;
    AddedRecords = LastResult.added;
    // Both connections are closed before the closing messages, so none is held open while the user
    // reads them.
    SlaveDB.reset();
    MasterDB.reset();
    const DbSync::Result &r = LastResult;
    // Reported before this run's own outcome is looked at, because an interrupted earlier run may
    // have been completed or undone even if this one then failed.
    if (!r.earlierRun.isEmpty()) {
        const QString when = QDateTime::fromString(r.earlierRun, QStringLiteral("yyyyMMddHHmmss"))
                                 .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        FormMain->WriteTrace(QStringLiteral("Synchronisation cut short earlier, ") +
                             (r.earlierCompleted ? QStringLiteral("completed: ") : QStringLiteral("undone: ")) +
                             r.earlierRun + u' ' + r.earlierSlave);
        MsgDlg::show(LangFile::fillTwo(lang(r.earlierCompleted ? 1884 : 1883), when, r.earlierSlave), lang(1630), MsgDlg::Ok,
                     MsgDlg::Information);
    }
    if (!r.ok()) {
        FormMain->WriteTrace(QStringLiteral("Synchronisation failed: ") + r.describe());
        using E = DbSync::Error;
        switch (r.error) {
        case E::SameDatabase: MsgDlg::show(lang(1560), lang(1630), MsgDlg::Ok, MsgDlg::Error); break;
        case E::Busy: MsgDlg::show(lang(1627), lang(1630), MsgDlg::Ok, MsgDlg::Error); break;
        case E::RecordLost: break; // the administrator chose not to synchronise
        case E::UserConflict:
            MsgDlg::show(lang(1628).replace(QStringLiteral("%1"), r.userConflicts.join(QStringLiteral(", "))),
                         lang(1630), MsgDlg::Ok, MsgDlg::Error);
            break;
        case E::CopyBack:
            // A limited run's second phase writes the slave row by row: it may have taken part of the rows.
            MsgDlg::show(lang(options.limits ? 1979 : 1626).replace(QStringLiteral("%1"), r.detail), lang(1630),
                         MsgDlg::Ok, MsgDlg::Error);
            break;
        default:
            // Refused before its first write, or its merge undone: nothing of the run is kept.
            MsgDlg::show(lang(r.undone || r.updated + r.added == 0 ? 1882 : 1625).replace(QStringLiteral("%1"), r.describe()),
                         lang(1630), MsgDlg::Ok, MsgDlg::Error);
            break;
        }
        return false;
    }
    // From here on the run has succeeded. The notices that follow are independent of each other,
    // so several may appear in turn, and none changes the return value.
    if (r.keptDeletes > 0) {
        FormMain->WriteTrace(QStringLiteral("Synchronisation: rows the master database deleted since the last run, "
                                            "left out: ") +
                             QString::number(r.keptDeletes));
        MsgDlg::show(lang(1861).replace(QStringLiteral("%1"), QString::number(r.keptDeletes)), lang(1630), MsgDlg::Ok,
                     MsgDlg::Information);
    }
    if (!r.alarmConflicts.isEmpty())
        MsgDlg::show(lang(1629).replace(QStringLiteral("%1"), r.alarmConflicts.join(QStringLiteral(", "))), lang(1630),
                     MsgDlg::Ok, MsgDlg::Information);
    if (!r.leftOut.isEmpty()) {
        QStringList rows, shown;
        // Builds the same counts twice: under the table's key for the trace and under its
        // translated caption for the message. Each key must name a table of copyList, since
        // copyIndex turns it directly into an index.
        for (auto it = r.refusedRows.cbegin(); it != r.refusedRows.cend(); ++it) {
            rows << it.key() + QStringLiteral(": ") + QString::number(it.value());
            shown << lang(DbSync::copyList()[size_t(DbSync::copyIndex(it.key()))].captionLine) + QStringLiteral(": ") +
                         QString::number(it.value());
        }
        FormMain->WriteTrace(QStringLiteral("Synchronisation by a user who is not the administrator: left as they are: ") +
                             r.leftOut.join(QStringLiteral(", ")) +
                             (rows.isEmpty() ? QString() : QStringLiteral("; rows without rights: ") +
                                                               rows.join(QStringLiteral(", "))));
        // A limited run names the refused rows by table, or puts text 1977 in their place when
        // there are none; a run without limits gets the fixed text 2732.
        MsgDlg::show(options.limits ? lang(1976).replace(QStringLiteral("%1"), shown.isEmpty() ? lang(1977)
                                                                                               : shown.join(QStringLiteral(", ")))
                                    : lang(2732),
                     lang(1630), MsgDlg::Ok, MsgDlg::Information);
    }
    return true;
}

// This and the two methods below return false when no run is active, so a call outside run() does
// nothing.
bool TSynchronizeDatabaseForm::MergeTable(int entry) { return m_run && m_run->mergeTable(entry); }

bool TSynchronizeDatabaseForm::MergeFolders(int group)
{
    // A group has one entry for its folders and another for its objects, so the kind is needed to
    // find the right index.
    return m_run && m_run->mergeFolders(DbSync::entryOf(DbSync::Kind::Folders, group));
}

bool TSynchronizeDatabaseForm::MergeTasks(int group)
{
    return m_run && m_run->mergeTasks(DbSync::entryOf(DbSync::Kind::Objects, group));
}

// Carries out one whole run in either mode. There is no return between the pause of the main timer
// and its resumption, and a new exit in between would leave the timer paused and Running set.
void TSynchronizeDatabaseForm::Button1Click()
{
    // The window can still receive events during a run, and Running stops a second start from
    // replacing the connections in use.
    if (Running || !FormMain)
        return;
    Running = true;
    RunStarted = false;
    // Cleared before the chooser opens, so that cancelling it does not leave the counts of an
    // earlier run to trigger a reload below.
    LastResult = DbSync::Result();
    if (Mode == 0) {
        Button1->setEnabled(false);
        Button2->setEnabled(false);
        FormMain->PauseTimerMain();
    }
    resetDisplay();
    const PrivateConnection::Params current = ProgressBoxes::currentParams();
    bool ok = false;
    if (Mode == 0) {
        TFormSelectConnectToDatabase *chooser = FormMain->chooserForm();
        chooser->LoadServerList(0);
        // If the chooser is cancelled, RunStarted stays false and ok stays false, so the start
        // button is enabled again.
        if (MsgDlg::execDialog(chooser) == QDialog::Accepted) {
            RunStarted = true;
            PrivateConnection::Params chosen;
            chosen.host = chooser->SelHost;
            chosen.user = chooser->SelUser;
            chosen.password = chooser->SelPassword;
            chosen.database = chooser->SelDatabase;
            chosen.port = chooser->SelPort;
            // The checked button makes the chosen database the master: run(chosen, current,
            // false). Unchecked, the roles are swapped: run(current, chosen, true).
            const bool chosenIsMaster = chooser->ToolButton1->isChecked();
            ok = run(chosenIsMaster ? chosen : current, chosenIsMaster ? current : chosen, !chosenIsMaster);
        }
    } else if (Mode == 1) {
        RunStarted = true;
        // Only the database name differs, so in this mode the slave is on the same server and uses
        // the same login as the current database.
        PrivateConnection::Params slave = current;
        slave.database = SlaveDBName;
        ok = run(current, slave, true);
    }
    if (Mode == 0) {
        FormMain->ResumeTimerMain();
        // The current database may have taken rows even from a run that failed later.
        if (ok || LastResult.updated > 0 || LastResult.added > 0)
            FormMain->DBReloadNeeded = true;
        if (ok)
            FormMain->StartFlashWindow();
        else
            Button1->setEnabled(true);
        Button2->setEnabled(true);
    } else {
        // The window goes away after a failure as well; RunStarted and LastResult still tell what
        // happened.
        hide();
    }
    Running = false;
}

void TSynchronizeDatabaseForm::Button2Click() { ProgressBoxes::closeWindow(this, Running); }
