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
        // 17: data exchange
        "MenuImportDataBIGStruct",
    };
    return list;
}

} // namespace LaterCommands
