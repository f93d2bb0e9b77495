// The object list with its tool bar and filter bar.
#include "Mainunit.h"

#include "BarItems.h"
#include "BuildHelpers.h"
#include "ListColumns.h"
#include "TskListDelegate.h"
#include "TskListView.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QSpinBox>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Category under which buildTskList registers its actions and the spin control with the bar
// manager.
constexpr int catObjects = 3;
// Size of kColumns and bound of the header loop in buildTskList, so the last column is 37, the one
// that is fixed there at 103 pixels.
constexpr int kListColumnsAll = 38;

// Form titles and widths of the 38 columns; the language texts replace the titles of the visible ones.
struct ColumnForm {
    // UTF-8 text, converted when the header is filled; some titles are field names, such as TFID
    // at index 17.
    const char *title;
    int width;
};
// The position is the column number: entry 0 is the caption, entry N is sub-item N-1. Entries
// cannot be reordered on their own, because the delegate finds its columns as 1 plus a tlc
// constant and entry 37 has to agree with the setFixed call.
const ColumnForm kColumns[kListColumnsAll] = {
    {"", 300}, {"", 9}, {"", 16}, {"", 0}, {"", 16}, {"", 16}, {"", 82}, {"", 82}, {"", 82}, {"", 82},
    {"", 16}, {"", 16}, {"", 90}, {"", 90}, {"", 90}, {"", 90}, {"", 400}, {"TFID", 0}, {"TSKTFPATH", 0},
    {"TSKSTATUSID", 0}, {"TSKPERFORMERS", 0}, {"TSKPREVTASK", 0}, {"", 0}, {"", 0}, {"", 0}, {"", 0}, {"", 0},
    {"", 0}, {"", 0}, {"", 0}, {"", 0}, {"", 0}, {"", 0}, {"", 0}, {"", 0}, {"iActiveObject", 0}, {"", 0},
    {"", 103}};
// The filter bar stands beside the list's tool bar while both fit in their row, with its buttons' captions or
// with their icons alone (the captions stay in the hints), and on a row of its own below when even the icons do
// not fit beside it, so no button goes behind a bar's overflow.
class BarRowFit : public QObject {
public:
    // The row becomes the QObject parent, so this object lives as long as the row and nobody has
    // to keep a pointer to it. The casts give the braced list one element type; without them the
    // loop would not compile.
    BarRowFit(QWidget *row, QGridLayout *grid, QToolBar *left, QToolBar *right)
        : QObject(row), m_row(row), m_grid(grid), m_left(left), m_right(right)
    {
        for (QWidget *w : {static_cast<QWidget *>(row), static_cast<QWidget *>(left), static_cast<QWidget *>(right)})
            w->installEventFilter(this);
    }
    // Only watches: the event goes on to the base class in every case, so the row and the bars
    // still handle it themselves.
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // Only the row's own resize counts. The bars are resized by the layout as a result of
        // fit(), so reacting to them would make the fitting feed itself.
        const bool rowResized = o == m_row && e->type() == QEvent::Resize;
        // An action that is added, removed or changed, for example by a new caption, can alter a
        // bar's size hint while the row keeps its width.
        const bool barChanged = o != m_row && (e->type() == QEvent::ActionChanged || e->type() == QEvent::ActionAdded ||
                                               e->type() == QEvent::ActionRemoved);
        if ((rowResized || barChanged) && !m_pending) {
            m_pending = true;
            // The filter runs before the widget has handled the event, so the size hints may still
            // be the old ones; fit() therefore waits for the event loop. With this object as
            // context, the call is dropped if the row is destroyed first.
            QTimer::singleShot(0, this, [this] { fit(); });
        }
        return QObject::eventFilter(o, e);
    }
    // Tries the arrangements from the widest to the narrowest. With a left bar of 500 and a filter
    // bar of 600 with captions or 200 with icons, a row of 1200 takes both with captions, 800
    // takes both with icons (700), 650 puts the filter bar below with captions, and 400 puts it
    // below with icons.
    void fit()
    {
        // Cleared before the work, so that a change arriving from here on can queue another run.
        m_pending = false;
        const int room = m_row->width();
        // Asks for the hints at each call, because the button style set between the calls changes
        // the right bar's width.
        auto besideFits = [&] { return m_left->sizeHint().width() + m_right->sizeHint().width() <= room; };
        // Starts again from the captions each time; otherwise a bar once reduced to icons would
        // never get them back when the row grows.
        m_right->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        bool beside = besideFits();
        if (!beside) {
            m_right->setToolButtonStyle(Qt::ToolButtonIconOnly);
            beside = besideFits();
        }
        // Below, the bar has the whole row to itself, so the captions get a second chance there.
        if (!beside) {
            m_right->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            if (m_right->sizeHint().width() > room)
                m_right->setToolButtonStyle(Qt::ToolButtonIconOnly);
        }
        // The bar must already be in the grid, as its present place is read from there and not
        // kept in a field: row 0 is beside, row 1 is below.
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        m_grid->getItemPosition(m_grid->indexOf(m_right), &row, &column, &rowSpan, &columnSpan);
        // Already in the wanted place: the grid is left alone and no new layout pass is started.
        if ((row == 0) == beside)
            return;
        // Takes the bar out of the grid only; it stays a child of the row. Below, it spans both
        // columns so that it gets the full width.
        m_grid->removeWidget(m_right);
        if (beside)
            m_grid->addWidget(m_right, 0, 1);
        else
            m_grid->addWidget(m_right, 1, 0, 1, 2);
    }

