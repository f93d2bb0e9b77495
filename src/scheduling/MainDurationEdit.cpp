// The card's duration and cost fields of a task: entering clears the field's changed flag, leaving it (or
// Enter, or a command that commits first) parses the text and commits it through the scheduling core, then
// shows the list, the card and the Gantt row as stored.
#include "Mainunit.h"
#include "InputBlocker.h"

#include "DatePicker.h"
#include "DateText.h"
#include "DbSession.h"
#include "DurationCommit.h"
#include "ItemData.h"
#include "LocaleProvider.h"
#include "MsgDlg.h"
#include "ResourceCalendarForm.h"
#include "TaskNet.h"
#include "TskListColumns.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>
#include "TskListView.h"

using namespace TskListColumns;

namespace {

constexpr int kLangInputCaption = 1267;
constexpr int kLangBadDuration = 1268;
constexpr int kLangBadCost = 1269;

// Sets a field's text without its change handler marking it as typed into.
void showText(TFormMain &w, QLineEdit *field, const QString &text)
{
    if (!field)
        return;
    const bool was = w.SelectingTsk;
    w.SelectingTsk = true;
    field->setText(text);
    w.SelectingTsk = was;
}

void backToField(QLineEdit *field)
{
    if (!field)
        return;
    field->setFocus();
    field->selectAll();
}

// The plan end cell: the short date, and ", hh:nn" when the card shows a plan end time.
// The plan end of a row: its date value, then its text.
void showPlanEnd(TFormMain &w, TTskListItem *item, TDateTime end, const QString &text)
{
    if (item)
        item->setData(1 + tlcPDE, TskListRoles::DateRole, end.date());
    w.SetTskListCell(item, tlcPDE, text);
}

QString planEndCell(const TFormMain &w, TDateTime end)
{
    QString t = DateToDisplayText(end);
    if (w.dtpPTE && w.dtpPTE->isSet())
        t += QStringLiteral(", ") + w.dtpPTE->time().toString(QStringLiteral("HH:mm"));
    return t;
}

// Steps 1 to 3 of every commit: the tasks module, the field typed into, the right, an object and its row.
bool mayCommit(TFormMain &w, bool changed)
{
    if (w.CurrentObjectGR != 0 || !changed || w.CurrentTskID.isEmpty())
        return false;
    if (!(w.CurrentTskRights() & urEdit)) {
        MsgDlg::show(w.Lang(163), w.Lang(164), MsgDlg::Ok);
        w.ReloadTskCard();
        return false;
    }
    return !w.CurrentTskID.isEmpty() && w.SelectedTskItem() != nullptr;
}

DurationCommit::TTaskRef taskRef(const TFormMain &w)
{
    DurationCommit::TTaskRef t;
    t.tfid = w.CurrentTskTFID;
    t.tskid = w.CurrentTskID;
    t.path = w.CurrentTskPath;
    t.hasChildren = w.CurrentTskHasChildren;
    if (w.cbeTskStatus && w.cbeTskStatus->currentIndex() >= 0)
        t.statusId = w.cbeTskStatus->currentData().toString();
    if (w.dtpPDB && w.dtpPDB->isSet())
        t.planBegin = TDateTime::fromDate(w.dtpPDB->date());
    if (w.dtpPDE && w.dtpPDE->isSet())
        t.planEnd = TDateTime::fromDate(w.dtpPDE->date());
    return t;
}

// Each row of a commit through the card's write: by id under its lock, the right and the values read checked
// there; the task then where the write found it.
DurationCommit::TWriteRow cardWrite(TFormMain &w)
{
    return [&w](const QString &assignments, const QString &stamp, DurationCommit::TTaskRef &task) {
        if (!w.WriteTskRow(assignments, stamp))
            return false;
        task.tfid = w.CurrentTskTFID;
        task.path = w.CurrentTskPath;
        return true;
    };
}

// The window's roll-up settings for one commit; a roll-up of it that could not read or write is told after it.
struct TToldRollUps {
    TFormMain &w;
    bool failed = false;
    RollUp::TSettings s;
    explicit TToldRollUps(TFormMain &main) : w(main), s(main.RollUpSettings()) { s.failed = &failed; }
    void tell()
    {
        if (failed)
            w.TellNotRecalculated(QStringLiteral("Roll-up failed, nothing written"));
    }
};

QString durationMessage(TFormMain &w)
{
    QStringList units;
    for (const QString &u : w.DurationUnitNames)
        units << u.trimmed();
    QString text = w.Lang(kLangBadDuration);
    text.replace(QStringLiteral("%ds%"), LocaleProvider::decimalSeparator());
    text.replace(QStringLiteral("%vd%"), units.join(QStringLiteral(", ")));
    return text;
}

int imageOf(const QComboBox *combo)
{
    if (!combo || combo->currentIndex() < 0)
        return -1;
    const QVariant v = combo->itemData(combo->currentIndex(), ItemData::ImageIndexRole);
    return v.isValid() ? v.toInt() : -1;
}

} // namespace

