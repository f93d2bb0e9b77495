// Moving folders up and down in their level: both subtrees and their objects swap places, deleted folders
// between keep their numbers, and a move cut short by a failing statement or an ended process is repaired.
#include "FolderEdit.h"
#include "FolderFixture.h"
#include "SqlText.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

using namespace FolderEdit;
using FolderFixture::addFolder;
using FolderFixture::addObject;

namespace {
const QDateTime kNow(QDate(2024, 3, 5), QTime(14, 7, 9, 345));
const QString kR = "00001.00002.";

// The paths expected after the subtrees of p and q swapped places.
QMap<QString, QString> swapped(QMap<QString, QString> paths, const QString &p, const QString &q)
{
    for (auto it = paths.begin(); it != paths.end(); ++it) {
        if (it->startsWith(p))
            *it = q + it->mid(p.size());
        else if (it->startsWith(q))
            *it = p + it->mid(q.size());
    }
    return paths;
}

class FolderMoveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::resetBoxes();
        TestEnv::trace().clear();
        s = FolderFixture::newSchemaSession();
        // Level under the root: A with a subtree, X deleted, B with a subtree, C alone, D deleted at the end.
        a = addFolder(*s, 0, kR + "00001.");
        a1 = addFolder(*s, 0, kR + "00001.00001.");
        a11 = addFolder(*s, 0, kR + "00001.00001.00001.");
        addFolder(*s, 0, kR + "00001.00002.", 1);
        x = addFolder(*s, 0, kR + "00002.", 1);
        b = addFolder(*s, 0, kR + "00003.");
        b1 = addFolder(*s, 0, kR + "00003.00001.");
        addFolder(*s, 0, kR + "00003.00001.00004.");
        c = addFolder(*s, 0, kR + "00004.");
        addFolder(*s, 0, kR + "00005.", 1);
        for (const QString &f : {a, a1, a11, b, b1, c, x}) {
            addObject(*s, 0, f, "00001.");
            addObject(*s, 0, f, "00001.00001.");
        }
        addObject(*s, 0, a1, "00002.", 1);
        // The same paths in another group, and an object parked by the object editing.
        addFolder(*s, 1, kR + "00001.");
        const QString other = addFolder(*s, 1, kR + "00003.");
        addObject(*s, 1, other, "00001.");
        s->ExecSQL("insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath) values (0,'PRIVATE0000000000001',"
                   "'PARKED00000000000001','00001.','00002.')");
        group1 = FolderFixture::folderPaths(*s, 1);
    }
    // Every folder path as expected, every object in its folder's path, nothing parked but the editing's row.
    void expectTree(const QMap<QString, QString> &expected)
    {
        EXPECT_EQ(FolderFixture::folderPaths(*s, 0), expected);
        EXPECT_EQ(FolderFixture::misplacedObjects(*s, 0), QStringList{"PARKED00000000000001: 00002. != -"});
        EXPECT_EQ(FolderFixture::parkedRows(*s, 0), 1);
        EXPECT_TRUE(FolderFixture::duplicatePaths(*s, 0).isEmpty());
        EXPECT_EQ(s->QueryInt("select count(*) from task_properties where objid>=100"), 0);
        EXPECT_EQ(FolderFixture::folderPaths(*s, 1), group1);
        EXPECT_TRUE(FolderFixture::misplacedObjects(*s, 1).isEmpty());
    }
    QString path(const QString &id) { return FolderFixture::folderPaths(*s, 0).value(id); }
    void failUpdatesOfObjectsTo(const QString &prefix)
    {
        s->ExecSQL("SET @fail_prefix=" + (prefix.isEmpty() ? QString("NULL") : SqlText::quoted(prefix)));
    }
    void installTrigger()
    {
        ASSERT_TRUE(s->Exec("CREATE TRIGGER fail_moves BEFORE UPDATE ON task_tasks FOR EACH ROW BEGIN "
                            "IF @fail_prefix IS NOT NULL AND NEW.tsktfpath LIKE CONCAT(@fail_prefix, '%') THEN "
                            "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'injected'; END IF; END"));
    }
    std::unique_ptr<DbSession> s;
    QString a, a1, a11, x, b, b1, c;
    QMap<QString, QString> group1;
};
} // namespace

TEST_F(FolderMoveTest, UpAndDownSwapSubtreesAndSkipDeletedFolders)
{
    auto expected = FolderFixture::folderPaths(*s, 0);
    struct Step {
        QString *folder;
        bool up;
        const char *p, *q; // the places that swap
    } steps[] = {
        {&b, true, "00003.", "00001."},  // over the deleted X
        {&a, false, "00003.", "00004."}, // A, now third, below C
        {&c, true, "00001.", "00003."},  // C, now third, over X to the first place
    };
    for (const Step &st : steps) {
        ASSERT_EQ(moveFolder(*s, 0, *st.folder, st.up, kNow), MoveOutcome::Moved) << st.p;
        expected = swapped(expected, kR + st.p, kR + st.q);
        expectTree(expected);
        EXPECT_EQ(path(x), kR + "00002.");
    }
    EXPECT_EQ(path(c), kR + "00001.");
    EXPECT_EQ(path(b), kR + "00003.");
    EXPECT_EQ(path(a), kR + "00004.");
    EXPECT_EQ(path(a11), kR + "00004.00001.00001.");
    EXPECT_EQ(moveFolder(*s, 0, a1, false, kNow), MoveOutcome::Last);
    EXPECT_EQ(moveFolder(*s, 0, a1, true, kNow), MoveOutcome::First);

    // Moved rows carry the stamp; levels, object paths and ids stay.
    EXPECT_EQ(s->QueryString("select tflastmodifyed from task_folders where tfid=" + SqlText::quoted(a11)), "20240305140709");
    EXPECT_EQ(s->QueryInt("select count(*) from task_folders where objgr=0 and tflevel*6<>length(tfpath)"), 0);
    EXPECT_EQ(s->QueryInt("select count(*) from task_tasks where objgr=0 and tsklastmodifyed='20240305140709'"), 13);
    EXPECT_EQ(s->QueryInt("select count(*) from task_tasks where objgr=0 and tskpath not in ('00001.','00001.00001.','00002.')"), 0);
}

