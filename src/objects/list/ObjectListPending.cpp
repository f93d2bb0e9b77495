// Operations of the object list, not built yet, called by their names; each does nothing until the object list replaces it.
#include "Mainunit.h"

QString TFormMain::BuildTskListSQL(const QString &changedSince, bool currentSubtreeOnly, bool useTypeCondition,
                                   const QString &typeCondition)
{
    Q_UNUSED(changedSince);
    Q_UNUSED(currentSubtreeOnly);
    Q_UNUSED(useTypeCondition);
    Q_UNUSED(typeCondition);
    return QString();
}
void TFormMain::CommitTskEdits() {}
void TFormMain::LoadTskList() {}
// Objects of subfolders, the folder's own filter
void TFormMain::ToolButtonTFViewSubfoldersFilterClick() {}
void TFormMain::ToolButtonTFApplyFilterClick() {}
