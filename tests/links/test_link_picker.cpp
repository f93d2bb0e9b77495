// The core of the link picker: the permitted folder tree and its search condition, the object-list statement for
// each kind of folder and filter, the walk of a user's units, the rows with closed branches, and the link write.
#include "FolderFixture.h"
#include "LinkStore.h"
#include "ListFixture.h"
#include "PickerFolders.h"
#include "PickerListQuery.h"
#include "PickerRows.h"
#include "QtPrint.h"
#include "SchemaFixture.h"
#include "ShellFixture.h"
#include "SqlText.h"
#include "Tmysqlqueryunit.h"

#include <gtest/gtest.h>

using namespace ListFixture;
using SqlText::sql;

namespace {
const QString kUnitFolder = "20051101030000000003";
// The prefix has 19 digits and n adds the last, so unit(1) is "20261203000000000001", a 20-digit
// id. n must stay within 0 to 9: unit(10) would be 21 characters long and match no row.
QString unit(int n) { return QStringLiteral("2026120300000000000") + QString::number(n); }

// Flattens the tree to one line per node in the tree's own order: path, name, the parent's path in
// angle brackets and " open" for an expanded node. A parent is an index into the same node vector
// and is negative for a top node, which prints as "<>". The four values go in through one arg()
// call, so a percent sign inside a name is not taken for a placeholder.
QStringList nodeLines(const PickerFolders::TTree &t)
{
    QStringList out;
    for (const auto &n : t.nodes)
        out << QStringLiteral("%1 %2 <%3>%4")
                   .arg(n.path, n.name, n.parent >= 0 ? t.nodes[size_t(n.parent)].path : QString(),
                        n.expanded ? QStringLiteral(" open") : QString());
    return out;
}

// Runs a list statement and returns the ids in the order the server sends them. Nothing is sorted
// here, so comparing the result also checks the statement's "order by".
QStringList ids(DbSession &db, const QString &statement)
{
    QStringList out;
    TMySQLQuery q(db.DBConnection);
    q.SQL << statement;
    db.OpenQuery(q);
    for (; !q.Eof; q.Next())
        out << q.FieldByName(QStringLiteral("tskid")).AsString();
    return out;
}
} // namespace

TEST(LinkPickerFolders, TopPathsAndTheirConditionsFromThePermissionRows)
{
    struct Case {
        const char *name;
        QStringList paths, tops;
        QString sql;
    };
    const QString s = PickerFolders::kSearchResults;
    // A path is dropped when another path in the list is its prefix: "00001.00002.00001.00003."
    // goes because "00001.00002.00001." covers it. The search results come last and are not
    // doubled when they are permitted themselves; under "00001." they need no entry of their own.
    // A filter folder stays a top path but adds nothing to the condition. Each condition starts
    // with " or", so the text is only usable after another condition.
    const Case cases[] = {
        {"no permission row", {}, {s}, ""},
        {"the group's top folder", {"00001.", "00001.00002.00001."}, {"00001."}, " or tsktfpath like '00001.%'"},
        {"a folder and its sub-folder", {"00001.00002.00001.", "00001.00002.00001.00003."}, {"00001.00002.00001.", s},
         " or tsktfpath like '00001.00002.00001.%'"},
        {"two sibling folders",
         {"00001.00002.00001.", "00001.00002.00002."},
         {"00001.00002.00001.", "00001.00002.00002.", s},
         " or tsktfpath like '00001.00002.00001.%' or tsktfpath like '00001.00002.00002.%'"},
        {"a filter folder", {"00001.00001.00001."}, {"00001.00001.00001.", s}, ""},
        {"the search-results folder itself", {"00001.00003."}, {s}, ""},
        {"a sub-folder before an unrelated one", {"00001.00002.00001.00001.", "00001.00002.00002."},
         {"00001.00002.00001.00001.", "00001.00002.00002.", s},
         " or tsktfpath like '00001.00002.00001.00001.%' or tsktfpath like '00001.00002.00002.%'"},
    };
    for (const Case &c : cases) {
        // Names the failing case in the output; the EXPECT checks below let the remaining cases
        // run on after a failure.
        SCOPED_TRACE(c.name);
        const PickerFolders::TPermitted p = PickerFolders::permitted(c.paths);
        EXPECT_EQ(p.topPaths, c.tops);
        EXPECT_EQ(p.permittedPathsSQL, c.sql);
    }
}

