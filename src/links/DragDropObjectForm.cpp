/*
 * Turns the modal link picker into a panel inside the main window, where links are made by
 * dragging rows instead of pressing an Add button. The constructor rearranges the widgets the base
 * form built and adds a menu that switches the listed group. Mouse and drag events of the list's
 * viewport pass through eventFilter, which either starts a drag carrying the pressed row or hands
 * a dropped payload on to LinkDroppedObject. That method checks the pair and the user's rights,
 * writes the link and refreshes what depends on it. InitPicker must run before the list is used,
 * since it sets the group that drags and drops refer to.
 */
#include "DragDropObjectForm.h"

#include "BuildHelpers.h"
#include "DbSession.h"
#include "ImageList.h"
#include "LinkStore.h"
#include "Mainunit.h"
#include "MsgDlg.h"
#include "PickerListView.h"
#include "SqlText.h"
#include "TskDragPayload.h"
#include "UserRights.h"

#include <QApplication>
#include <QDateTime>
#include <QDrag>
#include <QDropEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

using namespace PickerRows;

namespace {
// Gives an empty text while there is no main window, so the form can be built without one.
QString lang(int n) { return FormMain ? FormMain->Lang(n) : QString(); }
QIcon ctrlIcon(int n) { return FormMain && FormMain->ctrlImageList ? FormMain->ctrlImageList->icon(n) : QIcon(); }

// The caption of the refusals of a drop, the link written already, and the link that could not be written.
constexpr int kDropCaption = 1696;
constexpr int kLinkWriteFailed = 2700;
// The section hint and the names of the five groups on the section menu.
constexpr int kSectionHint = 2750, kSectionNames = 2751;
} // namespace

TDragDropObjectForm::TDragDropObjectForm(QWidget *owner) : TAddLinkObjectForm(owner)
{
    setObjectName(QStringLiteral("DragDropObjectForm"));
    // A child of the main window over its card: no frame of its own, on top of its neighbours while shown.
    setWindowFlags(Qt::Widget);
    setAutoFillBackground(true);
    // The cast is unchecked: the base form must keep a QVBoxLayout as its top layout.
    auto *lay = static_cast<QVBoxLayout *>(layout());
    lay->setContentsMargins(0, 0, 0, 0);
    lay->removeWidget(GroupBox1);
    lay->removeWidget(GroupBox2);
    RzSplitter1 = new QSplitter(Qt::Vertical, this);
    RzSplitter1->setObjectName(QStringLiteral("RzSplitter1"));
    RzSplitter1->setHandleWidth(7);
    RzSplitter1->setChildrenCollapsible(false);
    RzSplitter1->addWidget(GroupBox1);
    RzSplitter1->addWidget(GroupBox2);
    RzSplitter1->setSizes({169, 169});
    lay->insertWidget(0, RzSplitter1, 1);
    // No Add or Close button and no status bar.
    for (QWidget *w : {static_cast<QWidget *>(Button1), static_cast<QWidget *>(Button2),
                       static_cast<QWidget *>(MainStatusBar)})
        w->hide();
    Button2->setDefault(false);

    PopupMenuDiv = Build::menu(this, "PopupMenuDiv");
    QAction **entries[5] = {&N1, &N2, &N3, &N4, &N5};
    const char *names[5] = {"N1", "N2", "N3", "N4", "N5"};
    // The menu in its order (tasks, contacts, objects, communications, units) and the group each entry lists.
    const int groups[5] = {0, 1, 2, 4, 3};
    // Captions follow the group but icons follow the menu position. The fourth entry (i = 3) lists
    // group 4, so it takes text 2751 + 4 = 2755 and icon 120 + 3 = 123.
    for (int i = 0; i < 5; ++i) {
        QAction *a = Build::action(this, names[i]);
        a->setText(lang(kSectionNames + groups[i]));
        a->setIcon(ctrlIcon(120 + i));
        PopupMenuDiv->addAction(a);
        // Copied by value into the lambda, because the groups array is gone once the constructor
        // returns.
        const int g = groups[i];
        connect(a, &QAction::triggered, this, [this, g] { ChangeGroup(g); });
        *entries[i] = a;
    }
    N4->setVisible(false);
    N5->setVisible(false);
    ToolButton1 = Build::action(this, "ToolButton1");
    ToolButton1->setIcon(ctrlIcon(120));
    ToolButton1->setToolTip(lang(kSectionHint));
    // Null when the tool bar is empty; both inserts then append. Otherwise the button and then the
    // separator land in front of the old first action.
    QAction *first = ToolBar1->actions().value(0);
    ToolBar1->insertAction(first, ToolButton1);
    ToolBar1->insertSeparator(first);
    Build::dropDown(ToolBar1, ToolButton1, PopupMenuDiv);
    connect(ToolButton1, &QAction::triggered, this, [this] { ToolButton1Click(); });

    ListViewTasks->viewport()->setAcceptDrops(true);
    // Mouse and drag events reach the viewport, while the resize is watched on the list itself, so
    // both need the filter.
    ListViewTasks->viewport()->installEventFilter(this);
    ListViewTasks->installEventFilter(this);
    resize(742, 345);
    hide();
}