void TFormMain::ePDurationEnter()
{
    if (CurrentObjectGR == 0)
        PDurationChanged = false;
}
void TFormMain::eFDurationEnter()
{
    if (CurrentObjectGR == 0)
        FDurationChanged = false;
}
void TFormMain::ePCostEnter()
{
    if (CurrentObjectGR == 0)
        PCostChanged = false;
}
void TFormMain::eFCostEnter()
{
    if (CurrentObjectGR == 0)
        FCostChanged = false;
}

namespace {
// Enter gives the focus to the list, whose focus change commits the field; the commit is run here too, for
// a window that has no focus to move (it does nothing the second time).
bool enterKey(TFormMain &w, int key, void (TFormMain::*exit)())
{
    if (w.CurrentObjectGR != 0 || (key != Qt::Key_Return && key != Qt::Key_Enter))
        return false;
    if (w.ListViewTasks)
        w.ListViewTasks->setFocus();
    (w.*exit)();
    return true;
}
} // namespace

bool TFormMain::ePDurationKeyDown(int key) { return enterKey(*this, key, &TFormMain::ePDurationExit); }
bool TFormMain::eFDurationKeyDown(int key) { return enterKey(*this, key, &TFormMain::eFDurationExit); }
bool TFormMain::ePCostKeyDown(int key) { return enterKey(*this, key, &TFormMain::ePCostExit); }
bool TFormMain::eFCostKeyDown(int key) { return enterKey(*this, key, &TFormMain::eFCostExit); }

void TFormMain::ePDurationExit()
{
    if (!mayCommit(*this, PDurationChanged) || !ePDuration)
        return;
    PauseTimerMain();
    CancelNextDrag = true;
    PDurationChanged = false;
    double value = TskPDuration, unitMul = TskPDurUnitsMul;
    int unit = TskPDurUnitsID;
    if (!TskStillLive()) {
        // nothing to write to
    } else if (!ParseDuration(ePDuration->text(), CurrentTskTFID, value, unitMul, unit)) {
        MsgDlg::show(durationMessage(*this), Lang(kLangInputCaption), MsgDlg::Ok);
        backToField(ePDuration);
    } else {
        TskPDuration = value;
        TskPDurUnitsMul = unitMul;
        TskPDurUnitsID = unit;
        const int toUnit = CurrentTskHasChildren == 1 ? CalendarHolder().ParentEffortUnit : -1;
        showText(*this, ePDuration, FormatDuration(CurrentTskTFID, unit, value, toUnit));
        SetTskListCell(SelectedTskItem(), tlcPDuration, ePDuration->text());
        TaskNet::TFolderCalendars calendars(*Session, {WorkCalendar, WorkCalendarTFID}, CalendarHolder());
        // The task is taken before anything is painted; queued keys and clicks wait until the commit is done.
        const DurationCommit::TTaskRef task = taskRef(*this);
        if (CalendarHolder().RecalcMethod == srmAutoDays) {
            ePDuration->setBackgroundRole(QPalette::Button);
            processEventsWithoutInput();
        }
        TToldRollUps rollUps(*this);
        const DurationCommit::TResult r = DurationCommit::commitPlanDuration(
            *Session, rollUps.s, calendars, TDateTime::today(), task, value, unitMul, unit, cardWrite(*this));
        rollUps.tell();
        if (r.cost) {
            showText(*this, ePCost, FormatCost(*r.cost));
            SetTskListCell(SelectedTskItem(), tlcPCost, FormatCost(*r.cost));
        }
        if (!r.networkRan) {
            if (r.refusal != WorkTime::Outcome::Done) {
                TaskNet::TReport report;
                report.refusal = r.refusal;
                report.refusedTfid = CurrentTskTFID;
                ReportTskNet(report);
            }
            if (r.planEnd && dtpPDE) {
                const bool was = SelectingTsk;
                SelectingTsk = true;
                dtpPDE->setFormat(QString());
                dtpPDE->setDate(r.planEnd->date());
                SelectingTsk = was;
                showPlanEnd(*this, SelectedTskItem(), *r.planEnd, planEndCell(*this, *r.planEnd));
            }
            if (r.changed)
                RefreshTskListAndCard();
        } else {
            ReportTskNet(r.network);
            if (r.changed) {
                RefreshTskListAndCard();
            } else {
                ReloadTskCard();
                TTskListItem *item = SelectedTskItem();
                if (dtpPDE && dtpPDE->isSet())
                    showPlanEnd(*this, item, TDateTime::fromDate(dtpPDE->date()),
                                planEndCell(*this, TDateTime::fromDate(dtpPDE->date())));
                if (cbeTskStatus && cbeTskStatus->currentIndex() >= 0)
                    SetTskListCell(item, tlcStatus, cbeTskStatus->currentText(), imageOf(cbeTskStatus));
            }
            if (ePDuration)
                ePDuration->setBackgroundRole(CurrentTskHasChildren == 1 ? QPalette::Button : QPalette::Base);
            processEventsWithoutInput();
        }
    }
    if (!ListViewTasks || !ListViewTasks->hasFocus())
        CancelNextDrag = false;
    ResumeTimerMain();
}

