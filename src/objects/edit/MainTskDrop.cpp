// The drop actions of objects: a copy or move of a dragged subtree relative to a target object or into a folder,
// the drop menus that choose one, the finish-to-start link between two dropped tasks and the link to an object
// dropped from the multi-link window. The actions work on the objects kept at the drop (id, path, folder and
// folder path) and look each one up again by its id, so a list rebuilt in between acts on no other object.
#include "Mainunit.h"

#include "DbSession.h"
#include "DragDropObjectForm.h"
#include "ItemData.h"
#include "LinkStore.h"
#include "MsgDlg.h"
#include "SqlText.h"
#include "TimerPauseGuard.h"
#include "TreeEditLevel.h"
#include "TreePaths.h"
#include "TskListColumns.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include "TskListView.h"

using namespace TskListColumns;

namespace {

enum TTskDropAction { tdaMove = 0, tdaCopy = 1, tdaMoveBefore = 2, tdaMoveAfter = 3 };
const QString kNoNextAction = QStringLiteral("00000000000000000000");

TreeEdit::TObjRef toCore(const TFormMain::TTskRef &r) { return {r.id, r.path, r.tfid, r.tfpath}; }

template <class Row> TFormMain::TTskRef refOf(const Row *row)
{
    TFormMain::TTskRef r;
    if (!row)
        return r;
    r.id = row->data(0, ItemData::DataRole).toString();
    r.path = row->text(1 + tlcPath);
    r.tfid = row->text(1 + tlcTFID);
    r.tfpath = row->text(1 + tlcTFPath);
    return r;
}

void dragDropMessage(TFormMain &w, int line) { MsgDlg::show(w.Lang(line), w.Lang(1696), MsgDlg::Ok, MsgDlg::Warning); }

QAction *menuItem(TFormMain *w, QMenu *menu, const char *name, const char *caption)
{
    auto *a = new QAction(QString::fromUtf8(caption), w);
    a->setObjectName(QLatin1String(name));
    menu->addAction(a);
    return a;
}

void separator(TFormMain *w, QMenu *menu, const char *name)
{
    QAction *a = menu->addSeparator();
    a->setParent(w);
    a->setObjectName(QLatin1String(name));
}

} // namespace

void TFormMain::initTskDropMenus()
{
    PopupMenuDragDropLVLV = new QMenu(this);
    PopupMenuDragDropLVLV->setObjectName(QStringLiteral("PopupMenuDragDropLVLV"));
    QMenu *lv = PopupMenuDragDropLVLV;
    connect(menuItem(this, lv, "N135", "Установить связь задач ОН"), &QAction::triggered, this, [this] { N135Click(); });
    separator(this, lv, "N134");
    struct Item {
        const char *name, *caption;
        int action, placement;
    };
    const Item items[] = {{"N90", "Скопировать в подуровень", tdaCopy, TreeEdit::tpChild},
                          {"N95", "Скопировать в уровень", tdaCopy, TreeEdit::tpInLevel},
                          {"N96", nullptr, 0, 0},
                          {"N92", "Переместить в подуровень", tdaMove, TreeEdit::tpChild},
                          {"N97", "Переместить в уровень в конец", tdaMove, TreeEdit::tpInLevel},
                          {"N98", "Переместить в уровень перед", tdaMoveBefore, TreeEdit::tpInLevel},
                          {"N99", "Переместить в уровень после", tdaMoveAfter, TreeEdit::tpInLevel}};
    for (const Item &i : items) {
        if (!i.caption) {
            separator(this, lv, i.name);
            continue;
        }
        const int action = i.action, placement = i.placement;
        connect(menuItem(this, lv, i.name, i.caption), &QAction::triggered, this,
                [this, action, placement] { MoveCopyTsk(DragSourceRef, DragTargetRef, action, placement); });
    }
    separator(this, lv, "N93");
    // Cancel closes the menu and does nothing more.
    connect(menuItem(this, lv, "N94", "Отменить"), &QAction::triggered, this, [] {});

    PopupMenuDragDropLVTF = new QMenu(this);
    PopupMenuDragDropLVTF->setObjectName(QStringLiteral("PopupMenuDragDropLVTF"));
    QMenu *tf = PopupMenuDragDropLVTF;
    connect(menuItem(this, tf, "MenuItem1", "Скопировать в папку"), &QAction::triggered, this,
            [this] { DropTskOnTF(true); });
    connect(menuItem(this, tf, "MenuItem8", "Переместить в папку"), &QAction::triggered, this,
            [this] { DropTskOnTF(false); });
    separator(this, tf, "MenuItem10");
    connect(menuItem(this, tf, "MenuItem12", "Отменить"), &QAction::triggered, this, [] {});
}

