// The four date and time editor pairs of the card (plan begin, plan end, fact begin, fact end) with their clear
// buttons, and what a task's plan dates set off: the plan end over the folder's work calendar or the network of
// linked tasks, the roll-ups, the start status and the plan-end alarms.
#include "Mainunit.h"
#include "InputBlocker.h"

#include "DateText.h"
#include "DatePicker.h"
#include "DbSession.h"
#include "GanttStrip.h"
#include "ItemData.h"
#include "MsgDlg.h"
#include "PlanDates.h"
#include "PleaseWaitForm.h"
#include "ResourceCalendarForm.h"
#include "RollUp.h"
#include "SqlText.h"
#include "TimerPauseGuard.h"
#include "Tmysqlqueryunit.h"
#include "TskListColumns.h"
#include "TskListView.h"

#include <QApplication>
#include <QComboBox>
#include <QToolButton>
#include <QTreeWidget>

using namespace TskListColumns;

namespace {

// One row ties together what a change to a pair needs: its two pickers, its database columns, its
// list cell and its roll-up. Pointers to members are used because the table is constant and exists
// apart from any form; each handler applies them to its own form with this->*.
struct TPairInfo {
    TDatePicker *TFormMain::*date;
    TDatePicker *TFormMain::*time;
    PlanDates::TPair columns;
    int cell;
    bool (TFormMain::*rollUp)(const QString &);
};

// The row order is a contract. The handlers below pass the numbers 0 to 3, and DatePickerClick
// picks a change handler by the same numbers. For example, dtpFDBChange passes 2 and so gets
// dtpFDB, the fact begin columns, tlcFDB and RollUpFDBOf. A reordered table would write one pair's
// value into another's columns.
const TPairInfo kPairs[4] = {
    {&TFormMain::dtpPDB, &TFormMain::dtpPTB, PlanDates::kPlanBegin, tlcPDB, &TFormMain::RollUpPDBOf},
    {&TFormMain::dtpPDE, &TFormMain::dtpPTE, PlanDates::kPlanEnd, tlcPDE, &TFormMain::RollUpPDEOf},
    {&TFormMain::dtpFDB, &TFormMain::dtpFTB, PlanDates::kFactBegin, tlcFDB, &TFormMain::RollUpFDBOf},
    {&TFormMain::dtpFDE, &TFormMain::dtpFTE, PlanDates::kFactEnd, tlcFDE, &TFormMain::RollUpFDEOf},
};
// The plan pairs are named because they differ from the fact pairs: they wait for their calendar
// to close, and on a task they can move other dates.
constexpr int kPlanBeginPair = 0, kPlanEndPair = 1;

// A missing picker and an empty one both give no date. Emptiness is tested first because an empty
// picker still holds a date, which must not be taken for the user's.
std::optional<QDate> dateOf(const TDatePicker *p)
{
    if (!p || p->isEmpty())
        return std::nullopt;
    return p->date();
}

// The same reading for a time. Midnight in a filled picker is a real value, so callers must test
// the optional and not compare with 00:00.
std::optional<QTime> timeOf(const TDatePicker *p)
{
    if (!p || p->isEmpty())
        return std::nullopt;
    return p->time();
}

// Handed to PlanDates::cellText as a callback, so the list cells get the same date text wherever
// this file builds them.
QString displayDate(const QDate &d) { return DateToDisplayText(TDateTime::fromDate(d)); }

// SelectingTsk is up while the card fills its editors, so a change handler that runs meanwhile
// returns at once and does not write the loaded value back. The flag ends false whatever it was
// before, so do not call this inside another load that still needs it.
void reloadCard(TFormMain &w)
{
    w.SelectingTsk = true;
    w.LoadTskCard();
    w.SelectingTsk = false;
}

// The order counts: the current object is looked up among the rows just read.
void reloadList(TFormMain &w)
{
    w.LoadTskList();
    w.SelectCurrentTskItem(false);
}

// The edit right, or the message and the stored values back in the card; false in silence with no object.
bool mayEdit(TFormMain &w)
{
    if (w.CurrentTskID.isEmpty())
        return false;
    if (w.CurrentTskRights() & urEdit)
        return true;
    MsgDlg::show(w.Lang(163), w.Lang(164), MsgDlg::Ok);
    // By now the picker already shows what the user chose. Without this reload the card would go
    // on showing a date that was never written.
    reloadCard(w);
    return false;
}

// Greys the editor behind a long step and paints it back afterwards; only painting runs meanwhile, so queued
// input cannot change the current object under the step.
class BusyEditor {
public:
    // The paint must be forced here, because the step that follows keeps the event loop from
    // running and the grey would otherwise not show until it was over. A null widget makes the
    // whole object do nothing.
    explicit BusyEditor(QWidget *w) : m_w(w)
    {
        if (!m_w)
            return;
        QPalette p = m_w->palette();
        p.setColor(QPalette::Base, m_w->palette().color(QPalette::Button));
        m_w->setPalette(p);
        processEventsWithoutInput();
    }
    ~BusyEditor()
    {
        if (!m_w)
            return;
        // An empty palette drops the widget's own colours so that it inherits them again; no
        // earlier palette is kept to put back.
        m_w->setPalette(QPalette());
        processEventsWithoutInput();
    }

private:
    // Not owned, and used again in the destructor, so the widget must outlive this object.
    QWidget *m_w;
};

// Writes a pair's columns through the card frame, then shows the list cell: a refused or failed write leaves
// the list and the card as stored (the frame reloads them).
// A date written (date not null; a null QDate for a cleared one) is also held as the row's date value.
bool writePair(TFormMain &w, int cell, const QString &assignments, const QString &cellText, const QString &stamp,
               const QDate *date = nullptr)
{
    // The write comes first, so a false return means that this function has not touched the list
    // row. Callers stop there and run no roll-up or alarm step.
    if (!w.WriteTskRow(assignments, stamp))
        return false;
    if (w.ListViewTasks) {
        // Columns in the row lie one to the right of the cell numbers, hence 1 + cell here, while
        // SetTskListCell takes the bare cell number. Without a date pointer, as in a time-only
        // write, the row keeps the date value it had.
        if (TTskListItem *item = w.ListViewTasks->currentItem(); item && date)
            item->setData(1 + cell, TskListRoles::DateRole, date->isValid() ? QVariant(*date) : QVariant());
        w.SetTskListCell(w.ListViewTasks->currentItem(), cell, cellText);
    }
    return true;
}

// The plan end shown in the current row: its date value and its text.
void showPlanEnd(TFormMain &w, const std::optional<QDate> &date, const QString &text)
{
    // Display only: nothing is stored here, so callers use it after the plan end has been written
    // or read back.
    if (!w.ListViewTasks)
        return;
    TTskListItem *item = w.ListViewTasks->currentItem();
    if (item)
        item->setData(1 + tlcPDE, TskListRoles::DateRole, date ? QVariant(*date) : QVariant());
    w.SetTskListCell(item, tlcPDE, text);
}

// The network recalculation from the plan begin or end the editor shows: the list when it wrote, else the card
// read again with the row's plan end and status.
void recalcNetFrom(TFormMain &w, TDatePicker *editor, bool fromBegin, double hours, const QString &shownStatus)
{
    // The task is taken before the editor repaints.
    const QString tfid = w.CurrentTskTFID, path = w.CurrentTskPath, id = w.CurrentTskID;
    // Like the ids above, this is copied early, so the recalculation works on the task the user
    // edited even if the form's current fields change.
    const int hasChildren = w.CurrentTskHasChildren;
    const TDateTime date = TDateTime::fromDate(editor->date());
    // Declared outside the inner block, so the editor stays grey through the reload as well and is
    // restored on either return.
    BusyEditor busy(editor);
    // Kept outside the block so that the notice is gone before the list or card is read again.
    bool result = false;
    {
        // The network recalculation may take a while: the notice shows until it is done.
        const PleaseWait wait;
        // The caller may have taken the method from a calendar parsed for another folder. This
        // makes the calendar of the task's own folder current before the recalculation starts.
        w.MakeTFWorkCalendarCurrent(tfid);
        result = w.RecalcTskNet(tfid, path, id, fromBegin, date, hours, hasChildren, shownStatus);
    }
    // A recalculation that wrote may have changed linked tasks too, so the whole list is read, not
    // just the current row.
    if (result) {
        reloadList(w);
        return;
    }
    // The card must be loaded before the row is mended, since the lines below copy the plan end
    // and status out of its freshly filled editors.
    reloadCard(w);
    if (w.ListViewTasks) {
        showPlanEnd(w, dateOf(w.dtpPDE), PlanDates::cellText(dateOf(w.dtpPDE), timeOf(w.dtpPTE), displayDate));
        // With nothing chosen in the combo there is no text or image to copy, and the status cell
        // stays as it is.
        if (w.cbeTskStatus && w.cbeTskStatus->currentIndex() >= 0) {
            const QVariant image = w.cbeTskStatus->currentData(ItemData::ImageIndexRole);
            w.SetTskListCell(w.ListViewTasks->currentItem(), tlcStatus, w.cbeTskStatus->currentText(),
                             image.isValid() ? image.toInt() : -2);
        }
    }
}

} // namespace

