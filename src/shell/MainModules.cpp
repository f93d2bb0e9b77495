// Opening an object module: everything it shows is read afresh and its last folder selected again.
#include "Mainunit.h"

#include <QTreeWidget>

namespace {
struct ModuleIds {
    const char *execution, *done, *postponed, *cancelled;
    int newNameLine;
};
// Built-in status ids and the new-object name line of each object group.
constexpr ModuleIds kModules[5] = {
    {"20020707232105570001", "20020707232106980002", "20020707232107600003", "20020707232107410004", 144},
    {"20020808220313280001", "20020808220314100002", "20020808220324440003", "20020808220324150004", 147},
    {"20020808221322040001", "20020809101844810002", "20020809101845520003", "20020809101846620004", 150},
    {"20020823141337880001", "20020823141404050002", "20020823141404260003", "20020823141405970004", 156},
    {"20020829135546350001", "20020829135547960002", "20020829135547470003", "20020829135548180004", 153},
};
} // namespace

void TFormMain::OpenObjectModule(int g)
{
    if (g < 0 || g > 4)
        return;
    if (CurrentObjectGR >= 0 && CurrentObjectGR <= 4)
        SaveColumnWidths();
    if (CurrentObjectGR != g)
        TskClipMode = 0;
    CurrentObjectGR = g;
    const ModuleIds &m = kModules[g];
    StatusExecutionID = QLatin1String(m.execution);
    StatusDoneID = QLatin1String(m.done);
    StatusRemittedID = QLatin1String(m.postponed);
    StatusCancelledID = QLatin1String(m.cancelled);
    NewTskName = Lang(m.newNameLine);
    const QString keptFolder = LastTFID[g];
    ApplyGroupLayout();
    LoadUserNames();
    PerformerFilterCurUser = false;
    PerformerFilterSubusers = false;
    LoadTFTree();
    if (!keptFolder.isEmpty())
        LastTFID[g] = keptFolder;
    CurrentTFID = LastTFID[g];
    SelectCurrentTFNode();
    if (TreeViewTaskFolders && TreeViewTaskFolders->topLevelItemCount() == 0)
        TreeViewTaskFoldersChange(nullptr);
}

void TFormMain::FormResize()
{
    if (WindowHidden)
        return;
    OpenObjectModule(CurrentObjectGR);
}
