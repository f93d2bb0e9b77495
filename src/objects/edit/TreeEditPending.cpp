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
bool TFormMain::ExpandTskAncestors(int objgr, const QString &tfid, const QString &path)
{
    Q_UNUSED(objgr);
    Q_UNUSED(tfid);
    Q_UNUSED(path);
    return false;
}
void TFormMain::AddTskInSublevel(const QString &typeId, const QString &name)
{
    Q_UNUSED(typeId);
    Q_UNUSED(name);
}
