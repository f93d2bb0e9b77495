// The main window's tree-editing commands over the core: ids and level gaps, adding, opening, deleting and
// copying objects.
#include "Mainunit.h"
#include "RepairTrace.h"

#include "TskListView.h"
#include "DateShift.h"
#include "TaskStore.h"
#include "DbSession.h"
#include "DiskSpace.h"
#include "FolderEdit.h"
#include "ItemData.h"
#include "MsgDlg.h"
#include "OutlookUpdate.h"
#include "TableLock.h"
#include "TimerPauseGuard.h"
#include "TreeEdit.h"
#include "TreePaths.h"
#include "RollUp.h"

#include <QAction>
#include <QTreeWidget>

namespace {
const QString kQuickContactType = QStringLiteral("20000525020707192001");
const QString kQuickNoteType = QStringLiteral("20000525020707192002");
} // namespace

void TFormMain::initTreeEditCommands()
{
    // Actions that do not exist are skipped, so the commands can be set up with part of the menu
    // missing. With this as the context object, Qt drops the connection when the window is
    // destroyed.
    auto handle = [this](QAction *a, void (TFormMain::*fn)()) {
        if (a)
            connect(a, &QAction::triggered, this, [this, fn] { (this->*fn)(); });
    };
    handle(ToolButtonTskAddTaskTask, &TFormMain::ToolButtonTskAddTaskTaskClick);
    handle(ToolButtonTskAddTaskSubtask, &TFormMain::ToolButtonTskAddTaskSubtaskClick);
    handle(ToolButtonTskDelTask, &TFormMain::ToolButtonTskDelTaskClick);
    initTreeEditMoveCommands();
}

void TFormMain::ShowTreeEditMessage(const TreeEdit::Message &m)
{
    // A refusal while the server is gone is the lost connection's, whatever the edit took it for.
    if (!m.shown() || TellChangeNotSaved())
        return;
    QString text = Lang(m.text);
    // The full-disk line names the place found full.
    if (m.caption == 1945) {
        DiskSpace::takeFull();
        text.replace(QStringLiteral("%1"), DiskSpace::fullPlace());
    }
    MsgDlg::show(text, Lang(m.caption), MsgDlg::Ok, MsgDlg::Warning);
}

QString TFormMain::MakeTskID(int counter) { return TreeEdit::makeTskId(counter); }

// Makes room for an object at the place asked for and answers the free path, or an empty string
// when there is no session, no lock, no live object or the edit refused.
QString TFormMain::OpenTskLevelGap(int objgr, const QString &windowPath, const QString &tfid, int where,
                                   const QString &tskid)
{
    DbSession *db = LiveSession();
    if (!db)
        return QString();
    // The folder path is settled before the lock, which covers just the two object tables. The
    // current folder's path is at hand; another folder, or an empty path, costs a read.
    QString tfpath = tfid == CurrentTskTFID ? CurrentTskTFPath : QString();
    if (tfpath.isEmpty())
        tfpath = FolderEdit::readFolder(*db, objgr, tfid).path;
    TUserScope scope = CurrentScope();
    scope.objgr = objgr;
    TableLock lock(*db, {QStringLiteral("task_tasks"), QStringLiteral("task_properties")});
    if (!lock)
        return QString();
    // The window's path may be out of date when another user has moved rows. With an id given, the
    // path is read again under the lock and replaces it; without one the window's path is used as
    // it stands.
    QString tskpath = windowPath;
    if (!tskid.isEmpty()) {
        const TreeEdit::ObjectNow o = TreeEdit::objectNow(*db, objgr, tfid, tskid);
        if (!o.ok || !o.live)
            return QString();
        tskpath = o.path;
    }
    TreeEdit::Message refusal;
    const QString gap = TreeEdit::openLevelGap(*db, scope, tskpath, tfid, tfpath, where, QDateTime::currentDateTime(),
                                               &refusal);
    // The lock is given back before the message, since the box waits for the user and would hold
    // up everyone else's writes for that time.
    lock.release();
    ShowTreeEditMessage(refusal);
    return gap;
}

