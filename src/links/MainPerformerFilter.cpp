// The performer filter of the object list: none, the current user's units, or those and the units below them.
#include "Mainunit.h"

void TFormMain::SetPerformerFilter(int mode)
{
    QAction *items[3] = {MenuPerformerSelect0, MenuPerformerSelect1, MenuPerformerSelect2};
    if (mode < 0 || mode > 2)
        return;
    if (items[mode])
        items[mode]->setChecked(true);
    PerformerFilterCurUser = mode == 1;
    PerformerFilterSubusers = mode == 2;
    LoadTskList();
    SelectCurrentTskItem(false);
    if (QAction *b = ToolButtonTskPerformerFilterSelect) {
        b->setToolTip(Lang(243 + mode));
        b->setCheckable(true);
        b->setChecked(mode != 0);
    }
}

void TFormMain::PerformerSelect0Click() { SetPerformerFilter(0); }
void TFormMain::PerformerSelect1Click() { SetPerformerFilter(1); }
void TFormMain::PerformerSelect2Click() { SetPerformerFilter(2); }
void TFormMain::ToolButtonTskPerformerFilterSelectClick() { SetPerformerFilter(0); }