// The base method is not virtual: a call through a base pointer would skip DDPObjGR, the section
// icon and the column width.
void TDragDropObjectForm::InitPicker(int pobjgr, int objgr, const QString &tfid, const QString &tskid,
                                     TDateTime planBegin, TDateTime planEnd)
{
    DDPObjGR = pobjgr;
    TAddLinkObjectForm::InitPicker(pobjgr, objgr, tfid, tskid, planBegin, planEnd);
    // Reverses the menu order of the constructor: group 4 shows icon 123, group 3 shows 124, and
    // the others 120 plus their number.
    ToolButton1->setIcon(ctrlIcon(120 + (pobjgr == 4 ? 3 : pobjgr == 3 ? 4 : pobjgr)));
    ListViewTasksResize();
}

// Saves the filters while the old group is still set, then starts the picker again for the same
// source object. InitPicker receives references to this form's own SrcTFID and SrcTskID, so it
// must not clear those fields before reading its arguments.
void TDragDropObjectForm::ChangeGroup(int pobjgr)
{
    SaveFilterState();
    InitPicker(pobjgr, ObjGR, SrcTFID, SrcTskID, HistoryPeriodBegin, HistoryPeriodEnd);
}

void TDragDropObjectForm::N1Click() { ChangeGroup(0); }
void TDragDropObjectForm::N2Click() { ChangeGroup(1); }
void TDragDropObjectForm::N3Click() { ChangeGroup(2); }
void TDragDropObjectForm::N4Click() { ChangeGroup(4); }
void TDragDropObjectForm::N5Click() { ChangeGroup(3); }
void TDragDropObjectForm::ToolButton1Click() { ChangeGroup(DDPObjGR); }

bool TDragDropObjectForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ListViewTasks && event->type() == QEvent::Resize)
        ListViewTasksResize();
    if (watched == ListViewTasks->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *m = static_cast<QMouseEvent *>(event);
            m_pressed = m->button() == Qt::LeftButton;
            m_pressPos = m->position().toPoint();
            break;
        }
        case QEvent::MouseButtonRelease:
            m_pressed = false;
            break;
        case QEvent::MouseMove: {
            auto *m = static_cast<QMouseEvent *>(event);
            // The distance is the sum of both axes: with a start distance of 10, a move of 6
            // across and 4 down begins the drag.
            if (m_pressed && (m->buttons() & Qt::LeftButton) &&
                (m->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
                // Cleared first, because the drag runs its own event loop and the release may
                // never arrive here; a later move would otherwise start a second drag.
                m_pressed = false;
                TAddLinkObjectForm::eventFilter(watched, event);
                StartDrag();
                return true;
            }
            break;
        }
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: {
            auto *d = static_cast<QDropEvent *>(event);
            // A refused payload is also reported as handled, so the view's own drop code never
            // sees it.
            if (!ListViewTasksDragOver(d->mimeData())) {
                d->ignore();
                return true;
            }
            d->acceptProposedAction();
            if (event->type() == QEvent::Drop)
                ListViewTasksDragDrop(d->mimeData(), d->position().toPoint());
            return true;
        }
        default:
            break;
        }
    }
    return TAddLinkObjectForm::eventFilter(watched, event);
}

// Answers null for a row without an object; otherwise the caller takes over the new mime data.
QMimeData *TDragDropObjectForm::RowPayload(int row) const
{
    const TRow *r = ListViewTasks->listModel()->row(row);
    if (!r || r->id.isEmpty())
        return nullptr;
    TskDrag::Payload p;
    p.objgr = PObjGR;
    p.tfid = r->cells[pcTFID];
    p.id = r->id;
    p.path = r->cells[pcTskPath];
    p.tfpath = r->cells[pcTskTFPath];
    p.source = TskDrag::kFromLinkWindow;
    p.nextAction = SelectedNextAction();
    return TskDrag::encode(p);
}

void TDragDropObjectForm::StartDrag()
{
    // Looks up the row where the button went down, not the one the pointer has reached by now.
    const QModelIndex hit = ListViewTasks->indexAt(m_pressPos);
    QMimeData *mime = hit.isValid() ? RowPayload(hit.row()) : nullptr;
    if (!mime)
        return;
    auto *drag = new QDrag(ListViewTasks);
    drag->setMimeData(mime);
    drag->exec(Qt::LinkAction | Qt::CopyAction | Qt::MoveAction, Qt::LinkAction);
}

// Judges the payload alone, so blank space also accepts the pointer; the row is checked at the
// drop.
bool TDragDropObjectForm::ListViewTasksDragOver(const QMimeData *mime) const
{
    TskDrag::Payload p;
    return TskDrag::decode(mime, &p) && p.fromObjectList();
}

