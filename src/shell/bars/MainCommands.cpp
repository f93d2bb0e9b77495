// Small commands of the main window: the two refreshes, the card page change, the rights checks of the plan
// dates, the About box, two forwarding commands, sorting a level by a column header, the hierarchy moves and the
// keys of the object list and of the catalog list; and the wiring of the desktop commands.
#include "Mainunit.h"

#include "TskListView.h"
#include "GlobalHotKey.h"
#include "ImageList.h"
#include "ListColumns.h"
#include "LoginForm.h"
#include "MsgDlg.h"
#include "PageControl.h"
#include "WindowHooks.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

namespace {

// Sort modes of a level by the column header: left click, right click.
struct HeaderSort {
    int column;
    int left, right;
};
constexpr HeaderSort kHeaderSorts[] = {{0, 8, 9}, {4, 0, 1}, {5, 4, 5}, {6, 6, 7}, {7, 6, 7}};
constexpr int kHeaderImageLeft = 280;
constexpr int kHeaderImageRight = 279;
constexpr int kSortColumnWidth = 150;

// The card page a page change loads, by page index.
using Loader = void (TFormMain::*)();
Loader pageLoader(int page)
{
    switch (page) {
    case 1: return &TFormMain::LoadTskPerformers;
    case 2: return &TFormMain::LoadTskNotes;
    case 3: return &TFormMain::LoadTskUsers;
    case 4: return &TFormMain::LoadMainAttrList;
    case 5: return &TFormMain::LoadAddressAttrList;
    case 6: return &TFormMain::LoadChannelAttrList;
    case 7: return &TFormMain::LoadExtraAttrList;
    case 8: return &TFormMain::LoadTskContacts;
    case 9: return &TFormMain::LoadTskResources;
    case 10: return &TFormMain::LoadTskTasks;
    case 11: return &TFormMain::LoadTskMail;
    case 12: return &TFormMain::LoadTskTasksHistory;
    case 13: return &TFormMain::LoadTskContactsHistory;
    case 14: return &TFormMain::LoadTskResourcesHistory;
    case 15: return &TFormMain::LoadTskPerformersHistory;
    case 16: return &TFormMain::LoadTskMailsHistory;
    case 17: return &TFormMain::LoadTskAlarms;
    default: return nullptr; // 0 properties and 18 rights load nothing here
    }
}

bool enabled(const QAction *a) { return a && a->isEnabled(); }

// A row caption is being edited: the focus is in an editor inside the list.
bool editingInPlace(const QAbstractItemView *list)
{
    const QWidget *f = QApplication::focusWidget();
    return f && f != list && list->isAncestorOf(f);
}

Qt::KeyboardModifiers held(Qt::KeyboardModifiers shift)
{
    return shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
}

template <class List>
auto selectedRow(List *list) -> decltype(list->currentItem())
{
    if (!list)
        return nullptr;
    const auto rows = list->selectedItems();
    return rows.isEmpty() ? nullptr : rows.first();
}

template <class List, class Row>
void editCaption(List *list, Row *row)
{
    row->setFlags(row->flags() | Qt::ItemIsEditable);
    list->editItem(row, 0);
}

void sortByHeader(TFormMain &w, int column, bool right)
{
    TTskListView *list = w.ListViewTasks;
    const HeaderSort *s = nullptr;
    for (const HeaderSort &h : kHeaderSorts)
        if (h.column == column)
            s = &h;
    if (!list || !s)
        return;
    if (right)
        w.ColumnPopupActive = false;
    int keptWidth = -1;
    if (column == 4 || column == 5) {
        keptWidth = ListColumns::width(list, column);
        ListColumns::setWidth(list, column, kSortColumnWidth);
    }
    TTskListHeaderItem *header = list->headerItem();
    header->setIcon(column, w.usrImageList->icon(right ? kHeaderImageRight : kHeaderImageLeft));
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (right)
        w.ColumnPopupActive = true;
    w.SortTskLevel(right ? s->right : s->left);
    if (!header->icon(column).isNull())
        header->setIcon(column, QIcon());
    if (keptWidth >= 0)
        ListColumns::setWidth(list, column, keptWidth);
}

// The keys of the two lists, the right click on the object list's header, and the card page changes that the
// user makes (a page set by code loads nothing here).
class DesktopEventFilter : public QObject {
public:
    // The list and the card are held weakly: while the main window is destroyed they go before this filter.
    explicit DesktopEventFilter(TFormMain *w) : QObject(w), m_w(w), m_tasks(w->ListViewTasks), m_page(w->PageControl1) {}
    bool userPageChange = false;

    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(e);
            if (o == m_w->ListViewTasks)
                return m_w->ListViewTasksKeyDown(k->key(), k->modifiers());
            if (o == m_w->ListViewTypes)
                return m_w->ListViewTypesKeyDown(k->key(), k->modifiers());
        }
        if (m_tasks && o == m_tasks->header() && e->type() == QEvent::ContextMenu) {
            auto *c = static_cast<QContextMenuEvent *>(e);
            m_w->ListViewTasksColumnRightClick(m_w->ListViewTasks->header()->logicalIndexAt(c->pos()));
            // The header's menu event does not reach the list's own menu here, so the flag must not outlive it.
            QTimer::singleShot(0, m_w, [w = m_w] { w->ColumnPopupActive = false; });
        }
        if (m_page && (o == m_page || o == m_page->tabBar())) {
            switch (e->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::KeyPress:
            case QEvent::Wheel:
                userPageChange = true;
                QTimer::singleShot(0, this, [this] { userPageChange = false; });
                break;
            default:
                break;
            }
        }
        return QObject::eventFilter(o, e);
    }

