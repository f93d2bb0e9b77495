/*
 * Maps a group number to its search results folder and flattens multi-line search text.
 */
#include "QuickSearch.h"

#include "BuiltinIds.h"

namespace QuickSearch {

QString searchResultsFolderID(int group)
{
    return group >= 0 && group < 5 ? QLatin1String(BuiltinIds::kSearchResultsFolders[group]) : QString();
}

QString oneLine(QString text)
{
    // CRLF goes first; otherwise it would become two blanks.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

} // namespace QuickSearch
