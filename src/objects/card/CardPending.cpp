// Operations of the object card and notes, not built yet, called by their names; each does nothing until the card replaces it.
#include "Mainunit.h"

#include "ItemData.h"
#include "TskListColumns.h"
#include "TskListView.h"

// Until the card is built: the editors of status and dates.
void TFormMain::LoadTskCard() { LoadTskDateEditors(); }
// The card frame's plan commands, proposed plan begin and result handler
TDateTime TFormMain::DefaultTskPlanBegin(int row)
{
    Q_UNUSED(row);
    return TDateTime::now();
}
void TFormMain::UpdateTskPlanCommands() {}
void TFormMain::cbeTskResultSelect() {}

// Until the card is built: the selected row becomes the current object, as far as the list's own commands
// need it (its id, paths, folder and parent state), then the card loads.
void TFormMain::ListViewTasksSelectItem(TTskListItem *item, bool selected)
{
    if (!item || !selected)
        return;
    CurrentTskID = ItemData::data(item);
    using namespace TskListColumns;
    CurrentTskPath = item->text(1 + tlcPath);
    CurrentTskTFID = item->text(1 + tlcTFID);
    CurrentTskTFPath = item->text(1 + tlcTFPath);
    const QVariant v = item->data(1 + tlcExpanded, ItemData::ImageIndexRole);
    const int mark = v.isValid() ? v.toInt() : -1;
    CurrentTskHasChildren = mark == kExpandedImage || mark == kCollapsedImage ? 1 : 0;
    CurrentTskExpanded = mark == kExpandedImage ? 1 : 0;
    LoadTskPermission();
    SelectingTsk = true;
    LoadTskCard();
    SelectingTsk = false;
}
// The set-type and set-status menus
void TFormMain::MenuTskTypeChangeWSOItemClick(QAction *item) { Q_UNUSED(item); }
void TFormMain::MenuChangeObjectTypeItemClick(QAction *item) { Q_UNUSED(item); }