// Repairs what interrupted work left behind and answers how many repairs were made, 0 without a
// session. Parked objects are handled before the recorded operations, and each of the two groups
// gets its own trace line when there is text for it.
int TFormMain::RepairParkedObjects()
{
    DbSession *db = LiveSession();
    if (!db)
        return 0;
    const int n = TreeEdit::repairParkedObjects(*db);
    if (const QString t = RepairTrace::parkedObjects(n); !t.isEmpty())
        WriteTrace(t);
    // A negative answer of the last repair counts as 0; otherwise results of 2, 0, 0 and -1 would
    // add up to 1 instead of 2.
    const int ops = TreeEdit::repairInterruptedOperations(*db) + DateShift::repairInterruptedShifts(*db) +
                    TaskStore::repairRecordedFlush(*db) +
                    std::max(0, OutlookUpdate::repairInterrupted(*db));
    if (const QString t = RepairTrace::operations(ops); !t.isEmpty())
        WriteTrace(t);
    return n + ops;
}

// ---- adding ----

void TFormMain::AddTskAt(int place, const QString &typeId, const QString &name)
{
    const auto where = static_cast<TreeEdit::AddPlace>(place);
    // Adding at the folder root needs a folder and the right on it; every other place needs a
    // current object and the right on that object. The same choice decides below which folder,
    // path and id are passed on.
    const bool atRoot = where == TreeEdit::AddPlace::FolderRoot;
    const QDateTime now = QDateTime::currentDateTime();
    CommitDurationCostEdit();
    if (!CheckRight(atRoot ? CurrentTFRights() : CurrentTskRights(), urCreate))
        return;
    if (atRoot ? CurrentTFID.isEmpty() : CurrentTskID.isEmpty())
        return;
    // As every command: the server tried now, and an add that cannot reach it says so.
    DbSession *db = CommandSession(true);
    if (!db)
        return;
    TreeEdit::NewObject o;
    o.typeId = DefaultTypeIDs[1];
    // The pending quick entry overrides the default type at the folder root of groups 1 and 2. A
    // type passed by the caller still wins further down.
    if (atRoot && QuickCreatePending && (CurrentObjectGR == 1 || CurrentObjectGR == 2))
        o.typeId = CurrentObjectGR == 1 ? kQuickContactType : kQuickNoteType;
    // The request is used up by the first root add in a folder that can hold objects, whether or
    // not that add succeeds. In any other folder it stays pending.
    if (atRoot && TreePaths::holdsObjects(CurrentTFPath))
        QuickCreatePending = false;
    o.priorityId = DefaultTypeIDs[2];
    // A task must not start without a status: when no default is set in group 0 the manual start
    // is taken. Other groups keep the empty default.
    o.statusId = DefaultTypeIDs[3].isEmpty() && CurrentObjectGR == 0 ? StatusHandBeginID : DefaultTypeIDs[3];
    o.resultId = DefaultTypeIDs[4];
    o.nextActionId = DefaultTypeIDs[5];
    o.name = NewTskName;
    // The name is taken together with the type, so a caller that gives a type also decides the
    // name, even an empty one; a name without a type is ignored.
    if (!typeId.isEmpty()) {
        o.typeId = typeId;
        o.name = name;
    }
    o.durUnits = MakeDurUnitsSQL(CurrentObjectGR);
    const QString tfid = atRoot ? CurrentTFID : CurrentTskTFID;
    const QString tfpath = atRoot ? CurrentTFPath : CurrentTskTFPath;
    const TreeEdit::AddResult r =
        TreeEdit::addObject(*db, CurrentScope(), tfid, tfpath, atRoot ? QString() : CurrentTskPath, where, o, now,
                            atRoot ? QString() : CurrentTskID);
    if (!r.added) {
        ShowTreeEditMessage(r.refusal);
        return;
    }
    // A creator other than the administrator keeps his rights on the object added beside his current one.
    if (where == TreeEdit::AddPlace::After || where == TreeEdit::AddPlace::Before ||
        where == TreeEdit::AddPlace::LevelEnd)
        AddTUPForCurrentUser(tfid, r.id);
    LoadTskList();
    // The id in force after the reload is kept, as the new object may have no row in the list to
    // select.
    const QString previous = CurrentTskID;
    CurrentTskID = r.id;
    if (SelectCurrentTskItem(true))
        return;
    // When the new object is not in the list, the selection goes back to the earlier object. At
    // the folder root, where no neighbour was needed, the first row is taken instead.
    if (!atRoot) {
        CurrentTskID = previous;
        SelectCurrentTskItem(false);
    } else if (ListViewTasks && ListViewTasks->topLevelItemCount() > 0) {
        ListViewTasks->setCurrentItem(ListViewTasks->topLevelItem(0));
    }
}

