// The object-list statement: its tail for every folder kind and option, run on the embedded server over a
// small fixture so that each case also shows the rows it lists; filter expressions, the unit walk, the
// duration units of a new object.
#include "DbSession.h"
#include "DurUnits.h"
#include "FilterExpr.h"
#include "ListFixture.h"
#include "TestEnv.h"
#include "TextSearch.h"
#include "Tmysqlqueryunit.h"
#include "TskListQuery.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace ListFixture;
namespace Q = TskListQuery;

namespace {

// The ending that the full statement is expected to have. The sort by folder path and then by task
// path fixes the order of the names in the cases: "theta at the root" comes first because its
// folder 00001.00002. sorts before 00001.00002.00001., the folder of "alpha report".
const QString kTail = QStringLiteral(" and tft.typegroup=1 order by tsktfpath, tskpath");
// The dates written out in the tests follow from this day: its week runs from Monday 2026-12-14 to
// Sunday 2026-12-20, the two bounds in the expected period condition. Moving the day to another
// week means changing those literals too.
const QDate kToday(2026, 12, 15); // a Tuesday

// The starting point of the cases: folder A, opened on the fixed day by a user whose folders are
// the whole tree under 00001. A case changes just what it is about, so a new default here shifts
// the expected tail of many cases at once.
Q::TInputs baseInputs()
{
    Q::TInputs in;
    in.scope.objgr = 0;
    in.tfid = kA;
    in.tfpath = kPathA;
    in.today = kToday;
    in.statusExecution = kExec;
    in.statusDone = kDone;
    in.statusRemitted = kRemitted;
    in.statusCancelled = kCancelled;
    in.statusAutoBegin = kAutoBegin;
    in.statusHandBegin = kHandBegin;
    in.searchText = QStringLiteral("-");
    in.userTaskFolders = QStringLiteral("tsktfpath like '00001.%'"); // the administrator's folders
    return in;
}

// The expected form of a list of object ids. The closing '-' keeps the SQL valid when there are no
// ids, since IN () is a syntax error, and lets such a list select nothing: two tasks give IN
// ('id1','id2','-'), none gives IN ('-').
QString list(std::initializer_list<int> ns)
{
    QString s;
    for (int n : ns)
        s += u'\'' + tsk(n) + QStringLiteral("',");
    return QStringLiteral("tskid IN (") + s + QStringLiteral("'-')");
}

// Holds one database session for the whole suite, so its tests see the same fixture rows. A test
// that changed a row would change what the tests after it list.
class ListQueryTest : public ::testing::Test {
protected:
    // release() gives up the smart pointer's ownership, so the raw pointer must be deleted by hand
    // in TearDownTestSuite.
    static void SetUpTestSuite() { s_db = ListFixture::session().release(); }
    static void TearDownTestSuite()
    {
        delete s_db;
        s_db = nullptr;
    }
    DbSession &db() { return *s_db; }

    // Takes the session's own services and replaces the text search, so that it works on the text
    // of the case. The group and the search text are read at the moment of the call; it must
    // therefore come after the last change to the inputs, and again after a further change, as the
    // quick-search test does.
    Q::TServices services(const Q::TInputs &in)
    {
        Q::TServices s = Q::sessionServices(db(), in.scope.objgr);
        // The text is captured by value, so the function stays valid whatever later happens to the
        // inputs it was made from.
        s.searchWhere = [text = in.searchText](const QString &column) {
            return TextSearch::makeWhere(text, column, false, true).condition;
        };
        return s;
    }
    // The names of the rows the statement lists, in its order; "error" when the server refuses it.
    QStringList rows(const QString &statement)
    {
        // An error is recognised by its line in the trace, so lines left by an earlier statement
        // have to go first; otherwise one failure would make the following statements look refused
        // as well.
        TestEnv::trace().clear();
        TMySQLQuery q(db().DBConnection);
        q.SQL << statement;
        db().OpenQuery(q);
        if (!TestEnv::trace().filter(QStringLiteral("DB Query error")).isEmpty())
            return {QStringLiteral("error")};
        QStringList names;
        // The names are collected in the server's order and compared as a list, so a wrong sort
        // fails a case just as a missing row does.
        for (; !q.Eof; q.Next())
            names << q.FieldByName(QStringLiteral("tskname")).AsString();
        return names;
    }
    static DbSession *s_db;
};
DbSession *ListQueryTest::s_db = nullptr;

// One row of the table-driven test. The function edits fresh inputs and arguments, and the other
// two fields say what must come out. With an empty tail the loop goes on to the next case before
// it looks at the names, so they are left empty there.
struct Case {
    const char *what;
    std::function<void(Q::TInputs &, Q::TArgs &)> set;
    QString tail;        // the statement after the fixed head; empty: no statement
    QStringList names;   // the rows listed
};

} // namespace

