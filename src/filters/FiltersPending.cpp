// Operations of the filters, not built yet, called by their names; each does nothing until the filters subsystem replaces it.
#include "Mainunit.h"

// Standard folder filters
void TFormMain::FillStandardFolderFilterCombo() {}
void TFormMain::ApplyStandardFolderFilterMask(bool enableAll) { Q_UNUSED(enableAll); }
// Filter expression editor: prepared with a group and an expression, shown modally, its text read after OK
void TFormMain::QueryEditLoadQuery(int objgr, const QString &query)
{
    Q_UNUSED(objgr);
    Q_UNUSED(query);
}
bool TFormMain::QueryEditExecute() { return false; }
QString TFormMain::QueryEditResultText() const { return QString(); }
