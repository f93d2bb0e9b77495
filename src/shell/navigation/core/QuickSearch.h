#pragma once
// Small rules of the quick text search box.
#include <QString>

namespace QuickSearch {

// The search results folder of an object group (0 to 4; empty for any other value).
QString searchResultsFolderID(int group);

// An expression entered on several lines, on one line: every line break becomes one blank.
QString oneLine(QString text);

} // namespace QuickSearch
