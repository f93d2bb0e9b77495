#pragma once
// The check every report of the reports menu runs first.
class TFormMain;

// Commits a typed duration or cost, then tells the user why no report can run (an empty list, no folder or no
// object chosen) and answers true; false when one can run.
bool RefuseReportWithoutObject(TFormMain &main);
