// Operations of the HTML reports, not built yet, called by their names; each does nothing until the reports subsystem replaces it.
#include "Mainunit.h"

// The report menus of the group shown
void TFormMain::LoadReportMenus(int group) { Q_UNUSED(group); }
