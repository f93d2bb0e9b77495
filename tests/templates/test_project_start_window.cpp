// The project start command of the main window: the dialog's list and its Next button, the project started
// from the chosen template with a summary, and the command's refusals.
#include "LangFile.h"
#include "Mainunit.h"
#include "SelectProjectForm.h"
#include "TemplateFixture.h"
#include "TestEnv.h"
#include "Win1251.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

using namespace TemplateFixture;

// Drives a real main window over a fresh database. Dialogs are answered by a responder and message
// boxes are recorded, so each test runs the command through run() and then reads the boxes, the
// tables and the window.
class ProjectStartWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::resetBoxes();
        w = std::make_unique<TFormMain>();
        w->Session = FolderFixture::newSchemaSession();
        ASSERT_TRUE(Win1251::readLines(QStringLiteral(VANTREL_BIN_DIR "/vantrel.eng"), w->LangStrings));
        LangFile::prepare(w->LangStrings);
        w->CurrentObjectGR = 0;
        w->CurrentUID = 0;
        build(*w->Session);
        // A second template, so that picking row 1 in the dialog differs from leaving its first
        // row selected.
        folder(*w->Session, 0, "FTPL2000000000000000", "00001.00002.00004.", "Another", BuiltinIds::kTemplateFolderType);
        w->LoadModuleTypeLists();
        // The tree is loaded after the folders are written and before open(), which selects a node
        // in it.
        w->LoadTFTree();
        open("DEST0000000000000000");
    }
    void TearDown() override { TestEnv::resetDialogs(); }
    void open(const QString &tfid)
    {
        // The id is set first because the selection goes by it. The boxes are cleared last, so
        // that a test counts only those its command raises.
        w->CurrentTFID = tfid;
        w->SelectCurrentTFNode();
        w->TreeViewTaskFoldersChange(w->TreeViewTaskFolders->currentItem());
        TestEnv::resetBoxes();
    }
    // Runs the command; the dialog is answered by answer (null: never shown).
    void run(std::function<int(TFormSelectProject &)> answer)
    {
        // Cleared on each run, so a second run in the same test can prove that the dialog did not
        // appear.
        shown = false;
        // The responder holds references to this call's answer, hence the reset of the dialogs
        // after the trigger. A dialog of another type is rejected and leaves shown false.
        MsgDlg::setDialogResponder([&](QDialog *d) {
            auto *f = qobject_cast<TFormSelectProject *>(d);
            if (!f || !answer)
                return int(QDialog::Rejected);
            shown = true;
            return answer(*f);
        });
        // Triggering a disabled action does nothing, which would look like a command that refused
        // silently.
        ASSERT_TRUE(w->MenuTskProjectStart->isEnabled());
        w->MenuTskProjectStart->trigger();
        TestEnv::resetDialogs();
    }
    // Flagged folders count too, so zero means that no project folder was written at all, not
    // merely that it was undone.
    int projects() { return w->Session->QueryInt("select count(*) from task_folders where objgr=0 and tflevel=4 and "
                                                 "tfpath like '" + kDestPath + "%'"); }
    std::unique_ptr<TFormMain> w;
    bool shown = false;
};

TEST_F(ProjectStartWindow, StartsTheChosenTemplateUnderTheCurrentFolder)
{
    QStringList listed;
    bool disabledEmpty = false, enabledTyped = false, disabledCleared = false;
    // Runs while the dialog is open, so what it sees is copied into locals and compared after the
    // command has ended.
    run([&](TFormSelectProject &d) {
        for (int i = 0; i < d.ListBox1->count(); ++i)
            listed << d.ListBox1->item(i)->text();
        EXPECT_EQ(d.ListBox1->currentRow(), 0);
        disabledEmpty = !d.Button1->isEnabled();
        // A single space is enough to enable the button: the text is not trimmed for this check.
        d.Edit1->setText(" ");
        enabledTyped = d.Button1->isEnabled();
        d.Edit1->setText("");
        disabledCleared = !d.Button1->isEnabled();
        d.Edit1->setText("Launch");
        d.ListBox1->setCurrentRow(1);
        // Goes through the button rather than returning Accepted, so the dialog's own handling
        // sets the result.
        d.Button1->click();
        return d.result();
    });
    ASSERT_TRUE(shown);
    EXPECT_EQ(listed, QStringList({"Another", "Template %s"}));
    EXPECT_TRUE(disabledEmpty && enabledTyped && disabledCleared);
    EXPECT_EQ(w->Session->QueryString("select tfname from task_folders where objgr=0 and tfpath='" + kDestPath +
                                      "00001.'"),
              "Launch");
    EXPECT_EQ(w->Session->QueryInt("select count(*) from task_tasks where objgr=0 and tskname='Launch kickoff' and "
                                   "tskdeleted=0"),
              1);
    // An ASSERT, since front() on an empty list is undefined.
    ASSERT_EQ(TestEnv::boxes().shown.size(), 1);
    const MsgDlg::Request &box = TestEnv::boxes().shown.front();
    EXPECT_EQ(box.caption, w->Lang(2806));
    // The whole list is compared, so a line about failed copies would break the match when nothing
    // failed.
    EXPECT_EQ(box.text.split('\n'), QStringList({w->Lang(2813), "Folders copied: 4", "Template objects copied: 3",
                                                  "Tasks copied: 4"}));
    // The tasks module was opened again: the new folder is in the tree.
    EXPECT_EQ(w->CurrentObjectGR, 0);
    // The recursive flag is needed because findItems otherwise looks at top-level items only.
    EXPECT_FALSE(w->TreeViewTaskFolders->findItems("Launch", Qt::MatchExactly | Qt::MatchRecursive).isEmpty());
    // The next ids continue after the project's.
    EXPECT_GT(w->TskIDSeq, 10);
}

