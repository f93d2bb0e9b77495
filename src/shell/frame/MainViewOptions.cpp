// The user's view options of the module shown, as far as the module switch needs them: the last folder
// and whether the two property panes are open. A user without a row of the group gets the group's defaults.
#include "Mainunit.h"

#include "ViewOptions.h"

void TFormMain::LoadTskSettings()
{
    const int g = CurrentObjectGR;
    DbSession *db = LiveSession();
    if (g < 0 || g > 4 || !db)
        return;
    const TUserScope scope = CurrentScope();
    ViewOptions::ensureUserRow(*db, scope);
    const ViewOptions::PaneOptions o = ViewOptions::readPanes(*db, scope);
    if (o.found) {
        if (!o.lastFolder.isEmpty())
            LastTFID[size_t(g)] = o.lastFolder;
        TFShowProperties = o.folderProperties;
        TskShowProperties = o.objectProperties;
    }
    ApplyPropertyPanes();
}