void TDragDropObjectForm::ListViewTasksDragDrop(const QMimeData *mime, const QPoint &pos)
{
    TskDrag::Payload p;
    if (!TskDrag::decode(mime, &p) || !p.fromObjectList())
        return;
    // A drop needs a row of an object under it.
    const QModelIndex hit = ListViewTasks->indexAt(pos);
    const TRow *r = hit.isValid() ? ListViewTasks->listModel()->row(hit.row()) : nullptr;
    if (!r || r->id.isEmpty())
        return;
    // Copied out of the row because linking may reload the list, after which r could point to a
    // row that is gone.
    const QString tfid = r->cells[pcTFID], id = r->id, path = r->cells[pcTskPath];
    LinkDroppedObject(p.objgr, p.tfid, p.id, PObjGR, tfid, id, path);
}

// The t arguments name the dragged object, the s arguments the one dropped on, which receives the
// link.
void TDragDropObjectForm::LinkDroppedObject(int tobjgr, const QString &ttfid, const QString &ttskid, int sobjgr,
                                            const QString &stfid, const QString &stskid, const QString &stskpath)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    TFormMain *w = FormMain;
    DbSession *db = w ? w->LiveSession() : nullptr;
    if (ttfid.isEmpty() || ttskid.isEmpty() || stskid.isEmpty() || !db)
        return;
    const bool tasks = tobjgr == 0 && sobjgr == 0;
    // An object never links to itself; of two tasks in one folder neither follows one inside or around it.
    if (tobjgr == sobjgr && ttfid == stfid && ttskid == stskid) {
        MsgDlg::show(w->Lang(tasks ? 1273 : 223), w->Lang(kDropCaption), MsgDlg::Ok, MsgDlg::Warning);
        return;
    }
    if (tasks && ttfid == stfid) {
        const QString tpath = db->QueryString(SqlText::sql(
            u"select tskpath from task_tasks where objgr=0 and tfid=%1 and tskid=%2 and tskdeleted=0", {ttfid, ttskid}));
        // With tpath "00001." a target at "00001.00002." lies inside the dragged task and is
        // refused; the next test covers the reverse. The empty check matters, since every string
        // starts with an empty one.
        if (!tpath.isEmpty() && stskpath.startsWith(tpath)) {
            MsgDlg::show(w->Lang(1273), w->Lang(kDropCaption), MsgDlg::Ok, MsgDlg::Warning);
            return;
        }
        if (!tpath.isEmpty() && tpath.startsWith(stskpath)) {
            MsgDlg::show(w->Lang(1272), w->Lang(kDropCaption), MsgDlg::Ok, MsgDlg::Warning);
            return;
        }
    }
    // The object dropped on gets the link: the user edits it.
    TUserScope scope = w->CurrentScope();
    // Rights are asked for the group of the object dropped on, whatever group the main window is
    // showing.
    scope.objgr = sobjgr;
    const QString stfpath =
        db->QueryString(SqlText::sql(u"select tfpath from task_folders where objgr=%1 and tfid=%2", {sobjgr, stfid}));
    if (!w->CheckRight(UserRights::currentUserObjectRights(*db, scope, stfid, stfpath, stskpath), urEdit))
        return;
    const LinkStore::TLinkWrite written =
        LinkStore::writeLink(*db, sobjgr, stfid, stskid, tobjgr, ttfid, ttskid, QString(), stamp);
    // Only a failed write ends here; a link that already existed still goes on to the rights
    // update at the end.
    if (written == LinkStore::TLinkWrite::Failed) {
        MsgDlg::show(w->Lang(kLinkWriteFailed), w->Lang(1276), MsgDlg::Ok, MsgDlg::Error);
        return;
    }
    if (written == LinkStore::TLinkWrite::Exists)
        MsgDlg::show(w->Lang(1275), w->Lang(1276), MsgDlg::Ok, MsgDlg::Information);
    if (written == LinkStore::TLinkWrite::Written) {
        if (tobjgr == 0) {
            LoadLinkedHistory();
            if (sobjgr == 0) {
                // The task dropped on and its ancestors leave the manual start.
                if (w->RollUpStartStatus(stfid, stskpath + QStringLiteral("00001."))) {
                    LoadObjectList();
                    ReselectObject();
                }
                if (stfid == ttfid) {
                    w->LoadTskList();
                    w->SelectCurrentTskItem(false);
                }
            }
        }
        // Lets the windows repaint but holds back clicks and keys until this method is done.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // A unit dragged onto an object gives its users their rights there, also over a link that existed.
    if (tobjgr == 3)
        w->UpdatePerformerTUP(false, ttfid, ttskid, sobjgr, stfid, stskid);
}

void TDragDropObjectForm::ListViewTasksResize()
{
    // The name column takes what the shown columns 1 to 5 leave of the client width (the header stretches it);
    // the rows are drawn again at the new width.
    QHeaderView *h = ListViewTasks->header();
    int others = 0;
    for (int c = pcExpand; c <= pcEnd; ++c)
        others += h->isSectionHidden(c) ? 0 : h->sectionSize(c);
    // In stretch mode the header sizes the name column itself. Otherwise a viewport of 700 with
    // 250 taken by the others leaves 450, and never less than 0.
    if (h->sectionResizeMode(pcName) != QHeaderView::Stretch)
        ListViewTasks->setColumnWidth(pcName, std::max(0, ListViewTasks->viewport()->width() - others));
    ListViewTasks->viewport()->update();
}
