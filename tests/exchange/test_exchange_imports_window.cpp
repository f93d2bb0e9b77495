// The MS Project 2002 CSV and classifier text file imports of the main window: files made into new folders
// with their hierarchy, links and comments, files refused before anything is written, and where the
// classifier command is offered.
#include "../scheduling/TaskRows.h"
#include "DiskSpace.h"
#include "FolderFixture.h"
#include "LangFile.h"
#include "LangMap.h"
#include "LocaleProvider.h"
#include "Mainunit.h"
#include "TestEnv.h"
#include "TskListView.h"
#include "Win1251.h"

#include <QAction>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <limits>

namespace {

using namespace TaskRows;

// These ids stay text throughout: twenty digits starting with 2005 exceed even an unsigned 64-bit
// integer, and the tests compare them with strings read back from SQL.
const char *kTaskType = "20051101000200000001";
const char *kPriorityHighest = "20051101000300000001"; // first of nine
const char *kPriorityNormal = "20020707221114800004";  // fifth of nine
const char *kPriorityLowest = "20051101000300000009";  // last of nine
const char *kResultNone = "20020707232340300001";
const char *kResultComplete = "20020707232351760002";
const char *kResult50 = "20020707232758700010";
const char *kNextAction = "20020707233414110001";

// Each test gets its own fixture object, so window, database session and temporary directory start
// fresh. A test calls module() first, which fills folder and selects it, then run(), then reads
// shown() and the tables. TestEnv, MsgDlg, LocaleProvider and DiskSpace are reached through static
// calls, so whatever is changed there has to be put back.
class ImportsWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        LocaleProvider::setLocale(QLocale(QLocale::Russian, QLocale::Russia));
        TestEnv::resetBoxes();
        w = std::make_unique<TFormMain>();
        w->Session = FolderFixture::newSchemaSession();
        // The tests look for English message texts, so the English strings are loaded although the
        // locale is Russian. A failure here skips the test body, while TearDown still runs.
        ASSERT_TRUE(Win1251::readLines(QStringLiteral(VANTREL_BIN_DIR "/vantrel.eng"), w->LangStrings));
        LangFile::prepare(w->LangStrings);
        w->CurrentUID = 0;
        // The two begin statuses, StatusHandBeginID and StatusAutoBeginID, are not set here, so
        // the expectations read them from the window instead of from a constant.
        w->StatusExecutionID = kExecution;
        w->StatusDoneID = kDone;
        w->StatusRemittedID = kPostponed;
        w->StatusCancelledID = kCancelled;
    }
    void TearDown() override
    {
        // This also covers a run() that stopped at its assertion, before its own resetDialogs().
        TestEnv::resetDialogs();
        LocaleProvider::setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    }
    // The group's module with a folder "Work" under the ordinary root, selected.
    void module(int group)
    {
        w->CurrentObjectGR = group;
        w->LoadModuleTypeLists();
        // The order matters: the imports' expected defaults show priority at index 2, status at 3
        // and result at 4. StatusHandBeginID is copied at this moment, so later changes to it do
        // not reach the list.
        w->DefaultTypeIDs = {QString(), kTaskType, kPriorityNormal, w->StatusHandBeginID, kResultNone, kNextAction};
        folder = addFolder(group, "00001.00002.00003.");
        // The rename has to come before LoadTFTree(), and the tree has to be loaded before open()
        // can select the folder's node.
        ASSERT_TRUE(w->Session->Exec("update task_folders set tfname='Work' where tfid='" + folder + "'"));
        w->LoadTFTree();
        open(folder);
        ASSERT_EQ(w->CurrentTFID, folder);
    }
    // A folder of the group with the group's own folder type, as the tree lists it.
    QString addFolder(int group, const QString &path)
    {
        const QString id = FolderFixture::addFolder(*w->Session, group, path);
        // The type is the lowest undeleted id of type group 1 in this object group. EXPECT is used
        // because a gtest ASSERT cannot stand in a function that returns a value.
        EXPECT_TRUE(w->Session->Exec(QStringLiteral("update task_folders set tftypeid=(select min(typeid) from task_types "
                                                    "where objgr=%1 and typegroup=1 and typedeleted=0) where objgr=%1 "
                                                    "and tfid='%2'")
                                         .arg(group)
                                         .arg(id)));
        return id;
    }
    void open(const QString &tfid)
    {
        // The id is set first because SelectCurrentTFNode() takes no argument and works from it;
        // the change handler is then called directly with the selected item. Clearing the boxes
        // last makes shown() start empty for the next command, which the second import of the
        // full-disk test depends on.
        w->CurrentTFID = tfid;
        w->SelectCurrentTFNode();
        w->TreeViewTaskFoldersChange(w->TreeViewTaskFolders->currentItem());
        TestEnv::resetBoxes();
    }
    // Runs a command whose file dialog answers with path.
    void run(QAction *command, const QString &path)
    {
        // Any dialog other than a file dialog is rejected. The path is captured by value, so the
        // responder does not depend on the caller's string.
        MsgDlg::setDialogResponder([path](QDialog *d) {
            auto *f = qobject_cast<QFileDialog *>(d);
            if (!f)
                return int(QDialog::Rejected);
            f->selectFile(path);
            return int(QDialog::Accepted);
        });
        // Triggering a disabled QAction does nothing, and a test expecting that nothing is written
        // would then pass without running the import.
        ASSERT_TRUE(command->isEnabled()) << command->objectName().toStdString();
        command->trigger();
        TestEnv::resetDialogs();
    }
    QString shown() const
    {
        QStringList out;
        for (const MsgDlg::Request &r : TestEnv::boxes().shown)
            out << r.text;
        return out.join('\n');
    }
    QStringList select(const QString &sql)
    {
        // Only the first column of each row is collected, so callers join several values in SQL.
        // An empty result gives an empty list.
        QStringList out;
        TMySQLQuery q(w->Session->DBConnection);
        q.SQL << sql;
        w->Session->OpenQuery(q);
        q.Field.Index = 0;
        for (; !q.Eof; q.Next())
            out << q.Field.AsString();
        return out;
    }
    // "path|level|name|pdateb|pdatee|status|result|priority|pduration|pcost|children|expanded|comment".
    QStringList objects(int group, const QString &tfid)
    {
        // concat_ws leaves out NULL arguments together with their separator, so the dates need
        // ifnull to keep later fields in place. Adding 0 gives durations and costs in numeric
        // form, and line breaks in comments become ^ so that each object stays on one line. Path
        // parts have a fixed five digits, so text order is tree order, parent before child.
        return select(QStringLiteral("select concat_ws('|', tskpath, tsklevel, tskname, ifnull(tskpdateb,'-'), "
                                     "ifnull(tskpdatee,'-'), tskstatusid, tskresultid, tskpriorityid, tskpduration + 0, "
                                     "tskpcost + 0, tskhaschildren, tskexpanded, replace(tskcomment, '\\r\\n', '^')) "
                                     "from task_tasks where tskdeleted=0 and objgr=%1 and tfid='%2' order by tskpath")
                          .arg(group)
                          .arg(tfid));
    }
    // Deleted folders count too, so an unchanged number means that not even a folder marked
    // deleted was left behind.
    int folders(int group) { return w->QueryInt(QStringLiteral("select count(*) from task_folders where objgr=%1").arg(group)); }
    void writeFile(const QString &path, const QStringList &lines) { ASSERT_TRUE(Win1251::writeLines(path, lines)); }

    std::unique_ptr<TFormMain> w;
    QString folder;
    QTemporaryDir dir;
};

