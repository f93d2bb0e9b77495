// Operations of subsystems that are not built yet, called here by their names; each does nothing until
// its own subsystem replaces it.
#include "Mainunit.h"

#include <QImage>

// Alarms and reminders
void TFormMain::StartAlarmScanThread() {}
void TFormMain::NotifyDueAlarms(bool restart) { Q_UNUSED(restart); }
bool TFormMain::TickerVisible() const { return false; }
void TFormMain::StopAlarmSignal() {}

// Object list
void TFormMain::CommitTskEdits() {}

// Object card, scheduling and link pickers: the edits a module switch commits first
void TFormMain::RichEditTskNotesChange() {}
void TFormMain::CommitDurationCostEdit() {}
void TFormMain::ToolButtonDDFormShowClick() {}
// Catalogs: the status lists of the alarms page, the catalogs tree, the progress values
void TFormMain::LoadStatusListsByGroup() {}
void TFormMain::LoadPropertiesTree() {}
void TFormMain::LoadProgressValues() {}
// Reports and folder filters of the group shown
void TFormMain::LoadReportMenus(int group) { Q_UNUSED(group); }
void TFormMain::FillStandardFolderFilterCombo() {}
// Alarms page list
void TFormMain::TreeViewAlarmsChange(QTreeWidgetItem *node) { Q_UNUSED(node); }

// Operational analysis (the analysis window's run, picture and end)
void TFormMain::SummuryOpenAnalysis(const QString &filterSetFile) { Q_UNUSED(filterSetFile); }
void TFormMain::SummuryMakeWallpaper() {}
void TFormMain::SummuryCloseAnalysis() {}