TEST_F(ListQueryTest, StatementTailAndRowsForEveryFolderKindAndOption)
{
    // The week's condition for workPeriod 2. A date range passes when it ends on or after Monday
    // and begins on or before Sunday, with a missing end taken as open. Two missing planned dates
    // pass, but two missing fact dates add nothing. A task planned for 2026-12-01 to 2026-12-10
    // still passes if it has a fact begin of 2026-12-09 and no fact end.
    const QString period = QStringLiteral(
        " and ((tskpdateb IS NULL and tskpdatee IS NULL) or (tskpdateb IS NULL and tskpdatee IS NOT NULL and "
        "tskpdatee>='2026-12-14') or (tskpdatee IS NULL and tskpdateb IS NOT NULL and tskpdateb<='2026-12-20') or "
        "(tskpdatee IS NOT NULL and tskpdatee>='2026-12-14' and tskpdateb IS NOT NULL and tskpdateb<='2026-12-20') or "
        "(tskfdateb IS NULL and tskfdatee IS NOT NULL and tskfdatee>='2026-12-14') or (tskfdatee IS NULL and "
        "tskfdateb IS NOT NULL and tskfdateb<='2026-12-20') or (tskfdatee IS NOT NULL and tskfdatee>='2026-12-14' and "
        "tskfdateb IS NOT NULL and tskfdateb<='2026-12-20'))");
    const QString subA = QStringLiteral(" and tsktfpath like '00001.00002.00001.%'");
    const QString live = QStringLiteral(" and tskdeleted=0");
    // The limit to the folders the user may see. It is expected in filter folders and search
    // results, which reach across the group, and not in the tails of ordinary folders, which are
    // bound to a folder path already.
    const QString rights = QStringLiteral(" and (tsktfpath like '00001.%')");
    // Switching the other statuses off is expected as a list of the six known ids joined by "or",
    // not as an exclusion, so that a status outside the six drops out. Switching off a single
    // known status gives a "<>" condition instead.
    const QString all4 = QStringLiteral(" and (tskstatusid='") + kExec + "' or tskstatusid='" + kDone +
                         "' or tskstatusid='" + kRemitted + "' or tskstatusid='" + kCancelled + "' or tskstatusid='" +
                         kAutoBegin + "' or tskstatusid='" + kHandBegin + "')";
    // What the quick search makes of the typed "%kiwi": the leading % is kept and one is added at
    // the end. It differs from the alltext form below only in the parentheses around the single
    // column terms, but the statements are compared character by character, so both are spelled
    // out.
    const QString kiwiSearch = QStringLiteral("((tskname like '%kiwi%') or (tskcomment like '%kiwi%') or "
                                              "(tskresult like '%kiwi%') or (tsknextaction like '%kiwi%') or ") +
                               list({4}) + " or " + list({3}) + ")";
    // The live tasks of folder A and its subfolders. "delta" lies in a subfolder, so it comes last
    // in the sort by folder path and is missing from the case without subfolders.
    const QStringList abgd{"alpha report", "beta O'Brien", "gamma", "delta"};
    const QString kiwi = QStringLiteral("(tskname like '%kiwi%' or tskcomment like '%kiwi%' or tskresult like '%kiwi%' "
                                        "or tsknextaction like '%kiwi%' or ") +
                         list({4}) + " or " + list({3}) + ")";

    // The tails also pin the order and spacing of the parts. In an ordinary folder the period,
    // status and type conditions stand before the folder path, and folder status, performer and
    // change time after it; in the search results the status condition follows the folder rights.
    // A part made from an expression begins with "and" without a space, the others with a space.
    const Case cases[] = {
        {"ordinary folder with its subfolders", [](auto &, auto &) {}, subA + live + kTail, abgd},
        {"without subfolders", [](auto &in, auto &) { in.showSubfolders = 0; },
         " and tsktfpath='00001.00002.00001.'" + live + kTail, {"alpha report", "beta O'Brien", "gamma"}},
        {"the parent of all ordinary folders", [](auto &in, auto &) { in.tfid = kRoot; in.tfpath = "00001.00002."; in.showSubfolders = 0; },
         " and tsktfpath='00001.00002.'" + live + kTail, {"theta at the root"}},
        {"current week: a task passes by its fact dates", [](auto &in, auto &) { in.workPeriod = 2; },
         period + subA + live + kTail, {"beta O'Brien", "delta"}},
        {"execution off", [](auto &in, auto &) { in.showStatus[0] = 0; },
         " and tskstatusid<>'" + kExec + "'" + subA + live + kTail, {"beta O'Brien", "gamma", "delta"}},
        {"auto start off", [](auto &in, auto &) { in.showStatus[5] = 0; },
         " and tskstatusid<>'" + kAutoBegin + "'" + subA + live + kTail, {"alpha report", "beta O'Brien", "gamma"}},
        {"other statuses off", [](auto &in, auto &) { in.showStatus[4] = 0; }, all4 + subA + live + kTail, abgd},
        {"type filter", [](auto &in, auto &) { in.typeFilterOn = true; in.typeIds = QStringList{kTypeProject}; },
         " and (tsktypeid='" + kTypeProject + "')" + subA + live + kTail, {"beta O'Brien"}},
        {"a caller's type condition replaces the type filter",
         [](auto &in, auto &a) {
             // The type filter is switched on with a different type from the caller's, so the
             // expected tail, which names kTypeTask alone, shows that one replaces the other and
             // that they are not combined.
             in.typeFilterOn = true;
             in.typeIds = QStringList{kTypeProject};
             // The condition counts only together with this flag: the next case passes a condition
             // without it and expects the plain folder tail.
             a.useTypeCondition = true;
             a.typeCondition = " and (tsktypeid='" + kTypeTask + "')";
         },
         " and (tsktypeid='" + kTypeTask + "')" + subA + live + kTail, {"alpha report", "gamma", "delta"}},
        {"a type condition not used is ignored", [](auto &, auto &a) { a.typeCondition = " and (1=0)"; }, subA + live + kTail, abgd},
        {"a type condition of anything but type ids is refused",
         [](auto &, auto &a) { a.useTypeCondition = true; a.typeCondition = " and (tsktypeid<>'') or (1=1)"; }, "", {}},
        {"subtree of the current object",
         [](auto &in, auto &a) { a.currentSubtreeOnly = true; in.tskTFPath = kPathA; in.tskPath = "00001."; },
         " and tsktfpath='00001.00002.00001.' and tskpath like '00001.%'" + live + kTail, {"alpha report", "beta O'Brien"}},
        {"folder statuses", [](auto &in, auto &) { in.folderStatusFilterOn = true; in.folderStatusIds = QStringList{kFolderStatus2}; },
         subA + " and (tfstatusid='" + kFolderStatus2 + "')" + live + kTail, {"delta"}},
        {"performer: current user", [](auto &in, auto &) { in.scope.currentUid = kUser; in.performerCurUser = true; },
         subA + " and " + list({1}) + live + kTail, {"alpha report"}},
        {"performer: current user and subordinates", [](auto &in, auto &) { in.scope.currentUid = kUser; in.performerSubusers = true; },
         subA + " and " + list({1, 3}) + live + kTail, {"alpha report", "gamma"}},
        {"performer of a user bound to no unit", [](auto &in, auto &) { in.scope.currentUid = 0; in.performerSubusers = true; },
         subA + " and tskid IN ('-')" + live + kTail, {}},
        {"changed since, deleted rows included",
         [](auto &in, auto &a) { in.scope.currentUid = 1; a.changedSince = "20261215000000"; },
         subA + " and tsklastmodifyed>='20261215000000' and tsklmuid<>1" + kTail, {"zeta deleted"}},
        {"changed since, the user's own change", [](auto &in, auto &a) { in.scope.currentUid = 2; a.changedSince = "20261215000000"; },
         subA + " and tsklastmodifyed>='20261215000000' and tsklmuid<>2" + kTail, {}},
        // Filter folders: the expression alone, over every folder of the group that the user may see.
        {"filter folder: status keyword",
         [](auto &in, auto &) { in.tfid = kF; in.tfpath = "00001.00001.00001."; in.folderFilter = " tskstatusid=stDone\r\n"; },
         "and (tskstatusid='" + kDone + "')" + rights + live + kTail, {"beta O'Brien"}},
        {"filter folder: empty expression lists the whole group",
         [](auto &in, auto &) { in.tfid = kF; in.tfpath = "00001.00001.00001."; in.folderFilter = ""; },
         rights + live + kTail, {"theta at the root", "alpha report", "beta O'Brien", "gamma", "delta", "epsilon"}},
        {"filter folder: \"-\" lists nothing", [](auto &in, auto &) { in.tfid = kF; in.tfpath = "00001.00001.00001."; in.folderFilter = "-"; }, "", {}},
        {"filter folder: two groups are one condition",
         [](auto &in, auto &) { in.tfid = kF; in.tfpath = "00001.00001.00001."; in.folderFilter = "(tskpdateb IS NULL) OR (tskpdatee IS NULL)"; },
         "and ((tskpdateb IS NULL) OR (tskpdatee IS NULL))" + rights + live + kTail, {"theta at the root", "beta O'Brien", "epsilon"}},
        {"filter folder: one group is not put in parentheses again",
         [](auto &in, auto &) { in.tfid = kF; in.tfpath = "00001.00001.00001."; in.folderFilter = "(tskname like 'a%' or tskname like 'b%')"; },
         "and (tskname like 'a%' or tskname like 'b%')" + rights + live + kTail, {"alpha report", "beta O'Brien"}},
        {"filter folder: escaped quote and backslash in a value",
         [](auto &in, auto &) { in.tfid = kF; in.tfpath = "00001.00001.00001."; in.folderFilter = "tskname like '%O\\'Brien%' and tskcomment='C:\\\\dir'"; },
         "and (tskname like '%O\\'Brien%' and tskcomment='C:\\\\dir')" + rights + live + kTail, {"beta O'Brien"}},
        {"filter folder: parentheses that close early are refused",
         [](auto &in, auto &) { in.tfid = kF; in.tfpath = "00001.00001.00001."; in.folderFilter = "tskname='x') or (1=1"; }, "", {}},
        {"filter folder: unbalanced parentheses are refused",
         [](auto &in, auto &) { in.tfid = kF; in.tfpath = "00001.00001.00001."; in.folderFilter = "(tskname='x'"; }, "", {}},
        {"filter folder: a comment is refused",
         [](auto &in, auto &) { in.tfid = kF; in.tfpath = "00001.00001.00001."; in.folderFilter = "1=1 #"; }, "", {}},
        {"filter folder: a second statement is refused",
         [](auto &in, auto &) { in.tfid = kF; in.tfpath = "00001.00001.00001."; in.folderFilter = "1=1; delete from task_tasks"; }, "", {}},
        {"filter folder: an open quote is refused",
         [](auto &in, auto &) { in.tfid = kF; in.tfpath = "00001.00001.00001."; in.folderFilter = "tskname='x"; }, "", {}},
        {"filter folder: alltext over every text of an object",
         [](auto &in, auto &) { in.tfid = kF; in.tfpath = "00001.00001.00001."; in.folderFilter = "alltext like '%kiwi%'"; },
         "and (" + kiwi + ")" + rights + live + kTail, {"gamma", "delta", "epsilon"}},
        {"filter folder: alltext without a value ends the expansion and stays a word the fence refuses",
         [](auto &in, auto &) { in.tfid = kF; in.tfpath = "00001.00001.00001."; in.folderFilter = "alltext IS NULL"; },
         "", {}},
        {"filter folder: last-level objects",
         [](auto &in, auto &) { in.tfid = kF; in.tfpath = "00001.00001.00001."; in.folderFilter = "LastLevelTasks and tsktfpath like '00001.00002.00001.%'"; },
         "and (tskhaschildren=0 and tsktfpath like '00001.00002.00001.%')" + rights + live + kTail, {"beta O'Brien", "gamma", "delta"}},
        {"filter folder: current user's objects",
         [](auto &in, auto &) { in.scope.currentUid = kUser; in.tfid = kF; in.tfpath = "00001.00001.00001."; in.folderFilter = "CurrentUserTaskOnly"; },
         "and (" + list({1}) + ")" + rights + live + kTail, {"alpha report"}},
        {"filter folder: current user's and subordinates' objects",
         [](auto &in, auto &) { in.scope.currentUid = kUser; in.tfid = kF; in.tfpath = "00001.00001.00001."; in.folderFilter = "CurrentUserAndSubusersTaskOnly"; },
         "and (" + list({1, 3}) + ")" + rights + live + kTail, {"alpha report", "gamma"}},
        {"filter folder: a unit without a binding is not the administrator's",
         [](auto &in, auto &) { in.scope.currentUid = 0; in.tfid = kF; in.tfpath = "00001.00001.00001."; in.folderFilter = "CurrentUserAndSubusersTaskOnly"; },
         "and (tskid IN ('-','+'))" + rights + live + kTail, {}},
        {"filter folder: the user's folders",
         [](auto &in, auto &) { in.tfid = kF; in.tfpath = "00001.00001.00001."; in.folderFilter = "CurrentUserTaskFolders"; in.userTaskFolders = "concat(ttsk.tfid) IN ('" + kC + "')"; },
         "and ((concat(ttsk.tfid) IN ('" + kC + "'))) and (concat(ttsk.tfid) IN ('" + kC + "'))" + live + kTail, {"epsilon"}},
        {"filter folder: objects of folders the user may not see are left out",
         [](auto &in, auto &) { in.tfid = kF; in.tfpath = "00001.00001.00001."; in.folderFilter = "tskname like '%l%'"; in.userTaskFolders = "concat(ttsk.tfid) IN ('" + kC + "')"; },
         "and (tskname like '%l%') and (concat(ttsk.tfid) IN ('" + kC + "'))" + live + kTail, {"epsilon"}},
        {"filter folder: a user without folders sees nothing",
         [](auto &in, auto &) { in.tfid = kF; in.tfpath = "00001.00001.00001."; in.folderFilter = ""; in.userTaskFolders.clear(); },
         " and tsktfpath=''" + live + kTail, {}},
        // Ordinary folders with their own filter, a standard filter and the quick search.
        {"own filter", [](auto &in, auto &) { in.folderFilterPressed = true; in.folderFilter = "tskname like 'a%' or tskname like 'd%'"; },
         "and (tskname like 'a%' or tskname like 'd%')" + subA + live + kTail, {"alpha report", "delta"}},
        {"own filter of three characters is not applied", [](auto &in, auto &) { in.folderFilterPressed = true; in.folderFilter = " 1=0 "; },
         subA + live + kTail, abgd},
        {"own filter that escapes its parentheses is refused",
         [](auto &in, auto &) { in.folderFilterPressed = true; in.folderFilter = "1=0) or (1=1"; }, "", {}},
        {"standard filter and own filter",
         [](auto &in, auto &) {
             // Each filter gets its own parentheses, because "and" binds tighter than "or" and the
             // second filter would otherwise apply to the last status alone. Of the folder's tasks
             // the first filter leaves "alpha report", in execution, and "delta", on auto start;
             // the second then removes "delta".
             in.stdFilterOn = true;
             in.stdFilterCondition = "tskstatusid=stExecution or tskstatusid=stNotBegin";
             // The ordinary-folder cases with an own filter set this flag. The filter-folder cases
             // leave it alone, since there the expression is what defines the folder.
             in.folderFilterPressed = true;
             in.folderFilter = "tskname<>'delta'";
         },
         "and (tskstatusid='" + kExec + "' or tskstatusid='" + kAutoBegin + "') and (tskname<>'delta')" + subA + live + kTail,
         {"alpha report"}},
        {"quick search on names",
         [](auto &in, auto &) { in.searchInFolder = true; in.searchText = in.activeSearchText = "gam|O'B"; in.textSearchType = 0; },
         "and (tskname like 'gam%' or tskname like 'O\\'B%')" + subA + live + kTail, {"gamma"}},
        {"quick search over every text",
         [](auto &in, auto &) { in.searchInFolder = true; in.searchText = in.activeSearchText = "%kiwi"; in.textSearchType = 1; },
         "and " + kiwiSearch + subA + live + kTail, {"gamma", "delta"}},
        {"quick search whose text is a token name stays a search",
         [](auto &in, auto &) { in.searchInFolder = true; in.searchText = in.activeSearchText = "stDone"; in.textSearchType = 0; },
         "and (tskname like 'stDone%')" + subA + live + kTail, {}},
        // The search-results folder.
        {"universal search",
         [](auto &in, auto &) { in.tfid = kSearch; in.tfpath = "00001.00003."; in.universalSearchMode = 1; in.universalSearchExpr = "tskname like '%ta%'"; in.showStatus[0] = 0; },
         "and (tskname like '%ta%')" + rights + live + kTail, {"theta at the root", "beta O'Brien", "delta"}},
        {"universal search within the user's objects",
         [](auto &in, auto &) { in.scope.currentUid = kUser; in.tfid = kSearch; in.tfpath = "00001.00003."; in.universalSearchMode = 1; in.universalSearchExpr = "tskname like '%a%'"; in.quickSearchScope = 1; },
         "and (tskname like '%a%') and " + list({1}) + rights + live + kTail, {"alpha report"}},
        {"universal search of three characters lists nothing",
         [](auto &in, auto &) { in.tfid = kSearch; in.tfpath = "00001.00003."; in.universalSearchMode = 1; in.universalSearchExpr = "a=1"; }, "", {}},
        {"universal search with alltext",
         [](auto &in, auto &) { in.tfid = kSearch; in.tfpath = "00001.00003."; in.universalSearchMode = 1; in.universalSearchExpr = "alltext like '%kiwi%'"; },
         "and (" + kiwi + ")" + rights + live + kTail, {"gamma", "delta", "epsilon"}},
        {"quick search moved to the search results, with the period and the subordinates",
         [](auto &in, auto &) { in.scope.currentUid = kUser; in.tfid = kSearch; in.tfpath = "00001.00003."; in.searchText = in.activeSearchText = "a"; in.textSearchType = 0; in.quickSearchScope = 2; in.showStatus[2] = 0; },
         "and (tskname like 'a%') and " + list({1, 3}) + rights + " and tskstatusid<>'" + kRemitted + "'" + live + kTail, {"alpha report"}},
        {"search results limited to the user's folders",
         [](auto &in, auto &) { in.tfid = kSearch; in.tfpath = "00001.00003."; in.universalSearchMode = 1; in.universalSearchExpr = "tskname like '%'"; in.userTaskFolders = "tsktfpath like '00001.00002.00002.%'"; },
         "and (tskname like '%') and (tsktfpath like '00001.00002.00002.%')" + live + kTail, {"epsilon"}},
        {"search results of a user without folders",
         [](auto &in, auto &) { in.tfid = kSearch; in.tfpath = "00001.00003."; in.searchText = in.activeSearchText = "a"; in.textSearchType = 0; in.userTaskFolders.clear(); },
         "and (tskname like 'a%') and tsktfpath=''" + live + kTail, {}},
        // No statement.
        {"no folder", [](auto &in, auto &) { in.tfid.clear(); }, "", {}},
        {"the top folder", [](auto &in, auto &) { in.tfpath = "00001."; }, "", {}},
        {"the parent of the filter folders", [](auto &in, auto &) { in.tfpath = "00001.00001."; }, "", {}},
    };
    // Runs each case twice: first as the full statement, compared as text and by its rows, then
    // with the lean form asked for. Nothing is carried from one case to the next, because inputs
    // and arguments are made anew.
    for (const Case &c : cases) {
        // Adds the name of the case to a failure message; without it a failure in the loop would
        // not tell which case it belongs to.
        SCOPED_TRACE(c.what);
        Q::TInputs in = baseInputs();
        Q::TArgs args;
        // Must come before services(in), which copies the search text and the group out of the
        // inputs.
        c.set(in, args);
        const Q::TBuild b = Q::build(in, args, services(in));
        // A case without a statement covers both a folder that has nothing to list and a refused
        // expression. Both must give empty SQL, and there is nothing to run.
        if (c.tail.isEmpty()) {
            EXPECT_EQ(b.sql, QString());
            continue;
        }
        // An ASSERT, because cutting off the head by its length makes no sense if the statement
        // starts differently. It leaves the whole test, so the cases after a failing one are not
        // run.
        ASSERT_TRUE(b.sql.startsWith(Q::selectHead(0))) << b.sql.toStdString();
        EXPECT_EQ(b.sql.mid(Q::selectHead(0).size()), c.tail);
        EXPECT_TRUE(b.refused.isEmpty()) << b.refused.toStdString();
        // The text alone would not show that the server accepts the statement or that the
        // conditions select the right rows, so it is executed too.
        EXPECT_EQ(rows(b.sql), c.names);
        EXPECT_FALSE(b.namesInCode);

        // The lean form, asked for: the same conditions over the tasks alone, unless an
        // expression or the folder-status filter may name a joined table's column.
        args.namesInCode = true;
        const Q::TBuild lean = Q::build(in, args, services(in));
        // Works out from the first build whether the joins are needed. The folder-status case, for
        // example, has tfstatusid in its tail, a column that the lean form cannot offer, so the
        // full statement is expected there although the lean one was asked for.
        const bool joined = b.source != Q::TSource::None || c.tail.contains(QLatin1String("tfstatusid"));
        EXPECT_EQ(lean.namesInCode, !joined);
        // Where the joins are needed the request must change nothing. The text equals the
        // statement already run above, so its rows need no second check.
        if (joined) {
            EXPECT_EQ(lean.sql, b.sql);
            continue;
        }
        ASSERT_TRUE(lean.sql.startsWith(Q::leanHead(0))) << lean.sql.toStdString();
        // The lean statement has its own head and ending, so the shared ending is cut from the
        // expected tail and the lean one put in its place. What lies between must be identical.
        EXPECT_EQ(lean.sql.mid(Q::leanHead(0).size()), c.tail.chopped(kTail.size()) + Q::leanTail());
        // It lists the rows that join no status too: the fill leaves them out as the joins do.
        QStringList listed = rows(lean.sql);
        // Removing a name that is not in the list does nothing, so the same line serves the cases
        // whose conditions already exclude that row.
        listed.removeAll(QStringLiteral("no status row"));
        EXPECT_EQ(listed, c.names);
    }
}

