/*
 * Gives the fixed ID of a group's search results folder, or an empty text for a group outside 0 to
 * 4, and flattens text to one line.
 */
#include "QuickSearch.h"

namespace QuickSearch {

QString searchResultsFolderID(int group)
{
    static const char *const ids[5] = {"20010114175528901001", "20010214175528901002", "20010314175528901003",
                                       "20010414175528901004", "20010514175528901005"};
    return group >= 0 && group < 5 ? QLatin1String(ids[group]) : QString();
}

QString oneLine(QString text)
{
    // The pair is replaced first, so that a Windows line break becomes one space and not two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

} // namespace QuickSearch
