// Operations of subsystems that are not built yet, called by the main-window commands, the list keys and the
// create-current commands by their names; each does nothing until its own subsystem replaces it.
#include "Mainunit.h"

// Card pages: links, histories, attributes, notes and alarms of the current object
void TFormMain::LoadTskPerformers() {}
void TFormMain::LoadTskNotes() {}
void TFormMain::LoadTskUsers() {}
void TFormMain::LoadMainAttrList() {}
void TFormMain::LoadAddressAttrList() {}
void TFormMain::LoadChannelAttrList() {}
void TFormMain::LoadExtraAttrList() {}
void TFormMain::LoadTskContacts() {}
void TFormMain::LoadTskResources() {}
void TFormMain::LoadTskTasks() {}
void TFormMain::LoadTskMail() {}
void TFormMain::LoadTskTasksHistory() {}
void TFormMain::LoadTskContactsHistory() {}
void TFormMain::LoadTskResourcesHistory() {}
void TFormMain::LoadTskPerformersHistory() {}
void TFormMain::LoadTskMailsHistory() {}
void TFormMain::LoadTskAlarms() {}
// Card: the plan dates
void TFormMain::dtpPDBChange() {}
void TFormMain::dtpPDEChange() {}
// Object list: objects of subfolders, the folder's own filter
void TFormMain::ToolButtonTFViewSubfoldersFilterClick() {}
void TFormMain::ToolButtonTFApplyFilterClick() {}
// Object tree editing
void TFormMain::SortTskLevel(int mode) { Q_UNUSED(mode); }
void TFormMain::MoveCopyDraggedTsk(int action, int placement)
{
    Q_UNUSED(action);
    Q_UNUSED(placement);
}
void TFormMain::ToolButtonTskUpTaskClick() {}
void TFormMain::ToolButtonTskDnTaskClick() {}
void TFormMain::AddTskInFolder(const QString &typeId, const QString &name)
{
    Q_UNUSED(typeId);
    Q_UNUSED(name);
}
void TFormMain::ToolButtonTskAddTaskSubtaskClick() {}
void TFormMain::ToolButtonTskDelTaskClick() {}
// Catalogs
void TFormMain::ToolButtonAddTypeClick() {}
void TFormMain::ToolButtonDelTypeClick() {}
void TFormMain::ToolButtonUpTypeClick() {}
void TFormMain::ToolButtonDnTypeClick() {}
void TFormMain::TreeViewPropertiesChange(QTreeWidgetItem *node) { Q_UNUSED(node); }
