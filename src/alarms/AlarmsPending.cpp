// Operations of alarms and reminders, not built yet, called by their names; each does nothing until the alarms subsystem replaces it.
#include "Mainunit.h"

void TFormMain::StartAlarmScanThread() {}
void TFormMain::NotifyDueAlarms(bool restart) { Q_UNUSED(restart); }
bool TFormMain::TickerVisible() const { return false; }
void TFormMain::StopAlarmSignal() {}
// The alarms page list, the alarms of the current object
void TFormMain::TreeViewAlarmsChange(QTreeWidgetItem *node) { Q_UNUSED(node); }
void TFormMain::LoadTskAlarms() {}
// Returns once the background start and cancel pass is between two runs (there is no pass yet).
void TFormMain::WaitBackgroundPassIdle() {}