private:
    QWidget *m_row;
    QGridLayout *m_grid;
    QToolBar *m_left, *m_right;
    // True from the queuing of a fit until its start, so a burst of events, such as many actions
    // added in a row, leads to one run.
    bool m_pending = false;
};

} // namespace

// Builds the page from the outside in: splitter, task panel, bar row, list and Gantt panel. The
// menus and menu actions it only uses, such as MenuTskStatus, the performer and work-period items
// and dxBarPopupMenuExpandCollapse, must exist before the call, since they are put into bars and
// menus here.
void TFormMain::buildTskList()
{
    TBarManager *bm = dxBarManagerMain;
    using Build::action;
    // The cast is unchecked, so the page must already have a QVBoxLayout.
    auto *pageLay = static_cast<QVBoxLayout *>(NotebookPageBusiness->layout());

    SplitterBusiness = new QSplitter(Qt::Vertical, NotebookPageBusiness);
    SplitterBusiness->setObjectName(QStringLiteral("SplitterBusiness"));
    // Neither pane can be dragged down to nothing.
    SplitterBusiness->setChildrenCollapsible(false);
    pageLay->addWidget(SplitterBusiness);

    PanelTaskView = new QWidget(SplitterBusiness);
    PanelTaskView->setObjectName(QStringLiteral("PanelTaskView"));
    auto *lay = new QVBoxLayout(PanelTaskView);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);

    // Both bars share this one widget, whose width is the room that BarRowFit measures them
    // against.
    auto *barRow = new QWidget(PanelTaskView);
    barRow->setObjectName(QStringLiteral("PanelTskBars"));
    auto *rowLay = new QGridLayout(barRow);
    rowLay->setContentsMargins(0, 0, 0, 0);
    rowLay->setSpacing(0);

    // Bar 3: adding, deleting, moving, copying and pasting objects.
    ToolBarTsk = Build::toolBar(barRow, "ToolBarTsk");
    ToolButtonTskAddTaskTask = action(this, "ToolButtonTskAddTaskTask", bm, catObjects, "list-add");
    ToolButtonTskAddTaskSubtask = action(this, "ToolButtonTskAddTaskSubtask", bm, catObjects, "format-indent-more");
    ToolButtonCopyTask = action(this, "ToolButtonCopyTask", bm, catObjects, "edit-select-all");
    ToolButtonTskDelTask = action(this, "ToolButtonTskDelTask", bm, catObjects, "edit-delete");
    ToolButtonTskUpTask = action(this, "ToolButtonTskUpTask", bm, catObjects, "go-up");
    ToolButtonTskDnTask = action(this, "ToolButtonTskDnTask", bm, catObjects, "go-down");
    ToolButtonTskUpLevelTask = action(this, "ToolButtonTskUpLevelTask", bm, catObjects, "go-previous");
    ToolButtonTskDnLevelTask = action(this, "ToolButtonTskDnLevelTask", bm, catObjects, "go-next");
    ToolButtonTskCut = action(this, "ToolButtonTskCut", bm, catObjects, "edit-cut");
    ToolButtonTskCopy = action(this, "ToolButtonTskCopy", bm, catObjects, "edit-copy");
    ToolButtonTskPasteTaskLevel = action(this, "ToolButtonTskPasteTaskLevel", bm, catObjects, "edit-paste");
    ToolButtonTskPasteTask = action(this, "ToolButtonTskPasteTask", bm, catObjects, "insert-object");
    ToolButtonTskPasteFolder = action(this, "ToolButtonTskPasteFolder", bm, catObjects, "folder");
    tbExpandCollapse = action(this, "tbExpandCollapse", bm, catObjects, "view-list-bullet");
    LMDSpinEditExpandCollapse =
        new TBarControlItem(TBarControlItem::Spin, QStringLiteral("LMDSpinEditExpandCollapse"), this, 44);
    LMDSpinEditExpandCollapse->spin()->setRange(1, 30);
    // The constructor above is not given the bar manager, unlike the action helper, so the control
    // is registered in a step of its own.
    bm->add(catObjects, LMDSpinEditExpandCollapse);
    ToolButtonDDFormShow = Build::checkAction(this, "ToolButtonDDFormShow", bm, catObjects, "insert-link");
    // The order in these lists is the order of the buttons on the bar.
    for (QAction *a : {ToolButtonTskAddTaskTask, ToolButtonTskAddTaskSubtask, ToolButtonCopyTask, ToolButtonTskDelTask})
        ToolBarTsk->addAction(a);
    ToolBarTsk->addSeparator();
    for (QAction *a : {ToolButtonTskUpTask, ToolButtonTskDnTask, ToolButtonTskUpLevelTask, ToolButtonTskDnLevelTask})
        ToolBarTsk->addAction(a);
    ToolBarTsk->addSeparator();
    for (QAction *a : {ToolButtonTskCut, ToolButtonTskCopy, ToolButtonTskPasteTaskLevel, ToolButtonTskPasteTask,
                       ToolButtonTskPasteFolder})
        ToolBarTsk->addAction(a);
    ToolBarTsk->addSeparator();
    ToolBarTsk->addAction(tbExpandCollapse);
    Build::dropDown(ToolBarTsk, tbExpandCollapse, dxBarPopupMenuExpandCollapse);
    dxBarPopupMenuAddObjectLevel = Build::menu(this, "dxBarPopupMenuAddObjectLevel");
    N130 = Build::action(this, "N130", bm, catObjects);
    N131 = Build::action(this, "N131", bm, catObjects);
    N132 = Build::action(this, "N132", bm, catObjects);
    for (QAction *a : {N130, N131, N132})
        dxBarPopupMenuAddObjectLevel->addAction(a);
    // The three items above are put on no bar here; they hang on the button that adds an object at
    // the same level.
    Build::dropDown(ToolBarTsk, ToolButtonTskAddTaskTask, dxBarPopupMenuAddObjectLevel);
    ToolBarTsk->addAction(LMDSpinEditExpandCollapse);
    ToolBarTsk->addAction(ToolButtonDDFormShow);
    rowLay->addWidget(ToolBarTsk, 0, 0);
    bm->Bars[3] = ToolBarTsk;

    // Bar 6: the filters of the list.
    ToolBarTskFilter = Build::toolBar(barRow, "ToolBarTskFilter");
    ToolBarTskFilter->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolButtonTskTypeFilter = action(this, "ToolButtonTskTypeFilter", bm, catObjects, "view-sort-ascending");
    ToolButtonTskPerformerFilterSelect = action(this, "ToolButtonTskPerformerFilterSelect", bm, catObjects, "system-users");
    ToolButtonTskWorkPeriod = Build::checkAction(this, "ToolButtonTskWorkPeriod", bm, catObjects, "x-office-calendar");
    ToolBarTskFilter->addAction(ToolButtonTskTypeFilter);
    // A menu's own action stands for the menu on the bar, so the button carries the menu's title.
    ToolBarTskFilter->addAction(MenuTskStatus->menuAction());
    ToolBarTskFilter->addAction(ToolButtonTskPerformerFilterSelect);
    ToolBarTskFilter->addAction(ToolButtonTskWorkPeriod);
    Build::dropDown(ToolBarTskFilter, MenuTskStatus->menuAction(), MenuTskStatus, QToolButton::InstantPopup);
    // The buttons' own menus hold the items of the bar menus: the performer items; the work-period items as
    // the whole period, the four periods, the custom period.
    PopupMenuPerformerSelect = Build::menu(this, "PopupMenuPerformerSelect");
    // The same QAction objects as in the other menus, not copies: a check mark, caption or enabled
    // state set once shows wherever the action appears.
    for (QAction *a : {MenuPerformerSelect0, MenuPerformerSelect1, MenuPerformerSelect2})
        PopupMenuPerformerSelect->addAction(a);
    PopupMenuTskPeriod = Build::menu(this, "PopupMenuTskPeriod");
    PopupMenuTskPeriod->addAction(MenuTskWorkPeriod5);
    PopupMenuTskPeriod->addSeparator();
    for (QAction *a : {MenuTskWorkPeriod1, MenuTskWorkPeriod2, MenuTskWorkPeriod3, MenuTskWorkPeriod4})
        PopupMenuTskPeriod->addAction(a);
    PopupMenuTskPeriod->addSeparator();
    PopupMenuTskPeriod->addAction(MenuTskWorkPeriod0);
    Build::dropDown(ToolBarTskFilter, ToolButtonTskPerformerFilterSelect, PopupMenuPerformerSelect,
                    QToolButton::InstantPopup);
    Build::dropDown(ToolBarTskFilter, ToolButtonTskWorkPeriod, PopupMenuTskPeriod);
    rowLay->addWidget(ToolBarTskFilter, 0, 1);
    // The filter bar's column takes the spare width, so the left bar keeps to its own size.
    rowLay->setColumnStretch(1, 1);
    // Created only after both bars are in the grid, because fit() looks up the filter bar's
    // position there. The row owns it.
    new BarRowFit(barRow, rowLay, ToolBarTsk, ToolBarTskFilter);
    bm->Bars[6] = ToolBarTskFilter;
    lay->addWidget(barRow);

    // The list beside the Gantt strip.
    Splitter1 = new QSplitter(Qt::Horizontal, PanelTaskView);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    ListViewTasks = new TTskListView(Splitter1);
    ListViewTasks->setObjectName(QStringLiteral("ListViewTasks"));
    // The list's context menu: the level toggle, then the clipboard, the free-interval search, the breaks, the
    // status and type changes, renumbering and sorting the level, the card pop-up and the linear diagram.
    PopupMenuListViewTasks = Build::menu(this, "PopupMenuListViewTasks");
    PopupMenuListViewTasks->addAction(tbExpandCollapse);
    PopupMenuListViewTasks->addSeparator();
    // These are the tool bar's own actions, so they must have been created further up before the
    // menu is filled.
    for (QAction *a : {ToolButtonTskCut, ToolButtonTskCopy, ToolButtonTskPasteTaskLevel, ToolButtonTskPasteTask,
                       ToolButtonTskPasteFolder})
        PopupMenuListViewTasks->addAction(a);
    PopupMenuListViewTasks->addSeparator();
    PopupMenuListViewTasks->addAction(MenuTaskTimeIntervalSearch);
    PopupMenuListViewTasks->addSeparator();
    PopupMenuListViewTasks->addAction(MenuBreakAndStartTask);
    PopupMenuListViewTasks->addAction(MenuBreakAndContinueTask);
    PopupMenuListViewTasks->addSeparator();
    PopupMenuListViewTasks->addMenu(MenuTskStatusChange);
    PopupMenuListViewTasks->addAction(MenuChangeObjectType);
    PopupMenuListViewTasks->addSeparator();
    PopupMenuListViewTasks->addAction(MenuTskRenumber);
    PopupMenuListViewTasks->addMenu(MenuTskLevelSort);
    PopupMenuListViewTasks->addSeparator();
    PopupMenuListViewTasks->addAction(MenuTskSelectForCard);
    PopupMenuListViewTasks->addSeparator();
    PopupMenuListViewTasks->addAction(MenuDiagrammLinear);
    ListViewTasks->setSelectionMode(QAbstractItemView::SingleSelection);
    ListViewTasks->setDragEnabled(true);
    // The narrow columns keep their width: they show an icon, not their title.
    ListViewTasks->header()->setMinimumSectionSize(1);
    for (int c = 0; c < kListColumnsAll; ++c) {
        ListViewTasks->headerItem()->setText(c, QString::fromUtf8(kColumns[c].title));
        ListColumns::setWidth(ListViewTasks, c, kColumns[c].width);
    }
    // Repeats the last entry of kColumns; change the two together.
    ListColumns::setFixed(ListViewTasks, 37, 103);
    // A view does not take ownership of its delegate, so the list is also passed as the parent
    // that deletes it.
    ListViewTasks->setItemDelegate(new TTskListDelegate(this, ListViewTasks));
    // Lets the tree take one row's height for the others instead of asking for each.
    ListViewTasks->setUniformRowHeights(true);
    PanelGantt = new QWidget(Splitter1);
    PanelGantt->setObjectName(QStringLiteral("PanelGantt"));
    // Starts hidden, so the list has the full width at first.
    PanelGantt->setVisible(false);
    // Extra width goes to the list when the splitter grows.
    Splitter1->setStretchFactor(0, 1);
    lay->addWidget(Splitter1, 1);
    // Comes last, when the Gantt panel and the list beside it exist.
    buildGantt();
}
