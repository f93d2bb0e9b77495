// The named handlers of the four attribute lists: each runs its command on its own list.
#include "Mainunit.h"

// The first argument is the list index, and it is one ahead of the name suffix: no suffix is 0,
// suffix 0 is 1, suffix 1 is 2 and suffix 2 is 3. Handlers without a suffix therefore belong to
// the additional attributes, not to group 0.
void TFormMain::ToolButtonTskAddAttrClick() { AttrAddClick(0); }
void TFormMain::ToolButtonTskAddGrpAttrClick() { AttrAddGrpClick(0); }
void TFormMain::ToolButtonTskDelAttrClick() { AttrDelClick(0); }
// Both move buttons share one command; the flag gives the direction, false for up and true for
// down.
void TFormMain::ToolButtonTskUpAttrClick() { AttrMoveClick(0, false); }
void TFormMain::ToolButtonTskDnAttrClick() { AttrMoveClick(0, true); }
void TFormMain::ToolButtonTskEditAttrClick() { AttrEditClick(0); }
void TFormMain::ToolButtonTskCopyAttrClick() { AttrCopyClick(0); }
void TFormMain::ToolButtonTskPasteAttrClick() { AttrPasteClick(0, false); }
// Same command as plain paste, with the flag set to ask for the path variant.
void TFormMain::ToolButtonTskPastePathAttrClick() { AttrPasteClick(0, true); }
// The exec button runs the same command as a double click on the list, so a change to
// AttrListDblClick affects both.
void TFormMain::ToolButtonTskExecAttrClick() { AttrListDblClick(0); }
void TFormMain::cbeTskAttributesSelect() { AttrTypeSelect(0); }
void TFormMain::ListViewTskAttributesDblClick() { AttrListDblClick(0); }
// Row and new text are passed on unchanged, with the list index put in front; the parameters match
// those of the Edited callback of TAttrListView.
void TFormMain::ListViewTskAttributesEdited(int row, const QString &s) { AttrListEdited(0, row, s); }

// From here suffix 0 means index 1. Passing 0 would act on the additional attributes list instead.
void TFormMain::ToolButtonTskAddAttr0Click() { AttrAddClick(1); }
void TFormMain::ToolButtonTskAddGrpAttr0Click() { AttrAddGrpClick(1); }
void TFormMain::ToolButtonTskDelAttr0Click() { AttrDelClick(1); }
void TFormMain::ToolButtonTskUpAttr0Click() { AttrMoveClick(1, false); }
void TFormMain::ToolButtonTskDnAttr0Click() { AttrMoveClick(1, true); }
void TFormMain::ToolButtonTskEditAttr0Click() { AttrEditClick(1); }
void TFormMain::ToolButtonTskCopyAttr0Click() { AttrCopyClick(1); }
void TFormMain::ToolButtonTskPasteAttr0Click() { AttrPasteClick(1, false); }
void TFormMain::ToolButtonTskPastePathAttr0Click() { AttrPasteClick(1, true); }
void TFormMain::ToolButtonTskExecAttr0Click() { AttrListDblClick(1); }
void TFormMain::cbeTskAttributes0Select() { AttrTypeSelect(1); }
void TFormMain::ListViewTskAttributes0DblClick() { AttrListDblClick(1); }
void TFormMain::ListViewTskAttributes0Edited(int row, const QString &s) { AttrListEdited(1, row, s); }

// Suffix 1, the address page, uses index 2; for example, ToolButtonTskDnAttr1Click ends in
// AttrMoveClick(2, true).
void TFormMain::ToolButtonTskAddAttr1Click() { AttrAddClick(2); }
void TFormMain::ToolButtonTskAddGrpAttr1Click() { AttrAddGrpClick(2); }
void TFormMain::ToolButtonTskDelAttr1Click() { AttrDelClick(2); }
void TFormMain::ToolButtonTskUpAttr1Click() { AttrMoveClick(2, false); }
void TFormMain::ToolButtonTskDnAttr1Click() { AttrMoveClick(2, true); }
void TFormMain::ToolButtonTskEditAttr1Click() { AttrEditClick(2); }
void TFormMain::ToolButtonTskCopyAttr1Click() { AttrCopyClick(2); }
void TFormMain::ToolButtonTskPasteAttr1Click() { AttrPasteClick(2, false); }
void TFormMain::ToolButtonTskPastePathAttr1Click() { AttrPasteClick(2, true); }
void TFormMain::ToolButtonTskExecAttr1Click() { AttrListDblClick(2); }
void TFormMain::cbeTskAttributes1Select() { AttrTypeSelect(2); }
void TFormMain::ListViewTskAttributes1DblClick() { AttrListDblClick(2); }
void TFormMain::ListViewTskAttributes1Edited(int row, const QString &s) { AttrListEdited(2, row, s); }

// Suffix 2 uses index 3, the highest one passed here. A wrong index in a copied line still
// compiles, so check it against the suffix.
void TFormMain::ToolButtonTskAddAttr2Click() { AttrAddClick(3); }
void TFormMain::ToolButtonTskAddGrpAttr2Click() { AttrAddGrpClick(3); }
void TFormMain::ToolButtonTskDelAttr2Click() { AttrDelClick(3); }
void TFormMain::ToolButtonTskUpAttr2Click() { AttrMoveClick(3, false); }
void TFormMain::ToolButtonTskDnAttr2Click() { AttrMoveClick(3, true); }
void TFormMain::ToolButtonTskEditAttr2Click() { AttrEditClick(3); }
void TFormMain::ToolButtonTskCopyAttr2Click() { AttrCopyClick(3); }
void TFormMain::ToolButtonTskPasteAttr2Click() { AttrPasteClick(3, false); }
void TFormMain::ToolButtonTskPastePathAttr2Click() { AttrPasteClick(3, true); }
void TFormMain::ToolButtonTskExecAttr2Click() { AttrListDblClick(3); }
void TFormMain::cbeTskAttributes2Select() { AttrTypeSelect(3); }
void TFormMain::ListViewTskAttributes2DblClick() { AttrListDblClick(3); }
// The row counts within list 3 only, so it has meaning only together with that index.
void TFormMain::ListViewTskAttributes2Edited(int row, const QString &s) { AttrListEdited(3, row, s); }