// Checks what build() reports besides the SQL: the active search rewritten as a condition, and for
// a refused expression where it came from, the folder's name and the reason.
TEST_F(ListQueryTest, QuickSearchRewritesTheActiveSearchAndRefusalsSayWhy)
{
    Q::TInputs in = baseInputs();
    in.searchInFolder = true;
    in.searchText = in.activeSearchText = "gam";
    in.textSearchType = 0;
    EXPECT_EQ(Q::build(in, {}, services(in)).activeSearchText, "(tskname like 'gam%')");
    in.searchText = in.activeSearchText = "(gam";
    // The services are made again because the search text has changed; the earlier ones still hold
    // "gam".
    Q::TBuild b = Q::build(in, {}, services(in));
    EXPECT_EQ(b.activeSearchText, "(gam"); // a faulty search falls back to the typed text, and is dropped
    // The tail is that of the plain folder: a faulty quick search does not stop the listing,
    // whereas a faulty filter expression, as below, is refused with a reason.
    EXPECT_EQ(b.sql.mid(Q::selectHead(0).size()), " and tsktfpath like '00001.00002.00001.%' and tskdeleted=0" + kTail);

    in = baseInputs();
    in.tfid = kF;
    in.tfpath = "00001.00001.00001.";
    in.folderName = "Mine";
    // Put in parentheses this becomes (1=1) or (1=1). The counts match, but the first group closes
    // before the end, so the "or" would stand beside the statement's other conditions and undo
    // them.
    in.folderFilter = "1=1) or (1=1";
    b = Q::build(in, {}, services(in));
    EXPECT_EQ(b.source, Q::TSource::FolderFilter);
    EXPECT_EQ(b.sourceName, "Mine");
    EXPECT_EQ(b.refused, "its parentheses do not match");
}

