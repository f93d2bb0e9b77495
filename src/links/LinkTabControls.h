/*
 * Holds the pointers to the tool bars, actions, menus and lists of six link pages and five history
 * pages. They are null until TFormMain::buildLinkTabs runs, which takes the address of each member
 * in its tables and fills them all in one pass. A new control therefore needs both a member here
 * and an entry in those tables.
 */
#pragma once
// The link and history pages of the object card.
class QAction;
class QActionGroup;
class QMenu;
class QToolBar;
class QTreeWidget;

// Plain pointers: the struct creates and deletes nothing, so a member must not be used before
// buildLinkTabs has set it.
struct TLinkTabControls {
    // Link pages: a tool bar with add and delete, and the list of linked rows.
    QToolBar *ToolBarTskPerformers = nullptr;
    QAction *ToolButtonTskPerformersAdd = nullptr, *ToolButtonTskPerformersDel = nullptr;
    QTreeWidget *ListViewTskPerformers = nullptr;
    // The users page is the one link page without a go-to button, so its table entry leaves that
    // part null.
    QToolBar *ToolBarTskUsers = nullptr;
    QAction *ToolButtonTskUsersAdd = nullptr, *ToolButtonTskUsersDel = nullptr;
    QTreeWidget *ListViewTskUsers = nullptr;
    QToolBar *ToolBarTskContacts = nullptr;
    QAction *ToolButtonTskContactsAdd = nullptr, *ToolButtonTskContactsDel = nullptr;
    QTreeWidget *ListViewTskContacts = nullptr;
    QToolBar *ToolBarTskResources = nullptr;
    QAction *ToolButtonTskResourcesAdd = nullptr, *ToolButtonTskResourcesDel = nullptr;
    QTreeWidget *ListViewTskResources = nullptr;
    QToolBar *ToolBarTskTasks = nullptr;
    QAction *ToolButtonTskTasksAdd = nullptr, *ToolButtonTskTasksDel = nullptr;
    // Built with two columns, where the other link lists have one.
    QTreeWidget *ListViewTskTasks = nullptr;
    QToolBar *ToolBarTskMail = nullptr;
    QAction *ToolButtonTskMailAdd = nullptr, *ToolButtonTskMailDel = nullptr;
    QTreeWidget *ListViewTskMail = nullptr;
    // Go-to buttons of the five link pages.
    QAction *ToolButtonTskPerformersGoto = nullptr, *ToolButtonTskContactsGoto = nullptr;
    QAction *ToolButtonTskResourcesGoto = nullptr, *ToolButtonTskTasksGoto = nullptr, *ToolButtonTskMailGoto = nullptr;

