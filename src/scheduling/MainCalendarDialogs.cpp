// The main window's work-calendar command and the date shift of a subtree with their dialogs.
#include "Mainunit.h"

#include "CardRow.h"
#include "ShiftChoice.h"

#include "DatePicker.h"

#include "DateShift.h"
#include "CalendarResolve.h"
#include "DbSession.h"
#include "TaskStore.h"
#include "MsgDlg.h"
#include "ResourceCalendarForm.h"
#include "RollUp.h"
#include "SqlText.h"
#include "TaskShiftForm.h"
#include "TimerPauseGuard.h"
#include "WorkTime.h"

#include <QAction>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QPushButton>

void TFormMain::initCalendarCommands()
{
    // An action that is null is passed over, so its command simply stays unconnected.
    auto handle = [this](QAction *a, void (TFormMain::*fn)()) {
        if (a)
            connect(a, &QAction::triggered, this, [this, fn] { (this->*fn)(); });
    };
    handle(MenuFolderWorkCalendar, &TFormMain::MenuFolderWorkCalendarClick);
    handle(MenuShiftTask, &TFormMain::MenuShiftTaskClick);
}

void TFormMain::MenuFolderWorkCalendarClick()
{
    // Taken on entry, so the stored row carries the time the command was started, not the time the
    // dialog was closed.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
    if (CurrentTFID.isEmpty())
        return;
    if (!(CurrentTFRights() & urEdit)) {
        MsgDlg::show(Lang(163), Lang(164), MsgDlg::Ok, MsgDlg::Warning);
        TFCardLoading = true;
        LoadTFProperties();
        TFCardLoading = false;
        return;
    }
    DbSession *db = CommandSession(false);
    if (!db)
        return;
    // Lives to the end of the function, so the pause covers the open dialog, the write and the
    // reload of the list.
    TimerPauseGuard pause(*this);
    TResourceCalendarForm &form = CalendarHolder();
    form.ApplyTexts([this](int n) { return Lang(n); });
    // Twelve characters are two path segments, the highest level CalendarResolve reads: above it a
    // folder has only the default calendar to fall back on.
    form.Button3->setEnabled(CurrentTFPath.size() != 12);
    form.LoadCalendar(GetTFWorkCalendar(CurrentTFID, CurrentTFPath));
    // The form is also the program's shared calendar holder, which the date shift computes with,
    // so a cancelled dialog has to put this text back.
    const QString opened = form.CalendarText;
    const int answer = MsgDlg::execDialog(&form);
    auto store = [&](const QString &calendar) {
        if (CalendarResolve::storeTFWorkCalendar(*db, CurrentObjectGR, CurrentTFID, calendar, stamp))
            return true;
        // No computation may use a calendar the database does not hold: the next one resolves it anew.
        WorkCalendarTFID.clear();
        MsgDlg::show(Lang(1733), Lang(1705), MsgDlg::Ok, MsgDlg::Error);
        return false;
    };
    // The folder keeps a calendar of its own. The cached text and its tfid are set together before
    // the write; if that fails, store() clears the tfid again.
    if (answer == QDialog::Accepted && form.KeepOwnCalendar) {
        WorkCalendar = form.CalendarText;
        WorkCalendarTFID = CurrentTFID;
        store(WorkCalendar);
    } else if (answer == QDialog::Accepted) {
        // The folder gives up its own calendar. The cached tfid goes first, or the lookup below
        // would answer with the old text, and the empty text is stored before that lookup because
        // the walk up the path reads the database.
        WorkCalendarTFID.clear();
        const bool stored = store(QString());
        form.CalendarText = GetTFWorkCalendar(CurrentTFID, CurrentTFPath);
        form.ParseCalendar();
        // The lookup has just filled the cache again, from a row that still holds the old
        // calendar, so it is emptied a second time.
        if (!stored)
            WorkCalendarTFID.clear();
    } else {
        // Setting the text alone is not enough: ParseCalendar() has to follow so that the holder's
        // parsed values match it again.
        form.CalendarText = opened;
        form.ParseCalendar();
    }
    LoadTskList();
    SelectCurrentTskItem(false);
}

// ---- the date shift ----