void TFormMain::eFDurationExit()
{
    if (!mayCommit(*this, FDurationChanged) || !eFDuration)
        return;
    FDurationChanged = false;
    if (!TskStillLive())
        return;
    double value = TskFDuration, unitMul = TskFDurUnitsMul;
    int unit = TskFDurUnitsID;
    if (!ParseDuration(eFDuration->text(), CurrentTskTFID, value, unitMul, unit)) {
        MsgDlg::show(durationMessage(*this), Lang(kLangInputCaption), MsgDlg::Ok);
        backToField(eFDuration);
        return;
    }
    TskFDuration = value;
    TskFDurUnitsMul = unitMul;
    TskFDurUnitsID = unit;
    const int toUnit = CurrentTskHasChildren == 1 ? CalendarHolder().ParentEffortUnit : -1;
    showText(*this, eFDuration, FormatDuration(CurrentTskTFID, unit, value, toUnit));
    SetTskListCell(SelectedTskItem(), tlcFDuration, eFDuration->text());
    TaskNet::TFolderCalendars calendars(*Session, {WorkCalendar, WorkCalendarTFID}, CalendarHolder());
    TToldRollUps rollUps(*this);
    const DurationCommit::TResult r = DurationCommit::commitFactDuration(*Session, rollUps.s, calendars,
                                                                         taskRef(*this), value, unitMul, unit,
                                                                         cardWrite(*this));
    rollUps.tell();
    if (r.cost) {
        showText(*this, eFCost, FormatCost(*r.cost));
        SetTskListCell(SelectedTskItem(), tlcFCost, FormatCost(*r.cost));
    }
    if (r.changed)
        RefreshTskListAndCard();
}

namespace {
void costExit(TFormMain &w, bool &flag, QLineEdit *field, bool plan)
{
    if (!mayCommit(w, flag) || !field)
        return;
    flag = false;
    if (!w.TskStillLive())
        return;
    double value = 0;
    if (!TFormMain::ParseCost(field->text(), value)) {
        QString text = w.Lang(kLangBadCost);
        text.replace(QStringLiteral("%ds%"), LocaleProvider::decimalSeparator());
        MsgDlg::show(text, w.Lang(kLangInputCaption), MsgDlg::Ok);
        backToField(field);
        return;
    }
    showText(w, field, TFormMain::FormatCost(value));
    w.SetTskListCell(w.SelectedTskItem(), plan ? tlcPCost : tlcFCost, field->text());
    TToldRollUps rollUps(w);
    const bool changed = DurationCommit::commitCost(*w.Session, rollUps.s, taskRef(w), plan, value, cardWrite(w)).changed;
    rollUps.tell();
    if (changed)
        w.RefreshTskListAndCard();
}
} // namespace

void TFormMain::ePCostExit() { costExit(*this, PCostChanged, ePCost, true); }
void TFormMain::eFCostExit() { costExit(*this, FCostChanged, eFCost, false); }

void TFormMain::CommitDurationCostEdit()
{
    if (CurrentObjectGR != 0 || CurrentTskID.isEmpty())
        return;
    const std::pair<QLineEdit *, void (TFormMain::*)()> fields[] = {{ePDuration, &TFormMain::ePDurationExit},
                                                                   {eFDuration, &TFormMain::eFDurationExit},
                                                                   {ePCost, &TFormMain::ePCostExit},
                                                                   {eFCost, &TFormMain::eFCostExit}};
    // The field that holds the focus in this window, active or not.
    QWidget *focus = focusWidget();
    for (const auto &[field, exit] : fields)
        if (field && field == focus) {
            (this->*exit)();
            if (ListViewTasks)
                ListViewTasks->setFocus();
            return;
        }
}
