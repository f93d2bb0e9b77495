// Operations of object tree editing, not built yet, called by their names; each does nothing until tree editing replaces it.
#include "Mainunit.h"

void TFormMain::ToolButtonTskUpTaskClick() {}
void TFormMain::ToolButtonTskDnTaskClick() {}
void TFormMain::SortTskLevel(int mode) { Q_UNUSED(mode); }
void TFormMain::MoveCopyDraggedTsk(int action, int placement)
{
    Q_UNUSED(action);
    Q_UNUSED(placement);
}
