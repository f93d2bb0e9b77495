// Operations of scheduling, not built yet, called by their names; each does nothing until scheduling replaces it.
#include "Mainunit.h"

// The duration and cost edit a module switch commits first
void TFormMain::CommitDurationCostEdit() {}