void TFormMain::AddTskInLevel(int position, const QString &typeId, const QString &name)
{
    // 0 adds after the current object, 1 before it, and any other number at the end of the level.
    const TreeEdit::AddPlace p = position == 0   ? TreeEdit::AddPlace::After
                                 : position == 1 ? TreeEdit::AddPlace::Before
                                                 : TreeEdit::AddPlace::LevelEnd;
    AddTskAt(int(p), typeId, name);
}

void TFormMain::AddTskInSublevel(const QString &typeId, const QString &name)
{
    AddTskAt(int(TreeEdit::AddPlace::Child), typeId, name);
}

void TFormMain::AddTskInFolder(const QString &typeId, const QString &name)
{
    AddTskAt(int(TreeEdit::AddPlace::FolderRoot), typeId, name);
}

void TFormMain::ToolButtonTskAddTaskTaskClick()
{
    // The same button adds beside the current object or, when that is disabled, at the root of the
    // current folder.
    if (AddInLevelEnabled)
        AddTskInLevel(0, QString(), QString());
    else
        AddTskInFolder(QString(), QString());
}

void TFormMain::ToolButtonTskAddTaskSubtaskClick() { AddTskInSublevel(QString(), QString()); }

// ---- opening ----

bool TFormMain::ExpandTskAncestors(int objgr, const QString &tfid, const QString &tskpath)
{
    DbSession *db = LiveSession();
    return db && TreeEdit::expandAncestors(*db, CurrentScope(), objgr, tfid, tskpath, QDateTime::currentDateTime());
}

void TFormMain::GotoTsk(int objgr, const QString &tfid, const QString &tskid, const QString &tskpath)
{
    // The group indexes both the arrays of last ids and the table of openers, so it must lie
    // within 0 to 4.
    if (objgr < 0 || objgr > 4)
        return;
    // Without a session just this preparation is left out; the view is still switched.
    if (DbSession *db = LiveSession())
        TreeEdit::prepareGoto(*db, CurrentScope(), objgr, tfid, tskid, tskpath, QDateTime::currentDateTime());
    // The target is noted before the opener runs, so that the group being opened can find it as
    // its last folder and object.
    LastTFID[size_t(objgr)] = tfid;
    LastTskID[size_t(objgr)] = tskid;
    // The order is that of the group numbers: 0 opens tasks, 1 contacts, 2 information, 3 company
    // and 4 mail. Moving an entry would open the wrong view.
    void (TFormMain::*const open[])() = {&TFormMain::btnSelectTaskClick, &TFormMain::btnSelectContactsClick,
                                         &TFormMain::btnSelectInformationClick, &TFormMain::btnSelectCompanyClick,
                                         &TFormMain::btnSelectMailClick};
    (this->*open[objgr])();
}

// ---- deleting ----

void TFormMain::ToolButtonTskDelTaskClick()
{
    const QDateTime now = QDateTime::currentDateTime();
    // An edit still open in the duration or cost field is committed first, before rights are
    // checked and the object can disappear.
    CommitDurationCostEdit();
    if (!CheckRight(CurrentTskRights(), urDelete))
        return;
    TimerPauseGuard pause(*this);
    DbSession *db = LiveSession();
    if (!db || CurrentTskID.isEmpty())
        return;
    // The question names the children the list shows; the delete reads them again under its lock.
    const bool children = TreeEdit::hasLiveChildren(*db, CurrentObjectGR, CurrentTskTFPath, CurrentTskPath);
    if (MsgDlg::show(Lang(children ? 200 : 1289), Lang(201), MsgDlg::Yes | MsgDlg::No, MsgDlg::Question) != MsgDlg::Yes)
        return;
    const RollUp::TSettings settings = RollUpSettings();
    // The answer the question was based on is passed along, so the delete can compare what the
    // user agreed to with what it finds.
    const TreeEdit::DeleteResult r = TreeEdit::deleteObject(*db, CurrentScope(), CurrentTskTFID, CurrentTskTFPath,
                                                            CurrentTskID, CurrentTskPath, children, now, &settings);
    if (r.refusal.shown()) {
        ShowTreeEditMessage(r.refusal);
        // What another user changed is shown as it is now.
        LoadTskList();
        SelectCurrentTskItem(false);
        return;
    }
    const bool rolledUp = r.rolledUp;
    int index = -1;
    if (ListViewTasks) {
        if (TTskListItem *row = ListViewTasks->currentItem()) {
            // The index is read before the row is deleted, because deleting the item takes it out
            // of the tree. The Gantt row is then removed at the same index, which keeps both views
            // in step.
            index = ListViewTasks->indexOfTopLevelItem(row);
            delete row;
            DeleteGanttRow(index);
        }
    }
    // A plain deletion is done with the row removed above. The list is read again when more than
    // that row may have changed: children, a subtree, a cleared parent or rolled-up values.
    if (children || r.subtree || r.parentCleared || rolledUp)
        LoadTskList();
    // With no row left there is nothing to select, so the id is cleared before the card is loaded.
    if (!ListViewTasks || ListViewTasks->topLevelItemCount() == 0) {
        CurrentTskID.clear();
        LoadTskCard();
        return;
    }
    const int count = ListViewTasks->topLevelItemCount();
    // The row that moved up into the gap is selected, or the one before it at the end: after
    // deleting index 2 of three rows the count is 2, so index 1 is taken. With no row found (-1)
    // the result is 0.
    TTskListItem *next = ListViewTasks->topLevelItem(index >= 0 && index < count ? index : std::max(0, index - 1));
    if (next) {
        ListViewTasks->setCurrentItem(next);
        ListViewTasks->scrollToItem(next, QAbstractItemView::EnsureVisible);
    }
}