// Call this once, after the controls exist. The connections are lambdas, which Qt does not
// recognise as duplicates, so a second call would run each handler twice for one user action.
// Controls that are null are left unconnected.
void TFormMain::initStatusAndDateEditors()
{
    // activated comes only from a user's choice, not from setCurrentIndex, so loading a card or
    // setting the status in code does not start a status change.
    if (cbeTskStatus)
        connect(cbeTskStatus, qOverload<int>(&QComboBox::activated), this, [this] { cbeTskStatusSelect(); });
    using Handler = void (TFormMain::*)();
    using KeyHandler = void (TFormMain::*)(int);
    struct Wiring {
        TDatePicker *picker;
        Handler change, click;
        KeyHandler key;
    };
    // Rows are found by picker, not by number, so their order is free, unlike that of kPairs.
    const Wiring wiring[] = {
        {dtpPDB, &TFormMain::dtpPDBChange, &TFormMain::dtpPDBClick, &TFormMain::dtpPDBKeyDown},
        {dtpPTB, &TFormMain::dtpPTBChange, &TFormMain::dtpPTBClick, &TFormMain::dtpPTBKeyDown},
        {dtpPDE, &TFormMain::dtpPDEChange, &TFormMain::dtpPDEClick, &TFormMain::dtpPDEKeyDown},
        {dtpPTE, &TFormMain::dtpPTEChange, &TFormMain::dtpPTEClick, &TFormMain::dtpPTEKeyDown},
        {dtpFDB, &TFormMain::dtpFDBChange, &TFormMain::dtpFDBClick, &TFormMain::dtpFDBKeyDown},
        {dtpFTB, &TFormMain::dtpFTBChange, &TFormMain::dtpFTBClick, &TFormMain::dtpFTBKeyDown},
        {dtpFDE, &TFormMain::dtpFDEChange, &TFormMain::dtpFDEClick, &TFormMain::dtpFDEKeyDown},
        {dtpFTE, &TFormMain::dtpFTEChange, &TFormMain::dtpFTEClick, &TFormMain::dtpFTEKeyDown},
    };
    for (const Wiring &w : wiring) {
        if (!w.picker)
            continue;
        // The member pointer is copied into the lambda. Capturing w by reference would leave it
        // dangling, since this table is gone when the signals arrive.
        connect(w.picker, &TDatePicker::committed, this, [this, h = w.change] { (this->*h)(); });
        connect(w.picker, &TDatePicker::clicked, this, [this, h = w.click] { (this->*h)(); });
        connect(w.picker, &TDatePicker::keyDown, this, [this, h = w.key](int key) { (this->*h)(key); });
    }
    // The plan dates also listen for the calendar closing, because DatePairDateChange ignores
    // their changes while it is open. The fact dates have no such wait and need no connection
    // here.
    if (dtpPDB)
        connect(dtpPDB, &TDatePicker::closedUp, this, [this] { dtpPDBCloseUp(); });
    if (dtpPDE)
        connect(dtpPDE, &TDatePicker::closedUp, this, [this] { dtpPDECloseUp(); });
    const std::pair<QToolButton *, Handler> clears[] = {
        {SpeedButtonClearTskPDateB, &TFormMain::SpeedButtonClearTskPDateBClick},
        {SpeedButtonClearTskPDateE, &TFormMain::SpeedButtonClearTskPDateEClick},
        {SpeedButtonClearTskFDateB, &TFormMain::SpeedButtonClearTskFDateBClick},
        {SpeedButtonClearTskFDateE, &TFormMain::SpeedButtonClearTskFDateEClick},
    };
    for (const auto &[button, handler] : clears)
        if (button)
            connect(button, &QToolButton::clicked, this, [this, h = handler] { (this->*h)(); });
}

