#pragma once
// The alarms page of the main window, its menu and tool bar (bar 5), and the alarms page of the card.
class QAction;
class QMenu;
class QToolBar;
class QTreeWidget;

struct TAlarmControls {
    QMenu *MenuAlarmsFolders = nullptr;
    QMenu *MenuAlarmsObjects = nullptr;
    QAction *MenuAlarmsObjectsDel = nullptr;
    QAction *MenuAlarmsObjectsOn = nullptr;
    QAction *MenuAlarmsObjectsOff = nullptr;
    QAction *MenuAlarmsObjectsGoto = nullptr;
    QAction *MenuAlarmsObjectsShift = nullptr;
    QAction *MenuAlarmsObjectsShiftAll = nullptr;
    QAction *MenuAlarmsObjectsSetStaus = nullptr;
    QToolBar *ToolBarAlarms = nullptr;
    QTreeWidget *ListViewAlarms = nullptr;

    // Card page
    QToolBar *ToolBarTskAlarms = nullptr;
    QAction *ToolButtonTskAlarmsAdd = nullptr;
    QAction *ToolButtonTskAlarmsEdit = nullptr;
    QAction *ToolButtonTskAlarmsDel = nullptr;
    QAction *ToolButtonTskAlarmsExec = nullptr;
    QAction *ToolButtonTskAlarmsDone = nullptr;
    QTreeWidget *ListViewTskAlarms = nullptr;
};