TEST_F(ImportsWindow, ProjectFileBecomesATaskTreeWithLinks)
{
    module(0);
    const QString path = dir.filePath("Plan.csv");
    // The columns are deliberately not in outline order, and Extra is no task field. Completion
    // sets status and result together: 100% is done, 50% in execution, 0% the automatic begin
    // status, and an empty cell the default. Priority 1000 maps to the highest, 500 to normal, 0
    // to the lowest, and empty to the default.
    writeFile(path, {"Name;Outline Level;Outline Number;Start;Finish;% Complete;Priority;Predecessors;Extra;Notes;"
                     "Duration;Cost",
                     "Design;1;1;05.03.2006;10.03.2006;100%;1000;;x;\"Plan; \"\"A\"\"\";16 ч;1 234,50 руб.",
                     "Sketch;2;1.1;05.03.2006;;50%;500;;;;8;0",
                     ";;;;",
                     "Review;2;1.2;bad date;;0%;0;\"2;5\";;;;",
                     "Build;1;2;;;;;\"3;4SS;0;6\";;;-15;"});
    run(w->MenuImportDataMSProject2002, path);

    // The import must leave its new folder current, since every query below takes its id from
    // there.
    ASSERT_NE(w->CurrentTFID, folder);
    EXPECT_EQ(w->TreeViewTaskFolders->currentItem()->text(0), "Plan");
    EXPECT_EQ(w->QueryString("select tfname from task_folders where tfid='" + w->CurrentTFID + "'"), "Plan");
    const QString tfid = w->CurrentTFID;
    // Outline number 1.2 becomes path 00001.00002. at level 2. The cost "1 234,50 руб." reads as
    // 1234.5, "16 ч" as 16 and -15 as 15; the bad date is stored as NULL. Only Design has
    // children.
    EXPECT_EQ(objects(0, tfid),
              QStringList({QStringLiteral("00001.|1|Design|2006-03-05|2006-03-10|%1|%2|%3|16|1234.5|1|1|Plan; \"A\"")
                               .arg(kDone, kResultComplete, kPriorityHighest),
                           QStringLiteral("00001.00001.|2|Sketch|2006-03-05|-|%1|%2|%3|8|0|0|1|")
                               .arg(kExecution, kResult50, kPriorityNormal),
                           QStringLiteral("00001.00002.|2|Review|-|-|%1|%2|%3|0|0|0|1|")
                               .arg(w->StatusAutoBeginID, kResultNone, kPriorityLowest),
                           QStringLiteral("00002.|1|Build|-|-|%1|%2|%3|15|0|0|1|")
                               .arg(w->StatusHandBeginID, kResultNone, kPriorityNormal)}))
        << objects(0, tfid).join('\n').toStdString();
    // References count the kept rows: with the line before Review dropped, 3 is Review and 2 Sketch, and 5 and 6
    // are past the four kept rows.
    EXPECT_EQ(select("select concat(t.tskname, '>', p.tskname, '|', ifnull(l.plresultstatus, 'NULL')) from task_plink l "
                     "join task_tasks t on t.objgr=l.objgr and t.tskid=l.tskid join task_tasks p on p.objgr=l.pobjgr and "
                     "p.tskid=l.ptskid where l.tfid='" + tfid + "' and l.ptfid='" + tfid + "' order by p.tskpath"),
              QStringList({"Review>Sketch|NULL", "Build>Review|NULL"}));
    // The counts add up: five rows read are four tasks and one skipped row, and the three
    // references without a link are 5, 0 and 6.
    const QString summary = shown();
    for (const char *line : {"Plan.csv", "Rows read: 5", "Tasks written: 4", "Predecessor links written: 2",
                             "Rows without an outline number, skipped: 1", "left empty: 1", "not taken: 1",
                             "Predecessor references to row 0 or past the last row, no link made: 3"})
        EXPECT_TRUE(summary.contains(QString::fromUtf8(line))) << line << "\n" << summary.toStdString();
    // With an empty list, both the current item and the first item would be null and the
    // comparison below would pass.
    ASSERT_GT(w->ListViewTasks->topLevelItemCount(), 0);
    EXPECT_EQ(w->ListViewTasks->currentItem(), w->ListViewTasks->topLevelItem(0));
}