// ---- the steps of a pair ----

void TFormMain::DatePairDateChange(int pair)
{
    const TPairInfo &p = kPairs[pair];
    TDatePicker *date = this->*p.date;
    // During a card load the pickers change without the user, and nothing may be written then.
    if (SelectingTsk || !date)
        return;
    if (!mayEdit(*this))
        return;
    // Browsing an open calendar would otherwise store each date passed over and, on a task, start
    // a recalculation for each.
    if ((pair == kPlanBeginPair || pair == kPlanEndPair) && date->calendarOpen())
        return;
    DbSession *db = LiveSession();
    if (CurrentTskID.isEmpty() || !db)
        return;
    // One stamp serves the whole step: this write and, on a task, the plan end that a new begin
    // may move.
    const QString stamp = RollUp::stampNow();
    date->restoreFormat();
    const QDate chosen = date->date();
    // Only the date column is written, but the cell shows the pair, so the text is built from the
    // new date and the time picker's present value.
    if (!writePair(*this, p.cell, PlanDates::assign(p.columns.dateColumn, PlanDates::dateValue(chosen)),
                   PlanDates::cellText(chosen, timeOf(this->*p.time), displayDate), stamp, &chosen))
        return;
    if (pair == kPlanBeginPair || pair == kPlanEndPair) {
        // Only group 0 goes on to the calendar or network. For another group a plan date ends with
        // its own write, with no roll-up or Gantt repaint.
        if (CurrentObjectGR == 0) {
            if (pair == kPlanBeginPair)
                TskPlanBeginChanged(stamp);
            else
                TskPlanEndChanged(stamp);
        }
        return;
    }
    // True from a roll-up means more rows may need showing, so the list is read again. False
    // leaves just this row's bar to redraw.
    if ((this->*p.rollUp)(CurrentTskID))
        reloadList(*this);
    else
        RepaintTskGanttRow();
}

