// Operations of operational analysis, not built yet, called by their names; each does nothing until the analysis subsystem replaces it.
#include "Mainunit.h"

// The analysis window: its run, picture and end, and shown modally
void TFormMain::SummuryOpenAnalysis(const QString &filterSetFile) { Q_UNUSED(filterSetFile); }
void TFormMain::SummuryMakeWallpaper() {}
void TFormMain::SummuryCloseAnalysis() {}
void TFormMain::SummuryShowModal() {}
// The analysis report of a filter set, from the reports menu
void TFormMain::OpenAnalysisReport(const QString &path) { Q_UNUSED(path); }