TEST_F(ListQueryTest, AuxiliaryListsAndTheirFailures)
{
    // The helper returns the bare quoted ids, without the IN and the closing '-' that the
    // conditions in the statement have.
    EXPECT_EQ(Q::queryQuotedList(db(), Q::currentUserStatement(0, 0, kUser)), "'" + tsk(1) + "'");
    EXPECT_EQ(Q::queryQuotedList(db(), Q::currentUserStatement(0, 0, 99)), "");
    TestEnv::trace().clear();
    // A failed query returns the same empty text as one without rows. The difference shows only in
    // the trace, which is why it is cleared before and counted after.
    EXPECT_EQ(Q::queryQuotedList(db(), "select tskid from task_none"), "");
    EXPECT_EQ(TestEnv::trace().filter("DB Query error").size(), 1);
    // The connection runs one statement at a time.
    TestEnv::trace().clear();
    EXPECT_FALSE(db().Exec("select 1; select 2"));
    // A failed walk counts as no unit: the list selects nothing.
    Q::TInputs in = baseInputs();
    in.scope.currentUid = kUser;
    in.performerSubusers = true;
    Q::TServices s = services(in);
    // Replaces just the reading of the units, so the rest of the build runs as usual. The
    // statement must still be made, with a performer condition that matches nothing; leaving the
    // condition out would show everybody's tasks.
    s.unitRows = [](std::vector<QStringList> &) { return false; };
    EXPECT_TRUE(Q::build(in, {}, s).sql.contains(" and tskid IN ('-') and tskdeleted=0"));
}