void TFormMain::DatePairTimeChange(int pair)
{
    // A time follows a shorter path than a date: it is written and rolled up, but it does not move
    // the plan end or start the network recalculation.
    const TPairInfo &p = kPairs[pair];
    TDatePicker *time = this->*p.time;
    if (SelectingTsk || !time)
        return;
    if (!mayEdit(*this))
        return;
    DbSession *db = LiveSession();
    if (CurrentTskID.isEmpty() || !db)
        return;
    const QString stamp = RollUp::stampNow();
    time->restoreFormat();
    // No date pointer is passed, so the row's date value stays while its text takes the new time.
    if (!writePair(*this, p.cell, PlanDates::assign(p.columns.timeColumn, PlanDates::timeValue(time->time())),
                   PlanDates::cellText(dateOf(this->*p.date), time->time(), displayDate), stamp))
        return;
    if ((this->*p.rollUp)(CurrentTskID))
        reloadList(*this);
    // Runs whether or not the list was reloaded, and deletes only when the task is shown in the
    // execution status.
    if (pair == kPlanEndPair)
        DeleteTskPlanEndAlarms();
}

void TFormMain::DatePairClear(int pair)
{
    // There is no SelectingTsk test here, since clearing starts from a key or a button and not
    // from a card load.
    const TPairInfo &p = kPairs[pair];
    if (!mayEdit(*this))
        return;
    DbSession *db = LiveSession();
    if (CurrentTskID.isEmpty() || !db)
        return;
    const QString stamp = RollUp::stampNow();
    // Both pickers are emptied before the write. If it is refused, the card frame's reload brings
    // the stored values back.
    if (TDatePicker *date = this->*p.date)
        date->setEmpty();
    if (TDatePicker *time = this->*p.time)
        time->setEmpty();
    // A default QDate is invalid, which tells writePair to empty the row's date value; passing no
    // pointer would leave the old date there.
    const QDate cleared;
    // Both columns go in one write, so a failure cannot leave a time stored without its date.
    if (!writePair(*this, p.cell, PlanDates::assign(p.columns.dateColumn, QString()) + QStringLiteral(", ") +
                       PlanDates::assign(p.columns.timeColumn, QString()),
                   QStringLiteral("-"), stamp, &cleared))
        return;
    // Clearing a plan date goes straight to the roll-up. Unlike setting one, it does not count a
    // new end or recalculate linked tasks.
    if ((this->*p.rollUp)(CurrentTskID)) {
        reloadList(*this);
    } else {
        RepaintTskGanttRow();
        if (pair == kPlanBeginPair || pair == kPlanEndPair)
            UpdateTskPlanCommands();
    }
    if (pair == kPlanEndPair)
        DeleteTskPlanEndAlarms();
}

