// Status changes of the current object and of a subtree, and the withdrawal of a task's plan-end alarms.
#include "Mainunit.h"

#include "DatePicker.h"
#include "DbSession.h"
#include "ItemData.h"
#include "CardRow.h"
#include "MsgDlg.h"
#include "SqlText.h"
#include "RollUp.h"
#include "StatusRules.h"
#include "TimerPauseGuard.h"
#include "TskListColumns.h"
#include "TskListView.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QMenu>
#include <QTime>
#include <QTreeWidget>

using namespace TskListColumns;

namespace {

constexpr int kLangNoSubtaskDone = 197;
constexpr int kLangStatusCaption = 198;
constexpr int kLangReplaceFactEnd = 199;

// Taken afresh for each operation, because the ids are fields of the form and can change with the
// group shown. The rules know the form's StatusRemittedID as postponed.
StatusRules::TStatusIds shownGroupIds(const TFormMain &w)
{
    StatusRules::TStatusIds ids;
    ids.execution = w.StatusExecutionID;
    ids.done = w.StatusDoneID;
    ids.postponed = w.StatusRemittedID;
    ids.cancelled = w.StatusCancelledID;
    ids.autoBegin = w.StatusAutoBeginID;
    ids.handBegin = w.StatusHandBeginID;
    return ids;
}

void reloadCard(TFormMain &w)
{
    w.SelectingTsk = true;
    w.LoadTskCard();
    w.SelectingTsk = false;
}

// A date picker that was not set takes today (time pickers: now) in its own format, and its handler runs.
void fillNow(TFormMain &w, TDatePicker *p, void (TFormMain::*handler)())
{
    if (!p)
        return;
    // The format comes back first, so the picker no longer counts as empty when the handler reads
    // it. The handler then runs the full step for that half: the right, the write and the
    // roll-ups.
    p->restoreFormat();
    if (p->kind() == TDatePicker::Date)
        p->setDateQuietly(QDate::currentDate());
    else
        p->setTimeQuietly(QTime::currentTime());
    (w.*handler)();
}

// A missing picker counts as not empty, so it is not filled. This differs from dateOf in the date
// code, where a missing picker reads as no date.
bool pickerEmpty(const TDatePicker *p) { return p && p->isEmpty(); }

} // namespace

// Gives -1 for a missing combo, an empty id or an id not in the list, and traces each case.
// Callers must test for it before they pass the index on.
int TFormMain::FindTskStatusIndex(const QString &id)
{
    const int k = cbeTskStatus && !id.isEmpty() ? cbeTskStatus->findData(id) : -1;
    if (k < 0)
        WriteTrace(QStringLiteral("Status entry missing from the status list: ") + id);
    return k;
}

