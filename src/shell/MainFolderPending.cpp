// Operations of subsystems that are not built yet, called by the folder commands by their names; each does
// nothing until its own subsystem replaces it.
#include "Mainunit.h"

// Object list and card
void TFormMain::LoadTskList() {}
void TFormMain::LoadTskCard() {}
// Object tree editing
void TFormMain::AddTskInLevel(int position, const QString &typeId, const QString &name)
{
    Q_UNUSED(position);
    Q_UNUSED(typeId);
    Q_UNUSED(name);
}
// Standard folder filters
void TFormMain::ApplyStandardFolderFilterMask(bool enableAll) { Q_UNUSED(enableAll); }