TEST(LinkPickerFolders, TreeShowsEachPermittedSubtreeAndTheSearchResults)
{
    auto db = session();
    // User 5: rows on A and on its sub-folder B (one top node), a filter folder and a deleted row on C.
    ShellFixture::addRights(*db, 0, kA, kUser);
    ShellFixture::addRights(*db, 0, kB, kUser);
    ShellFixture::addRights(*db, 0, kF, kUser);
    // The last argument marks the row as removed, so C must give neither a node nor a condition
    // below.
    ShellFixture::addRights(*db, 0, kC, kUser, 31, 1);
    // Only A is stored as expanded, which is why A prints " open" and its child B does not.
    ASSERT_TRUE(db->Exec(sql(u"update task_folders set tfexpanded=1 where objgr=0 and tfid=%1", {kA})));
    const PickerFolders::TTree user = PickerFolders::load(*db, 0, 0, kUser);
    // B appears once, as A's child, although it has a rights row of its own. F counts as a top
    // path for permitted(), yet the tree gives it no node.
    EXPECT_EQ(nodeLines(user),
              QStringList({"00001.00002.00001. f 00001.00002.00001. <> open",
                           "00001.00002.00001.00001. f 00001.00002.00001.00001. <00001.00002.00001.>",
                           "00001.00003. Результаты поиска <> open"}));
    EXPECT_EQ(user.permittedPathsSQL, " or tsktfpath like '00001.00002.00001.%'");
    EXPECT_EQ(user.nodes[0].tfid, kA);

    // The administrator holds the group's top folder: the ordinary folders and the search results, no filters.
    const PickerFolders::TTree admin = PickerFolders::load(*db, 0, 0, 0);
    // The condition covers everything under "00001.", but that folder has no node itself: the tree
    // begins one level down, at "00001.00002.".
    QStringList paths;
    for (const auto &n : admin.nodes)
        paths << n.path;
    EXPECT_EQ(paths, QStringList({"00001.00002.", "00001.00002.00001.", "00001.00002.00001.00001.",
                                  "00001.00002.00002.", "00001.00003."}));
    EXPECT_EQ(admin.permittedPathsSQL, " or tsktfpath like '00001.%'");

    // A user without rows sees the search results only.
    EXPECT_EQ(nodeLines(PickerFolders::load(*db, 0, 0, 9)), QStringList({"00001.00003. Результаты поиска <> open"}));
}