// The walk takes the units bound to the user and adds those whose path begins with the path of
// such a unit, whoever they are bound to.
TEST(UnitWalk, CollectsTheUsersUnitsAndEverythingBelowThem)
{
    // The fields are the unit id, its path, the group of the binding, the bound user and the
    // deleted mark. For user 5, u1 brings in u2 and u3, the latter although it belongs to user 9;
    // u7 brings in u8, but not its parent u6, which is user 7's.
    const std::vector<QStringList> rows = {
        {"u1", "00001.", "0", "5", "0"},
        {"u1", "00001.", "0", "7", "0"},          // the same unit again: taken once
        {"u2", "00001.00001.", "", "", ""},       // below u1
        {"u3", "00001.00001.00001.", "0", "9", "0"},
        {"u4", "00002.", "", "", ""},             // no binding: nobody's
        {"u5", "00003.", "0", "5", "1"},          // a deleted binding
        {"u6", "00004.", "0", "7", "0"},
        {"u7", "00004.00001.", "0", "5", "0"},    // bound below another user's unit
        {"u8", "00004.00001.00001.", "", "", ""},
    };
    EXPECT_EQ(Q::unitWalk(rows, 0, 5), "'u1','u2','u3','u7','u8'");
    // An empty user field converts to the number 0, so a walk for user 0 could wrongly pick up the
    // unbound units u2, u4 and u8.
    EXPECT_EQ(Q::unitWalk(rows, 0, 0), "");
    // The live bindings belong to group 0, so the same user has no units in group 1.
    EXPECT_EQ(Q::unitWalk(rows, 1, 5), "");
}