private:
    TFormMain *m_w;
    QPointer<TTskListView> m_tasks;
    QPointer<TPageControl> m_page;
};

} // namespace

// ---- refresh ----

void TFormMain::MenuSynchronizeNetServerClick() { OpenModule(CurrentObjectGR); }

void TFormMain::ToolButtonSynchronizeFolderClick()
{
    if (CurrentObjectGR >= 100 || CurrentTFID.isEmpty())
        return;
    LoadTskList();
    SelectCurrentTskItem(false);
}

// ---- card page and rights ----

void TFormMain::PageControl1Change()
{
    if (!PageControl1)
        return;
    const int page = PageControl1->activePage();
    if (CurrentObjectGR >= 0 && CurrentObjectGR <= 4)
        LastCardPage[CurrentObjectGR] = page;
    if (CurrentTskID.isEmpty())
        return;
    RichEditTskNotesChange();
    if (Loader load = pageLoader(page))
        (this->*load)();
}

namespace {
void planDateCloseUp(TFormMain &w, void (TFormMain::*commit)())
{
    if (w.CurrentTskRights() & urEdit) {
        (w.*commit)();
        return;
    }
    MsgDlg::show(w.Lang(163), w.Lang(164), MsgDlg::Ok);
    // The stored date goes back into the picker; no editor reacts meanwhile.
    w.SelectingTsk = true;
    w.LoadTskCard();
    w.SelectingTsk = false;
}
} // namespace

void TFormMain::dtpPDBCloseUp() { planDateCloseUp(*this, &TFormMain::dtpPDBChange); }
void TFormMain::dtpPDECloseUp() { planDateCloseUp(*this, &TFormMain::dtpPDEChange); }

// ---- other commands ----

void TFormMain::MenuAboutClick()
{
    auto *about = new TLoginForm(this, LoginFormInfo());
    about->MakeAboutBox();
    PauseTimerMain();
    MsgDlg::execDialog(about);
    ResumeTimerMain();
    delete about;
}

void TFormMain::MenuTFViewSubfoldersFilterClick() { ToolButtonTFViewSubfoldersFilterClick(); }
void TFormMain::MenuTFApplyFilterClick() { ToolButtonTFApplyFilterClick(); }

// ---- sorting by column header ----

void TFormMain::ListViewTasksColumnClick(int column) { sortByHeader(*this, column, false); }
void TFormMain::ListViewTasksColumnRightClick(int column) { sortByHeader(*this, column, true); }

// ---- hierarchy moves ----

void TFormMain::ToolButtonTskUpLevelTaskClick()
{
    if (ParentTskRow == -1 || !ListViewTasks)
        return;
    TTskListItem *row = selectedRow(ListViewTasks);
    TTskListItem *parent = ListViewTasks->topLevelItem(ParentTskRow);
    if (!row || !parent)
        return;
    DragSourceItem = row;
    DragTargetItem = parent;
    MoveCopyDraggedTsk(3, 2); // after the target, in the target's level
}

