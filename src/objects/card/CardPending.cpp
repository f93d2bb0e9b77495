// Operations of the object card and notes, not built yet, called by their names; each does nothing until the card replaces it.
#include "Mainunit.h"

void TFormMain::LoadTskCard() {}
// The plan dates
void TFormMain::dtpPDBChange() {}
void TFormMain::dtpPDEChange() {}