TEST_F(FolderMoveTest, Refusals)
{
    const auto before = FolderFixture::folderPaths(*s, 0);
    struct Case {
        QString id;
        bool up;
        MoveOutcome outcome;
        int text, caption;
    } cases[] = {
        {a, true, MoveOutcome::First, 176, 177},
        {c, false, MoveOutcome::Last, 179, 180}, // the deleted D after C does not count
        {"20020714175428900002", true, MoveOutcome::Root, 178, 177},
        {"20020714175428900002", false, MoveOutcome::Root, 181, 180},
        {"20051101000000000001", true, MoveOutcome::Root, 178, 177},
        {a11, true, MoveOutcome::First, 176, 177}, // the only folder of its level
        {x, true, MoveOutcome::Gone, 1851, 177},
        {"NOSUCHFOLDER00000000", false, MoveOutcome::Gone, 1851, 180},
    };
    for (const Case &c : cases) {
        const MoveOutcome o = moveFolder(*s, 0, c.id, c.up, kNow);
        EXPECT_EQ(o, c.outcome) << c.id.toStdString();
        EXPECT_EQ(moveMessage(o, c.up).text, c.text);
        EXPECT_EQ(moveMessage(o, c.up).caption, c.caption);
    }
    expectTree(before);
}

TEST_F(FolderMoveTest, FailureWhileParkingUndoesTheMove)
{
    installTrigger();
    const auto before = FolderFixture::folderPaths(*s, 0);
    // Parking B's objects fails (B moves up over X to A's place).
    failUpdatesOfObjectsTo("00002.00002.00003.");
    EXPECT_EQ(moveFolder(*s, 0, b, true, kNow), MoveOutcome::Failed);
    failUpdatesOfObjectsTo("");
    expectTree(before);
    EXPECT_TRUE(TestEnv::trace().join('\n').contains("Folder move undone"));
}

TEST_F(FolderMoveTest, FailureAfterParkingIsCompletedNowOrByTheRepair)
{
    installTrigger();
    const auto expected = swapped(FolderFixture::folderPaths(*s, 0), kR + "00003.", kR + "00004.");
    // The objects of B's subfolder cannot reach C's place: the move and its own repair fail half way.
    failUpdatesOfObjectsTo(kR + "00004.00001.");
    EXPECT_EQ(moveFolder(*s, 0, b, false, kNow), MoveOutcome::Failed);
    EXPECT_EQ(s->QueryInt("select count(*) from task_properties where objgr=1000 and objid=100"), 1);
    EXPECT_GT(FolderFixture::misplacedObjects(*s, 0).size(), 1); // left mixed for now
    failUpdatesOfObjectsTo("");
    EXPECT_EQ(repairParkedFolders(*s), 1);
    expectTree(expected);
    EXPECT_TRUE(TestEnv::trace().join('\n').contains("Folder move completed"));
    EXPECT_EQ(repairParkedFolders(*s), 0);
}

TEST_F(FolderMoveTest, MoveCutShortByAnEndedProcessIsRepaired)
{
    const auto before = FolderFixture::folderPaths(*s, 0);
    // The state an ended process leaves: the record, B's folders and part of its objects parked.
    ASSERT_TRUE(s->Exec("insert into task_properties values (1000,100,'00001.00002.00003.','00001.00002.00001.',"
                        "'020240305140709')"));
    s->ExecSQL("update task_folders set tfpath=concat('00002.', substring(tfpath, 7)) where objgr=0 and "
               "tfpath like '00001.00002.00001.%'");
    s->ExecSQL("update task_tasks set tsktfpath=concat('00002.', substring(tsktfpath, 7)) where objgr=0 and "
               "tsktfpath like '00001.00002.00001.00001.%'");
    // The next move of the group repairs first, then moves.
    EXPECT_EQ(moveFolder(*s, 0, c, true, kNow), MoveOutcome::Moved);
    expectTree(swapped(before, kR + "00003.", kR + "00004."));
}

TEST_F(FolderMoveTest, LeftoversWithoutARecordGoHomeWhenFree)
{
    const auto before = FolderFixture::folderPaths(*s, 0);
    s->ExecSQL("update task_folders set tfpath=concat('00002.', substring(tfpath, 7)) where objgr=0 and "
               "tfpath like '00001.00002.00003.%'");
    s->ExecSQL("update task_tasks set tsktfpath=concat('00002.', substring(tsktfpath, 7)) where objgr=0 and "
               "tsktfpath like '00001.00002.00003.00001.%'");
    // A parked copy whose home is taken stays where it is.
    const QString stray = addFolder(*s, 0, "00002.00002.00004.");
    EXPECT_EQ(repairParkedFolders(*s), 0);
    auto expected = before;
    expected[stray] = "00002.00002.00004.";
    EXPECT_EQ(FolderFixture::folderPaths(*s, 0), expected);
    EXPECT_EQ(FolderFixture::misplacedObjects(*s, 0), QStringList{"PARKED00000000000001: 00002. != -"});
    EXPECT_TRUE(TestEnv::trace().join('\n').contains("Parked folders left in place: group 0, 00002.00002.00004."));
}