// ---- copy and move relative to a target ----

void TFormMain::MoveCopyDraggedTsk(int action, int placement)
{
    DragSourceRef = refOf(DragSourceItem);
    DragTargetRef = refOf(DragTargetItem);
    MoveCopyTsk(DragSourceRef, DragTargetRef, action, placement);
}

void TFormMain::MoveCopyTsk(const TTskRef &source, const TTskRef &target, int action, int placement)
{
    CommitDurationCostEdit();
    DbSession *db = LiveSession();
    if (!db)
        return;
    // Both objects as they are now; a drop without a target object, or of an object gone since, does nothing.
    const TreeEdit::TObjRef s = TreeEdit::liveObject(*db, CurrentObjectGR, toCore(source));
    const TreeEdit::TObjRef t = TreeEdit::liveObject(*db, CurrentObjectGR, toCore(target));
    if (!s.valid() || !t.valid())
        return;
    const bool sameFolder = s.tfid == t.tfid;
    if (sameFolder && t.path.startsWith(s.path)) {
        dragDropMessage(*this, 223);
        return;
    }
    if (sameFolder && action == tdaMove && placement == TreeEdit::tpChild && t.path == TreePaths::parentPath(s.path)) {
        dragDropMessage(*this, 222);
        return;
    }
    CalcUserTskRights(s.tfid, s.tfpath, s.path);
    if (!CheckRight(CurUserRights, urDelete))
        return;
    CalcUserTskRights(t.tfid, t.tfpath, t.path);
    if (!CheckRight(CurUserRights, urCreate))
        return;
    TimerPauseGuard pause(*this);
    // Before or after the target is one locked step with the move: the target where it is now, the level
    // renumbered around it; the parents are rolled up where the objects are now.
    const int beside = action == tdaMoveBefore ? 0 : action == tdaMoveAfter ? 1 : -1;
    const QString id = action == tdaCopy
                           ? CopyTskSubtree(s.tfid, s.path, t.tfid, t.path, t.tfpath, placement, 0, s.id, t.id)
                           : MoveTskSubtree(s.tfid, s.path, t.tfid, t.path, t.tfpath, placement, s.id, t.id, beside);
    if (!id.isEmpty()) {
        CurrentTskID = id;
    }
    LoadTskList();
    if (!id.isEmpty())
        CurrentTskID = id;
    SelectCurrentTskItem(false);
}

// ---- copy and move into a folder ----

void TFormMain::DropTskOnTF(bool copy)
{
    CommitDurationCostEdit();
    const QString f = DropTargetTFID, fp = DropTargetTFPath;
    if (fp.size() < 13 || !fp.startsWith(QLatin1String("00001.00002."))) {
        dragDropMessage(*this, 224);
        return;
    }
    DbSession *db = LiveSession();
    if (!db)
        return;
    const TreeEdit::TObjRef s = TreeEdit::liveObject(*db, CurrentObjectGR, toCore(DragSourceRef));
    if (!s.valid())
        return;
    CalcUserTskRights(s.tfid, s.tfpath, s.path);
    if (!CheckRight(CurUserRights, urDelete))
        return;
    CalcUserTFRights(f, fp);
    if (!CheckRight(CurUserRights, urCreate))
        return;
    TimerPauseGuard pause(*this);
    const QString id = copy ? CopyTskSubtree(s.tfid, s.path, f, QString(), fp, TreeEdit::tpFolderRoot, 0, s.id, QString())
                            : MoveTskSubtree(s.tfid, s.path, f, QString(), fp, TreeEdit::tpFolderRoot, s.id, QString());
    LoadTskList();
    CurrentTskID.clear();
    SelectCurrentTskItem(false);
}

// ---- links made by a drop ----

void TFormMain::N135Click() { LinkTasksFS(DragSourceRef, DragTargetRef); }

