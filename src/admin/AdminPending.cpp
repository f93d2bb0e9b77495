// Commands of the database menu whose work comes with the synchronisation window; without effect until then.
#include "Mainunit.h"

void TFormMain::MenuSynchronizeArchiveFileClick() {}
