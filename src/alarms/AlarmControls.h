#pragma once
// The alarms page of the main window, its menu and tool bar (bar 5), and the alarms page of the card.
#include <array>

class QAction;
class QMenu;
class QToolBar;
class QTreeWidget;
class TAlarmListView;

struct TAlarmControls {
    QMenu *MenuAlarmsFolders = nullptr;
    QMenu *MenuAlarmsObjects = nullptr;
    QAction *MenuAlarmsObjectsDel = nullptr;
    QAction *MenuAlarmsObjectsOn = nullptr;
    QAction *MenuAlarmsObjectsOff = nullptr;
    QAction *MenuAlarmsObjectsGoto = nullptr;
    // Sub-menus: snooze the selected alarm, snooze every listed alarm, the statuses of the alarm's object.
    QAction *MenuAlarmsObjectsShift = nullptr;
    QAction *MenuAlarmsObjectsShiftAll = nullptr;
    QAction *MenuAlarmsObjectsSetStaus = nullptr;
    QMenu *MenuAlarmsShiftMenu = nullptr;
    QMenu *MenuAlarmsShiftAllMenu = nullptr;
    QMenu *MenuAlarmsSetStatusMenu = nullptr;
    // +5, +10, +15, +30 and +60 minutes of the two snooze menus.
    QAction *N5min3 = nullptr, *N10min3 = nullptr, *N15min3 = nullptr, *N30min3 = nullptr, *N60min3 = nullptr;
    QAction *N5min4 = nullptr, *N10min4 = nullptr, *N15min4 = nullptr, *N30min4 = nullptr, *N60min4 = nullptr;
    QToolBar *ToolBarAlarms = nullptr;
    TAlarmListView *ListViewAlarms = nullptr;

    // Card page
    QToolBar *ToolBarTskAlarms = nullptr;
    QAction *ToolButtonTskAlarmsAdd = nullptr;
    QAction *ToolButtonTskAlarmsEdit = nullptr;
    QAction *ToolButtonTskAlarmsDel = nullptr;
    QAction *ToolButtonTskAlarmsExec = nullptr;
    QAction *ToolButtonTskAlarmsDone = nullptr;
    QTreeWidget *ListViewTskAlarms = nullptr;
};
