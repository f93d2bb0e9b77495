/*
 * Turns the list's view settings into the text of one select over the tasks, without running that
 * select. build() collects conditions as a chain of "and" terms, swaps or extends the chain by the
 * kind of folder, and sets it between a head and its matching tail. User-written expressions and
 * search words pass checks on the way, and a failed check leaves the statement empty with the
 * reason in the result. Lists that must be read first, such as the tasks of a performer, come
 * through the callbacks of TServices, which sessionServices() binds to a database session.
 */
#include "TskListQuery.h"

#include "DateText.h"
#include "DbSession.h"
#include "FilterExpr.h"
#include "SqlText.h"
#include "TextSearch.h"
#include "Tmysqlqueryunit.h"
#include "WorkPeriod.h"

#include <QRegularExpression>
#include <optional>

using SqlText::raw;
using SqlText::sql;

namespace TskListQuery {

namespace {

// An invalid date becomes the zero date 1899-12-30, so the SQL text gets a date literal in either
// case.
QString dateText(const QDate &d)
{
    return d.isValid() ? DateToSQLText(d) : QStringLiteral("1899-12-30");
}

} // namespace

// False means that no period applies, and workPeriodClause then adds no condition. Unset period
// dates are passed on as the zero date rather than as invalid ones.
bool periodBounds(const TInputs &in, QDate &b, QDate &e)
{
    const QDate none(1899, 12, 30);
    return WorkPeriod::bounds(in.workPeriod, in.periodBegin.isValid() ? in.periodBegin : none,
                              in.periodEnd.isValid() ? in.periodEnd : none, in.today, b, e);
}

namespace {

// The pattern matches the path itself as well as everything below it, because % also stands for no
// characters.
QString pathPrefix(const QString &path)
{
    return path + u'%';
}

} // namespace

// The tasks lead the join, so that the folder's rows are reached through the folder-path index and come in
// its order; left to itself the server was seen to start from a catalog and the folder table and read every
// task of every folder.
QString selectHead(int g)
{
    // These are inner joins: a task with an id that has no entry in its type group, or whose
    // folder is not found, drops out of the list. task_types is joined six times, told apart by
    // typegroup; the condition for tft stands in statementTail, so head and tail belong together.
    // The blank at the end is needed, since build may continue with "and" without one.
    return sql(u"select straight_join ttsk.tfid tfid, tskid, tskpath, tsktfpath, tsktypeid, tt.typename tttypename, "
               u"tt.typeiconc tticonc, tskpriorityid, tp.typename tptypename, tp.typeiconc tpiconc, tskstatusid, "
               u"ts.typename tstypename, ts.typeiconc tsiconc, tskname, tskcomment, tskresultid, "
               u"tr.typename trtypename, tr.typeiconc triconc, tskresult, tsknextactionid, ta.typename tatypename, "
               u"ta.typeiconc taiconc, tsknextaction, tskpdateb, tskptimeb, tskfdateb, tskftimeb, tskpdatee, "
               u"tskptimee, tskfdatee, tskftimee, tskpduration, tskfduration, tskpcost, tskfcost, tskprotected, "
               u"tskhaschildren, tskexpanded, tsklastmodifyed, tskdeleted, tsklevel, tfname, "
               u"tft.typeiconc tfticonc, tskpdurunitsid, tskpdurunitsmul, tskfdurunitsid, tskfdurunitsmul"
               u" from task_tasks ttsk, task_types tt, task_types tp, task_types ts, task_types tr,task_types ta,"
               u"task_folders tf, task_types tft"
               u" where ttsk.objgr=%1 and tt.objgr=%1 and tp.objgr=%1 and ts.objgr=%1 and tr.objgr=%1"
               u" and ta.objgr=%1 and tf.objgr=%1 and tft.objgr=%1"
               u" and tt.typeid=tsktypeid and tt.typegroup=2 and tp.typeid=tskpriorityid and tp.typegroup=3"
               u" and ts.typeid=tskstatusid and ts.typegroup=4 and tr.typeid=tskresultid and tr.typegroup=5"
               u" and ta.typeid=tsknextactionid and ta.typegroup=6 and ttsk.tfid=tf.tfid and tf.tftypeid=tft.typeid ",
               {g});
}

// Completes the joins of selectHead before it sorts. Ordering by folder path and then task path
// keeps the rows of a folder together and puts a parent before its children.
QString statementTail()
{
    return QStringLiteral(" and tft.typegroup=1 order by tsktfpath, tskpath");
}

// Reads task_tasks alone and returns bare ids for types, statuses and folders, whose names are
// looked up separately. Conditions put after this head may name columns of task_tasks only.
QString leanHead(int g)
{
    return sql(u"select ttsk.tfid tfid, tskid, tskpath, tsktfpath, tsktypeid, tskpriorityid, tskstatusid, tskname, "
               u"tskcomment, tskresultid, tskresult, tsknextactionid, tsknextaction, tskpdateb, tskptimeb, tskfdateb, "
               u"tskftimeb, tskpdatee, tskptimee, tskfdatee, tskftimee, tskpduration, tskfduration, tskpcost, tskfcost, "
               u"tskhaschildren, tskexpanded, tsklevel, tskpdurunitsid, tskfdurunitsid from task_tasks ttsk "
               u"where ttsk.objgr=%1 ",
               {g});
}

QString leanTail() { return QStringLiteral(" order by tsktfpath, tskpath"); }

// Keeps a task whose planned span overlaps the period; a missing end counts as open, and a task
// with neither planned date is kept. For 1 to 31 March, a plan of 20 February to 5 March stays (5
// March >= 1 March, 20 February <= 31 March), while one starting on 2 April fails the planned-date
// test.
QString workPeriodClause(const TInputs &in)
{
    QDate b, e;
    if (!periodBounds(in, b, e))
        return QString();
    const QString b1 = dateText(b), e1 = dateText(e);
    QString c = sql(u" and ((tskpdateb IS NULL and tskpdatee IS NULL)"
                    u" or (tskpdateb IS NULL and tskpdatee IS NOT NULL and tskpdatee>=%1)"
                    u" or (tskpdatee IS NULL and tskpdateb IS NOT NULL and tskpdateb<=%2)"
                    u" or (tskpdatee IS NOT NULL and tskpdatee>=%1 and tskpdateb IS NOT NULL and tskpdateb<=%2)",
                    {b1, e1});
    // In group 0 a fitting actual span is enough too. There is no branch for both actual dates
    // being empty: it would let through each task without actual dates, whatever its plan says.
    // The parenthesis opened above is closed only after this block.
    if (in.scope.objgr == 0)
        c += sql(u" or (tskfdateb IS NULL and tskfdatee IS NOT NULL and tskfdatee>=%1)"
                 u" or (tskfdatee IS NULL and tskfdateb IS NOT NULL and tskfdateb<=%2)"
                 u" or (tskfdatee IS NOT NULL and tskfdatee>=%1 and tskfdateb IS NOT NULL and tskfdateb<=%2)",
                 {b1, e1});
    return c + u')';
}

// A zero in showStatus hides a status: 0 to 3 are the four built-in ones in the order of builtIn,
// 5 and 6 the automatic and manual begin, and 4 all remaining statuses. Entries 5 and 6 count in
// group 0 only.
QString statusClause(const TInputs &in)
{
    QString c;
    const QString builtIn[4] = {in.statusExecution, in.statusDone, in.statusRemitted, in.statusCancelled};
    for (int i = 0; i < 4; ++i)
        if (in.showStatus[i] == 0)
            c += sql(u" and tskstatusid<>%1", {builtIn[i]});
    const bool tasks = in.scope.objgr == 0;
    if (tasks && in.showStatus[5] == 0)
        c += sql(u" and tskstatusid<>%1", {in.statusAutoBegin});
    if (tasks && in.showStatus[6] == 0)
        c += sql(u" and tskstatusid<>%1", {in.statusHandBegin});
    // The remaining statuses have no ids known here, so hiding them means allowing only the named
    // ones. A named status that is itself hidden still stays out through its <> term above: with
    // entries 0 and 4 both zero, statusExecution is in this list and is excluded all the same.
    // Outside group 0 the two begin statuses are hidden along with the rest.
    if (in.showStatus[4] == 0) {
        c += sql(u" and (tskstatusid=%1 or tskstatusid=%2 or tskstatusid=%3 or tskstatusid=%4",
                 {builtIn[0], builtIn[1], builtIn[2], builtIn[3]});
        if (tasks)
            c += sql(u" or tskstatusid=%1 or tskstatusid=%2", {in.statusAutoBegin, in.statusHandBegin});
        c += u')';
    }
    return c;
}

// No ids means no restriction, not an empty list of tasks.
QString typeClause(const QStringList &ids)
{
    if (ids.isEmpty())
        return QString();
    QStringList terms;
    for (const QString &id : ids)
        terms << sql(u"tsktypeid=%1", {id});
    return QStringLiteral(" and (") + terms.join(QStringLiteral(" or ")) + u')';
}

// The condition is pasted into the statement as it stands, so the whole text must have this one
// shape: type ids of exactly twenty digits joined by "or". An empty text does not match either, so
// a caller that turns useTypeCondition on must supply at least one id.
bool isTypeCondition(const QString &condition)
{
    static const QRegularExpression re(
        QStringLiteral("^ and \\(tsktypeid='[0-9]{20}'( or tsktypeid='[0-9]{20}')*\\)$"));
    return re.match(condition).hasMatch();
}

// The extra '-' keeps the IN list valid when there are no ids, as SQL does not accept empty
// parentheses. The condition then selects nothing, provided that no task has the id '-'.
QString idIn(const QString &quotedList)
{
    return quotedList.isEmpty() ? QStringLiteral("tskid IN ('-')") : QStringLiteral("tskid IN (") + quotedList + QStringLiteral(",'-')");
}

// The right join keeps units without a link, with NULL in grid and uid, and gives a unit with
// several links several rows. The order by tskpath is what unitWalk relies on to see a unit before
// its descendants.
QString unitWalkStatement()
{
    return QStringLiteral(
        "SELECT task_tasks.tskid tskid, tskpath, grid, uid, uldeleted FROM task_ulink RIGHT JOIN task_tasks ON "
        "(task_ulink.objgr = task_tasks.objgr) AND (task_ulink.tfid = task_tasks.tfid) AND "
        "(task_ulink.tskid = task_tasks.tskid) WHERE task_tasks.objgr=3 and tskdeleted=0 ORDER BY tskpath");
}

// Collects the units linked to the user with everything below them, in one pass over rows sorted
// by path. With 00001. linked to the user, 00001.00002. linked to somebody else and 00002. not
// linked, the first two are taken: the second starts with the prefix 00001., the third ends the
// subtree. The result is a quoted, comma-separated list, empty when nothing matches.
QString unitWalk(const std::vector<QStringList> &rows, int grid, int uid)
{
    QString prefix; // empty: no subtree being collected
    QStringList taken;
    for (const QStringList &r : rows) {
        if (r.size() < 5)
            continue;
        const QString &id = r[0], &path = r[1];
        // Inside a collected subtree the link columns are not looked at, so a unit there is taken
        // whoever it is linked to.
        bool take = !prefix.isEmpty() && path.startsWith(prefix);
        if (!take) {
            prefix.clear();
            // A unit without a link is nobody's, the administrator's neither.
            const bool linked = !r[2].isEmpty() && !r[3].isEmpty();
            // Only a link that is not deleted and agrees in both grid and uid starts a subtree.
            if (linked && r[4].toInt() == 0 && r[2].toInt() == grid && r[3].toInt() == uid) {
                take = true;
                prefix = path;
            }
        }
        // A unit with several links arrives once per link; the check keeps its id from being
        // listed twice.
        if (take && !taken.contains(id))
            taken << id;
    }
    QStringList quoted;
    for (const QString &id : taken)
        quoted << SqlText::quoted(id);
    return quoted.join(u',');
}

// Goes from the user's links to units, and from those units to the tasks linked with them. A link
// deleted on either side does not count, and the grouping returns a task once even when several
// units lead to it.
QString currentUserStatement(int group, int grid, int uid)
{
    return sql(u"select tpl.tskid tskid from task_plink tpl, task_ulink tul where tpl.objgr=%1 and tpl.pobjgr=3 "
               u"and tul.objgr=3 and ptfid=tul.tfid and ptskid=tul.tskid and pldeleted=0 and uldeleted=0 and "
               u"grid=%2 and uid=%3 group by tpl.tskid",
               {group, grid, uid});
}

// unitList goes in unquoted, so it must already be a list of quoted ids, as unitWalk returns it,
// and must not be empty, or the IN would be invalid SQL.
QString subusersStatement(int group, const QString &unitList)
{
    return sql(u"select tskid from task_plink where objgr=%1 and pobjgr=3 and ptskid IN (%2) and pldeleted=0 "
               u"group by tskid",
               {group, raw(unitList)});
}

// An empty sql in the result has two meanings: with refused set, a text or stamp was rejected;
// without it, there is simply nothing to list. The condition chain w is saved twice on the way, as
// p and as b, because the folder kinds below build on different parts of it.
TBuild build(const TInputs &in, const TArgs &args, const TServices &svc)
{
    TBuild out;
    out.activeSearchText = in.activeSearchText;
    if (in.tfid.isEmpty())
        return out;
    const int g = in.scope.objgr;
    const QString &path = in.tfpath;
    const bool filterFolder = path.startsWith(kFilterRoot);
    const bool searchFolder = path == kSearchResults;
    const bool ordinary = path.startsWith(kFolderRoot);
    if (path == kTopPath || path == kFilterRoot)
        return out;
    if (!args.changedSince.isEmpty() && !QRegularExpression(QStringLiteral("^[0-9]{14}$")).match(args.changedSince).hasMatch()) {
        out.refused = QStringLiteral("the changed-since stamp is not a stamp");
        return out;
    }

    // The performer lists, each read once per build.
    std::optional<QString> currentUserList, unitList, subusersList;
    // The optional tells "not read yet" from "read and empty", so an empty list is not queried a
    // second time. Nothing is read until a condition asks for it.
    auto current = [&]() -> const QString & {
        if (!currentUserList)
            currentUserList = svc.quotedList ? svc.quotedList(currentUserStatement(g, in.scope.grid, in.scope.currentUid)) : QString();
        return *currentUserList;
    };
    // A failed read counts as having no units, so the conditions built on it select no tasks
    // instead of dropping the restriction.
    auto units = [&]() -> const QString & {
        if (!unitList) {
            std::vector<QStringList> rows;
            unitList = svc.unitRows && svc.unitRows(rows) ? unitWalk(rows, in.scope.grid, in.scope.currentUid) : QString();
        }
        return *unitList;
    };
    // Without units the query is skipped, since subusersStatement needs a list that is not empty.
    auto subusers = [&]() -> const QString & {
        if (!subusersList)
            subusersList = units().isEmpty() || !svc.quotedList ? QString() : svc.quotedList(subusersStatement(g, units()));
        return *subusersList;
    };
    auto tokenList = [](const QString &list) {
        return list.isEmpty() ? QStringLiteral("tskid IN ('-','+')") : QStringLiteral("tskid IN (") + list + QStringLiteral(",'-')");
    };

    // 1-3: period, statuses, types.
    QString w = workPeriodClause(in) + statusClause(in);
    if (args.useTypeCondition) {
        if (!isTypeCondition(args.typeCondition)) {
            out.refused = QStringLiteral("the type condition is not a list of type ids");
            return out;
        }
        w += args.typeCondition;
    } else if (in.typeFilterOn) {
        w += typeClause(in.typeIds);
    }
    // p holds period, statuses and types without any folder scope; the quick search over all
    // folders adds it to its own condition.
    const QString p = w;

    // 4: scope. joined: a condition names a column of the joined tables.
    bool joined = false;
    if (args.currentSubtreeOnly) {
        w += sql(u" and tsktfpath=%1 and tskpath like %2", {in.tskTFPath, pathPrefix(in.tskPath)});
    } else if (in.showSubfolders == 1) {
        w += sql(u" and tsktfpath like %1", {pathPrefix(path)});
        // tfstatusid is not in the lean form's table, so joined forces the full form. Any new
        // condition on a column outside task_tasks must set it as well.
        if (in.folderStatusFilterOn && !in.folderStatusIds.isEmpty()) {
            joined = true;
            QStringList terms;
            for (const QString &id : in.folderStatusIds)
                terms << sql(u"tfstatusid=%1", {id});
            w += QStringLiteral(" and (") + terms.join(QStringLiteral(" or ")) + u')';
        }
    } else {
        w += sql(u" and tsktfpath=%1", {path});
    }

    // 5: performers, in ordinary folders.
    if (ordinary && in.performerCurUser)
        w += QStringLiteral(" and ") + idIn(current());
    else if (ordinary && in.performerSubusers)
        w += QStringLiteral(" and ") + idIn(units().isEmpty() ? QString() : subusers());
    // b is the complete condition of an ordinary folder. The scope step always adds a term, so b
    // is never empty and begins with " and", which lets it follow another condition directly.
    const QString b = w;

    // An expression: one condition in its own parentheses, alltext expanded, tokens replaced; refused when
    // it could reach past its parentheses.
    FilterExpr::TTokenValues tokens{in.statusExecution, in.statusDone, in.statusRemitted, in.statusCancelled,
                                    in.statusAutoBegin, in.statusHandBegin, in.today, in.userTaskFolders,
                                    [&] { return tokenList(current()); },
                                    [&] { return units().isEmpty() ? tokenList(QString()) : tokenList(subusers()); }};
    // Returns the expression ready to be pasted, or nullopt with out.refused filled in, after
    // which the callers return at once. Source and name are set before the checks so that a
    // refusal can tell which text caused it. Since a free expression may name any joined column,
    // the full form is required.
    auto apply = [&](const QString &text, TSource source, const QString &name) -> std::optional<QString> {
        joined = true;
        out.source = source;
        out.sourceName = name;
        // Nothing runs for a text the fence refuses, the id lists of alltext included.
        const FilterExpr::TFence fence = FilterExpr::fence(text, FilterExpr::listMacros());
        if (!fence.passed()) {
            out.refused = QStringLiteral("refused word ") + fence.named();
            out.refusedWord = fence.named();
            return std::nullopt;
        }
        QString x = FilterExpr::parenthesized(text);
        x = FilterExpr::expandAllText(x, svc.idList ? svc.idList : [](const QString &, const QString &) { return QString(); });
        x = FilterExpr::replaceTokens(x, tokens);
        // Once more as it will run, every macro replaced: what a pasted value holds is seen as the server sees it.
        const FilterExpr::TFence expanded = FilterExpr::fence(x, {}, FilterExpr::TFenceText::Expanded);
        if (!expanded.passed()) {
            out.refused = QStringLiteral("refused word ") + expanded.named();
            out.refusedWord = expanded.named();
            return std::nullopt;
        }
        const QString fault = FilterExpr::conditionFault(x);
        if (!fault.isEmpty()) {
            out.refused = fault;
            return std::nullopt;
        }
        return x;
    };
    // Widens the name condition n to the other texts when textSearchType is 1. The outer
    // parentheses are needed because AND binds tighter than OR: without them the rights and scope
    // added later would limit only the last alternative. It calls searchWhere unchecked, so it may
    // be used only after nameSearch has returned a condition.
    auto search = [&](const QString &n) {
        if (in.textSearchType != 1)
            return n;
        QString c = u'(' + n + QStringLiteral(" or ") + svc.searchWhere(QStringLiteral("tskcomment")) +
                    QStringLiteral(" or ") + svc.searchWhere(QStringLiteral("tskresult")) + QStringLiteral(" or ") +
                    svc.searchWhere(QStringLiteral("tsknextaction"));
        if (svc.idList) {
            const QString lists[3] = {
                svc.idList(QStringLiteral("task_attributes"), svc.searchWhere(QStringLiteral("attrname")) + QStringLiteral(" and attrdeleted=0")),
                svc.idList(QStringLiteral("task_notes"), svc.searchWhere(QStringLiteral("tsknotetext"))),
                svc.idList(QStringLiteral("task_alarms"), svc.searchWhere(QStringLiteral("tamsg")) + QStringLiteral(" and tadeleted=0")),
            };
            // A lookup that gives no condition is left out, as a dangling "or" would break the
            // statement.
            for (const QString &l : lists)
                if (!l.isEmpty())
                    c += QStringLiteral(" or ") + l;
        }
        return c + u')';
    };
    // The words of the quick search, refused when they cost a row more than a condition may: each is sought in
    // the name, and in the comment, result and next action too when every text is searched.
    bool wordsRefused = false;
    // Returns an empty text both when the search yields no condition and when its words are
    // refused; wordsRefused tells the two apart. It also replaces out.activeSearchText, by the
    // condition made or, failing that, by the typed text.
    auto nameSearch = [&]() -> QString {
        const QString n = svc.searchWhere ? svc.searchWhere(QStringLiteral("tskname")) : QString();
        out.activeSearchText = n.isEmpty() ? in.searchText : n;
        const TextSearch::TCost cost = TextSearch::searchCost(n, in.textSearchType == 1 ? 4 : 1);
        if (!cost.word.isEmpty()) {
            wordsRefused = true;
            out.source = TSource::QuickSearch;
            out.sourceName = in.searchText;
            out.refusedWord = cost.word;
            out.soughtCap = cost.cap;
            out.refused =
                QStringLiteral("search words ") + cost.word + QStringLiteral(" > ") + QString::number(cost.cap);
            return QString();
        }
        return n;
    };

    // 6: the folder kind.
    // A standard filter's text "-", like an empty one, holds no expression.
    QString stdText = FilterExpr::oneLine(in.stdFilterCondition).trimmed();
    if (stdText == QLatin1String("-"))
        stdText.clear();
    const QString ownText = FilterExpr::oneLine(in.folderFilter).trimmed();
    // A filter or search folder lists only objects of the folders the user may see, as the folder tree shows them.
    const QString rights = QStringLiteral(" and ") + (in.userTaskFolders.isEmpty() ? QStringLiteral("tsktfpath=''")
                                                                                  : u'(' + in.userTaskFolders + u')');
    // A filter folder discards the chain built so far: period, statuses, types and performers do
    // not apply, only its own expression and the user's folders. The text "-" lists nothing, while
    // an empty text lists all that the rights allow.
    if (filterFolder) {
        if (ownText == QLatin1String("-"))
            return out;
        if (ownText.isEmpty()) {
            w = rights;
        } else {
            const auto x = apply(ownText, TSource::FolderFilter, in.folderName);
            if (!x)
                return out;
            w = QStringLiteral("and ") + *x + rights;
        }
    } else if (searchFolder) {
        if (in.universalSearchMode == 1) {
            const QString expr = FilterExpr::oneLine(in.universalSearchExpr);
            // An expression of three characters or fewer is no condition: nothing is listed.
            if (expr.trimmed().size() <= 3)
                return out;
            auto x = apply(expr, TSource::UniversalSearch, QString());
            if (!x)
                return out;
            // The chosen performer scope is added only when the expression does not already
            // contain the matching token. Like the filter folder, this search leaves out p, so the
            // period, status and type settings have no effect on it.
            if (in.quickSearchScope == 1 && !expr.contains(QLatin1String("CurrentUserTaskOnly")))
                *x += QStringLiteral(" and ") + tokenList(current());
            else if (in.quickSearchScope == 2 && !expr.contains(QLatin1String("CurrentUserAndSubusersTaskOnly")))
                *x += QStringLiteral(" and ") + (units().isEmpty() ? tokenList(QString()) : tokenList(subusers()));
            w = QStringLiteral("and ") + *x + rights;
        } else {
            if (in.activeSearchText.isEmpty())
                return out;
            const QString n = nameSearch();
            // Refused words need no separate test here, because either reason for an empty
            // condition ends with no statement.
            if (n.isEmpty())
                return out;
            QString c = search(n);
            if (in.quickSearchScope == 1)
                c += QStringLiteral(" and ") + tokenList(current());
            else if (in.quickSearchScope == 2)
                c += QStringLiteral(" and ") + (units().isEmpty() ? tokenList(QString()) : tokenList(subusers()));
            w = QStringLiteral("and ") + c + rights + p;
        }
    } else if (ordinary && (in.folderFilterPressed || in.searchInFolder || (in.stdFilterOn && !stdText.isEmpty()))) {
        QString c;
        // Joins the active conditions with "and": a search n and a standard filter s give "n and
        // s", and a missing one leaves no stray "and".
        auto join = [&c](const QString &x) { c = c.isEmpty() ? x : c + QStringLiteral(" and ") + x; };
        if (in.searchInFolder && !in.activeSearchText.isEmpty()) {
            const QString n = nameSearch();
            // An empty condition alone means going on without the search, so a refusal has to stop
            // here; otherwise the folder would be listed as if nothing had been sought.
            if (wordsRefused)
                return out;
            if (!n.isEmpty())
                c = search(n);
        }
        if (in.stdFilterOn && !stdText.isEmpty()) {
            const auto x = apply(stdText, TSource::StdFilter, in.stdFilterName);
            if (!x)
                return out;
            join(*x);
        }
        // A folder filter of three characters or fewer is ignored and the folder is listed without
        // it, unlike the universal search, which then lists nothing.
        if (in.folderFilterPressed && ownText.size() > 3) {
            const auto x = apply(ownText, TSource::FolderFilter, in.folderName);
            if (!x)
                return out;
            join(*x);
        }
        w = c.isEmpty() ? b : QStringLiteral("and ") + c + b;
    }

    // The plain list shows live rows; the changed-since form counts a deletion as a change too.
    if (args.changedSince.isEmpty())
        w += QStringLiteral(" and tskdeleted=0");
    else
        w += sql(u" and tsklastmodifyed>=%1 and tsklmuid<>%2", {args.changedSince, in.scope.currentUid});
    // The lean form is used only when it was asked for and no condition needs the joined tables.
    // out.namesInCode records the form actually chosen, so whoever reads the rows must go by it
    // and not by the argument.
    out.namesInCode = args.namesInCode && !joined;
    out.sql = out.namesInCode ? leanHead(g) + w + leanTail() : selectHead(g) + w + statementTail();
    return out;
}

// Takes the first column whatever its name. A missing connection gives the same empty text as a
// result without rows.
QString queryQuotedList(DbSession &db, const QString &statement)
{
    if (!db.DBConnected || !db.DBConnection)
        return QString();
    TMySQLQuery q(db.DBConnection);
    q.SQL << statement;
    db.OpenQuery(q);
    QStringList values;
    for (; !q.Eof; q.Next())
        values << SqlText::quoted(q.FieldByName(q.FieldNames.value(0)).AsString());
    q.Close();
    return values.join(u',');
}

// The callbacks hold db by reference, so the session must outlive the returned object, while group
// is copied. searchWhere is not set here; as long as it is empty, nameSearch makes no condition.
TServices sessionServices(DbSession &db, int group)
{
    TServices s;
    s.quotedList = [&db](const QString &statement) { return queryQuotedList(db, statement); };
    s.idList = [&db, group](const QString &table, const QString &condition) {
        return TextSearch::readIdList(db, table, group, condition);
    };
    s.unitRows = [&db](std::vector<QStringList> &rows) {
        if (!db.DBConnected || !db.DBConnection)
            return false;
        TMySQLQuery q(db.DBConnection);
        q.SQL << unitWalkStatement();
        db.OpenQuery(q);
        for (; !q.Eof; q.Next()) {
            QStringList r;
            // The order of these names is the order unitWalk reads by index: id, path, grid, uid,
            // deleted flag. NULL becomes an empty text, by which unitWalk recognises a unit
            // without a link.
            for (const char *name : {"tskid", "tskpath", "grid", "uid", "uldeleted"}) {
                const auto &f = q.FieldByName(QLatin1String(name));
                r << (f.IsNull() ? QString() : f.AsString());
            }
            rows.push_back(r);
        }
        q.Close();
        return true;
    };
    return s;
}

} // namespace TskListQuery