void TFormMain::DatePairTimeClear(int pair)
{
    const TPairInfo &p = kPairs[pair];
    if (!mayEdit(*this))
        return;
    DbSession *db = LiveSession();
    if (CurrentTskID.isEmpty() || !db)
        return;
    const QString stamp = RollUp::stampNow();
    if (TDatePicker *time = this->*p.time)
        time->setEmpty();
    // The date picker is read for the cell text, so a cleared time leaves the date showing. Its
    // date value in the row is not touched either.
    if (!writePair(*this, p.cell, PlanDates::assign(p.columns.timeColumn, QString()),
                   PlanDates::cellText(dateOf(this->*p.date), std::nullopt, displayDate), stamp))
        return;
    if ((this->*p.rollUp)(CurrentTskID))
        reloadList(*this);
    if (pair == kPlanEndPair)
        DeleteTskPlanEndAlarms();
}

void TFormMain::DatePickerClick(int pair, bool time)
{
    const TPairInfo &p = kPairs[pair];
    TDatePicker *picker = time ? this->*p.time : this->*p.date;
    // Only a click on an empty picker acts: it fills in a proposal and stores it. A click on a
    // filled one changes nothing here.
    if (!picker || !picker->isEmpty())
        return;
    // Asked before the picker is filled, so a user without the right gets the message and not a
    // proposed value.
    if (!mayEdit(*this))
        return;
    picker->restoreFormat();
    if (time) {
        // The plan end time takes the plan begin time when one is set.
        const std::optional<QTime> begin = pair == kPlanEndPair ? timeOf(dtpPTB) : std::nullopt;
        // With a plan begin time of 09:00, a click on the empty plan end time proposes 09:00; with
        // none set, or in the other three pairs, it proposes the current time. The change handler
        // is then called by hand to store it.
        picker->setTimeQuietly(begin.value_or(QTime::currentTime()));
        (this->*(pair == 0   ? &TFormMain::dtpPTBChange
                 : pair == 1 ? &TFormMain::dtpPTEChange
                 : pair == 2 ? &TFormMain::dtpFTBChange
                             : &TFormMain::dtpFTEChange))();
        return;
    }
    // The plan begin keeps the proposal the card load put underneath; the plan end takes the plan begin.
    if (pair == kPlanEndPair)
        picker->setDateQuietly(dateOf(dtpPDB).value_or(QDate::currentDate()));
    else if (pair != kPlanBeginPair)
        picker->setDateQuietly(QDate::currentDate());
    (this->*(pair == 0   ? &TFormMain::dtpPDBChange
             : pair == 1 ? &TFormMain::dtpPDEChange
             : pair == 2 ? &TFormMain::dtpFDBChange
                         : &TFormMain::dtpFDEChange))();
}

// ---- the handlers bound to the controls ----

