// The rows of a history tab read by the core: the linking objects in the order of their folder's path and then
// their own path, whatever the order of their ids and links, with their date cells.
#include "DateText.h"
#include "LinkStore.h"
#include "QtPrint.h"
#include "ShellFixture.h"
#include "SqlText.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

using SqlText::sql;

namespace {
const QString kTarget = "20261216000000000099";
const QString kTargetFolder = "20261216000000000098";
const QString kType = "20051101000200000001";   // task
const QString kStatus = "20020707232105570001"; // in progress

TEST(HistoryRows, ListedByFolderPathThenObjectPathWithTheirDateCells)
{
    auto db = ShellFixture::schemaSession();
    // Folder ids run against their paths; the third lies inside the second.
    const QString f1 = "20261216000000000001", f2 = "20261216000000000002", f3 = "20261216000000000003";
    const QString untyped = "20261216000000000004";
    ShellFixture::addFolder(*db, 0, f1, "00001.00002.00002.");
    ShellFixture::addFolder(*db, 0, f2, "00001.00002.00001.");
    ShellFixture::addFolder(*db, 0, f3, "00001.00002.00001.00001.");
    ShellFixture::addFolder(*db, 0, untyped, "00001.00002.00003.");
    ASSERT_TRUE(db->Exec(sql(u"update task_folders set tftypeid='20261216000000000097' where tfid=%1", {untyped})));
    ShellFixture::addFolder(*db, 1, kTargetFolder, "00001.00002.00001.");
    struct Task {
        QString tfid, tfpath, path, name, dateb, timeb;
    };
    // In the order of their ids and links; a stored row without its folder's path sorts first, and one in a folder
    // whose type is gone is left out.
    const Task tasks[] = {
        {f1, "00001.00002.00002.", "00001.", "in the last folder", "2026-12-01", ""},
        {f2, "00001.00002.00001.", "00002.", "second of the first", "2026-12-01", "10:30:00"},
        {f3, "00001.00002.00001.00001.", "00001.", "in the subfolder", "", ""},
        {f2, "00001.00002.00001.", "00001.00001.", "child of the first", "2026-12-01", ""},
        {f2, "", "00003.", "without its folder path", "2026-12-02", "10:30:00"},
        {f2, "00001.00002.00001.", "00001.", "first", "2026-12-01", "10:30:00"},
        {f2, "00001.00002.00001.", "00010.", "tenth", "", "09:00:00"},
        {untyped, "00001.00002.00003.", "00001.", "in a folder without its type", "", ""},
    };
    for (int i = 0; i < int(std::size(tasks)); ++i) {
        const Task &t = tasks[i];
        const QString id = QStringLiteral("2026121600000000%1").arg(i + 10, 4, 10, QLatin1Char('0'));
        auto orNull = [](const QString &v) { return v.isEmpty() ? SqlText::raw("NULL") : SqlText::Arg(v); };
        ASSERT_TRUE(db->Exec(sql(u"insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tsktypeid,tskstatusid,"
                                 u"tskname,tskpdateb,tskptimeb,tskdeleted,tsklevel) values "
                                 u"(0,%1,%2,%3,%4,%5,%6,%7,%8,%9,0,1)",
                                 {t.tfid, id, t.path, orNull(t.tfpath), kType, kStatus, t.name, orNull(t.dateb),
                                  orNull(t.timeb)})));
        ASSERT_TRUE(db->Exec(sql(u"insert into task_plink (objgr,tfid,tskid,pobjgr,ptfid,ptskid,pldeleted) values "
                                 u"(0,%1,%2,1,%3,%4,0)",
                                 {t.tfid, id, kTargetFolder, kTarget})));
    }
    LinkStore::THistoryQuery q;
    q.group = 0;
    q.objgr = 1;
    q.tfid = kTargetFolder;
    q.tskid = kTarget;
    q.uid = 0; // the administrator views every folder
    QStringList names, folders, begins;
    for (const LinkStore::THistoryRow &r : LinkStore::historyRows(*db, q)) {
        names << r.cells[0];
        folders << r.cells[1];
        begins << r.cells[3];
    }
    EXPECT_EQ(names, QStringList({"3. without its folder path", "1. first", "1.1. child of the first",
                                  "2. second of the first", "10. tenth", "1. in the subfolder",
                                  "1. in the last folder"}));
    EXPECT_EQ(folders, QStringList({"1. f 00001.00002.00001.", "1. f 00001.00002.00001.", "1. f 00001.00002.00001.",
                                    "1. f 00001.00002.00001.", "1. f 00001.00002.00001.",
                                    "1.1. f 00001.00002.00001.00001.", "2. f 00001.00002.00002."}));
    const QString d1 = DateToDisplayText(TDateTime::fromDate(QDate(2026, 12, 1)));
    const QString d2 = DateToDisplayText(TDateTime::fromDate(QDate(2026, 12, 2)));
    EXPECT_EQ(begins, QStringList({d2 + ", 10:30", d1 + ", 10:30", d1, d1 + ", 10:30", "-, 09:00", "-", d1}));
}

// Names keep their letters beyond ascii; a row without its type or status, or naming a status the catalog lacks,
// is left out; the filter's fragment restricts the rows; a statement the server refuses gives no rows and is traced.
TEST(HistoryRows, NamesInAnyLettersRowsWithoutTheirCatalogRowsLeftOutAndAFailedStatementTraced)
{
    auto db = ShellFixture::schemaSession();
    const QString folder = "20261216000000000001";
    ShellFixture::addFolder(*db, 0, folder, "00001.00002.00001.");
    ShellFixture::addFolder(*db, 1, kTargetFolder, "00001.00002.00001.");
    struct Task {
        QString path, name, type, status, dateb;
    };
    const Task tasks[] = {
        {"00001.", "Задача «один»", kType, kStatus, "2026-12-01"},
        {"00002.", "without a type", "", kStatus, "2026-12-01"},
        {"00003.", "without a status", kType, "", "2026-12-01"},
        {"00004.", "with a status the catalog lacks", kType, "20261216000000000097", "2026-12-01"},
        {"00005.", "later", kType, kStatus, "2026-12-05"},
    };
    for (int i = 0; i < int(std::size(tasks)); ++i) {
        const Task &t = tasks[i];
        const QString id = QStringLiteral("2026121600000000%1").arg(i + 10, 4, 10, QLatin1Char('0'));
        auto orNull = [](const QString &v) { return v.isEmpty() ? SqlText::raw("NULL") : SqlText::Arg(v); };
        ASSERT_TRUE(db->Exec(sql(u"insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tsktypeid,tskstatusid,"
                                 u"tskname,tskpdateb,tskdeleted,tsklevel) values (0,%1,%2,%3,'00001.00002.00001.',%4,"
                                 u"%5,%6,%7,0,1)",
                                 {folder, id, t.path, orNull(t.type), orNull(t.status), t.name, t.dateb})));
        ASSERT_TRUE(db->Exec(sql(u"insert into task_plink (objgr,tfid,tskid,pobjgr,ptfid,ptskid,pldeleted) values "
                                 u"(0,%1,%2,1,%3,%4,0)",
                                 {folder, id, kTargetFolder, kTarget})));
    }
    LinkStore::THistoryQuery q;
    q.objgr = 1;
    q.tfid = kTargetFolder;
    q.tskid = kTarget;
    q.uid = 0; // the administrator views every folder
    auto names = [&] {
        QStringList l;
        for (const LinkStore::THistoryRow &r : LinkStore::historyRows(*db, q))
            l << r.cells[0];
        return l;
    };
    EXPECT_EQ(names(), QStringList({"1. Задача «один»", "5. later"}));
    q.fragment = " and tskpdateb>'2026-12-02'";
    EXPECT_EQ(names(), QStringList({"5. later"}));

    TestEnv::trace().clear();
    q.fragment = " and nosuchcolumn=1";
    EXPECT_TRUE(names().isEmpty());
    ASSERT_EQ(TestEnv::trace().size(), 1);
    EXPECT_TRUE(TestEnv::trace()[0].contains("nosuchcolumn"));
}

} // namespace