// An import through its menu on a disk below the reserve writes nothing, its folder goes with no mark left, and the
// summary names the full disk; with the space there again the same import is whole.
TEST_F(ImportsWindow, ProjectImportOnAFullDiskWritesNothingAndSaysSo)
{
    module(0);
    const QString path = dir.filePath("Full.csv");
    writeFile(path, {"Outline Number;Outline Level;Name", "1;1;A"});
    const qint64 reserve = DiskSpace::reserve();
    // A quarter of the maximum, about 2.3e18, still leaves room for sums without overflow. An
    // assertion failing inside run() leaves only run(), so the reserve is restored either way.
    DiskSpace::setReserve(std::numeric_limits<qint64>::max() / 4); // more than any disk has free
    run(w->MenuImportDataMSProject2002, path);
    DiskSpace::setReserve(reserve);
    // The folder row survives with tfdeleted=1, and its id is needed to look for tasks; without it
    // the task count below would prove nothing.
    const QString made = w->QueryString("select tfid from task_folders where tfname='Full' and tfdeleted=1");
    ASSERT_FALSE(made.isEmpty());
    EXPECT_EQ(w->QueryInt("select count(*) from task_folders where tfname='Full' and tfdeleted=0"), 0);
    EXPECT_EQ(w->QueryInt("select count(*) from task_tasks where tfid='" + made + "' and tskdeleted=0"), 0);
    EXPECT_EQ(w->QueryInt("select count(*) from task_properties where objgr=1000 and objid in (620,630)"), 0);
    const QString full = "The disk of the database folder " + DiskSpace::dataFolder() + " is full.";
    EXPECT_TRUE(shown().contains(full)) << shown().toStdString();

    open(folder);
    run(w->MenuImportDataMSProject2002, path);
    EXPECT_FALSE(shown().contains(full)) << shown().toStdString();
    // Work itself holds no tasks, so one object also shows that the new folder became current.
    EXPECT_EQ(objects(0, w->CurrentTFID).size(), 1);
    EXPECT_EQ(w->QueryInt("select count(*) from task_properties where objgr=1000 and objid in (620,630)"), 0);
}

