// Operations of the object card and notes, not built yet, called by their names; each does nothing until the card replaces it.
#include "Mainunit.h"

void TFormMain::LoadTskCard() {}
void TFormMain::LoadTskNotes() {}
// The edit a module switch commits first
void TFormMain::RichEditTskNotesChange() {}
// The plan dates
void TFormMain::dtpPDBChange() {}
void TFormMain::dtpPDEChange() {}
// The set-type and set-status menus
void TFormMain::MenuTskTypeChangeWSOItemClick(QAction *item) { Q_UNUSED(item); }
void TFormMain::MenuChangeObjectTypeItemClick(QAction *item) { Q_UNUSED(item); }
void TFormMain::MenuTskStatusChangeItemClick(QAction *item) { Q_UNUSED(item); }
void TFormMain::MenuTskStatusChangeWSOItemClick(QAction *item) { Q_UNUSED(item); }
