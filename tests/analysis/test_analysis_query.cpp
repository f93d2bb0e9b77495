// The group statement of an analysis line: every macro expanded to its exact condition on fixed dates, the
// statement run on the analysis connection, the id lists as sub-selects, the user's folders and units.
#include "AnalysisFixture.h"
#include "AnalysisQuery.h"
#include "FolderFixture.h"

#include <gtest/gtest.h>

using namespace AnalysisFixture;

namespace {

// The ids the group statement of a condition selects, in its order; "failed: ..." when it fails.
QStringList selected(TAnalysisQuery &q, const QString &condition, const QString &order = QString())
{
    const TAnalysisStatement st = q.Statement(0, condition, order);
    if (!st.fault.isEmpty())
        return {"fault: " + st.fault};
    TMySQLResult r;
    QString error;
    if (!q.Select(st.sql, r, &error))
        return {"failed: " + error};
    QStringList ids;
    for (const auto &row : r.rows)
        ids << QString::fromUtf8(row[acTskID].value);
    return ids;
}

} // namespace

TEST(AnalysisMacros, ExpandToExactConditionsOnFixedDates)
{
    TAnalysisQuery q;
    q.SetStatusIDs();
    q.CurrentTFPath = "00001.00002.00007.";
    struct Case {
        QDate analysis, today;
        const char *expression, *expected;
    };
    const QDate saturday(2026, 12, 19), sunday(2026, 12, 20), newYearsEve(2026, 12, 31), midJune(2027, 6, 16);
    const Case cases[] = {
        {sunday, sunday, "tskstatusid=stDone", "and (tskstatusid='20020707232106980002')"},
        {sunday, sunday, "stExecution stRemitted stCancelled stNotBegin stAutoBegin stHandBegin",
         "and ('20020707232105570001' '20020707232107600003' '20020707232107410004' '19970525020707191997' "
         "'19970525020707191997' '20040608231957330007')"},
        {sunday, sunday, "(stDefStatus0 stDefStatus1 stDefStatus2 stDefStatus3 stDefStatus4 stDefStatus5)",
         "and ('19970525020707191997' '20020707232105570001' '20020707232106980002' '20020707232107600003' "
         "'20020707232107410004' '20040608231957330007')"},
        // The next Sunday: a week later on a Sunday, the next day on a Saturday.
        {sunday, saturday, "(dateValueWeekSunday dateWeekSunday)", "and ('2026-12-27' '2026-12-20')"},
        {saturday, sunday, "(dateValueWeekSunday dateWeekSunday)", "and ('2026-12-20' '2026-12-27')"},
        // The last day of a year: the values of the analysis date and of today stay apart.
        {newYearsEve, midJune, "(dateValue dateValueTomorrow dateCurrent dateTomorrow)",
         "and ('2026-12-31' '2027-01-01' '2027-06-16' '2027-06-17')"},
        {newYearsEve, midJune, "(dateValueNext7Day dateValueNext10Day dateValueNext30Day dateValueNextMonth)",
         "and ('2027-01-07' '2027-01-10' '2027-01-30' '2027-01-01')"},
        {midJune, newYearsEve, "(dateNext7Day dateNext10Day dateNext30Day dateNextMonth dateValueNextMonth)",
         "and ('2027-01-07' '2027-01-10' '2027-01-30' '2027-01-01' '2027-07-01')"},
        {sunday, sunday, "LastLevelTasks", "and (tskhaschildren=0)"},
        {sunday, sunday, "CurrentFolderOnly or CurrentFolderWithSubfolders",
         "and (tsktfpath='00001.00002.00007.' or tsktfpath like '00001.00002.00007.%')"},
        // A user without any permission row gets no folder.
        {sunday, sunday, "CurrentUserTaskFolders", "and (tsktfpath='')"},
        // Parentheses that do not enclose the whole are added, so an "or" cannot reach the joins.
        {sunday, sunday, "(tsklevel=1) or (tskpcost=2)", "and ((tsklevel=1) or (tskpcost=2))"},
        {sunday, sunday, "  (tsklevel=1)\r\n", "and (tsklevel=1)"},
        {sunday, sunday, "1=1", "and (1=1)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expression);
        q.AnalysisDate = c.analysis;
        q.Today = c.today;
        QString fault;
        const QString w = q.ExpandCondition(0, QString::fromUtf8(c.expression), &fault);
        EXPECT_EQ(w, QString::fromUtf8(c.expected));
    }
}

TEST(AnalysisMacros, StatementsAndTheirRefusals)
{
    TAnalysisQuery q;
    q.SetStatusIDs();
    // The folders the user may see, as read at the opening.
    q.FolderRightsRead[{0, 0, 0}] = q.FolderRightsRead[{2, 0, 0}] = "(tsktfpath like '00001.%')";
    EXPECT_TRUE(q.Statement(0, "-", QString()).none);
    EXPECT_TRUE(q.BuildAnalysisSQL(0, " - ", QString()).isEmpty());
    const QString all = q.BuildAnalysisSQL(2, QString(), QString());
    EXPECT_TRUE(all.startsWith("select straight_join ttsk.tfid tfid,tskid,tskpath,"));
    EXPECT_TRUE(all.contains(" where ttsk.objgr=2 and tt.objgr=2 and tp.objgr=2 and ts.objgr=2 and tr.objgr=2 and "
                             "ta.objgr=2 and tf.objgr=2 and tft.objgr=2 and tt.typeid=tsktypeid"));
    EXPECT_TRUE(all.endsWith("tf.tftypeid=tft.typeid  and tskdeleted=0 and (tsktfpath like '00001.%') and "
                             "tft.typegroup=1 order by tsktfpath, tskpath"));
    EXPECT_TRUE(q.BuildAnalysisSQL(0, "tsklevel=1", "tp.typesortorder desc, tskpdatee")
                    .endsWith("tft.typeid and (tsklevel=1) and tskdeleted=0 and (tsktfpath like '00001.%') and "
                              "tft.typegroup=1 order by tp.typesortorder desc, tskpdatee"));

    // Nothing of a line's text may reach past its own place in the statement.
    const char *const refused[][2] = {
        {"a=1); drop table task_tasks; (", ""},
        {"a=1 # comment", ""},
        {"a='open", ""},
        {"x", ""},
        {"tsklevel=1", "tskpath into outfile '/tmp/x'"},
        {"tsklevel=1", "tskpath; drop table task_tasks"},
        {"tsklevel=1", "(select 1)"},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(r[0] + std::string(" / ") + r[1]);
        const TAnalysisStatement st = q.Statement(0, r[0], r[1]);
        EXPECT_FALSE(st.fault.isEmpty());
        EXPECT_TRUE(st.sql.isEmpty());
    }
}

TEST(AnalysisQueryDb, GroupSelectRunsOnTheAnalysisConnection)
{
    Db f;
    addTask(*f.db, f.folder, {.id = "20261201000000000001", .path = "00001.", .name = "a", .status = kExecution});
    addTask(*f.db, f.folder, {.id = "20261201000000000002", .path = "00002.", .name = "b", .status = kDone});
    addTask(*f.db, f.folder, {.id = "20261201000000000003", .path = "00003.", .name = "c", .status = kDone, .deleted = 1});
    // Without a catalog row for its next action an object is listed by no group.
    addTask(*f.db, f.folder, {.id = "20261201000000000004", .path = "00004.", .action = "20990101000000000000"});
    ASSERT_TRUE(f.query.Connected());
    EXPECT_EQ(selected(f.query, QString()), (QStringList{"20261201000000000001", "20261201000000000002"}));
    EXPECT_EQ(selected(f.query, "tskstatusid=stDone"), QStringList{"20261201000000000002"});
    // Enclosed, the "or" keeps the deleted object out.
    EXPECT_EQ(selected(f.query, "(tskname='c') or (tskname='b')"), QStringList{"20261201000000000002"});
    EXPECT_EQ(selected(f.query, QString(), "tskname desc"), (QStringList{"20261201000000000002", "20261201000000000001"}));
    // A statement the server refuses is a failure, never an empty group.
    EXPECT_TRUE(selected(f.query, "tskname=").value(0).startsWith("failed: "));

    // Without the connection nothing runs.
    f.query.Close();
    TMySQLResult r;
    QString error;
    EXPECT_FALSE(f.query.Select("select 1", r, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(AnalysisQueryDb, AllTextSearchesEverySideTableThroughSubSelects)
{
    Db f;
    const QString ids[] = {"20261201000000000011", "20261201000000000012", "20261201000000000013",
                           "20261201000000000014", "20261201000000000015", "20261201000000000016"};
    addTask(*f.db, f.folder, {.id = ids[0], .path = "00001.", .name = "kiwi in the name"});
    addTask(*f.db, f.folder, {.id = ids[1], .path = "00002.", .comment = "a kiwi comment"});
    addTask(*f.db, f.folder, {.id = ids[2], .path = "00003."});
    addTask(*f.db, f.folder, {.id = ids[3], .path = "00004."});
    addTask(*f.db, f.folder, {.id = ids[4], .path = "00005."});
    addTask(*f.db, f.folder, {.id = ids[5], .path = "00006."});
    ASSERT_TRUE(f.db->Exec("insert into task_notes (objgr,tskid,tsknotetext) values (0,'" + ids[2] + "','kiwi note')"));
    ASSERT_TRUE(f.db->Exec("insert into task_attributes (objgr,tskid,attrgroup,attrid,attrname,attrdeleted) values "
                           "(0,'" + ids[3] + "',0,'A1','kiwi value',0),(0,'" + ids[5] + "',0,'A2','kiwi gone',1)"));
    ASSERT_TRUE(f.db->Exec("insert into task_alarms (objgr,tskid,grid,uid,taid,tamsg,tadeleted) values "
                           "(0,'" + ids[4] + "',0,0,1,'kiwi alarm',0)"));
    EXPECT_EQ(selected(f.query, "alltext like '%kiwi%'"), (QStringList{ids[0], ids[1], ids[2], ids[3], ids[4]}));
    EXPECT_EQ(selected(f.query, "alltext like '%kiwi%' and tskname like 'task'"), (QStringList{ids[1], ids[2], ids[3], ids[4]}));

    const QString w = f.query.ExpandCondition(0, "alltext like '%kiwi%'");
    // The notes in slices the time limit can stop between, as the list searches them.
    EXPECT_TRUE(w.contains("tskid IN (select tskid from task_notes where objgr=0 and if(tsknotetext is null,"))
        << w.toStdString();
    EXPECT_TRUE(w.contains("exists(select 1 from ")) << w.toStdString();
    EXPECT_TRUE(w.contains("substring(tsknotetext,")) << w.toStdString();
    EXPECT_FALSE(w.contains("'" + ids[2] + "'")); // no literal id list

    // Without its closing quote the expansion still ends, and the group fails; without a literal the check of the
    // condition as it will run refuses the word it leaves.
    EXPECT_TRUE(selected(f.query, "alltext like '%kiwi").value(0).startsWith("fault: "));
    EXPECT_EQ(selected(f.query, "alltext is null").value(0), "fault: refused word alltext");
}

TEST(AnalysisQueryDb, CurrentUsersFoldersTakeTheTopMostOrdinaryOnes)
{
    Db f;
    const QString top = FolderFixture::addFolder(*f.db, 0, "00001.00002.00003.");
    const QString sub = FolderFixture::addFolder(*f.db, 0, "00001.00002.00003.00001.");
    const QString filter = FolderFixture::addFolder(*f.db, 0, "00001.00003.00001.");
    const QString underFilter = FolderFixture::addFolder(*f.db, 0, "00001.00003.00001.00002.");
    const QString gone = FolderFixture::addFolder(*f.db, 0, "00001.00002.00009.", 1);
    for (const QString &tfid : {top, sub, filter, underFilter, gone})
        ASSERT_TRUE(f.db->Exec("insert into task_fupermission (objgr,tfid,grid,uid,bv,fudeleted) values (0,'" + tfid + "',0,5,1,0)"));
    f.query.CurrentUID = 5;
    f.query.LoadUserFolderPathFilter(0);
    EXPECT_FALSE(f.query.UserFolderPathFailed);
    // The ids of the ordinary folders under the one he holds a row on, not the filter folders nor the deleted one.
    const QString ids = "concat(ttsk.tfid) IN ('" + top + "','" + sub + "')";
    EXPECT_EQ(f.query.UserFolderPathFilter, ids);
    EXPECT_EQ(f.query.ExpandCondition(0, "CurrentUserTaskFolders"), "and ((" + ids + "))");

    f.query.CurrentUID = 6;
    f.query.LoadUserFolderPathFilter(0);
    EXPECT_EQ(f.query.UserFolderPathFilter, "");
    EXPECT_EQ(f.query.ExpandCondition(0, "CurrentUserTaskFolders"), "and (tsktfpath='')");

    // A folder statement that failed fails the groups: every group is limited to the user's folders.
    f.query.Close();
    f.query.LoadUserFolderPathFilter(0);
    EXPECT_TRUE(f.query.UserFolderPathFailed);
    EXPECT_FALSE(f.query.Statement(0, "CurrentUserTaskFolders", QString()).fault.isEmpty());
    EXPECT_FALSE(f.query.Statement(0, "tskname='x'", QString()).fault.isEmpty());
}

TEST(AnalysisQueryDb, UserUnitsAndTheUnitsBelowThem)
{
    Db f;
    const QString units = FolderFixture::addFolder(*f.db, 3, "00001.00002.00001.");
    const QString other = FolderFixture::addFolder(*f.db, 3, "00001.00002.00002.");
    ASSERT_TRUE(f.db->Exec("update task_folders set tftypeid='20051101030100000001' where objgr=3"));
    // Unit A is the user's; B lies below it; C is beside it; D has a path below A's but in another folder.
    const char *const rows[][3] = {{"U0000000000000000001", "00001.", "A"},
                                   {"U0000000000000000002", "00001.00001.", "B"},
                                   {"U0000000000000000003", "00002.", "C"},
                                   {"U0000000000000000004", "00001.00001.", "D"}};
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(f.db->Exec(SqlText::sql(u"insert into task_tasks (objgr,tfid,tskid,tskpath,tskname,tskdeleted) "
                                            u"values (3,%1,%2,%3,%4,0)",
                                            {i == 3 ? other : units, rows[i][0], rows[i][1], rows[i][2]})));
    ASSERT_TRUE(f.db->Exec("insert into task_ulink (objgr,tfid,tskid,grid,uid,uldeleted) values (3,'" + units +
                           "','U0000000000000000001',0,5,0),(3,'" + units + "','U0000000000000000003',0,6,0)"));
    const QString tasks[] = {"20261201000000000021", "20261201000000000022", "20261201000000000023", "20261201000000000024"};
    for (int i = 0; i < 4; ++i) {
        addTask(*f.db, f.folder, {.id = tasks[i], .path = QString("0000%1.").arg(i + 1)});
        ASSERT_TRUE(f.db->Exec(SqlText::sql(u"insert into task_plink (objgr,tfid,tskid,pobjgr,ptfid,ptskid,pldeleted) "
                                            u"values (0,%1,%2,3,%3,%4,0)",
                                            {f.folder, tasks[i], i == 3 ? other : units, rows[i][0]})));
    }
    // Users 5 and 6 may see the tasks' folder.
    for (int uid : {5, 6})
        ASSERT_TRUE(f.db->Exec(SqlText::sql(u"insert into task_fupermission (objgr,tfid,grid,uid,bv,fudeleted) values "
                                            u"(0,%1,0,%2,1,0)", {f.folder, uid})));
    f.query.CurrentUID = 5;
    EXPECT_EQ(selected(f.query, "CurrentUserTaskOnly"), QStringList{tasks[0]});
    EXPECT_EQ(selected(f.query, "CurrentUserAndSubusersTaskOnly"), (QStringList{tasks[0], tasks[1]}));
    f.query.CurrentUID = 6;
    EXPECT_EQ(selected(f.query, "CurrentUserAndSubusersTaskOnly"), QStringList{tasks[2]});
    // A user bound to no unit: nothing.
    f.query.CurrentUID = 7;
    EXPECT_EQ(selected(f.query, "CurrentUserTaskOnly or CurrentUserAndSubusersTaskOnly"), QStringList{});
    EXPECT_FALSE(f.query.ExpandCondition(0, "CurrentUserAndSubusersTaskOnly").contains("U000"));
}
