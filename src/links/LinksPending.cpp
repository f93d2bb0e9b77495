// Operations of the link pickers and of the card, not built yet, called by their names; each does nothing until
// its subsystem replaces it.
#include "Mainunit.h"

// The docked linking window
void TFormMain::ToolButtonDDFormShowClick() {}
// The card's status change under its rules
void TFormMain::ChangeTskStatus(int index) { Q_UNUSED(index); }
