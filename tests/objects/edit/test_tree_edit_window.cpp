// The tree-editing commands of the main window driven through their buttons, with the message layer answering:
// adding at the folder root and as a child, the refusal outside ordinary folders, deleting with the question,
// and opening an object of another module.
#include "FolderFixture.h"
#include "MainWindowFixture.h"
#include "Mainunit.h"
#include "QtPrint.h"
#include "TestEnv.h"

#include <QAction>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {
const QString kOrdinaryRoot = "20020714175428900002";
const QString kFilterRoot = "20020714175428900001";

// Each test gets its own main window on a new schema session, with folder a as the selected
// folder. Tests press the window's actions or call its methods, then read the result from the
// database through rows() or queries, and the messages from shown().
class TreeEditWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::resetBoxes();
        w = MainWindowFixture::make(FolderFixture::newSchemaSession());
        // The folder is added before the tree is loaded, so that select(a) has a node to find.
        a = FolderFixture::addFolder(*w->Session, 0, "00001.00002.00001.");
        w->LoadTFTree();
        select(a);
        // Reset a second time, so that a box raised while the window was built or the folder
        // selected doesn't count in a test's shown().
        TestEnv::resetBoxes();
    }
    void select(const QString &id)
    {
        // The id goes in first because SelectCurrentTFNode takes no argument; the change handler
        // is then called directly with the item that became current.
        w->CurrentTFID = id;
        w->SelectCurrentTFNode();
        w->TreeViewTaskFoldersChange(w->TreeViewTaskFolders->currentItem());
    }
    // The object at path of folder a as current, as the card makes it.
    void makeCurrent(const QString &path)
    {
        // The lookup is by path alone, without the folder, so a test using this must not store the
        // same path in a second folder.
        w->CurrentTskID = w->QueryString("select tskid from task_tasks where tskpath='" + path + "'");
        w->CurrentTskPath = path;
        w->CurrentTskTFID = a;
        w->CurrentTskTFPath = "00001.00002.00001.";
        w->LoadTskPermission(); // the rights on it, as the card loads them
        w->ToolButtonTskDelTask->setEnabled(true); // the card enables it for a stored row
    }
    QStringList shown()
    {
        return TestEnv::shownBoxes();
    }
    QStringList rows()
    {
        // One string per stored row of any folder, deleted rows included: "00001. 0 1" is path
        // 00001., not deleted, with children.
        QStringList out;
        TMySQLQuery q(w->Session->DBConnection);
        q.SQL << "select concat_ws(' ', tskpath, tskdeleted, tskhaschildren) from task_tasks order by tskpath";
        w->Session->OpenQuery(q);
        q.Field.Index = 0;
        for (; !q.Eof; q.Next())
            out << q.Field.AsString();
        return out;
    }
    std::unique_ptr<TFormMain> w;
    QString a;
};
} // namespace

TEST_F(TreeEditWindowTest, ButtonsAddAtTheRootAndAsChildThenDeleteTheSubtree)
{
    w->AddInLevelEnabled = false;
    w->ToolButtonTskAddTaskTask->trigger();
    EXPECT_EQ(rows(), QStringList({"00001. 0 0"}));
    makeCurrent("00001.");
    w->ToolButtonTskAddTaskSubtask->trigger();
    EXPECT_EQ(rows(), QStringList({"00001. 0 1", "00001.00001. 0 0"}));
    EXPECT_TRUE(shown().isEmpty());

    // The parent is made current again so that the delete is aimed at it, whatever the add left as
    // current.
    makeCurrent("00001.");
    TestEnv::boxes().answers = {MsgDlg::No};
    w->ToolButtonTskDelTask->trigger();
    EXPECT_EQ(shown(), QStringList({"L200/L201"}));
    EXPECT_EQ(rows(), QStringList({"00001. 0 1", "00001.00001. 0 0"}));
    TestEnv::resetBoxes();
    TestEnv::boxes().answers = {MsgDlg::Yes};
    w->ToolButtonTskDelTask->trigger();
    // Deleting marks rows instead of removing them: parent and child both remain with tskdeleted
    // 1, and the parent keeps its children flag.
    EXPECT_EQ(rows(), QStringList({"00001. 1 1", "00001.00001. 1 0"}));
}

TEST_F(TreeEditWindowTest, AddingAtTheRootOfAFilterFolderIsRefused)
{
    // The filter folders' root as the folder selected in the tree.
    w->CurrentTFID = kFilterRoot;
    w->CurrentTFPath = "00001.00001.";
    w->AddInLevelEnabled = false;
    w->AddTskInFolder(QString(), QString());
    EXPECT_EQ(shown(), QStringList({"L195/L196"}));
    EXPECT_TRUE(rows().isEmpty());
}

TEST_F(TreeEditWindowTest, OpeningAnObjectOfAnotherModuleShowsItsFolder)
{
    const QString c = FolderFixture::addFolder(*w->Session, 1, "00001.00002.00004.");
    w->ExecSQL("update task_folders set tftypeid='20051101010100000001' where tfid='" + c + "'"); // a contacts folder
    FolderFixture::addObject(*w->Session, 1, c, "00001.");
    const QString contact = FolderFixture::addObject(*w->Session, 1, c, "00001.00001.");
    // Everything starts collapsed, so the parent's 1 checked at the end must come from GotoTsk
    // opening the way to the child.
    w->ExecSQL("update task_tasks set tskexpanded=0");
    w->GotoTsk(1, c, contact, QString());
    EXPECT_EQ(w->CurrentObjectGR, 1);
    EXPECT_EQ(w->CurrentTFID, c);
    EXPECT_EQ(w->LastTskID[1], contact);
    EXPECT_EQ(w->QueryInt("select tskexpanded from task_tasks where tskpath='00001.'"), 1);
}

TEST_F(TreeEditWindowTest, DeletingAChildRollsItsParentUp)
{
    const QString exec = "20020707232105570001";
    const QString p = FolderFixture::addObject(*w->Session, 0, a, "00001.");
    const QString c1 = FolderFixture::addObject(*w->Session, 0, a, "00001.00001.");
    const QString c2 = FolderFixture::addObject(*w->Session, 0, a, "00001.00002.");
    w->ExecSQL("update task_tasks set tskstatusid='" + exec + "', tskpcost=0");
    // The parent starts with the totals of both children: cost 10 + 20 = 30 and the later date,
    // 2030-03-20. With 00001.00002. deleted, the first child alone counts, which gives cost 10 and
    // 2030-03-10.
    w->ExecSQL("update task_tasks set tskhaschildren=1, tskpdatee='2030-03-20', tskpcost=30 where tskid='" + p + "'");
    w->ExecSQL("update task_tasks set tskpdatee='2030-03-10', tskpcost=10 where tskid='" + c1 + "'");
    w->ExecSQL("update task_tasks set tskpdatee='2030-03-20', tskpcost=20 where tskid='" + c2 + "'");
    makeCurrent("00001.00002.");
    TestEnv::boxes().answers = {MsgDlg::Yes};
    w->ToolButtonTskDelTask->trigger();
    EXPECT_EQ(w->QueryString("select tskdeleted from task_tasks where tskid='" + c2 + "'"), "1");
    EXPECT_EQ(w->QueryString("select tskpdatee from task_tasks where tskid='" + p + "'"), "2030-03-10");
    EXPECT_EQ(w->QueryString("select tskpcost from task_tasks where tskid='" + p + "'"), "10");
}
