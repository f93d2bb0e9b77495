#pragma once
// What a report reads of the main window: the current folder and object as the card and the list show them,
// and the window's captions, options, filters and services the interpreter uses.
#include "ReportEngine.h"

class TFormMain;

namespace ReportMain {

// The captured current folder and object (the boxes, combos and list row as they stand on screen).
TReportCapture captureCurrentValues(TFormMain &m);
// The interpreter's view of the main window.
void setUpEnv(TFormMain &m, TReportEnv &env);

} // namespace ReportMain
