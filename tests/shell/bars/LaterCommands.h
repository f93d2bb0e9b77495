#pragma once
// The commands of the main window whose subsystems are not built yet: they are built with their controls but
// run nothing. Each subsystem's work removes its commands from this list as it connects them.
#include <QStringList>

namespace LaterCommands {

inline const QStringList &names()
{
    static const QStringList list = {
        // 6: object card and notes
        "ToolButtonTskNotesMaximize",
        // 7: object tree editing
        "MenuTskLevelSortDatesDown", "MenuTskLevelSortDatesUp",
        "MenuTskLevelSortNameDown", "MenuTskLevelSortNameUp", "MenuTskLevelSortPriorityDown",
        "MenuTskLevelSortPriorityUp", "MenuTskLevelSortStatusDown", "MenuTskLevelSortStatusDownPriorityDown",
        "MenuTskLevelSortStatusUp", "MenuTskLevelSortStatusUpPriorityDown", "MenuTskLevelSortTypeDown",
        "MenuTskLevelSortTypeUp", "MenuTskRenumber", "ToolButtonTskCopy", "ToolButtonTskCut",
        "ToolButtonTskDnTask", "ToolButtonTskPasteFolder", "ToolButtonTskPasteTask", "ToolButtonTskPasteTaskLevel",
        "ToolButtonTskUpTask",
        // 8: scheduling and work calendars
        "MenuTaskDurationRecalc", "MenuTaskNetCalc",
        "MenuTaskTimeIntervalSearch",
        // 9: attributes
        "ToolButtonTskAddAttr", "ToolButtonTskAddAttr0", "ToolButtonTskAddAttr1", "ToolButtonTskAddAttr2",
        "ToolButtonTskAddGrpAttr", "ToolButtonTskAddGrpAttr0", "ToolButtonTskAddGrpAttr1", "ToolButtonTskAddGrpAttr2",
        "ToolButtonTskCopyAttr", "ToolButtonTskCopyAttr0", "ToolButtonTskCopyAttr1", "ToolButtonTskCopyAttr2",
        "ToolButtonTskDelAttr", "ToolButtonTskDelAttr0", "ToolButtonTskDelAttr1", "ToolButtonTskDelAttr2",
        "ToolButtonTskDnAttr", "ToolButtonTskDnAttr0", "ToolButtonTskDnAttr1", "ToolButtonTskDnAttr2",
        "ToolButtonTskEditAttr", "ToolButtonTskEditAttr0", "ToolButtonTskEditAttr1", "ToolButtonTskEditAttr2",
        "ToolButtonTskExecAttr", "ToolButtonTskExecAttr0", "ToolButtonTskExecAttr1", "ToolButtonTskExecAttr2",
        "ToolButtonTskPasteAttr", "ToolButtonTskPasteAttr0", "ToolButtonTskPasteAttr1", "ToolButtonTskPasteAttr2",
        "ToolButtonTskPastePathAttr", "ToolButtonTskPastePathAttr0", "ToolButtonTskPastePathAttr1",
        "ToolButtonTskPastePathAttr2", "ToolButtonTskUpAttr", "ToolButtonTskUpAttr0", "ToolButtonTskUpAttr1",
        "ToolButtonTskUpAttr2",
        // 10: links and histories
        "MenuPerformerSelect0", "MenuPerformerSelect1", "MenuPerformerSelect2", "TCHTskWorkPeriod0",
        "TCHTskWorkPeriod1", "TCHTskWorkPeriod2", "TCHTskWorkPeriod3", "TCHTskWorkPeriod4", "TCHTskWorkPeriod5",
        "TMHTskWorkPeriod0", "TMHTskWorkPeriod1", "TMHTskWorkPeriod2", "TMHTskWorkPeriod3", "TMHTskWorkPeriod4",
        "TMHTskWorkPeriod5", "TPHTskWorkPeriod0", "TPHTskWorkPeriod1", "TPHTskWorkPeriod2", "TPHTskWorkPeriod3",
        "TPHTskWorkPeriod4", "TPHTskWorkPeriod5", "TRHTskWorkPeriod0", "TRHTskWorkPeriod1", "TRHTskWorkPeriod2",
        "TRHTskWorkPeriod3", "TRHTskWorkPeriod4", "TRHTskWorkPeriod5", "TTHTskWorkPeriod0", "TTHTskWorkPeriod1",
        "TTHTskWorkPeriod2", "TTHTskWorkPeriod3", "TTHTskWorkPeriod4", "TTHTskWorkPeriod5",
        "ToolButtonTskContactHistorySt0", "ToolButtonTskContactHistorySt1", "ToolButtonTskContactHistorySt2",
        "ToolButtonTskContactHistorySt3", "ToolButtonTskContactHistorySt4", "ToolButtonTskContactHistoryWP",
        "ToolButtonTskContactsAdd", "ToolButtonTskContactsDel", "ToolButtonTskMailAdd", "ToolButtonTskMailDel",
        "ToolButtonTskMailHistorySt0", "ToolButtonTskMailHistorySt1", "ToolButtonTskMailHistorySt2",
        "ToolButtonTskMailHistorySt3", "ToolButtonTskMailHistorySt4", "ToolButtonTskMailHistoryWP",
        "ToolButtonTskPerformerFilterSelect", "ToolButtonTskPerformerHistorySt0", "ToolButtonTskPerformerHistorySt1",
        "ToolButtonTskPerformerHistorySt2", "ToolButtonTskPerformerHistorySt3", "ToolButtonTskPerformerHistorySt4",
        "ToolButtonTskPerformerHistoryWP", "ToolButtonTskPerformersAdd", "ToolButtonTskPerformersDel",
        "ToolButtonTskResourceHistorySt0", "ToolButtonTskResourceHistorySt1", "ToolButtonTskResourceHistorySt2",
        "ToolButtonTskResourceHistorySt3", "ToolButtonTskResourceHistorySt4", "ToolButtonTskResourceHistoryWP",
        "ToolButtonTskResourcesAdd", "ToolButtonTskResourcesDel", "ToolButtonTskTaskHistorySt0",
        "ToolButtonTskTaskHistorySt1", "ToolButtonTskTaskHistorySt2", "ToolButtonTskTaskHistorySt3",
        "ToolButtonTskTaskHistorySt4", "ToolButtonTskTaskHistoryWP", "ToolButtonTskTasksAdd", "ToolButtonTskTasksDel",
        "ToolButtonTskUsersAdd", "ToolButtonTskUsersDel",
        // 11: filters and search
        "dxBarButtonManageFolderFilters",
        // 12: alarms and reminders
        "MenuAlarmsObjectsDel", "MenuAlarmsObjectsGoto", "MenuAlarmsObjectsOff", "MenuAlarmsObjectsOn",
        "MenuAlarmsObjectsSetStaus", "MenuAlarmsObjectsShift", "MenuAlarmsObjectsShiftAll", "ToolButtonTskAlarmsAdd",
        "ToolButtonTskAlarmsDel", "ToolButtonTskAlarmsDone", "ToolButtonTskAlarmsEdit", "ToolButtonTskAlarmsExec",
        // 13: users, rights and database administration
        "MenuChangeDBName", "MenuCreateDatabase", "MenuDeleteDatabase", "MenuExportDatabaseFile",
        "MenuExportOtherDataBase", "MenuImportDatabaseFile", "MenuImportOtherDataBase", "MenuSynchronizeArchiveFile",
        "MenuSynhronizeOtherDataBase", "MenuSysuserManage", "N104", "N147", "N150", "N155", "ToolButtonTUPAdd",
        "ToolButtonTUPDel", "dxBBRunSQLQueryFile",
        // 14: HTML reports
        "MenuDeleteOldReports", "MenuOldReportOpen", "MenuReportOpen", "PrintSetup",
        // 15: diagrams and analysis
        "MenuDiagrammLinear", "N159",
        // 16: link pickers
        "ToolButtonDDFormShow",
        // 17: data exchange
        "MenuExportDataTaskMSOutlook2002", "MenuExportDataTaskMSOutlook2002Calendar", "MenuImportDataBIGStruct",
        "MenuImportDataClassificator", "MenuImportDataMSOutlook2002", "MenuImportDataMSOutlook2002Calendar",
        "MenuImportDataMSProject2002", "MenuSynhronizeMSOutlook2002",
        // 18: project templates
        "MenuTskProjectStart",
    };
    return list;
}

} // namespace LaterCommands