void TFormMain::ChangeTskStatus(int index)
{
    // Taken once, so the status, the hand-down to subtasks and the alarm change all carry the same
    // stamp.
    const QString stamp = RollUp::stampNow();
    if (CurrentTskID.isEmpty())
        return;
    if (!CheckRight(CurrentTskRights(), urEdit)) {
        // The combo may already show the user's choice; loading the card again puts the stored
        // status back.
        reloadCard(*this);
        return;
    }
    if (CurrentTskID.isEmpty() || !cbeTskStatus)
        return;
    // The place is noted before anything reloads the list, since the item itself may not survive
    // that. It is -1 with no current row.
    const int row = ListViewTasks && ListViewTasks->currentItem()
                        ? ListViewTasks->indexOfTopLevelItem(ListViewTasks->currentItem())
                        : -1;
    // An index outside the list gives an empty id, which ends the change below before anything is
    // written.
    const QString status = index >= 0 && index < cbeTskStatus->count() ? cbeTskStatus->itemData(index).toString()
                                                                        : QString();
    if (status.isEmpty()) {
        WriteTrace(QStringLiteral("Status change skipped: the status list has no entry ") + QString::number(index));
        return;
    }
    // The object where the table holds it now, with the right read there; told when it is gone or the server is.
    if (!TskCommandOnObjectNow(CurrentTskID, {}, nullptr))
        return;
    // The card shows the new status while its rules run (the plan-end alarms follow the status shown).
    {
        const QSignalBlocker quiet(cbeTskStatus);
        cbeTskStatus->setCurrentIndex(index);
    }
    DbSession &db = *Session;
    const int g = CurrentObjectGR;
    // Copies the text and image from the combo entry into the row. It is called only after a
    // successful write, so the list does not show a status that was not stored.
    const auto markRow = [&] {
        if (ListViewTasks)
            SetTskListCell(ListViewTasks->currentItem(), tlcStatus, cbeTskStatus->itemText(index),
                           cbeTskStatus->itemData(index, ItemData::ImageIndexRole).isValid()
                               ? cbeTskStatus->itemData(index, ItemData::ImageIndexRole).toInt()
                               : -2);
    };
    // The status write of the card frame: checked by id, right and stamp; a refused one leaves the list and card
    // as it showed them, a lost connection the card as it is.
    const auto writeStatus = [&](const CardRow::TAlso *also) {
        if (WriteTskRow(QStringLiteral("tskstatusid=") + SqlText::quoted(status), stamp, also))
            return true;
        // The combo was set to the new status before the write, so a failure has to turn it back
        // to the stored one. A stored id that the list lacks gives -1, which leaves nothing
        // chosen.
        if (TskCardBase && cbeTskStatus) {
            const QSignalBlocker quiet(cbeTskStatus);
            cbeTskStatus->setCurrentIndex(cbeTskStatus->findData(TskCardBase->stored.value(QStringLiteral("tskstatusid"))
                                                                     .value_or(QString())));
        }
        return false;
    };
    // The rules on subtasks, alarms, results and dates hold for group 0 only; other groups just
    // store the status and mark the row.
    if (g == 0) {
        const StatusRules::TStatusIds ids = shownGroupIds(*this);
        const StatusRules::Kind kind = StatusRules::kindOf(ids, status);
        // Only these three kinds depend on subtasks still active. For the others the count is
        // taken as 0 and the database is not asked.
        const bool counted = kind == StatusRules::Kind::Done || kind == StatusRules::Kind::Postponed ||
                             kind == StatusRules::Kind::Cancelled;
        const int active = counted ? StatusRules::countActiveSubtasks(db, ids, g, CurrentTskTFID, CurrentTskPath) : 0;
        const QString nextAction = cbeTskNextaction ? cbeTskNextaction->currentData().toString() : QString();
        const StatusRules::TDecision d =
            StatusRules::decide(ids, g, status, active, TypeNextActionIDs, TypeNextActionNames, nextAction);
        bool refused = false, handDown = false;
        if (d.verdict == StatusRules::TDecision::Refuse) {
            QString text = Lang(d.line);
            // This line alone has a placeholder, filled with the names of the allowed next
            // actions.
            if (d.line == 1260)
                text.replace(QStringLiteral("%s"), d.allowedNames);
            MsgDlg::show(text, Lang(kLangStatusCaption), MsgDlg::Ok);
            refused = true;
        } else if (d.verdict == StatusRules::TDecision::Ask) {
            // Yes changes the subtasks along with the task. No gives up the whole change, not just
            // the part for the subtasks.
            if (MsgDlg::show(Lang(d.line), Lang(kLangStatusCaption), MsgDlg::Yes | MsgDlg::No, MsgDlg::Question) ==
                MsgDlg::Yes)
                handDown = true;
            else
                refused = true;
        }
        if (refused) {
            // Nothing has been written yet, so loading the card is enough to undo the choice in
            // the combo.
            reloadCard(*this);
        } else {
            // The hand-down in the write's locked step, to the subtree where the write found the object.
            CardRow::TAlso toSubtasks;
            // The hand-down needs this table beyond those of the row write, so it is named before
            // the step begins.
            toSubtasks.tables = {QStringLiteral("task_alarms")};
            toSubtasks.work = [&](DbSession &d, const CardRow::TPlace &p) {
                // Inside this lambda d is the session and hides the decision d outside. The place
                // comes from p, not from the form's fields, in case the object was moved since the
                // card was loaded.
                StatusRules::handDown(d, ids, g, p.tfid, p.path, status, stamp, CurrentUID);
                return d.LastErrno() == 0;
            };
            // On failure writeStatus has already set the combo back, and none of the alarm, date
            // or roll-up steps may run.
            if (!writeStatus(handDown ? &toSubtasks : nullptr))
                return;
            markRow();
            const StatusRules::AlarmEffect effect = StatusRules::alarmEffectOf(ids, g, status);
            // This member looks at the status shown in the combo, which is why the new status was
            // put there before the write.
            if (effect == StatusRules::AlarmEffect::DeletePlanEnd)
                DeleteTskPlanEndAlarms();
            else
                StatusRules::applyAlarmEffect(db, effect, g, CurrentTskID, stamp);
            if (kind == StatusRules::Kind::Done) {
                const int result = cbeTskResult ? cbeTskResult->findData(StatusRules::kDoneResultId) : -1;
                if (result >= 0) {
                    const QSignalBlocker quiet(cbeTskResult);
                    cbeTskResult->setCurrentIndex(result);
                } else {
                    WriteTrace(QStringLiteral("Done result entry missing from the result list: ") +
                               StatusRules::kDoneResultId);
                }
                // The signals were blocked while the result was set, so its handler is called by
                // hand to store it.
                if (result >= 0)
                    cbeTskResultSelect();
                // The time is filled only along with an empty date: a plan end of a set date
                // without a time stays as it is. The time is tested after the date's handler has
                // run, since that may have reloaded the card.
                if (pickerEmpty(dtpPDE)) {
                    fillNow(*this, dtpPDE, &TFormMain::dtpPDEChange);
                    if (pickerEmpty(dtpPTE))
                        fillNow(*this, dtpPTE, &TFormMain::dtpPTEChange);
                }
                // An empty fact end is filled without asking. One already set is replaced only on
                // Yes, and then both date and time become now.
                if (pickerEmpty(dtpFDE)) {
                    fillNow(*this, dtpFDE, &TFormMain::dtpFDEChange);
                    if (pickerEmpty(dtpFTE))
                        fillNow(*this, dtpFTE, &TFormMain::dtpFTEChange);
                } else if (dtpFDE && MsgDlg::show(Lang(kLangReplaceFactEnd), Lang(kLangStatusCaption),
                                                  MsgDlg::Yes | MsgDlg::No, MsgDlg::Question) == MsgDlg::Yes) {
                    fillNow(*this, dtpFDE, &TFormMain::dtpFDEChange);
                    fillNow(*this, dtpFTE, &TFormMain::dtpFTEChange);
                }
            }
            // Comes last, so the ancestors are worked out from the new status together with the
            // dates just filled in.
            RollUpTskAncestorsOf(CurrentTskID);
        }
    } else {
        if (!writeStatus(nullptr))
            return;
        markRow();
    }

    // The row at the same place is selected again, which loads its card; a list that cannot be read keeps the
    // current object.
    if (!DBConnected())
        return;
    LoadTskList();
    if (!ListViewTasks)
        return;
    const int count = ListViewTasks->topLevelItemCount();
    // A list that lost rows (filters, other users) gives its last row when it has none at the old place.
    const int pick = row >= 0 && count > 0 ? std::min(row, count - 1) : -1;
    // With row 4 remembered and 3 rows left, the pick is min(4, 2) = 2, the last row.
    if (pick >= 0) {
        auto *item = ListViewTasks->topLevelItem(pick);
        // Setting the item that is already current sends no signal, so the select handler is
        // called directly; otherwise the card would not be loaded again.
        if (ListViewTasks->currentItem() == item)
            ListViewTasksSelectItem(item, true);
        else
            ListViewTasks->setCurrentItem(item);
        ListViewTasks->scrollToItem(item);
    } else if (count == 0) {
        // With no rows there is no current object, and the id must be cleared before the card is
        // loaded so that it does not show the old one.
        CurrentTskID.clear();
        reloadCard(*this);
    } else {
        // The list has rows but none was current before, so there is no place to return to and the
        // object is looked up by its id.
        SelectCurrentTskItem(false);
    }
}

