#include "PickerSearch.h"

#include "DbSession.h"
#include "PickerListQuery.h"
#include "TextSearch.h"
#include "Tmysqlqueryunit.h"

namespace PickerSearch {

namespace {
// "tskid IN ('id',...,'-')": the dash matches no object, so no id lets nothing through.
QString inList(const QStringList &ids)
{
    QString out = PickerListQuery::idListCondition(ids);
    return out.mid(QStringLiteral(" and ").size());
}
} // namespace

TResult condition(DbSession &db, const TInputs &in, const TWhere &where, const TIdList &idList)
{
    TResult out;
    out.activeSearchText = in.activeSearchText;
    if (in.activeSearchText.isEmpty())
        return out;
    const QString names = where(QStringLiteral("tskname"));
    // An emptied or malformed text ends the search.
    out.activeSearchText = names.isEmpty() ? in.searchText : names;
    if (names.isEmpty())
        return out;
    // The words cost a row no more than a condition may, as in the object list's search.
    const TextSearch::TCost cost = TextSearch::searchCost(names, in.searchType == 1 ? 4 : 1);
    if (!cost.word.isEmpty()) {
        out.refusedWord = cost.word;
        out.soughtCap = cost.cap;
        return out;
    }
    QString s = names;
    if (in.searchType == 1) {
        s = u'(' + names;
        for (const char *column : {"tskcomment", "tskresult", "tsknextaction"})
            s += QStringLiteral(" or ") + where(QLatin1String(column));
        const QString lists[3] = {
            idList(QStringLiteral("task_attributes"), where(QStringLiteral("attrname")) + QStringLiteral(" and attrdeleted=0")),
            idList(QStringLiteral("task_notes"), where(QStringLiteral("tsknotetext"))),
            idList(QStringLiteral("task_alarms"), where(QStringLiteral("tamsg")) + QStringLiteral(" and tadeleted=0")),
        };
        for (const QString &l : lists)
            if (!l.isEmpty())
                s += QStringLiteral(" or ") + l;
        s += u')';
    }
    // Folder rights limit the search in every scope: only objects of the folders the user may see.
    QString paths = in.permittedPathsSQL;
    if (paths.startsWith(QLatin1String(" or")))
        paths = paths.mid(3);
    const QString rights = paths.trimmed().isEmpty() ? QStringLiteral("tsktfpath=''") : QStringLiteral("(") + paths.trimmed() + u')';
    if (in.scope == 1) {
        s += QStringLiteral(" and ") + inList(PickerListQuery::userObjects(db, in.pobjgr, in.grid, in.uid));
    } else if (in.scope == 2) {
        const QStringList units = PickerListQuery::subordinateUnits(db, in.grid, in.uid);
        if (!units.isEmpty())
            s += QStringLiteral(" and ") + inList(PickerListQuery::objectsOfUnits(db, in.pobjgr, units));
        else if (in.permittedPathsSQL.isEmpty())
            return out; // nothing the user may find
    }
    s += QStringLiteral(" and ") + rights;
    out.condition = s;
    return out;
}

QString idList(DbSession &db, const QString &table, int pobjgr, const QString &condition)
{
    return TextSearch::readIdList(db, table, pobjgr, condition);
}

} // namespace PickerSearch