TEST(FilterExpr, ParenthesesAndConditionChecks)
{
    // Parentheses are added unless the first one closes at the very last character. "(a) or (b)"
    // starts and ends with one, yet its first group closes after a, so it is wrapped. Parentheses
    // inside a quoted value do not count, even after an escaped quote.
    const std::pair<QString, QString> wrap[] = {
        {"a=1", "(a=1)"},
        {"(a=1)", "(a=1)"},
        {"(a) or (b)", "((a) or (b))"},
        {"(tskname=')(')", "(tskname=')(')"},
        {"(tskname='(') or (b)", "((tskname='(') or (b))"},
        {"(a='\\')')", "(a='\\')')"},
    };
    for (const auto &[in, out] : wrap)
        EXPECT_EQ(FilterExpr::parenthesized(in), out) << in.toStdString();
    // An empty fault means the condition may be used: one group from start to end, quotes closed,
    // and no semicolon or comment outside them. Within quotes or backticks the same characters are
    // plain text. "(a--1)" passes because MySQL takes -- as a comment only when a space or control
    // character follows.
    const std::pair<QString, bool> checks[] = {
        {"(a=1)", true},
        {"(a=';#--/*')", true},
        {"(a=\"x)\" and `c)` = 1)", true},
        {"(a=1) or (b=1)", false},
        {"(a=1", false},
        {"(a='x)", false},
        {"(a=1 -- )", false},
        {"(a=1 /* )", false},
        {"(a=1;)", false},
        {"(a--1)", true},
    };
    for (const auto &[c, ok] : checks)
        EXPECT_EQ(FilterExpr::conditionFault(c).isEmpty(), ok) << c.toStdString();
}

