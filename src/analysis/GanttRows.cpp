// The rows of the Gantt strip beside the object list, which run parallel to the list's rows.
#include "Mainunit.h"

#include <QTreeWidget>

void TFormMain::DeleteGanttRow(int row)
{
    if (CurrentObjectGR != 0 || GanttDiagrammType <= 0 || row < 0)
        return;
    auto *gantt = findChild<QTreeWidget *>(QStringLiteral("lvGantt"));
    if (gantt && row < gantt->topLevelItemCount())
        delete gantt->takeTopLevelItem(row);
}