void TFormMain::SetTskSubtreeStatus(const QString &tfid, const QString &path, const QString &statusId)
{
    // Neither the edit right nor the display is dealt with here: the caller checks the one and
    // refreshes the other.
    DbSession *db = LiveSession();
    if (!db)
        return;
    if (statusId.isEmpty()) {
        WriteTrace(QStringLiteral("Subtree status change skipped: no status id"));
        return;
    }
    TimerPauseGuard pause(*this);
    StatusRules::TStatusIds ids = shownGroupIds(*this);
    StatusRules::setSubtreeStatus(*db, ids, CurrentObjectGR, tfid, path, statusId, RollUp::stampNow(), CurrentUID);
}

void TFormMain::cbeTskStatusSelect()
{
    // When this runs the combo already stands at the user's choice; ChangeTskStatus turns it back
    // if the change is refused.
    if (cbeTskStatus)
        ChangeTskStatus(cbeTskStatus->currentIndex());
}

void TFormMain::MenuTskStatusChangeItemClick(QAction *item)
{
    // The action carries an index into the status combo, not a status id, so the menu must be
    // built from the same list.
    if (item)
        ChangeTskStatus(item->data().toInt());
}

void TFormMain::MenuTskStatusChangeWSOItemClick(QAction *item)
{
    if (!CheckRight(CurrentTskRights(), urEdit))
        return;
    if (!item || !cbeTskStatus || !ListViewTasks)
        return;
    const int index = item->data().toInt();
    const QString status = index >= 0 && index < cbeTskStatus->count() ? cbeTskStatus->itemData(index).toString()
                                                                        : QString();
    auto *row = ListViewTasks->currentItem();
    // The id comes from the list's current row and not from CurrentTskID, so the command acts on
    // the row that is highlighted.
    const QString id = row ? ItemData::data(row) : QString();
    if (id.isEmpty() || status.isEmpty())
        return;
    TimerPauseGuard pause(*this);
    // The subtree of the object where the table holds it, changed under the lock that read it.
    const StatusRules::TStatusIds ids = shownGroupIds(*this);
    const QString stamp = RollUp::stampNow();
    CardRow::TPlace place;
    if (!TskCommandOnObjectNow(
            id, {QStringLiteral("task_alarms")},
            [&](DbSession &db, const CardRow::TPlace &p) {
                StatusRules::setSubtreeStatus(db, ids, CurrentObjectGR, p.tfid, p.path, status, stamp, CurrentUID);
                // A database error is reported as false, so the command counts as failed and the
                // roll-up and reload below are skipped.
                return db.LastErrno() == 0;
            },
            &place))
        return;
    // The subtree has its new status by now; what remains is to bring the objects above it into
    // line before the list shows them.
    RollUpTskAncestorsOf(id);
    LoadTskList();
    SelectCurrentTskItem(false);
}

void TFormMain::DeleteTskPlanEndAlarms()
{
    // The status is read from the combo, not the database, so call this only while the card shows
    // the task meant by CurrentTskID.
    if (!cbeTskStatus || cbeTskStatus->currentIndex() < 0)
        return;
    // Alarms go only for a group 0 object shown in execution. With no execution status known,
    // nothing is deleted, since an empty id could match an entry without one.
    if (CurrentObjectGR != 0 || StatusExecutionID.isEmpty() || cbeTskStatus->currentData().toString() != StatusExecutionID)
        return;
    if (DbSession *db = LiveSession())
        StatusRules::deletePlanEndAlarms(*db, CurrentTskID);
}