void TFormMain::DeleteTskSubtree(const QString &tfid, const QString &tskpath)
{
    TimerPauseGuard pause(*this);
    // The message is shown in every case; an edit that went well answers one that is not shown.
    if (DbSession *db = LiveSession())
        ShowTreeEditMessage(TreeEdit::deleteSubtree(*db, CurrentScope(), tfid, tskpath, QDateTime::currentDateTime()));
}

void TFormMain::DeleteTskDependents(const QString &tfid, const QString &tskpath)
{
    DbSession *db = LiveSession();
    if (!db)
        return;
    QStringList ids;
    // When the ids cannot be read the method stops, so no dependents are deleted on the strength
    // of a partial list.
    if (!TreeEdit::subtreeIds(*db, CurrentObjectGR, tfid, tskpath, &ids, true))
        return;
    TreeEdit::deleteDependents(*db, CurrentObjectGR, tfid, ids,
                               TreeEdit::stamp(QDateTime::currentDateTime()));
}

// ---- copying ----

QString TFormMain::CopyTskSubtree(const QString &srcTFID, const QString &srcPath, const QString &dstTFID,
                                  const QString &dstPath, const QString &dstTFPath, int placement, int shiftDays,
                                  const QString &srcId, const QString &dstId, int beside)
{
    DbSession *db = LiveSession();
    if (!db)
        return QString();
    TimerPauseGuard pause(*this);
    // Read once before the copy starts and lent to it by address, so it has to live until the call
    // returns.
    const RollUp::TSettings settings = RollUpSettings();
    const TreeEdit::CopyResult r = TreeEdit::copySubtree(*db, CurrentScope(), srcTFID, srcPath, dstTFID, dstPath,
                                                         dstTFPath, placement, shiftDays, TskIDSeq,
                                                         QDateTime::currentDateTime(), srcId, dstId, {beside, &settings});
    ShowTreeEditMessage(r.refusal);
    // A copy that is not complete is no ground for a move: the callers test the id.
    return r.complete ? r.newId : QString();
}

// Works as the copy does, but takes no day shift. An empty answer means that the move did not
// complete, and the paste command then keeps its cut mark.
QString TFormMain::MoveTskSubtree(const QString &srcTFID, const QString &srcPath, const QString &dstTFID,
                                  const QString &dstPath, const QString &dstTFPath, int placement,
                                  const QString &srcId, const QString &dstId, int beside)
{
    DbSession *db = LiveSession();
    if (!db)
        return QString();
    TimerPauseGuard pause(*this);
    const RollUp::TSettings settings = RollUpSettings();
    const TreeEdit::CopyResult r = TreeEdit::moveSubtree(*db, CurrentScope(), srcTFID, srcPath, dstTFID, dstPath,
                                                         dstTFPath, placement, TskIDSeq, QDateTime::currentDateTime(),
                                                         srcId, dstId, {beside, &settings});
    // Shown before the result is tested, so the user learns the reason while the caller just sees
    // an empty id.
    ShowTreeEditMessage(r.refusal);
    return r.complete ? r.newId : QString();
}
