// Outline numbers of folder and object paths.
#include "Mainunit.h"

#include "TreePaths.h"

// The three path methods here use no state of the form: each passes its arguments to TreePaths and
// returns the result.
QString TFormMain::PathToOutlineNumber(const QString &path) { return TreePaths::toOutlineNumber(path); }

QString TFormMain::PathToPaddedOutlineNumber(const QString &path, int width)
{
    return TreePaths::toPaddedOutlineNumber(path, width);
}

QString TFormMain::OutlineNumberToPath(const QString &number) { return TreePaths::fromOutlineNumber(number); }
