// The main window's replicate command and the two commands that interrupt a running task.
#include "Mainunit.h"

#include "RollUp.h"
#include "DbSession.h"
#include "MsgDlg.h"
#include "ReplicateSeries.h"
#include "SqlText.h"
#include "TaskCopyForm.h"
#include "TimerPauseGuard.h"
#include "TreeEdit.h"
#include "TreeEditLevel.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressDialog>

namespace {
// A series longer than this shows its progress and can be stopped between two copies.
constexpr size_t kProgressFrom = 20;
constexpr size_t kCopiesPerRun = 20;
} // namespace

void TFormMain::initReplicateCommands()
{
    auto handle = [this](QAction *a, void (TFormMain::*fn)()) {
        if (a)
            connect(a, &QAction::triggered, this, [this, fn] { (this->*fn)(); });
    };
    handle(ToolButtonCopyTask, &TFormMain::ToolButtonCopyTaskClick);
    handle(MenuBreakAndStartTask, &TFormMain::MenuBreakAndStartTaskClick);
    handle(MenuBreakAndContinueTask, &TFormMain::MenuBreakAndContinueTaskClick);
    handle(DatabasePack, &TFormMain::DatabasePackClick);
}

void TFormMain::ToolButtonCopyTaskClick()
{
    CommitDurationCostEdit();
    if (!CheckRight(CurrentTskRights(), urCreate))
        return;
    const std::optional<QDate> begin = CardPlanBegin();
    if (!begin) {
        MsgDlg::show(Lang(225), Lang(226), MsgDlg::Ok, MsgDlg::Warning);
        return;
    }
    TskIDSeq = 1;
    if (!FormTaskCopy)
        FormTaskCopy = new TFormTaskCopy(this, [this](int n) { return Lang(n); });
    FormTaskCopy->Edit1->setText(QStringLiteral("1"));
    FormTaskCopy->Edit2->setText(QStringLiteral("0"));
    FormTaskCopy->FormShow();
    if (MsgDlg::execDialog(FormTaskCopy) != QDialog::Accepted)
        return;
    const QString tfid = CurrentTskTFID, path = CurrentTskPath, tfpath = CurrentTskTFPath, id = CurrentTskID;

    ReplicateSeries::Plan plan;
    plan.mode = ReplicateMode;
    plan.end = ReplicateEndDate.date();
    plan.period = ReplicatePeriod;
    for (size_t i = 0; i < plan.masks.size(); ++i)
        plan.masks[i] = ReplicateMasks[i] != 0;
    if (plan.mode == 1) {
        bool onOk = false, offOk = false;
        plan.on = FormTaskCopy->Edit1->text().trimmed().toInt(&onOk);
        plan.off = FormTaskCopy->Edit2->text().trimmed().toInt(&offOk);
        if (!onOk || !offOk) {
            const QString bad = onOk ? FormTaskCopy->Edit2->text() : FormTaskCopy->Edit1->text();
            WriteTrace(QStringLiteral("Exception: '") + bad + QStringLiteral("' is not a valid integer value"));
            return;
        }
        if (plan.period == ReplicateSeries::Daily && plan.on == 0)
            return;
    }
    const std::vector<int> shifts = ReplicateSeries::copyShifts(*begin, plan);
    // No job of the main timer runs between two copies of the series.
    TimerPauseGuard pause(*this);
    std::unique_ptr<QProgressDialog> progress;
    if (shifts.size() > kProgressFrom) {
        progress = std::make_unique<QProgressDialog>(Lang(1735), Lang(1486), 0, int(shifts.size()), this);
        progress->setObjectName(QStringLiteral("ReplicateProgress"));
        progress->setWindowModality(Qt::WindowModal);
        progress->setMinimumDuration(0);
        progress->setValue(0);
    }
    size_t made = 0;
    bool cancelled = false;
    DbSession *db = LiveSession();
    const RollUp::TSettings settings = RollUpSettings();
    // The copies are written a run at a time, each run one locked, recorded operation; the series can be
    // stopped between two runs.
    for (size_t at = 0; db && at < shifts.size(); at += kCopiesPerRun) {
        if (progress) {
            QApplication::processEvents();
            if (progress->wasCanceled()) {
                cancelled = true;
                break;
            }
        }
        const std::vector<int> run(shifts.begin() + qsizetype(at),
                                   shifts.begin() + qsizetype(std::min(shifts.size(), at + kCopiesPerRun)));
        // Each run rolls the parents of its copies up in its own locked step, under its record.
        const TreeEdit::CopyResult r = TreeEdit::replicateSubtree(*db, CurrentScope(), tfid, path, tfpath, run,
                                                                  TskIDSeq, QDateTime::currentDateTime(), id,
                                                                  {-1, &settings});
        made += size_t(r.copies);
        if (progress)
            progress->setValue(int(made));
        // A refused run (the engine tells why) ends the series: every later one would be refused too.
        if (!r.complete) {
            ShowTreeEditMessage(r.refusal);
            break;
        }
    }
    progress.reset();
    LoadTskList();
    SelectCurrentTskItem(false);
    if (cancelled)
        MsgDlg::show(Lang(1485).replace(QStringLiteral("%1"), QString::number(made)), Lang(226), MsgDlg::Ok,
                     MsgDlg::Information);
}

// ---- interrupting a task ----

void TFormMain::MenuBreakAndStartTaskClick() { BreakTsk(true); }
void TFormMain::MenuBreakAndContinueTaskClick() { BreakTsk(false); }

void TFormMain::BreakTsk(bool startNow)
{
    const QString stamp = RollUp::stampNow();
    CommitDurationCostEdit();
    if (!CheckRight(CurrentTskRights(), urCreate))
        return;
    DbSession *db = LiveSession();
    if (!db || CurrentTskID.isEmpty())
        return;
    const QString tfid = CurrentTskTFID, path = CurrentTskPath, tfpath = CurrentTskTFPath;
    const QString id = CopyTskSubtree(tfid, path, tfid, path, tfpath, TreeEdit::tpInLevel, 0, CurrentTskID, CurrentTskID);
    if (id.isEmpty()) {
        // Nothing is changed without the copy that takes over the work.
        MsgDlg::show(Lang(1737), Lang(1484), MsgDlg::Ok, MsgDlg::Warning);
        return;
    }
    // The task itself is completed by the card's status change, under all its rules for done; a refusal
    // leaves the task as it was and the copy goes on all the same.
    const int done = FindTskStatusIndex(StatusDoneID);
    if (done >= 0)
        ChangeTskStatus(done);
    CurrentTskID = id;
    const QString copyPath = TreeEdit::liveObject(*db, 0, {id, QString(), tfid, QString()}).path;
    TreeEdit::clearCopiedDates(*db, id, !startNow, stamp, CurrentUID);
    if (!copyPath.isEmpty())
        SetTskSubtreeStatus(tfid, copyPath, startNow ? StatusExecutionID : StatusAutoBeginID);
    if (!startNow)
        TreeEdit::dropAlarms(*db, id);
    // The task's completion rolled the parents up while the copy still had the task's dates.
    if (!copyPath.isEmpty())
        RollUp::rollUpObjectAncestors(*db, RollUpSettings(), id);
    LoadTskList();
    CurrentTskID = id;
    SelectCurrentTskItem(false);
}
