// Operations of the catalogs, not built yet, called by their names; each does nothing until the catalogs subsystem replaces it.
#include "Mainunit.h"

// The status lists of the alarms page, the catalogs tree, the progress values
void TFormMain::LoadStatusListsByGroup() {}
void TFormMain::LoadPropertiesTree() {}
void TFormMain::LoadProgressValues() {}
// The next-action list of the card
void TFormMain::LoadTskNextactionTypes(bool all) { Q_UNUSED(all); }
// The catalogs page
void TFormMain::ToolButtonAddTypeClick() {}
void TFormMain::ToolButtonDelTypeClick() {}
void TFormMain::ToolButtonUpTypeClick() {}
void TFormMain::ToolButtonDnTypeClick() {}
void TFormMain::TreeViewPropertiesChange(QTreeWidgetItem *node) { Q_UNUSED(node); }