void TFormMain::LinkTasksFS(const TTskRef &predecessor, const TTskRef &follower)
{
    CommitDurationCostEdit();
    DbSession *db = LiveSession();
    if (!db)
        return;
    const TreeEdit::TObjRef p = TreeEdit::liveObject(*db, 0, toCore(predecessor));
    const TreeEdit::TObjRef f = TreeEdit::liveObject(*db, 0, toCore(follower));
    if (!p.valid() || !f.valid())
        return;
    const bool sameFolder = p.tfid == f.tfid;
    // A task never follows itself or its own subtree. A link that closes a cycle through stored links is
    // accepted: the network recalculation ends such a cycle.
    if (sameFolder && f.path.startsWith(p.path)) {
        dragDropMessage(*this, 1273);
        return;
    }
    if (sameFolder && p.path.startsWith(f.path)) {
        dragDropMessage(*this, 1272);
        return;
    }
    if (!CheckRight(CurrentTskRights(), urEdit))
        return;
    CalcUserTskRights(f.tfid, f.tfpath, f.path);
    if (!CheckRight(CurUserRights, urEdit))
        return;
    LinkStore::writeLink(*db, 0, f.tfid, f.id, 0, p.tfid, p.id, QString(), TreeEdit::stamp(QDateTime::currentDateTime()));
    CurrentTskID = f.id;
    SelectCurrentTskItem(false);
    // A follower waiting for a manual start starts automatically now, through the card's status change (its
    // alarms follow), and so do its manual-start ancestors.
    if (CurrentTskID != f.id || !cbeTskStatus || cbeTskStatus->currentIndex() < 0 ||
        cbeTskStatus->currentData().toString() != StatusHandBeginID)
        return;
    const int autoBegin = cbeTskStatus->findData(StatusAutoBeginID);
    if (autoBegin >= 0)
        ChangeTskStatus(autoBegin);
    if (RollUpStartStatusOf(CurrentTskID)) {
        LoadTskList();
        SelectCurrentTskItem(false);
    }
}

void TFormMain::LinkDroppedTsk(int pobjgr, const QString &ptfid, const QString &ptskid, int objgr, const QString &tfid,
                               const QString &tskid, const QString &tskpath)
{
    if (ptfid.isEmpty() || ptskid.isEmpty() || tskid.isEmpty() || pobjgr < 0 || pobjgr > 4)
        return;
    DbSession *db = LiveSession();
    if (!db)
        return;
    const bool tasks = objgr == 0 && pobjgr == 0;
    if (objgr == pobjgr && ptskid == tskid && ptfid == tfid) {
        dragDropMessage(*this, tasks ? 1273 : 223);
        return;
    }
    const QString tfpath = TreeEdit::objectFolderPath(*db, objgr, tfid, tskid);
    if (tasks) {
        // The linking task follows the dropped one: the same refusals as a link made between two rows.
        const QString ppath = TreeEdit::objectPath(*db, 0, ptfid, ptskid);
        const bool sameFolder = ptfid == tfid && !ppath.isEmpty();
        if (sameFolder && tskpath.startsWith(ppath)) {
            dragDropMessage(*this, 1273);
            return;
        }
        if (sameFolder && ppath.startsWith(tskpath)) {
            dragDropMessage(*this, 1272);
            return;
        }
    }
    CalcUserTskRights(tfid, tfpath, tskpath);
    if (!CheckRight(CurUserRights, urEdit))
        return;
    const QString next = tasks && DropNextActionID != kNoNextAction ? DropNextActionID : QString();
    const LinkStore::TLinkWrite written = LinkStore::writeLink(*db, objgr, tfid, tskid, pobjgr, ptfid, ptskid, next,
                                                               TreeEdit::stamp(QDateTime::currentDateTime()));
    if (written == LinkStore::TLinkWrite::Exists)
        MsgDlg::show(Lang(1275), Lang(1276), MsgDlg::Ok, MsgDlg::Information);
    if (written != LinkStore::TLinkWrite::Written)
        return;
    switch (pobjgr) {
    case 0:
        LoadTskTasks();
        if (objgr == 0 && RollUpStartStatus(tfid, tskpath + TreePaths::segment(1))) {
            LoadTskList();
            SelectCurrentTskItem(false);
        }
        // The multi-link window lists the folder the roll-up may have changed.
        if (objgr == 0 && tfid == ptfid && DragDropObjectForm && DDFormShown) {
            DragDropObjectForm->LoadObjectList();
            DragDropObjectForm->ReselectObject();
        }
        break;
    case 1:
        LoadTskContacts();
        break;
    case 2:
        LoadTskResources();
        break;
    case 3:
        LoadTskPerformers();
        UpdatePerformerTUP(false, ptfid, ptskid, objgr, tfid, tskid);
        LoadTskPermission();
        break;
    default:
        LoadTskMail();
        break;
    }
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