void TFormMain::ToolButtonTskDnLevelTaskClick()
{
    if (PrevSiblingTskRow == -1 || !ListViewTasks)
        return;
    TTskListItem *row = selectedRow(ListViewTasks);
    TTskListItem *sibling = ListViewTasks->topLevelItem(PrevSiblingTskRow);
    if (!row || !sibling)
        return;
    DragSourceItem = row;
    DragTargetItem = sibling;
    MoveCopyDraggedTsk(0, 0); // as the target's last child
}

// ---- keys ----

namespace {
// Runs a list key's command when its modifiers are held and its button is enabled; answers whether it ran.
bool runGated(TFormMain &m, bool held, const QAction *gate, void (TFormMain::*command)())
{
    if (!held || !enabled(gate))
        return false;
    (m.*command)();
    return true;
}

template <class List>
bool editSelectedCaption(List *list)
{
    auto *row = selectedRow(list);
    if (!row)
        return false;
    editCaption(list, row);
    return true;
}
} // namespace

bool TFormMain::ListViewTasksKeyDown(int key, Qt::KeyboardModifiers shift)
{
    TTskListView *list = ListViewTasks;
    if (!list || editingInPlace(list))
        return false;
    const Qt::KeyboardModifiers m = held(shift);
    const bool ctrl = m == Qt::ControlModifier, alt = m == Qt::AltModifier, none = m == Qt::NoModifier;
    const bool keypad = shift.testFlag(Qt::KeypadModifier);
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F2:
        return editSelectedCaption(list);
    case Qt::Key_Left:
        return runGated(*this, ctrl, ToolButtonTskUpLevelTask, &TFormMain::ToolButtonTskUpLevelTaskClick);
    case Qt::Key_Up:
        return runGated(*this, ctrl, ToolButtonTskUpTask, &TFormMain::ToolButtonTskUpTaskClick);
    case Qt::Key_Right:
        return runGated(*this, ctrl, ToolButtonTskDnLevelTask, &TFormMain::ToolButtonTskDnLevelTaskClick);
    case Qt::Key_Down:
        return runGated(*this, ctrl, ToolButtonTskDnTask, &TFormMain::ToolButtonTskDnTaskClick);
    case Qt::Key_Insert:
        if (none && AddInLevelEnabled) {
            AddTskInLevel(0, QString(), QString());
            return true;
        }
        if (none && AddInFolderEnabled) {
            AddTskInFolder(QString(), QString());
            return true;
        }
        if (alt && enabled(ToolButtonTskAddTaskSubtask)) {
            ToolButtonTskAddTaskSubtaskClick();
            return true;
        }
        return false;
    case Qt::Key_Delete:
        return runGated(*this, none, ToolButtonTskDelTask, &TFormMain::ToolButtonTskDelTaskClick);
    case Qt::Key_Plus:
        if (!keypad || CurrentTskHasChildren == 0 || CurrentTskExpanded != 0)
            return false;
        N109Click();
        return true;
    case Qt::Key_Minus:
        if (!keypad || CurrentTskHasChildren == 0 || CurrentTskExpanded == 0)
            return false;
        N108Click();
        return true;
    case Qt::Key_F5:
        ToolButtonSynchronizeFolderClick();
        return true;
    default:
        return false;
    }
}

bool TFormMain::ListViewTypesKeyDown(int key, Qt::KeyboardModifiers shift)
{
    QTreeWidget *list = ListViewTypes;
    if (!list || editingInPlace(list))
        return false;
    const Qt::KeyboardModifiers m = held(shift);
    const bool ctrl = m == Qt::ControlModifier, none = m == Qt::NoModifier;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F2:
        return editSelectedCaption(list);
    case Qt::Key_Up:
        return runGated(*this, ctrl, MenuPRPUp, &TFormMain::ToolButtonUpTypeClick);
    case Qt::Key_Down:
        return runGated(*this, ctrl, MenuPRPDn, &TFormMain::ToolButtonDnTypeClick);
    case Qt::Key_Insert:
        return runGated(*this, none, MenuPRPAdd, &TFormMain::ToolButtonAddTypeClick);
    case Qt::Key_Delete:
        return runGated(*this, none, MenuPRPDel, &TFormMain::ToolButtonDelTypeClick);
    case Qt::Key_F5:
        if (QTreeWidgetItem *node = selectedRow(TreeViewProperties)) {
            TreeViewPropertiesChange(node);
            return true;
        }
        return false;
    default:
        return false;
    }
}

