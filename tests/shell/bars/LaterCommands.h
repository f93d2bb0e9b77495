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
        // 8: scheduling and work calendars
        "MenuTaskTimeIntervalSearch",
        // 12: alarms and reminders
        "MenuAlarmsObjectsDel", "MenuAlarmsObjectsGoto", "MenuAlarmsObjectsOff", "MenuAlarmsObjectsOn",
        "MenuAlarmsObjectsSetStaus", "MenuAlarmsObjectsShift", "MenuAlarmsObjectsShiftAll", "ToolButtonTskAlarmsAdd",
        "ToolButtonTskAlarmsDel", "ToolButtonTskAlarmsDone", "ToolButtonTskAlarmsEdit", "ToolButtonTskAlarmsExec",
        // 13: users, rights and database administration
        "MenuSynchronizeArchiveFile", "MenuSynhronizeOtherDataBase", "MenuSysuserManage", "N104", "ToolButtonTUPAdd",
        "ToolButtonTUPDel",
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
