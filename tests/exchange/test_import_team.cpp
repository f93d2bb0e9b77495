// Imports of two members of a team on one network database, in one second: every object keeps an id of its own
// against the objects the other member stored, and an import into a folder deleted meanwhile writes nothing.
#include "ClassifierImport.h"
#include "FolderEdit.h"
#include "FolderFixture.h"
#include "OutlookImport.h"
#include "ProjectImport.h"
#include "SqlText.h"
#include "TeamDb.h"
#include "TestEnv.h"
#include "TreeEdit.h"

#include <gtest/gtest.h>

namespace {

// Makes ids collide on purpose: two sessions on one database run their imports with the same
// frozen moment, so the id maker offers each run the same sequence. The first test adds one object
// and then runs four imports from alternating members, and checks that the stored ids are all
// different. The second has one member delete the target folders after the other has prepared its
// imports, and checks that neither rows nor a record appear. The helpers build small plans whose
// rows are all valid, so any shortfall comes from ids or the folder.
const QDateTime kSecond(QDate(2026, 12, 17), QTime(20, 15, 0));

// Adds the folder through the session given, at once, so the target describes the folder as it was
// at that moment and does not follow a later deletion.
OutlookImport::Target target(DbSession &s, const QString &path)
{
    OutlookImport::Target to;
    to.tfid = FolderFixture::addFolder(s, 0, path);
    to.tfpath = path;
    to.uid = 1;
    to.defaults = {QString(), "T", "P", "S", "R", "N"};
    return to;
}

// The ids the program's maker gives within one hundredth of a second: the same on every member's machine.
OutlookImport::Options sameSecond()
{
    OutlookImport::Options o;
    o.makeId = [](int n) { return TreeEdit::makeTskId(kSecond, n); };
    o.now = [] { return kSecond; };
    return o;
}

// Entry k gets the number "k." and a five-digit path; for k = 3 these are "3." and "00003.", so
// all entries are roots in order.
ClassifierImport::Plan classifier(int rows)
{
    ClassifierImport::Plan p;
    for (int k = 1; k <= rows; ++k)
        p.entries.push_back({k, QString("%1.").arg(k), QString("%1.").arg(k, 5, 10, QChar('0')), "c", "-"});
    return p;
}

// Builds the plan without the CSV reader. Line, number and path all follow k and every level is 1,
// so no row depends on a parent.
ProjectImport::Plan project(int rows)
{
    ProjectImport::Plan p;
    for (int k = 1; k <= rows; ++k) {
        ProjectImport::Row row;
        row.line = k;
        row.number = k;
        row.path = QString("%1.").arg(k, 5, 10, QChar('0'));
        row.level = 1;
        row.values[ProjectImport::pcName] = "p";
        p.rows.push_back(row);
    }
    p.dataLines = rows;
    return p;
}

} // namespace

TEST(TeamImports, ImportsAndAnAddInOneSecondGiveEveryObjectItsOwnId)
{
    TeamDb db;
    TEAM_DB_OR_LEAVE(db, "teamids");
    auto a = db.member(), b = db.member();
    ASSERT_TRUE(a && b);
    // A adds an object at the first place of a folder: its id is the first the imports' maker gives.
    const QString addFolder = FolderFixture::addFolder(*a, 0, "00001.00002.00009.");
    TUserScope scope;
    scope.currentUid = 1;
    ASSERT_TRUE(FolderFixture::grantAll(*a, 1));
    TreeEdit::NewObject o;
    o.name = "added";
    const TreeEdit::AddResult added = TreeEdit::addObject(*a, scope, addFolder, "00001.00002.00009.", QString(),
                                                          TreeEdit::AddPlace::FolderRoot, o, kSecond);
    ASSERT_TRUE(added.added);
    // Proves that the clash is real: this id is the very one each import below is offered first.
    // Without it the test could pass with no collision at all.
    ASSERT_EQ(added.id, TreeEdit::makeTskId(kSecond, 1));

    // Each run starts again from number 1, so each later one must step past the ids stored by both
    // members. The full count of 5 shows that no row was lost to a repeated id.
    EXPECT_EQ(ClassifierImport::write(*a, classifier(5), target(*a, "00001.00002.00001."), sameSecond()).written, 5);
    EXPECT_EQ(ClassifierImport::write(*b, classifier(5), target(*b, "00001.00002.00002."), sameSecond()).written, 5);
    EXPECT_EQ(ProjectImport::write(*b, project(5), target(*b, "00001.00002.00003."), sameSecond()).written, 5);
    OutlookCsv::Table tasks;
    for (int k = 1; k <= 5; ++k) {
        OutlookCsv::Row r;
        r.values = {QString("task %1").arg(k), "", "", "False", "", ""};
        tasks.rows.push_back(r);
    }
    EXPECT_EQ(OutlookImport::importTasks(*a, tasks, target(*a, "00001.00002.00004."), sameSecond()).written, 5);
    // One added object and four imports of five rows make 21.
    EXPECT_EQ(a->QueryInt("select count(*) from task_tasks where tskdeleted=0"), 21);
    EXPECT_EQ(a->QueryInt("select count(distinct tskid) from task_tasks"), 21);
}

TEST(TeamImports, AnImportIntoAFolderAnotherMemberDeletedWritesNothing)
{
    TeamDb db;
    TEAM_DB_OR_LEAVE(db, "teamimportgone");
    auto a = db.member(), b = db.member();
    ASSERT_TRUE(a && b);
    // Both targets are prepared before the deletion, so member A's imports start from folder data
    // that is out of date.
    const OutlookImport::Target classifierTo = target(*a, "00001.00002.00001.");
    const OutlookImport::Target projectTo = target(*a, "00001.00002.00002.");
    TUserScope scope;
    for (const QString &tfid : {classifierTo.tfid, projectTo.tfid})
        ASSERT_EQ(FolderEdit::deleteFolder(*b, scope, tfid, 0, [](int) { return true; }, kSecond),
                  FolderEdit::DeleteOutcome::Deleted);
    const ClassifierImport::Summary c = ClassifierImport::write(*a, classifier(3), classifierTo, sameSecond());
    EXPECT_TRUE(c.folderGone && c.notWritten);
    EXPECT_EQ(c.written, 0);
    const ProjectImport::Summary p = ProjectImport::write(*a, project(3), projectTo, sameSecond());
    EXPECT_TRUE(p.folderGone && p.notWritten);
    EXPECT_EQ(p.written, 0);
    // There is no filter on tskdeleted, so rows written and left flagged would fail here too.
    EXPECT_EQ(a->QueryInt("select count(*) from task_tasks"), 0);
    // A record left behind would make the next repair act on a run that wrote nothing.
    EXPECT_EQ(a->QueryInt("select count(*) from task_properties where objgr=1000 and objid in (620, 621)"), 0);
}
