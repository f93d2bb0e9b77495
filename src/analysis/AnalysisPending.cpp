// Operations of the analysis subsystem, not built yet, called by their names; each does nothing until the
// analysis subsystem replaces it.
#include "Mainunit.h"

// The chart report of a chart definition file, from the reports menu
void TFormMain::OpenChartReport(const QString &path) { Q_UNUSED(path); }
