// Operations of the object card, not built yet, called by their names; each does nothing until the card replaces it.
#include "Mainunit.h"

// The plan dates
void TFormMain::dtpPDBChange() {}
void TFormMain::dtpPDEChange() {}
// The set-status menus
void TFormMain::MenuTskStatusChangeItemClick(QAction *item) { Q_UNUSED(item); }
void TFormMain::MenuTskStatusChangeWSOItemClick(QAction *item) { Q_UNUSED(item); }