TEST_F(ImportsWindow, RefusedProjectFilesWriteNothing)
{
    module(0);
    const int before = folders(0);
    const int tasks = w->QueryInt("select count(*) from task_tasks");
    const QString header = "Outline Number;Outline Level;Name;Predecessors";
    struct Case {
        QStringList lines;
        const char *message;
    };
    const Case cases[] = {
        {{header}, "Required columns: Outline Number; Outline Level; Name."},
        {{"Outline Number;Name", "1;A"}, "Required columns:"},
        {{header, "1;1;A", "1.1;1;B"}, "Line 3: the outline level \"1\""},
        {{header, "1;1;A", "2;1;B;\"2\""}, "Line 3: the predecessor \"2\""},
        {{header, "1;1;A", "2;1;\"B;"}, "begins on line 3 is never closed"},
        {{header, ";;", ""}, "no row to import"},
    };
    int k = 0;
    for (const Case &c : cases) {
        // Without this, a message from an earlier case could satisfy the check of a later one.
        TestEnv::resetBoxes();
        const QString path = dir.filePath(QStringLiteral("bad%1.csv").arg(++k));
        writeFile(path, c.lines);
        run(w->MenuImportDataMSProject2002, path);
        EXPECT_TRUE(shown().contains(QString::fromUtf8(c.message))) << shown().toStdString();
        EXPECT_EQ(folders(0), before);
        EXPECT_EQ(w->QueryInt("select count(*) from task_tasks"), tasks);
        EXPECT_EQ(w->CurrentTFID, folder);
    }
}