TEST(LinkPickerQuery, StatementForEachKindOfFolder)
{
    auto db = session();
    struct Case {
        const char *name;
        QString tfid, path;
        int subfolders;
        QString search;
        QStringList listed; // empty with noStatement
        bool noStatement = false;
    };
    // With subfolders at 1 the whole subtree is listed, so A also brings task 4 from B; with 0
    // only the folder's own tasks remain. Task 8 leads the search results because its folder path
    // "00001.00002." is a prefix of the others and so sorts before them.
    const Case cases[] = {
        {"no folder", "", "", 1, "", {}, true},
        {"the group's top folder", "20051101000000000001", "00001.", 1, "", {}, true},
        {"the folder above the filter folders", "20051101000000000002", "00001.00001.", 1, "", {}, true},
        {"search results before a search", kSearch, "00001.00003.", 1, "", {}, true},
        // Task 6 is deleted, task 7 has no status row: neither is listed.
        {"a folder with its sub-folders", kA, kPathA, 1, "", {tsk(1), tsk(2), tsk(3), tsk(4)}},
        {"a folder alone", kA, kPathA, 0, "", {tsk(1), tsk(2), tsk(3)}},
        {"the top of the ordinary folders", kRoot, "00001.00002.", 0, "", {tsk(8)}},
        {"search results over every folder", kSearch, "00001.00003.", 1, "(tskname like '%a%')",
         {tsk(8), tsk(1), tsk(2), tsk(3), tsk(4)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PickerListQuery::TFilter f;
        f.selTFID = c.tfid;
        f.selTFPath = c.path;
        f.foldersFilter = c.subfolders;
        f.searchCondition = c.search;
        f.today = QDate(2026, 12, 16);
        const QString st = PickerListQuery::statement(*db, f);
        EXPECT_EQ(st.isEmpty(), c.noStatement) << qPrintable(st);
        // An empty statement means there is nothing to list, so it must not be sent to the server.
        if (c.noStatement)
            continue;
        // The folder and search conditions stand before this fixed tail. Its order by folder path
        // and then task path is what the id lists below depend on.
        EXPECT_TRUE(st.endsWith(" and tskdeleted=0 and tft.typegroup=1 order by tsktfpath, tskpath")) << qPrintable(st);
        EXPECT_EQ(ids(*db, st), c.listed);
    }
}

TEST(LinkPickerQuery, PeriodBoundsByKind)
{
    struct Case {
        int kind;
        QDate today, first, last;
    };
    const QDate none;
    // Kind 1 is the day itself, 2 the week from Monday to Sunday, 3 the month, 4 the year and 0
    // the two dates passed in. For Wednesday 16 December 2026 the week starts two days back, on
    // the 14th, and ends six days later, on the 20th. February 2028 ends on the 29th because it is
    // a leap year.
    const Case cases[] = {
        {1, {2026, 12, 16}, {2026, 12, 16}, {2026, 12, 16}},
        {2, {2026, 12, 16}, {2026, 12, 14}, {2026, 12, 20}}, // a Wednesday
        {2, {2026, 12, 20}, {2026, 12, 14}, {2026, 12, 20}}, // a Sunday ends its week
        {2, {2026, 12, 14}, {2026, 12, 14}, {2026, 12, 20}}, // a Monday
        {3, {2026, 12, 16}, {2026, 12, 1}, {2026, 12, 31}},
        {3, {2028, 2, 10}, {2028, 2, 1}, {2028, 2, 29}},
        {4, {2026, 6, 3}, {2026, 1, 1}, {2026, 12, 31}},
        {0, {2026, 6, 3}, {2006, 3, 5}, {2006, 3, 9}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        QDate first, last;
        // The custom dates are passed for every kind, but only kind 0 may return them. The ASSERT
        // stops the test before bounds that were not set are compared.
        ASSERT_TRUE(PickerListQuery::periodBounds(c.kind, {2006, 3, 5}, {2006, 3, 9}, c.today, first, last));
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
    }
    QDate a, b;
    // Kind 5 stands for no period and 7 is not a known kind: both report false, and for kind 5 the
    // condition is empty, so the statement is not narrowed.
    EXPECT_FALSE(PickerListQuery::periodBounds(5, none, none, {2026, 1, 1}, a, b));
    EXPECT_FALSE(PickerListQuery::periodBounds(7, none, none, {2026, 1, 1}, a, b));
    EXPECT_EQ(PickerListQuery::periodCondition(5, none, none, {2026, 1, 1}), QString());
}

TEST(LinkPickerQuery, PeriodStatusAndTypeNarrowTheRows)
{
    auto db = session();
    PickerListQuery::TFilter f;
    f.selTFID = kA;
    f.selTFPath = kPathA;
    f.today = QDate(2026, 12, 16);
    // The lambda holds the filter by reference and builds the statement anew on each call, so the
    // settings below add up until they are changed back.
    auto listed = [&] { return ids(*db, PickerListQuery::statement(*db, f)); };
    // December 2026: task 1 (1-10 Dec) overlaps, task 2 has no dates, task 3 (January) and task 4 (January 2026) not.
    f.workPeriod = 3;
    EXPECT_EQ(listed(), QStringList({tsk(1), tsk(2)}));
    // A custom period of 2026-01-02 only: task 4 ends that day; undated task 2 passes every period.
    f.workPeriod = 0;
    f.periodBegin = f.periodEnd = QDate(2026, 1, 2);
    EXPECT_EQ(listed(), QStringList({tsk(2), tsk(4)}));
    // Kind 5 lifts the period, so from here on only statuses and types narrow the rows.
    f.workPeriod = 5;
    f.statusIds = QStringList({kExec, kRemitted});
    // The statuses are joined with "or" inside brackets. Without the brackets "and" would bind
    // tighter, and the second status would let in rows that fail the other conditions.
    EXPECT_TRUE(PickerListQuery::statement(*db, f).contains(
        sql(u" and (tskstatusid=%1 or tskstatusid=%2)", {kExec, kRemitted})));
    EXPECT_EQ(listed(), QStringList({tsk(1), tsk(3)}));
    // Types and statuses must both match. Task 2 is the only project in A and has neither status,
    // so nothing is left until the statuses are cleared.
    f.typeIds = QStringList({kTypeProject});
    EXPECT_EQ(listed(), QStringList());
    f.statusIds.clear();
    EXPECT_EQ(listed(), QStringList({tsk(2)}));
}

TEST(LinkPickerQuery, UnitWalkIsKeyedByFolderAndPathAndUnlinkedUnitsBelongToNobody)
{
    auto db = session();
    // A unit of another folder at a path under unit 1's path, and a unit with no link under it.
    const QString other = "20261203000000000099";
    ShellFixture::addFolder(*db, 3, other, "00001.00002.00009.");
    // This row's path "00001.00002." continues unit 1's path, but it lies in another folder. A
    // walk that compared paths alone would add it to the units expected below.
    ASSERT_TRUE(db->Exec(sql(u"insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tskname,tskdeleted) values "
                             u"(3,%1,'20261203000000000009','00001.00002.','00001.00002.00009.','other unit',0)",
                             {other})));
    // Starts as false, so the check below passes only if the walk itself reports success.
    bool ok = false;
    // Unit 1 (linked), unit 2 below it; unit 3's link is deleted, unit 4 has none.
    EXPECT_EQ(PickerListQuery::subordinateUnits(*db, 0, kUser, &ok), QStringList({unit(1), unit(2)}));
    EXPECT_TRUE(ok);
    // User 0, the administrator, has no units of his own and gets an empty list, not every unit.
    EXPECT_EQ(PickerListQuery::subordinateUnits(*db, 0, 0), QStringList());
    // Tasks linked to those units (tasks 1 and 3), and to the user's own unit only (task 1).
    EXPECT_EQ(PickerListQuery::subordinateObjects(*db, 0, 0, kUser), QStringList({tsk(1), tsk(3)}));
    // Task 3 is missing here because it is reached only through unit 2, which lies below the
    // user's own unit.
    EXPECT_EQ(PickerListQuery::userObjects(*db, 0, 0, kUser), QStringList({tsk(1)}));

    PickerListQuery::TFilter f;
    f.selTFID = kA;
    f.selTFPath = kPathA;
    f.uid = kUser;
    f.performerUserAndSubusers = true;
    ASSERT_TRUE(FolderFixture::grantAll(*db, kUser)); // the list shows only the folders he may see
    EXPECT_EQ(ids(*db, PickerListQuery::statement(*db, f)), QStringList({tsk(1), tsk(3)}));
    f.uid = 9; // no unit: nothing
    // An empty "IN ()" is a syntax error in MySQL, so a list without ids becomes '-', which equals
    // no id. The folders were granted to kUser alone, so the empty result below would not by
    // itself prove that the performer filter works; this check does.
    EXPECT_TRUE(PickerListQuery::statement(*db, f).contains(" and tskid IN ('-')"));
    EXPECT_EQ(ids(*db, PickerListQuery::statement(*db, f)), QStringList());
}

TEST(LinkPickerRows, ClosedBranchesHideTheirDescendantsInTheirFolderOnly)
{
    auto db = ShellFixture::schemaSession();
    // Folder A: 1 (open) > 1.1 (closed) > 1.1.1, 2 (closed) > 2.1; its sub-folder B, next in path order, has 2.1 too.
    ShellFixture::addFolder(*db, 0, kA, kPathA);
    ShellFixture::addFolder(*db, 0, kB, kPathB);
    struct Obj {
        int n;
        QString tfid, tfpath, path;
        int children, expanded;
        QString pdb, ptb;
    };
    // The rows cover each form of begin: a date alone, a time alone, neither, and a zero date with
    // a time. Tasks 5 and 6 share the path "00002.00001." in different folders, and "0000x." is a
    // section that is not a number.
    const Obj objects[] = {
        {1, kA, kPathA, "00001.", 1, 1, "2026-12-01", ""},
        {2, kA, kPathA, "00001.00001.", 1, 0, "", "18:00:00"},
        {3, kA, kPathA, "00001.00001.00001.", 0, 0, "", ""},
        {4, kA, kPathA, "00002.", 1, 0, "0000-00-00", "09:30:00"},
        {5, kA, kPathA, "00002.00001.", 0, 0, "", ""},
        {6, kB, kPathB, "00002.00001.", 0, 0, "", ""}, // another folder: not hidden by task 4
        {7, kB, kPathB, "0000x.", 0, 0, "", ""},
    };
    // Each path section takes six characters, five and a dot, so the size divided by 6 is the
    // level: "00001.00001.00001." has 18 characters and gives 3. An empty date or time is stored
    // as NULL, which is not the same as the zero date of task 4.
    for (const Obj &o : objects)
        ASSERT_TRUE(db->Exec(sql(
            u"insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tsktypeid,tskpriorityid,tskstatusid,tskname,"
            u"tskresultid,tsknextactionid,tskhaschildren,tskexpanded,tskpdateb,tskptimeb,tskdeleted,tsklevel) values "
            u"(0,%1,%2,%3,%4,%5,'20020707221114800004',%6,%7,'20020707232340300001','20020707233414110001',%8,%9,%10,"
            u"%11,0,%12)",
            {o.tfid, tsk(o.n), o.path, o.tfpath, kTypeTask, kExec, QStringLiteral("t%1").arg(o.n), o.children,
             o.expanded, o.pdb.isEmpty() ? SqlText::raw("NULL") : SqlText::Arg(o.pdb),
             o.ptb.isEmpty() ? SqlText::raw("NULL") : SqlText::Arg(o.ptb), int(o.path.size() / 6)})));
    // The sub-folder setting keeps its default, and B's rows are expected below, so the default
    // includes sub-folders.
    PickerListQuery::TFilter f;
    f.selTFID = kA;
    f.selTFPath = kPathA;
    TMySQLQuery q(db->DBConnection);
    // The statement sorts by folder and path, so a closed row arrives before the descendants it
    // hides.
    q.SQL << PickerListQuery::statement(*db, f);
    db->OpenQuery(q);
    PickerRows::TInputs in;
    // With these two values a second-level name is expected to start with two spaces, as in "
    // 1.1. t2".
    in.alignMethod = 2;
    in.alignCount = 2;
    // A fixed numeric format keeps the expected texts independent of the display settings.
    in.dateText = [](const QDate &d) { return d.toString("dd.MM.yyyy"); };
    const std::vector<PickerRows::TRow> rows = PickerRows::fill(q, in);
    QStringList shown;
    for (const auto &r : rows)
        shown << r.cells[PickerRows::pcName] + "|" + QString::number(r.expandImage) + "|" +
                     r.cells[PickerRows::pcFolder] + "|" + r.cells[PickerRows::pcBegin];
    // The folder cell numbers a folder by the path sections after "00001.00002.": A becomes "1."
    // and B, one level deeper, "1.1.".
    const QString a = "1. f 00001.00002.00001.", b = "1.1. f 00001.00002.00001.00001.";
    // Image 684 marks an open branch, 685 a closed one and -1 a row without children. Task 3 is
    // hidden by closed task 2 and task 5 by closed task 4, while task 6 stays. A missing date
    // shows as "-", with the time after it if there is one; the zero date shows as 30.12.1899, day
    // zero of TDateTime.
    EXPECT_EQ(shown, QStringList({"1. t1|684|" + a + "|01.12.2026", "  1.1. t2|685|" + a + "|-, 18:00",
                                  "2. t4|685|" + a + "|30.12.1899, 09:30", "  2.1. t6|-1|" + b + "|-",
                                  "0000x. t7|-1|" + b + "|-"}));
    EXPECT_EQ(rows[0].id, tsk(1));
    EXPECT_EQ(rows[0].cells[PickerRows::pcTFID], kA);
    EXPECT_EQ(rows[0].cells[PickerRows::pcHasChildren], "1");
    EXPECT_EQ(rows[0].cells[PickerRows::pcTskPath], "00001.");
    // Hidden tasks take no place in the rows, so index 2 is task 4, a top-level row without
    // indent.
    EXPECT_EQ(rows[2].indent, 0);
}

TEST(LinkPickerRows, OutlineNumbers)
{
    // Each section loses its leading zeros and keeps its dot, so "00012." gives "12.". A section
    // with other characters stays whole, "00000." keeps one zero, and an empty path gives an empty
    // number.
    const std::pair<QString, QString> cases[] = {
        {"00001.", "1."}, {"00001.00012.", "1.12."}, {"00001.0x0a1.", "1.0x0a1."}, {"", ""}, {"00000.", "0."}};
    for (const auto &[path, number] : cases)
        EXPECT_EQ(PickerRows::outlineNumber(path), number) << qPrintable(path);
}

TEST(LinkPickerWrite, AddsRevivesRefusesAndNeverWritesAfterAFailedTest)
{
    auto db = session();
    // Reads all link rows of task 8 afresh on each call, removed ones included, so a doubled row
    // would show up. A NULL result status prints as "-".
    auto links = [&] {
        return SchemaFixture::rows(*db, sql(u"select ptskid, pldeleted, pllastmodifyed, coalesce(plresultstatus,'-') "
                                            u"from task_plink where objgr=0 and tskid=%1 order by ptskid",
                                            {tsk(8)}));
    };
    using W = LinkStore::TLinkWrite;
    const QString next = "20020707233414110001";
    EXPECT_EQ(LinkStore::writeLink(*db, 0, kRoot, tsk(8), 0, kA, tsk(1), next, "20261216100000"), W::Written);
    // The pair is already linked, so this call must change nothing: the row keeps the stamp and
    // the result of the first call.
    EXPECT_EQ(LinkStore::writeLink(*db, 0, kRoot, tsk(8), 0, kA, tsk(1), QString(), "20261216110000"), W::Exists);
    EXPECT_EQ(links(), QStringList({tsk(1) + "|0|20261216100000|" + next}));
    // Removed, then linked again: the same row comes back with the new stamp and result.
    ASSERT_TRUE(LinkStore::removeLink(*db, 0, kRoot, tsk(8), 0, kA, tsk(1), "20261216120000"));
    // The empty result replaces the old one as NULL, so a revived link does not keep the next
    // action it had before its removal.
    EXPECT_EQ(LinkStore::writeLink(*db, 0, kRoot, tsk(8), 0, kA, tsk(1), QString(), "20261216130000"), W::Written);
    EXPECT_EQ(links(), QStringList({tsk(1) + "|0|20261216130000|-"}));
    // The test cannot be read: no row is written.
    ASSERT_TRUE(db->Exec("alter table task_plink change pldeleted plgone int"));
    EXPECT_EQ(LinkStore::writeLink(*db, 0, kRoot, tsk(8), 0, kA, tsk(2), QString(), "20261216140000"), W::Failed);
    // The name has to be restored before links() runs, since that query reads pldeleted too.
    ASSERT_TRUE(db->Exec("alter table task_plink change plgone pldeleted int"));
    EXPECT_EQ(links(), QStringList({tsk(1) + "|0|20261216130000|-"}));
    // The lock is released afterwards: another table can be read on the session.
    EXPECT_EQ(db->QueryInt("select count(*) from task_folders where objgr=0 and tfid='" + kA + "'"), 1);
}
