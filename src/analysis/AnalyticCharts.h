#pragma once
// The analytic charts command of the reports menu: a chart definition of the current group's report folder,
// chosen in the open dialog and drawn in the chart window.
class TFormMain;

void AnalyticChartsClick(TFormMain &w);
