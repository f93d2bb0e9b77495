// Operations of links, histories and the link pickers, not built yet, called by their names; each does nothing until the links subsystem replaces it.
#include "Mainunit.h"

// Link tabs of the current object
void TFormMain::LoadTskPerformers() {}
void TFormMain::LoadTskUsers() {}
void TFormMain::LoadTskContacts() {}
void TFormMain::LoadTskResources() {}
void TFormMain::LoadTskTasks() {}
void TFormMain::LoadTskMail() {}
// History tabs
void TFormMain::LoadTskTasksHistory() {}
void TFormMain::LoadTskContactsHistory() {}
void TFormMain::LoadTskResourcesHistory() {}
void TFormMain::LoadTskPerformersHistory() {}
void TFormMain::LoadTskMailsHistory() {}
// The docked linking window
void TFormMain::ToolButtonDDFormShowClick() {}
