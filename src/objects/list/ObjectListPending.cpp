// Operations of the object list, not built yet, called by their names; each does nothing until the object list replaces it.
#include "Mainunit.h"

void TFormMain::CommitTskEdits() {}
void TFormMain::LoadTskList() {}
// Objects of subfolders, the folder's own filter
void TFormMain::ToolButtonTFViewSubfoldersFilterClick() {}
void TFormMain::ToolButtonTFApplyFilterClick() {}