std::optional<QDate> TFormMain::CardPlanBegin()
{
    // The card's own picker.
    if (dtpPDB)
        return dtpPDB->isSet() ? std::optional<QDate>(dtpPDB->date()) : std::nullopt;
    // Without a picker the date comes from the stored row; no session or no current task counts as
    // no plan begin.
    DbSession *db = LiveSession();
    if (!db || CurrentTskID.isEmpty())
        return std::nullopt;
    return TaskStore::storedPlanBegin(*db, CurrentObjectGR, CurrentTskID);
}

void TFormMain::MenuShiftTaskClick()
{
    if (!CheckRight(CurrentTskRights(), urEdit))
        return;
    // The begin is read before the dialog opens, since the length of the shift is measured from
    // it; a task without one cannot be shifted.
    const std::optional<QDate> begin = CardPlanBegin();
    if (!begin) {
        MsgDlg::show(Lang(288), Lang(289), MsgDlg::Ok, MsgDlg::Warning);
        return;
    }
    // Created at the first use and kept, so FormShow() is called before each run of the dialog.
    if (!FormTaskShift)
        FormTaskShift = new TFormTaskShift(this, [this](int n) { return Lang(n); });
    FormTaskShift->FormShow();
    if (MsgDlg::execDialog(FormTaskShift) != QDialog::Accepted)
        return;
    // The object where the table holds it now, and its ancestors where the shift left it.
    CardRow::TPlace place;
    if (!TskCommandOnObjectNow(CurrentTskID, {}, nullptr, &place))
        return;
    // The distance is counted in the calendar of the folder the object is in now, which may differ
    // from the one it was in when the dialog opened.
    const int workDays = CountWorkDays(place.tfid, TDateTime::fromDate(*begin), ReplicateEndDate);
    ShiftTskDates(CurrentTskID, place.tfid, workDays);
    // Runs whatever came of the shift, because ShiftTskDates() returns no outcome.
    if (DbSession *live = LiveSession())
        RollUp::rollUpObjectAncestors(*live, RollUpSettings(), CurrentTskID);
    LoadTskList();
    SelectCurrentTskItem(false);
}

// Moves the dates of the object and its subtree by a number of work days and tells the user when
// that was refused or could not be done in full.
void TFormMain::ShiftTskDates(const QString &tskid, const QString &tfid, int workDays)
{
    DbSession *db = CommandSession(true);
    if (!db)
        return;
    // Must come before the shift: CalendarHolder() is handed to it below and has to hold this
    // folder's calendar, not that of the folder last used.
    MakeTFWorkCalendarCurrent(tfid);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
    // The object and the edit right on it as the table holds them under the shift's lock.
    CardRow::TWrite at = CardRow::TWrite::Failed;
    // The outcome of the check comes back through the pointer to at, which is therefore read only
    // after shiftObject() has returned. Starting from Failed, a check that never ran cannot pass
    // for a success.
    const DateShift::Chosen chosen = CardRow::shiftChoice(*db, CurrentScope(), CurrentObjectGR, tfid, tskid, urEdit, &at);
    const DateShift::Result r =
        DateShift::shiftObject(*db, CalendarHolder(), CurrentObjectGR, chosen, workDays, CurrentUID, stamp,
                               [this, db](const DateShift::Written &written) {
                                   DateShift::rollUpWritten(*db, RollUpSettings(), written.tfid, written.tskpath,
                                                            written);
                               });
    // An object that has vanished is reported as such, whatever the check had left in at.
    if (r.gone)
        at = CardRow::TWrite::Gone;
    // A busy result is kept out of the last test, since at may then still be Failed; it gets its
    // own message below.
    if (r.gone || r.noRight || (at != CardRow::TWrite::Written && !r.busy)) {
        TellTskCommandRefused(at, tskid);
        return;
    }
    // A refused step is a warning and not an early return, so a busy result is still told after
    // it.
    if (r.refused)
        MsgDlg::show(Lang(1440), Lang(1441), MsgDlg::Ok, MsgDlg::Warning);
    if (r.busy)
        MsgDlg::show(Lang(2033), Lang(1441), MsgDlg::Ok, MsgDlg::Warning);
}