TEST_F(ProjectStartWindow, CancelAndNoTemplatesWriteNothing)
{
    // A name is typed first, so that the form could have been accepted and only the cancel stops
    // the project.
    run([](TFormSelectProject &d) {
        d.Edit1->setText("Launch");
        d.Button2->click();
        return d.result();
    });
    EXPECT_TRUE(shown);
    EXPECT_EQ(projects(), 0);
    EXPECT_TRUE(TestEnv::boxes().shown.isEmpty());

    // Flags both templates, which leaves the dialog nothing to list.
    ASSERT_TRUE(w->Session->Exec("update task_folders set tfdeleted=1 where tftypeid='" +
                                 QString(BuiltinIds::kTemplateFolderType) + "'"));
    // Would accept the dialog if it came up; the command is expected to tell its refusal without
    // showing it.
    run([](TFormSelectProject &) { return int(QDialog::Accepted); });
    EXPECT_FALSE(shown);
    ASSERT_EQ(TestEnv::boxes().shown.size(), 1);
    EXPECT_EQ(TestEnv::boxes().shown.front().text, w->Lang(2805));
    EXPECT_EQ(TestEnv::boxes().shown.front().caption, w->Lang(2806));
    EXPECT_EQ(projects(), 0);
}

TEST_F(ProjectStartWindow, RefusalIsToldAndFailuresAreCounted)
{
    // A destination whose level is full: told, nothing written.
    ASSERT_TRUE(w->Session->Exec("insert into task_folders (objgr,tfid,tfpath,tflevel,tfdeleted) values "
                                 "(0,'FULL0000000000000000','00001.00002.00001.99999.',4,1)"));
    // Returns Accepted without a click, so the command works from the fields alone.
    const auto answer = [](TFormSelectProject &d) {
        d.Edit1->setText("Launch");
        d.ListBox1->setCurrentRow(1);
        return int(QDialog::Accepted);
    };
    run(answer);
    ASSERT_EQ(TestEnv::boxes().shown.size(), 1);
    EXPECT_EQ(TestEnv::boxes().shown.front().text, w->Lang(2809));
    // Frees the level for the next start, and keeps this level 4 folder out of the final
    // projects() count.
    ASSERT_TRUE(w->Session->Exec("delete from task_folders where tfid='FULL0000000000000000'"));

    // A task whose insert fails: the summary counts it with its sub-task.
    ASSERT_TRUE(w->Session->Exec("CREATE TRIGGER fail_task BEFORE INSERT ON task_tasks FOR EACH ROW BEGIN IF "
                                 "NEW.tskname = 'Launch kickoff' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='x'; "
                                 "END IF; END"));
    // Drops the refusal's box; the size check below would otherwise find two.
    TestEnv::resetBoxes();
    run(answer);
    ASSERT_EQ(TestEnv::boxes().shown.size(), 1);
    EXPECT_TRUE(TestEnv::boxes().shown.front().text.split('\n').contains(
        "Folders, objects and tasks not copied because a write failed: 2"))
        << TestEnv::boxes().shown.front().text.toStdString();
    // The failed task does not undo the project: its folder is there.
    EXPECT_EQ(projects(), 1);
}

} // namespace