TEST(FilterExpr, TokensOnFixedDates)
{
    FilterExpr::TTokenValues v;
    v.execution = "E";
    v.done = "D";
    v.remitted = "R";
    v.cancelled = "C";
    v.autoBegin = "A";
    v.handBegin = "H";
    v.today = QDate(2026, 12, 15); // Tuesday
    v.currentUserTasks = [] { return QStringLiteral("tskid IN ('1','-')"); };
    // Counts the calls, since the list of the subordinates' tasks should be asked for only when
    // the expression uses it.
    int subusersAsked = 0;
    v.subusersTasks = [&] { ++subusersAsked; return QStringLiteral("tskid IN ('-','+')"); };
    // stNotBegin and stAutoBegin give the same status. The numbered names have an order of their
    // own: 0 is auto start, 1 execution, 2 done, 3 remitted, 4 cancelled and 5 hand start.
    EXPECT_EQ(FilterExpr::replaceTokens("stExecution stDone stRemitted stCancelled stNotBegin stAutoBegin stHandBegin "
                                        "stDefStatus0 stDefStatus1 stDefStatus2 stDefStatus3 stDefStatus4 stDefStatus5",
                                        v),
              "'E' 'D' 'R' 'C' 'A' 'A' 'H' 'A' 'E' 'D' 'R' 'C' 'H'");
    EXPECT_EQ(FilterExpr::replaceTokens("dateCurrent dateTomorrow dateWeekSunday dateNextMonth", v),
              "'2026-12-15' '2026-12-16' '2026-12-20' '2027-01-01'");
    // The user's folders are not set here, so their token becomes tsktfpath='', the same condition
    // that a user without folders gets in the statement.
    EXPECT_EQ(FilterExpr::replaceTokens("CurrentUserTaskFolders and LastLevelTasks and CurrentUserTaskOnly", v),
              "tsktfpath='' and tskhaschildren=0 and tskid IN ('1','-')");
    EXPECT_EQ(subusersAsked, 0);
    // The names of the two user tokens begin alike, and the counter proves that the longer one is
    // matched as a whole word.
    EXPECT_EQ(FilterExpr::replaceTokens("CurrentUserAndSubusersTaskOnly", v), "tskid IN ('-','+')");
    EXPECT_EQ(subusersAsked, 1);
    // A quoted value or name holding a token name is left as it is, and so is what a replacement pasted.
    EXPECT_EQ(FilterExpr::replaceTokens("tskname='stDone' or `dateCurrent`=\"stDone\\\"stDone\"", v),
              "tskname='stDone' or `dateCurrent`=\"stDone\\\"stDone\"");
    // The pasted list contains a token name inside quotes. It has to come out unchanged while the
    // real dateCurrent after it is still replaced.
    v.currentUserTasks = [] { return QStringLiteral("tskid IN ('dateCurrent','-')"); };
    EXPECT_EQ(FilterExpr::replaceTokens("CurrentUserTaskOnly and tskpdateb<dateCurrent", v),
              "tskid IN ('dateCurrent','-') and tskpdateb<'2026-12-15'");
    // The Sunday ahead: a week later on a Sunday, tomorrow on a Saturday.
    EXPECT_EQ(FilterExpr::weekSunday(QDate(2026, 12, 20)), QDate(2026, 12, 27));
    EXPECT_EQ(FilterExpr::weekSunday(QDate(2026, 12, 19)), QDate(2026, 12, 20));
    // From a Monday the result is the Sunday six days on, the end of the same week.
    EXPECT_EQ(FilterExpr::weekSunday(QDate(2026, 12, 14)), QDate(2026, 12, 20));
    // The result is the first day of the next month, not the same day a month later, and December
    // runs over into the next year.
    EXPECT_EQ(FilterExpr::nextMonth(QDate(2026, 12, 15)), QDate(2027, 1, 1));
}