    // History pages: five status filter buttons, the period button with its menu, and the list.
    QToolBar *ToolBar11 = nullptr, *ToolBar12 = nullptr, *ToolBar13 = nullptr, *ToolBar14 = nullptr;
    // The bar of the mail history; the numbers follow no rule that could be computed, so each bar
    // is named in its table entry.
    QToolBar *ToolBar16 = nullptr;
    // Each history page has its own delete and go-to action, placed on the bar before the filters.
    QAction *ToolButtonTskTaskHistoryDel = nullptr, *ToolButtonTskTaskHistoryGoto = nullptr;
    QAction *ToolButtonTskContactHistoryDel = nullptr, *ToolButtonTskContactHistoryGoto = nullptr;
    QAction *ToolButtonTskResourceHistoryDel = nullptr, *ToolButtonTskResourceHistoryGoto = nullptr;
    QAction *ToolButtonTskPerformerHistoryDel = nullptr, *ToolButtonTskPerformerHistoryGoto = nullptr;
    QAction *ToolButtonTskMailHistoryDel = nullptr, *ToolButtonTskMailHistoryGoto = nullptr;
    // St0 to St4 are checkable and belong to no action group, so several statuses can be on at
    // once. The digit is the index in buildLinkTabs' st array and picks the button's picture as
    // well.
    QAction *ToolButtonTskTaskHistorySt0 = nullptr, *ToolButtonTskTaskHistorySt1 = nullptr;
    QAction *ToolButtonTskTaskHistorySt2 = nullptr, *ToolButtonTskTaskHistorySt3 = nullptr;
    QAction *ToolButtonTskTaskHistorySt4 = nullptr;
    QAction *ToolButtonTskContactHistorySt0 = nullptr, *ToolButtonTskContactHistorySt1 = nullptr;
    QAction *ToolButtonTskContactHistorySt2 = nullptr, *ToolButtonTskContactHistorySt3 = nullptr;
    QAction *ToolButtonTskContactHistorySt4 = nullptr;
    QAction *ToolButtonTskResourceHistorySt0 = nullptr, *ToolButtonTskResourceHistorySt1 = nullptr;
    QAction *ToolButtonTskResourceHistorySt2 = nullptr, *ToolButtonTskResourceHistorySt3 = nullptr;
    QAction *ToolButtonTskResourceHistorySt4 = nullptr;
    QAction *ToolButtonTskPerformerHistorySt0 = nullptr, *ToolButtonTskPerformerHistorySt1 = nullptr;
    QAction *ToolButtonTskPerformerHistorySt2 = nullptr, *ToolButtonTskPerformerHistorySt3 = nullptr;
    QAction *ToolButtonTskPerformerHistorySt4 = nullptr;
    QAction *ToolButtonTskMailHistorySt0 = nullptr, *ToolButtonTskMailHistorySt1 = nullptr;
    QAction *ToolButtonTskMailHistorySt2 = nullptr, *ToolButtonTskMailHistorySt3 = nullptr;
    QAction *ToolButtonTskMailHistorySt4 = nullptr;
    // One checkable button per history page, with that page's period menu attached as its
    // drop-down.
    QAction *ToolButtonTskTaskHistoryWP = nullptr, *ToolButtonTskContactHistoryWP = nullptr;
    QAction *ToolButtonTskResourceHistoryWP = nullptr, *ToolButtonTskPerformerHistoryWP = nullptr;
    QAction *ToolButtonTskMailHistoryWP = nullptr;
    // Each menu holds the six period actions of its own page, declared below.
    QMenu *PopupMenuTskTaskHistoryWP = nullptr, *PopupMenuTskContactHistoryWP = nullptr;
    QMenu *PopupMenuTskResourceHistoryWP = nullptr, *PopupMenuTskPerformerHistoryWP = nullptr;
    QMenu *PopupMenuTskMailHistoryWP = nullptr;
    // The six periods of one page form an exclusive group: choosing one clears the others of that
    // page and leaves the other pages alone. Period 0 is checked at the start. The prefixes are
    // TTH for tasks, TCH contacts, TRH resources, TPH performers and TMH mail.
    QAction *TTHTskWorkPeriod0 = nullptr, *TTHTskWorkPeriod1 = nullptr, *TTHTskWorkPeriod2 = nullptr;
    QAction *TTHTskWorkPeriod3 = nullptr, *TTHTskWorkPeriod4 = nullptr, *TTHTskWorkPeriod5 = nullptr;
    QAction *TCHTskWorkPeriod0 = nullptr, *TCHTskWorkPeriod1 = nullptr, *TCHTskWorkPeriod2 = nullptr;
    QAction *TCHTskWorkPeriod3 = nullptr, *TCHTskWorkPeriod4 = nullptr, *TCHTskWorkPeriod5 = nullptr;
    QAction *TRHTskWorkPeriod0 = nullptr, *TRHTskWorkPeriod1 = nullptr, *TRHTskWorkPeriod2 = nullptr;
    QAction *TRHTskWorkPeriod3 = nullptr, *TRHTskWorkPeriod4 = nullptr, *TRHTskWorkPeriod5 = nullptr;
    QAction *TPHTskWorkPeriod0 = nullptr, *TPHTskWorkPeriod1 = nullptr, *TPHTskWorkPeriod2 = nullptr;
    QAction *TPHTskWorkPeriod3 = nullptr, *TPHTskWorkPeriod4 = nullptr, *TPHTskWorkPeriod5 = nullptr;
    QAction *TMHTskWorkPeriod0 = nullptr, *TMHTskWorkPeriod1 = nullptr, *TMHTskWorkPeriod2 = nullptr;
    QAction *TMHTskWorkPeriod3 = nullptr, *TMHTskWorkPeriod4 = nullptr, *TMHTskWorkPeriod5 = nullptr;
    // The history lists have five columns each, the number of texts that LinkStore::historyRows
    // makes for a row.
    QTreeWidget *ListViewTskTasksHistory = nullptr;
    QTreeWidget *ListViewTskContactsHistory = nullptr;
    QTreeWidget *ListViewTskResourcesHistory = nullptr;
    QTreeWidget *ListViewTskPerformersHistory = nullptr;
    QTreeWidget *ListViewTskMailsHistory = nullptr;
};
