// Operations of subsystems that are not built yet, called by the quick search and the option menus by their
// names; each does nothing until its own subsystem replaces it.
#include "Mainunit.h"

// Catalogs: the next-action list of the card
void TFormMain::LoadTskNextactionTypes(bool all) { Q_UNUSED(all); }

// Filter expression editor: prepared with a group and an expression, shown modally, its text read after OK
void TFormMain::QueryEditLoadQuery(int objgr, const QString &query)
{
    Q_UNUSED(objgr);
    Q_UNUSED(query);
}
bool TFormMain::QueryEditExecute() { return false; }
QString TFormMain::QueryEditResultText() const { return QString(); }

// Operational analysis: the analysis window shown modally
void TFormMain::SummuryShowModal() {}
