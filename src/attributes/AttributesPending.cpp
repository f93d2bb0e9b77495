// Operations of attributes, not built yet, called by their names; each does nothing until the attributes subsystem replaces it.
#include "Mainunit.h"

// The four attribute lists of the current object
void TFormMain::LoadMainAttrList() {}
void TFormMain::LoadAddressAttrList() {}
void TFormMain::LoadChannelAttrList() {}
void TFormMain::LoadExtraAttrList() {}
