// Drag and drop of objects: a row of the object list is dragged with either mouse button (the list's mouse
// handling starts the drag here, with the object's own payload), and dropped on a row of the list or on a folder of the folder tree. A
// left-button drop acts at once, a right-button drop opens the drop menu. A payload from the multi-link window's
// list dropped on a row links that row's object to it; a payload of any other list is refused.
#include "Mainunit.h"

#include "DbSession.h"
#include "FolderEdit.h"
#include "ItemData.h"
#include "SqlText.h"
#include "TskDragPayload.h"
#include "TskListColumns.h"
#include "TskListView.h"
#include "WindowHooks.h"

#include <QDrag>
#include <QDropEvent>
#include <QMenu>
#include <QTreeWidget>

using namespace TskListColumns;

namespace {

// A drag over a viewport is accepted when the payload test takes it; the drop is handed on at its point.
bool takeDrop(TFormMain &w, QDropEvent *d, bool (TFormMain::*over)(const QMimeData *),
              void (TFormMain::*drop)(const QMimeData *, const QPoint &))
{
    if (!(w.*over)(d->mimeData())) {
        d->ignore();
        return true;
    }
    d->acceptProposedAction();
    if (d->type() == QEvent::Drop)
        (w.*drop)(d->mimeData(), d->position().toPoint());
    return true;
}

constexpr int kTFIDLength = 20;

TFormMain::TTskRef refOfRow(const TTskListItem *row)
{
    TFormMain::TTskRef r;
    if (!row)
        return r;
    r.id = ItemData::data(row);
    r.path = row->text(1 + tlcPath);
    r.tfid = row->text(1 + tlcTFID);
    r.tfpath = row->text(1 + tlcTFPath);
    return r;
}

// The list's viewport takes the drops; the drags start from the list's mouse handling.
class ListDrop : public QObject {
public:
    explicit ListDrop(TFormMain *w) : QObject(w), m_w(w) {}
    bool eventFilter(QObject *o, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return takeDrop(*m_w, static_cast<QDropEvent *>(e), &TFormMain::ListViewTasksDragOver, &TFormMain::ListViewTasksDragDrop);
        default:
            break;
        }
        return QObject::eventFilter(o, e);
    }

private:
    TFormMain *m_w;
};

// The folder tree's viewport takes only rows of the object list; folders are not dragged inside the tree.
class FolderDrop : public QObject {
public:
    explicit FolderDrop(TFormMain *w) : QObject(w), m_w(w) {}
    bool eventFilter(QObject *o, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return takeDrop(*m_w, static_cast<QDropEvent *>(e), &TFormMain::TreeViewTaskFoldersDragOver, &TFormMain::TreeViewTaskFoldersDragDrop);
        default:
            break;
        }
        return QObject::eventFilter(o, e);
    }

private:
    TFormMain *m_w;
};

} // namespace

void TFormMain::initTskDragDrop()
{
    if (ListViewTasks) {
        ListViewTasks->setDragEnabled(false); // the drag starts here, with the object's payload
        ListViewTasks->viewport()->setAcceptDrops(true);
        WindowHooks::install(this, ListViewTasks->viewport(), new ListDrop(this));
    }
    if (TreeViewTaskFolders) {
        TreeViewTaskFolders->viewport()->setAcceptDrops(true);
        WindowHooks::install(this, TreeViewTaskFolders->viewport(), new FolderDrop(this));
    }
}

void TFormMain::StartTskDrag(Qt::MouseButton button, const QPoint &pressPos)
{
    if (!ListViewTasks || ListViewTasksStartDrag())
        return;
    TTskListItem *row = ListViewTasks->itemAt(pressPos);
    if (!row || ItemData::data(row).isEmpty())
        return;
    const TTskRef r = refOfRow(row);
    TskDrag::Payload p;
    p.objgr = CurrentObjectGR;
    p.tfid = r.tfid;
    p.id = r.id;
    p.path = r.path;
    p.tfpath = r.tfpath;
    p.source = TskDrag::kFromObjectList;
    auto *drag = new QDrag(ListViewTasks);
    drag->setMimeData(TskDrag::encode(p));
    if (button == Qt::RightButton)
        RightDragActive = true;
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
}

bool TFormMain::ListViewTasksDragOver(const QMimeData *mime)
{
    TskDrag::Payload p;
    return TskDrag::decode(mime, &p) && (p.fromObjectList() || p.fromLinkWindow());
}

void TFormMain::ListViewTasksDragDrop(const QMimeData *mime, const QPoint &pos)
{
    const bool right = RightDragActive && !ListPopupShown;
    RightDragActive = false;
    ListPopupShown = false;
    TskDrag::Payload p;
    if (!ListViewTasks || !TskDrag::decode(mime, &p) || !(p.fromObjectList() || p.fromLinkWindow()))
        return;
    // A drop needs an object under it: empty space or a row without an object takes nothing.
    TTskListItem *target = ListViewTasks->itemAt(pos);
    const TTskRef t = refOfRow(target);
    if (t.id.isEmpty())
        return;
    if (p.fromLinkWindow()) {
        DropNextActionID = p.nextAction;
        LinkDroppedTsk(p.objgr, p.tfid, p.id, CurrentObjectGR, t.tfid, t.id, t.path);
        return;
    }
    if (p.objgr != CurrentObjectGR)
        return; // a drag of another module's list
    DragSourceItem = ListViewTasks->currentItem();
    DragTargetItem = target;
    DragSourceRef = {p.id, p.path, p.tfid, p.tfpath};
    DragTargetRef = t;
    if (right) {
        if (PopupMenuDragDropLVLV)
            PopupMenuDragDropLVLV->popup(ListViewTasks->viewport()->mapToGlobal(pos));
        return;
    }
    MoveCopyTsk(DragSourceRef, DragTargetRef, 0, 0); // move as the target's last child
}

bool TFormMain::TreeViewTaskFoldersDragOver(const QMimeData *mime)
{
    TskDrag::Payload p;
    return TskDrag::decode(mime, &p) && p.fromObjectList();
}

void TFormMain::TreeViewTaskFoldersDragDrop(const QMimeData *mime, const QPoint &pos)
{
    const bool right = RightDragActive && !ListPopupShown;
    RightDragActive = false;
    ListPopupShown = false;
    TskDrag::Payload p;
    if (!TreeViewTaskFolders || !TskDrag::decode(mime, &p) || !p.fromObjectList() || p.objgr != CurrentObjectGR)
        return;
    QTreeWidgetItem *node = TreeViewTaskFolders->itemAt(pos);
    if (!node)
        return; // empty space of the tree
    DragSourceItem = ListViewTasks ? ListViewTasks->currentItem() : nullptr;
    DragTargetItem = nullptr;
    DragSourceRef = {p.id, p.path, p.tfid, p.tfpath};
    DragTargetRef = TTskRef();
    DropTargetTFID = ItemData::data(node).left(kTFIDLength);
    DropTargetTFPath = DropTargetTFID.isEmpty()
                           ? QString()
                           : (LiveSession() ? FolderEdit::readFolder(*LiveSession(), CurrentObjectGR, DropTargetTFID).path
                                            : QString());
    if (right) {
        if (PopupMenuDragDropLVTF)
            PopupMenuDragDropLVTF->popup(TreeViewTaskFolders->viewport()->mapToGlobal(pos));
        return;
    }
    DropTskOnTF(false);
}