void TFormMain::dtpPDBChange() { DatePairDateChange(0); }
void TFormMain::dtpPDEChange() { DatePairDateChange(1); }
void TFormMain::dtpFDBChange() { DatePairDateChange(2); }
void TFormMain::dtpFDEChange() { DatePairDateChange(3); }
void TFormMain::dtpPTBChange() { DatePairTimeChange(0); }
void TFormMain::dtpPTEChange() { DatePairTimeChange(1); }
void TFormMain::dtpFTBChange() { DatePairTimeChange(2); }
void TFormMain::dtpFTEChange() { DatePairTimeChange(3); }

// Delete acts whatever the modifiers; other keys do nothing.
void TFormMain::dtpPDBKeyDown(int key) { if (key == Qt::Key_Delete) DatePairClear(0); }
void TFormMain::dtpPDEKeyDown(int key) { if (key == Qt::Key_Delete) DatePairClear(1); }
void TFormMain::dtpFDBKeyDown(int key) { if (key == Qt::Key_Delete) DatePairClear(2); }
void TFormMain::dtpFDEKeyDown(int key) { if (key == Qt::Key_Delete) DatePairClear(3); }
// Delete in a time picker clears the time alone, while in a date picker, above, it clears both
// halves.
void TFormMain::dtpPTBKeyDown(int key) { if (key == Qt::Key_Delete) DatePairTimeClear(0); }
void TFormMain::dtpPTEKeyDown(int key) { if (key == Qt::Key_Delete) DatePairTimeClear(1); }
void TFormMain::dtpFTBKeyDown(int key) { if (key == Qt::Key_Delete) DatePairTimeClear(2); }
void TFormMain::dtpFTEKeyDown(int key) { if (key == Qt::Key_Delete) DatePairTimeClear(3); }

// The number is the row in kPairs; the flag picks the half, false for the date and true for the
// time.
void TFormMain::dtpPDBClick() { DatePickerClick(0, false); }
void TFormMain::dtpPDEClick() { DatePickerClick(1, false); }
void TFormMain::dtpFDBClick() { DatePickerClick(2, false); }
void TFormMain::dtpFDEClick() { DatePickerClick(3, false); }
void TFormMain::dtpPTBClick() { DatePickerClick(0, true); }
void TFormMain::dtpPTEClick() { DatePickerClick(1, true); }
void TFormMain::dtpFTBClick() { DatePickerClick(2, true); }
void TFormMain::dtpFTEClick() { DatePickerClick(3, true); }

void TFormMain::SpeedButtonClearTskPDateBClick() { DatePairClear(0); }
void TFormMain::SpeedButtonClearTskPDateEClick() { DatePairClear(1); }
void TFormMain::SpeedButtonClearTskFDateBClick() { DatePairClear(2); }
void TFormMain::SpeedButtonClearTskFDateEClick() { DatePairClear(3); }

// ---- a task's plan dates ----

