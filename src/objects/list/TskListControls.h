#pragma once
// The object list with its tool bar (bar 3) and its filter bar (bar 6).
class QAction;
class QMenu;
class QSplitter;
class QToolBar;
class TTskListView;
class QWidget;
class TBarControlItem;

struct TTskListControls {
    QSplitter *SplitterBusiness = nullptr;  // list above, card below
    QWidget *PanelTaskView = nullptr;
    QSplitter *Splitter1 = nullptr;         // list | Gantt strip
    TTskListView *ListViewTasks = nullptr;  // 38 columns: 0 the caption, N sub-item N-1
    QWidget *PanelGantt = nullptr;

    QToolBar *ToolBarTsk = nullptr;
    QAction *ToolButtonTskAddTaskTask = nullptr;
    QAction *ToolButtonTskAddTaskSubtask = nullptr;
    QAction *ToolButtonCopyTask = nullptr;
    QAction *ToolButtonTskDelTask = nullptr;
    QAction *ToolButtonTskUpTask = nullptr;
    QAction *ToolButtonTskDnTask = nullptr;
    QAction *ToolButtonTskUpLevelTask = nullptr;
    QAction *ToolButtonTskDnLevelTask = nullptr;
    QAction *ToolButtonTskCut = nullptr;
    QAction *ToolButtonTskCopy = nullptr;
    QAction *ToolButtonTskPasteTaskLevel = nullptr;
    QAction *ToolButtonTskPasteTask = nullptr;
    QAction *ToolButtonTskPasteFolder = nullptr;
    QAction *tbExpandCollapse = nullptr;
    TBarControlItem *LMDSpinEditExpandCollapse = nullptr;
    QAction *ToolButtonDDFormShow = nullptr;

    QToolBar *ToolBarTskFilter = nullptr;
    QAction *ToolButtonTskTypeFilter = nullptr;
    QAction *ToolButtonTskPerformerFilterSelect = nullptr;
    QAction *ToolButtonTskWorkPeriod = nullptr;
    // The drop-downs of the performer and work-period buttons, and the list's context menu.
    QMenu *PopupMenuPerformerSelect = nullptr;
    QMenu *PopupMenuTskPeriod = nullptr;
    QMenu *PopupMenuListViewTasks = nullptr;
};
