// Operations of alarms and reminders, not built yet, called by their names; each does nothing until the alarms subsystem replaces it.
#include "Mainunit.h"

void TFormMain::StartAlarmScanThread() {}
void TFormMain::NotifyDueAlarms(bool restart) { Q_UNUSED(restart); }
bool TFormMain::TickerVisible() const { return false; }
void TFormMain::StopAlarmSignal() {}
// Returns once the background start and cancel pass is between two runs (there is no pass yet).
void TFormMain::WaitBackgroundPassIdle() {}