TEST_F(ImportsWindow, ClassifierBecomesObjectsAtTheLevelsOfTheirCodes)
{
    module(2);
    const QString path = dir.filePath("goods.txt");
    // The comment line belongs to the object above it, and its \x03 is stored as a line break. The
    // C++ escape ends there only because "s" is no hex digit; a text starting with a to f or a
    // digit would be drawn into it. "1.1." equals "1.1" and counts as a repeat, so Rolls is
    // dropped.
    writeFile(path, {QStringLiteral("§  классификатор:Goods:2006"), "1 Food; drinks", QStringLiteral("* Комментарий"),
                     QStringLiteral("(* first\x03second *)"), "1.1 Bread", "1.2 Milk", "1.1. Rolls", "x text",
                     "1a Bad", "2.5 Orphan"});
    run(w->MenuImportDataClassificator, path);

    ASSERT_NE(w->CurrentTFID, folder);
    EXPECT_EQ(w->QueryString("select tfname from task_folders where tfid='" + w->CurrentTFID + "'"), "Goods");
    const QString n = QStringLiteral("%1|%2|%3|0|0|").arg(w->StatusHandBeginID, kResultNone, kPriorityNormal);
    // Level and path come from the code, not from the parents present: 2.5 becomes 00002.00005. at
    // level 2 although no object 2 exists.
    EXPECT_EQ(objects(2, w->CurrentTFID),
              QStringList({"00001.|1|Food; drinks|-|-|" + n + "1|1|first^second", "00001.00001.|2|Bread|-|-|" + n + "0|1|",
                           "00001.00002.|2|Milk|-|-|" + n + "0|1|", "00002.00005.|2|Orphan|-|-|" + n + "0|1|"}))
        << objects(2, w->CurrentTFID).join('\n').toStdString();
    EXPECT_EQ(w->QueryInt("select count(*) from task_tasks where objgr<>2"), 0);
    const QString summary = shown();
    // The nine rows are all lines after the title, comment lines included.
    for (const char *line : {"Rows read: 9", "Objects written: 4", "earlier line too, skipped: 1", "30 levels), skipped: 1"})
        EXPECT_TRUE(summary.contains(QString::fromUtf8(line))) << line << "\n" << summary.toStdString();
}

TEST_F(ImportsWindow, WrongClassifierTitleIsToldAndWritesNothing)
{
    module(1);
    const int before = folders(1);
    const QString path = dir.filePath("people.txt");
    // Compared with the accepted title, the first has a capital letter in the keyword and nothing
    // after the last colon; the second lacks the last colon.
    for (const QString &title : {QStringLiteral("§  Классификатор:People:"), QStringLiteral("§  классификатор:People")}) {
        TestEnv::resetBoxes();
        writeFile(path, {title, "1 Staff"});
        run(w->MenuImportDataClassificator, path);
        EXPECT_TRUE(shown().contains("is not a classifier")) << shown().toStdString();
        EXPECT_EQ(folders(1), before);
        EXPECT_EQ(w->CurrentTFID, folder);
    }
}

TEST_F(ImportsWindow, ClassifierIsOfferedInObjectModulesOnOrdinaryFolders)
{
    module(1);
    EXPECT_TRUE(w->MenuImportDataClassificator->isEnabled());
    EXPECT_FALSE(w->MenuImportDataMSProject2002->isEnabled()) << "the MS Project import is for tasks alone";
    // This path lies under 00001.00001., whereas the Work folder lies under 00001.00002. The tree
    // is loaded again so that open() finds the new node.
    const QString filter = addFolder(1, "00001.00001.00004.");
    w->LoadTFTree();
    open(filter);
    ASSERT_EQ(w->CurrentTFID, filter);
    EXPECT_FALSE(w->MenuImportDataClassificator->isEnabled()) << "a filter folder";
    open(folder);
    w->HidePageMenus(true);
    EXPECT_FALSE(w->MenuImportDataClassificator->isEnabled());
    EXPECT_FALSE(w->MenuImportDataClassificator->isVisible());
    w->SetModuleMenus(1);
    EXPECT_TRUE(w->MenuImportDataClassificator->isVisible());
    // Its caption and hint are its own line, not the database rename's.
    int texts = 0;
    for (const TLangMapEntry &e : LangTextMap())
        if (e.control == QLatin1String("MenuImportDataClassificator")) {
            EXPECT_EQ(e.line, 1343);
            ++texts;
        }
    // The loop alone would also pass with no entry at all, so the count makes sure that both texts
    // are mapped.
    EXPECT_EQ(texts, 2);
}

} // namespace