// ---- wiring ----

void TFormMain::initDesktopCommands()
{
    auto handle = [this](QAction *a, void (TFormMain::*fn)()) {
        if (a)
            connect(a, &QAction::triggered, this, [this, fn] { (this->*fn)(); });
    };
    handle(MenuSynchronizeNetServer, &TFormMain::MenuSynchronizeNetServerClick);
    handle(MenuSynchronizeFolder, &TFormMain::ToolButtonSynchronizeFolderClick);
    handle(MenuAbout, &TFormMain::MenuAboutClick);
    handle(MenuExit, &TFormMain::MenuExitClick);
    handle(ToolButtonTFViewSubfoldersFilter, &TFormMain::MenuTFViewSubfoldersFilterClick);
    handle(ToolButtonTFApplyFilter, &TFormMain::MenuTFApplyFilterClick);
    handle(ToolButtonTskUpLevelTask, &TFormMain::ToolButtonTskUpLevelTaskClick);
    handle(ToolButtonTskDnLevelTask, &TFormMain::ToolButtonTskDnLevelTaskClick);
    // Create-current commands
    handle(tbCreateCurrentTask, &TFormMain::tbCreateCurrentTaskClick);
    handle(tbCreateCurrentContact, &TFormMain::tbCreateCurrentContactClick);
    handle(tbCreateCurrentNote, &TFormMain::tbCreateCurrentNoteClick);
    handle(pmCreateCurrentTask, &TFormMain::pmCreateCurrentTaskClick);
    handle(pmCreateCurrentContact, &TFormMain::pmCreateCurrentContactClick);
    handle(pmCreateCurrentNote, &TFormMain::pmCreateCurrentNoteClick);
    // Help menu
    handle(MenuUserGuide, &TFormMain::MenuUserGuideClick);
    handle(N28, &TFormMain::N28Click);
    handle(MenuSupportSite, &TFormMain::MenuSupportSiteClick);
    handle(MenuSupportEMail, &TFormMain::MenuSupportEMailClick);
    // Card pop-up
    handle(MenuTskSelectForCard, &TFormMain::MenuTskSelectForCardClick);

    auto *filter = new DesktopEventFilter(this);
    if (ListViewTasks) {
        WindowHooks::install(this, ListViewTasks, filter);
        QHeaderView *header = ListViewTasks->header();
        header->setSectionsClickable(true);
        WindowHooks::install(this, header, filter);
        connect(header, &QHeaderView::sectionClicked, this, [this](int column) { ListViewTasksColumnClick(column); });
    }
    if (ListViewTypes)
        WindowHooks::install(this, ListViewTypes, filter);
    if (PageControl1) {
        WindowHooks::install(this, PageControl1, filter);
        WindowHooks::install(this, PageControl1->tabBar(), filter);
        connect(PageControl1, &TPageControl::activePageChanged, this, [this, filter](int) {
            if (filter->userPageChange)
                PageControl1Change();
        });
    }

    // The create-current commands whose folder is marked.
    const std::pair<QAction *, const QString *> creates[] = {
        {tbCreateCurrentTask, &MarkedTasksFolderTFID},     {pmCreateCurrentTask, &MarkedTasksFolderTFID},
        {tbCreateCurrentContact, &MarkedContactsFolderTFID}, {pmCreateCurrentContact, &MarkedContactsFolderTFID},
        {tbCreateCurrentNote, &MarkedObjectsFolderTFID},   {pmCreateCurrentNote, &MarkedObjectsFolderTFID}};
    for (const auto &[a, marked] : creates)
        if (a)
            a->setEnabled(marked->size() == 20);

    // The system-wide hot keys were bound when the settings were read.
    QString why;
    if (!TGlobalHotKey::available(&why))
        WriteTrace(QStringLiteral("Global hot keys unavailable: ") + why);
}