TEST(FilterExpr, AllTextTermsAlwaysEnd)
{
    // Stand-alone replacements for the lookup in the other tables. The one that returns an empty
    // text shows that such a table adds no term, not even a dangling "or"; the other echoes its
    // arguments, so the condition for each table can be read in the result.
    auto none = [](const QString &, const QString &) { return QString(); };
    auto some = [](const QString &table, const QString &cond) { return table + "[" + cond + "]"; };
    EXPECT_EQ(FilterExpr::expandAllText("alltext like 'a%'", none),
              "(tskname like 'a%' or tskcomment like 'a%' or tskresult like 'a%' or tsknextaction like 'a%')");
    EXPECT_EQ(FilterExpr::expandAllText("x=1 and alltext='a'", some),
              "x=1 and (tskname='a' or tskcomment='a' or tskresult='a' or tsknextaction='a' or "
              "task_attributes[attrname='a' and attrdeleted=0] or task_notes[tsknotetext='a'] or "
              "task_alarms[tamsg='a' and tadeleted=0])");
    // The value keeps what it says: an escaped quote, the word alltext, a column name.
    EXPECT_EQ(FilterExpr::expandAllText("alltext like 'O\\'alltext tskname'", none),
              "(tskname like 'O\\'alltext tskname' or tskcomment like 'O\\'alltext tskname' or "
              "tskresult like 'O\\'alltext tskname' or tsknextaction like 'O\\'alltext tskname')");
    // Without a value, or with an open one, the word stays and the expansion ends.
    EXPECT_EQ(FilterExpr::expandAllText("alltext IS NULL or alltext", none), "alltext IS NULL or alltext");
    EXPECT_EQ(FilterExpr::expandAllText("alltext like 'abc", none), "alltext like 'abc");
    // Both occurrences are expanded separately, so a column that appears once in an expansion is
    // found twice.
    EXPECT_EQ(FilterExpr::expandAllText("alltext='a' or alltext='b'", none).count("tsknextaction"), 2);
    // A like's escape clause goes with each term.
    EXPECT_EQ(FilterExpr::expandAllText("alltext like 'a!%%' escape '!' and x=1", none),
              "(tskname like 'a!%%' escape '!' or tskcomment like 'a!%%' escape '!' or tskresult like 'a!%%' escape "
              "'!' or tsknextaction like 'a!%%' escape '!') and x=1");
}

TEST(DurUnits, TailOfANewObjectByGroupAndDefaultUnit)
{
    // These lengths give the factors of the units from day to year: 8, 40, 8*22 = 176 and 12*176 =
    // 2112 hours.
    DurUnits::TCalendarUnits c;
    c.hoursPerDay = 8;
    c.hoursPerWeek = 40;
    c.hoursPerMonth = 8 * 22;
    c.hoursPerYear = 12 * 8 * 22;
    // The values are separated by commas, so a factor written in the default locale, as
    // 0,0166666666666667, would turn into two values.
    QLocale::setDefault(QLocale(QLocale::German)); // a comma as the decimal separator changes nothing
    // The tail holds a unit and its length in hours, twice. Unit 0 is a minute, 1/60 of an hour,
    // written with 15 significant digits; a unit outside 0 to 5 gives no tail at all.
    const std::pair<int, QString> tasks[] = {
        {0, ",0,0.0166666666666667,0,0.0166666666666667"},
        {1, ",1,1,1,1"},
        {2, ",2,8,2,8"},
        {3, ",3,40,3,40"},
        {4, ",4,176,4,176"},
        {5, ",5,2112,5,2112"},
        {6, ""},
        {-1, ""},
    };
    for (const auto &[unit, tail] : tasks) {
        c.defaultEffortUnit = unit;
        EXPECT_EQ(DurUnits::makeSql(0, c), tail) << unit;
    }
    // Outside group 0 the default unit plays no part: it is set to 4, the month, and the tail
    // still says one hour.
    for (int g = 1; g <= 4; ++g) {
        c.defaultEffortUnit = 4;
        EXPECT_EQ(DurUnits::makeSql(g, c), ",1,1,1,1");
    }
    // The default locale belongs to the whole process, so it is set to the C locale for the tests
    // that run afterwards. The checks above are EXPECTs, which do not leave the test early, so
    // this line is reached even when one fails.
    QLocale::setDefault(QLocale::c());
}
