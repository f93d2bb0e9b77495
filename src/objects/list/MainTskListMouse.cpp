// The object list's mouse: expanding and collapsing a parent, going to an object's own folder, the start of
// in-place renaming, and the right-button drag against the context menu.
#include "Mainunit.h"

#include "DbSession.h"
#include "ItemData.h"
#include "MsgDlg.h"
#include "SqlText.h"
#include "TskListColumns.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include "TskListView.h"
#include "WindowHooks.h"

using namespace TskListColumns;

namespace {

// Flips tskexpanded of the current object alone: no stamp, no last modifier. Then the list is rebuilt.
void toggleExpanded(TFormMain &w)
{
    w.ExecSQL(SqlText::sql(u"update task_tasks set tskexpanded=%1 where objgr=%2 and tskid=%3",
                           {w.CurrentTskExpanded == 1 ? 0 : 1, w.CurrentObjectGR, w.CurrentTskID}));
    w.LoadTskList();
    w.SelectCurrentTskItem(false);
}

// The item and column under the last mouse position.
TTskListItem *hit(const TFormMain &w, int &column)
{
    column = -1;
    if (!w.ListViewTasks)
        return nullptr;
    const QPoint p(w.ListMouseX, w.ListMouseY);
    TTskListItem *item = w.ListViewTasks->itemAt(p);
    if (item)
        column = w.ListViewTasks->columnAt(p.x());
    return item;
}

} // namespace

void TFormMain::ListViewTasksEditing(TTskListItem *item, bool &allowEdit)
{
    // A row that a rebuild has removed starts nothing.
    if (!item || !ListViewTasks || ListViewTasks->indexOfTopLevelItem(item) < 0) {
        allowEdit = false;
        return;
    }
    if (!(CurrentTskRights() & urEdit)) {
        MsgDlg::show(Lang(163), Lang(164), MsgDlg::Ok);
        allowEdit = false;
    }
}

void TFormMain::ListViewTasksClick()
{
    int column = -1;
    if (!hit(*this, column) || column != 1 + tlcExpanded || CurrentTskHasChildren != 1)
        return;
    toggleExpanded(*this);
}

void TFormMain::ListViewTasksDblClick()
{
    int column = -1;
    TTskListItem *item = hit(*this, column);
    if (CurrentTFID != CurrentTskTFID && item && column == 1 + tlcFolder) {
        const QString id = CurrentTskID;
        CurrentTFID = CurrentTskTFID;
        ExpandTskAncestors(CurrentObjectGR, CurrentTFID, CurrentTskPath);
        SelectCurrentTFNode();
        if (!id.isEmpty()) {
            CurrentTskID = id;
            SelectCurrentTskItem(false);
        }
        return;
    }
    if (item && CurrentTskHasChildren == 1)
        toggleExpanded(*this);
}

void TFormMain::ListViewTasksMouseMove(int x, int y)
{
    ListMouseX = x;
    ListMouseY = y;
    if (x != InfoTipMouseX || y != InfoTipMouseY) {
        InfoTipMouseX = x;
        InfoTipMouseY = y;
        if (Timer2)
            Timer2->start();
    }
}

void TFormMain::ListViewTasksMouseDown(Qt::MouseButton button, int x, int y)
{
    ListMouseX = x;
    ListMouseY = y;
    RightDragActive = false;
    if (button == Qt::RightButton && !ListPopupShown)
        RightDragActive = true; // the drag runs from here: a move with the button held carries the row
    ListPopupShown = false;
}

void TFormMain::ListViewTasksMouseUp(Qt::MouseButton button, int x, int y)
{
    Q_UNUSED(button);
    Q_UNUSED(x);
    Q_UNUSED(y);
    RightDragActive = false;
}

void TFormMain::ListViewTasksContextPopup(const QPoint &mousePos, bool &handled)
{
    Q_UNUSED(handled);
    if (ColumnPopupActive) {
        ColumnPopupActive = false;
    } else if (RightDragActive) {
        // The right-button drag ends here, dropped where it was pressed: nothing moves.
    } else {
        ListPopupShown = true;
        if (auto *menu = findChild<QMenu *>(QStringLiteral("PopupMenuListViewTasks")); menu && ListViewTasks)
            menu->popup(ListViewTasks->viewport()->mapToGlobal(mousePos));
    }
    RightDragActive = false;
}

namespace {

// The viewport's mouse events to the handlers; the default handling goes on except for the context menu.
class ListMouse : public QObject {
public:
    explicit ListMouse(TFormMain *w) : QObject(w), m_w(w) {}
    bool eventFilter(QObject *o, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::MouseMove: {
            auto *m = static_cast<QMouseEvent *>(e);
            const QPoint p = m->position().toPoint();
            m_w->ListViewTasksMouseMove(p.x(), p.y());
            break;
        }
        case QEvent::MouseButtonPress: {
            auto *m = static_cast<QMouseEvent *>(e);
            const QPoint p = m->position().toPoint();
            m_w->ListViewTasksMouseDown(m->button(), p.x(), p.y());
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto *m = static_cast<QMouseEvent *>(e);
            const QPoint p = m->position().toPoint();
            m_w->ListViewTasksMouseUp(m->button(), p.x(), p.y());
            break;
        }
        case QEvent::ContextMenu: {
            bool handled = false;
            m_w->ListViewTasksContextPopup(static_cast<QContextMenuEvent *>(e)->pos(), handled);
            return true;
        }
        default:
            break;
        }
        return QObject::eventFilter(o, e);
    }

private:
    TFormMain *m_w;
};

} // namespace

void TFormMain::initTskListMouse()
{
    if (!ListViewTasks)
        return;
    WindowHooks::install(this, ListViewTasks->viewport(), new ListMouse(this));
    ListViewTasks->setContextMenuPolicy(Qt::DefaultContextMenu);
    ListViewTasks->setEditTriggers(QAbstractItemView::EditKeyPressed);
    connect(ListViewTasks, &TTskListView::itemClicked, this, [this] { ListViewTasksClick(); });
    connect(ListViewTasks, &TTskListView::itemDoubleClicked, this, [this] { ListViewTasksDblClick(); });
    connect(ListViewTasks, &TTskListView::currentItemChanged, this, [this](TTskListItem *item, TTskListItem *previous) {
        // The row left first (its pending edits are committed), then the row chosen. A commit that rebuilt the
        // list leaves the chosen row's object to be found again among the new rows.
        const QString chosen = ListViewTasks->indexOfTopLevelItem(item) >= 0 ? ItemData::data(item) : QString();
        if (previous && ListViewTasks->indexOfTopLevelItem(previous) >= 0)
            ListViewTasksSelectItem(previous, false);
        if (!item)
            return;
        if (ListViewTasks->indexOfTopLevelItem(item) >= 0) {
            ListViewTasksSelectItem(item, true);
            return;
        }
        if (TTskListItem *row = ListViewTasks->itemOfId(chosen))
            ListViewTasks->setCurrentItem(row);
    });
}
