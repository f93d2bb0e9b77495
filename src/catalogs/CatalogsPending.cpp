// Operations of catalogs, not built yet, called by their names; each does nothing until the catalogs replace it.
#include "Mainunit.h"

// The card tabs of the current object's type
void TFormMain::ApplyTypeTabLayout() {}
