// The main window's text search conditions for the object-list query: one text column from a search expression
// (faults shown in the status pane), and the ids of the objects whose side-table rows match.
#include "Mainunit.h"

#include "DbSession.h"
#include "TextSearch.h"

#include <QLabel>

namespace {
constexpr int kNotesCutLine = 2085;
}

QString TFormMain::MakeTextSearchWhere(const QString &expression, const QString &column)
{
    const TextSearch::TWhere w = TextSearch::makeWhere(expression, column, QuickSearchMaskStart, QuickSearchMaskEnd);
    if (RzStatusPane1)
        for (int line : w.faults) {
            RzStatusPane1->setText(Lang(line));
            RzStatusPane1->setToolTip(RzStatusPane1->text());
        }
    return w.condition;
}

QString TFormMain::MakeTskIDInList(const QString &table, const QString &condition, bool *stopped)
{
    if (!DBConnected())
        return QString();
    int cut = 0;
    const QString list = TextSearch::readIdList(*Session, table, CurrentObjectGR, condition, stopped, &cut);
    // A pattern that looked at the first characters of a longer note is told in the status pane.
    if (cut > 0 && RzStatusPane1) {
        RzStatusPane1->setText(Lang(kNotesCutLine).replace(QLatin1String("%1"), QString::number(cut)));
        RzStatusPane1->setToolTip(RzStatusPane1->text());
    }
    return list;
}