void TFormMain::TskPlanBeginChanged(const QString &stamp)
{
    // Timers stay paused until the function returns, on each of its paths, so timed work does not
    // cut in between the date write and its follow-ups.
    TimerPauseGuard pause(*this);
    TResourceCalendarForm &holder = CalendarHolder();
    // The calendar parsed last decides; with none parsed yet, the folder's own.
    if (holder.HoursPerDay < 1)
        MakeTFWorkCalendarCurrent(CurrentTskTFID);
    // The method, hours and shown status are read up front, because later steps can reload the
    // card and change them.
    const int method = holder.RecalcMethod;
    // The duration is counted in its own unit and the multiplier turns it into hours: 3 with a
    // multiplier of 8 gives 24 work hours.
    const double hours = TskPDuration * TskPDurUnitsMul;
    const QString shownStatus = cbeTskStatus ? cbeTskStatus->currentData().toString() : QString();
    // Without a recalculation method only this task's own end moves, by its duration over the work
    // calendar. Linked tasks stay put.
    if (method == srmNone) {
        bool changed = false;
        const PlanDates::TEndMove move = PlanDates::planEndFromBegin(
            [this](TDateTime start, double h, TDateTime &end) {
                bool ok = false;
                end = AddWorkHours(CurrentTskTFID, start, h, &ok);
                return ok;
            },
            dtpPDB->date(), hours, dateOf(dtpPDE));
        // The end is set quietly so that its own handler does not start a second plan-end step
        // inside this one. When the calendar cannot give an end, or the end is unchanged, the
        // picker is left alone.
        if (move.ok && move.moved && dtpPDE) {
            dtpPDE->restoreFormat();
            dtpPDE->setDateQuietly(move.end);
        }
        // The call stands before changed on purpose: the other way round, || would skip the
        // roll-up once changed was true.
        changed = RollUpPDBOf(CurrentTskID) || changed;
        if (move.ok && move.moved) {
            // Through the card frame: by id, with the right and another member's change checked.
            if (WriteTskRow(PlanDates::assign("tskpdatee", PlanDates::dateValue(move.end)), stamp)) {
                // Reached only after the new end is stored, so a refused write leaves the cell,
                // the roll-up and the alarms untouched.
                showPlanEnd(*this, move.end, PlanDates::cellText(move.end, timeOf(dtpPTE), displayDate));
                changed = RollUpPDEOf(CurrentTskID) || changed;
                DeleteTskPlanEndAlarms();
            }
        }
        if (!changed)
            RepaintTskGanttRow();
        // A task waiting to be begun by hand changes to the automatic begin status once it gets a
        // plan begin. The status compared is the one shown at the start, not one that a reload may
        // have brought.
        if (!StatusHandBeginID.isEmpty() && shownStatus == StatusHandBeginID) {
            // A status missing from the list gives -1 and a trace line; the status then stays, and
            // the begin-status roll-up still runs.
            const int k = FindTskStatusIndex(StatusAutoBeginID);
            if (k >= 0)
                ChangeTskStatus(k);
            changed = RollUpStartStatusOf(CurrentTskID) || changed;
        }
        if (changed)
            reloadList(*this);
        else
            UpdateTskPlanCommands();
        return;
    }
    // With other methods the step ends here. The plan begin itself is already stored, but no end
    // is counted and nothing is rolled up.
    if (method != srmAutoDays)
        return;
    // The flag true makes the plan begin the fixed side of the recalculation; TskPlanEndChanged
    // passes false.
    recalcNetFrom(*this, dtpPDB, true, hours, shownStatus);
}

void TFormMain::TskPlanEndChanged(const QString &stamp)
{
    // The plan end was stored before this call and no second row write follows, so the stamp has
    // no use here.
    Q_UNUSED(stamp);
    TimerPauseGuard pause(*this);
    TResourceCalendarForm &holder = CalendarHolder();
    if (holder.HoursPerDay < 1)
        MakeTFWorkCalendarCurrent(CurrentTskTFID);
    const int method = holder.RecalcMethod;
    if (method == srmNone) {
        // A new end changes neither the begin nor the duration in this branch; it is only rolled
        // up.
        const bool wrote = RollUpPDEOf(CurrentTskID);
        if (!wrote)
            RepaintTskGanttRow();
        // Done before the reload, while the status combo and the current id surely still belong to
        // the task that was edited.
        DeleteTskPlanEndAlarms();
        if (wrote)
            reloadList(*this);
        else
            UpdateTskPlanCommands();
        return;
    }
    if (method != srmAutoDays)
        return;
    recalcNetFrom(*this, dtpPDE, false, TskPDuration * TskPDurUnitsMul,
                  cbeTskStatus ? cbeTskStatus->currentData().toString() : QString());
}

void TFormMain::RepaintTskGanttRow()
{
    // There is a bar to redraw only for group 0 with a diagram switched on.
    if (CurrentObjectGR != 0 || GanttDiagrammType <= 0 || !lvGantt)
        return;
    const int index = lvGantt->currentRow();
    // The current row may be -1, or past the end while the model holds fewer rows, so it is
    // checked against the model before the fill.
    if (index >= 0 && index < lvGantt->ganttModel()->rowCount())
        FillGanttRow(index, GanttStartDate, GanttEndDate);
}
