// Operations of the link pickers, not built yet, called by their names; each does nothing until its subsystem
// replaces it.
#include "Mainunit.h"

// The docked linking window
void TFormMain::ToolButtonDDFormShowClick() {}
