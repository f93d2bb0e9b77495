#pragma once
// The object list's statement from the main window's filters, with what the build found (the window files
// of the list share it: the list's own fill asks for the lean form).
#include "TskListQuery.h"

class TFormMain;

namespace TskListBuild {

// Builds the statement as TFormMain::BuildTskListSQL does, keeping the filter's source for the message when
// it fails, and answers the whole build.
TskListQuery::TBuild build(TFormMain &w, const TskListQuery::TArgs &args);

} // namespace TskListBuild
