// The rows of the Gantt strip beside the object list, which run parallel to the list's rows.
#include "Mainunit.h"

#include "GanttStrip.h"
#include "TskListView.h"

void TFormMain::DeleteGanttRow(int row)
{
    if (CurrentObjectGR != 0 || GanttDiagrammType <= 0 || row < 0 || !lvGantt)
        return;
    // The strip's rows leave with the list's own; only a strip row left over by a list row removed without
    // notice goes here, so that strip row i stays list row i.
    TGanttModel *model = lvGantt->ganttModel();
    const int listRows = ListViewTasks ? ListViewTasks->topLevelItemCount() : 0;
    if (row < model->rowCount() && model->rowCount() > listRows)
        model->removeRowAt(row);
}
