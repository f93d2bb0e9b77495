// The MS Outlook 2002 exchange commands of the main window: the tasks and calendar files written from the
// object list byte for byte, files read into new folders, the refusals, and a round trip.
#include "../scheduling/TaskRows.h"
#include "DiskSpace.h"
#include "FolderFixture.h"
#include "LangFile.h"
#include "LocaleProvider.h"
#include "Mainunit.h"
#include "TestEnv.h"
#include "TskListView.h"
#include "Win1251.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <limits>

namespace {

using namespace TaskRows;

// Catalog entry ids that the fixture and tests store in tsktypeid, tskpriorityid, tskresultid and
// tsknextactionid, then compare as text with what an import wrote. In the files they show as words
// or fractions: the highest priority as High, the lowest as Low, the 25 result as 0.250.
const char *kTaskType = "20051101000200000001";
const char *kPriorityHighest = "20051101000300000001"; // first of nine
const char *kPriorityNormal = "20020707221114800004";  // fifth of nine
const char *kPriorityLowest = "20051101000300000009";  // last of nine
const char *kResultNone = "20020707232340300001";
const char *kResultComplete = "20020707232351760002";
const char *kResult25 = "20041104140932030036";
const char *kResult50 = "20020707232758700010";
const char *kNextAction = "20020707233414110001";

// Each test gets a fresh main window, an open folder "3. Clients" and its own temporary directory.
// A test seeds tasks with task(), reloads the task list if it exports, drives a menu command
// through run(), then checks the file with bytes(), the messages with texts(), or the stored rows
// with rows() and alarms().
class OutlookWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The expected files hold dates such as 05.03.2006 and a cost such as 1,5, so the locale
        // is fixed rather than left to the machine the test runs on.
        LocaleProvider::setLocale(QLocale(QLocale::Russian, QLocale::Russia));
        TestEnv::resetBoxes();
        w = std::make_unique<TFormMain>();
        w->Session = FolderFixture::newSchemaSession();
        // The expected headers are taken from these lines by index and the expected messages are
        // their English texts. A failed read here is fatal, so gtest does not run the test body.
        ASSERT_TRUE(Win1251::readLines(QStringLiteral(VANTREL_BIN_DIR "/vantrel.eng"), w->LangStrings));
        LangFile::prepare(w->LangStrings);
        w->CurrentObjectGR = 0;
        w->CurrentUID = 0;
        w->StatusExecutionID = kExecution;
        w->StatusDoneID = kDone;
        w->StatusRemittedID = kPostponed;
        w->StatusCancelledID = kCancelled;
        w->ExportPathAlign = 2;
        w->LoadModuleTypeLists();
        // The position decides the meaning: an unused first slot, then type, priority, status,
        // result and next action. Imported tasks whose file gives no such value are expected to
        // carry entries from here, such as kPriorityNormal or kResultNone.
        w->DefaultTypeIDs = {QString(), kTaskType, kPriorityNormal, w->StatusHandBeginID, kResultNone, kNextAction};
        // The last path segment gives the folder number seen in subjects: 00001.00002.00003.
        // becomes the "3." of "(3. Clients)". Changing this path or the name set below breaks the
        // expected subjects in nearly every test.
        folder = FolderFixture::addFolder(*w->Session, 0, "00001.00002.00003.");
        ASSERT_TRUE(w->Session->Exec("update task_folders set tfname='Clients' where tfid='" + folder + "'"));
        w->LoadTFTree();
        open(folder);
    }
    // The locale and the dialog responder outlive the window, so both are put back for tests that
    // run later in the same process.
    void TearDown() override
    {
        TestEnv::resetDialogs();
        LocaleProvider::setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    }
    // CurrentTFID has to be set first, because the node is selected from it and the change handler
    // is then called with that node. Clearing the boxes comes last, so texts() later holds only
    // what a command showed, not messages from opening the folder.
    void open(const QString &tfid)
    {
        w->CurrentTFID = tfid;
        w->SelectCurrentTFNode();
        w->TreeViewTaskFoldersChange(w->TreeViewTaskFolders->currentItem());
        TestEnv::resetBoxes();
    }
    // A task of the folder with the catalog entries the list joins.
    QString task(const QString &path, const QString &name, const QString &set = QString())
    {
        QString all = QStringLiteral("tsktfpath='00001.00002.00003.', tsktypeid='%1', tskpriorityid='%2', "
                                     "tskresultid='%3', tsknextactionid='%4'")
                          .arg(kTaskType, kPriorityNormal, kResultNone, kNextAction);
        // The extra assignments follow the defaults, so a column such as tskpriorityid may be
        // named twice. The tests count on the later value winning.
        if (!set.isEmpty())
            all += ", " + set;
        return add(*w->Session, folder, path, all, name);
    }
    // Runs a command whose file dialog answers with path (empty: cancelled).
    void run(QAction *command, const QString &path)
    {
        // The responder must be in place before the trigger, since the file dialog opens and is
        // answered while the command runs. It captures the path by value and rejects each dialog
        // that is not a file dialog.
        MsgDlg::setDialogResponder([path](QDialog *d) {
            auto *f = qobject_cast<QFileDialog *>(d);
            if (!f || path.isEmpty())
                return int(QDialog::Rejected);
            f->selectFile(path);
            return int(QDialog::Accepted);
        });
        // A fatal failure here leaves only this helper, not the calling test, which goes on to its
        // own checks with the command not run.
        ASSERT_TRUE(command->isEnabled()) << command->objectName().toStdString();
        command->trigger();
        // This drops the responder but keeps the recorded message boxes, which the tests read
        // after run() returns. Boxes of successive runs therefore add up unless resetBoxes() is
        // called between them.
        TestEnv::resetDialogs();
    }
    QByteArray bytes(const QString &path)
    {
        // The file is opened without text mode, so line ends are compared as stored. A file that
        // can't be opened gives an empty array, which fails the comparison with the expected
        // bytes.
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList texts()
    {
        QStringList out;
        for (const MsgDlg::Request &r : TestEnv::boxes().shown)
            out << r.text;
        return out;
    }
    // "name|pdateb|pdatee|fdatee|status|result|priority|pduration|comment" of the live tasks of a folder.
    QStringList rows(const QString &tfid)
    {
        QStringList out;
        TMySQLQuery q(w->Session->DBConnection);
        // concat_ws skips NULL arguments, so without ifnull an empty date would vanish and shift
        // the later parts. The "-" holds its place. Line breaks in a comment become ^ to keep one
        // task on one text line, and the zero-padded paths sort as text in numeric order.
        q.SQL << "select concat_ws('|', tskname, ifnull(tskpdateb,'-'), ifnull(tskptimeb,'-'), ifnull(tskpdatee,'-'), "
                 "ifnull(tskptimee,'-'), ifnull(tskfdatee,'-'), tskstatusid, tskresultid, tskpriorityid, "
                 "tskpduration + 0, replace(tskcomment, '\\r\\n', '^')) from task_tasks where tskdeleted=0 and tfid='" +
                     tfid + "' order by tskpath";
        w->Session->OpenQuery(q);
        q.Field.Index = 0;
        for (; !q.Eof; q.Next())
            out << q.Field.AsString();
        return out;
    }
    QStringList alarms(const QString &tfid)
    {
        QStringList out;
        TMySQLQuery q(w->Session->DBConnection);
        // The inner join gives one line for each alarm, so a task without alarms adds nothing, and
        // the tests can prove that no alarm was made by the size of the list. Deleted tasks are
        // not filtered out here, unlike in rows().
        q.SQL << "select concat_ws('|', t.tskname, a.taid, a.tadate, a.tatime, a.tamsg) from task_alarms a join task_tasks t "
                 "on t.objgr=a.objgr and t.tskid=a.tskid where t.tfid='" + tfid + "' order by t.tskpath";
        w->Session->OpenQuery(q);
        q.Field.Index = 0;
        for (; !q.Eof; q.Next())
            out << q.Field.AsString();
        return out;
    }
    // The lines are written in Windows-1251, the encoding the expected export files are also built
    // in.
    void writeFile(const QString &path, const QStringList &lines) { ASSERT_TRUE(Win1251::writeLines(path, lines)); }
    QString header(int line) { return w->LangStrings.value(line); }

    std::unique_ptr<TFormMain> w;
    QString folder;
    QTemporaryDir dir;
};

// Covers quoting, the collapsed child, the linked contact and the conversions. Planned work is 2
// units * 8 hours * 60 = 960 minutes; actual work is 0.333 * 60 = 19.98, cut to 19 and not
// multiplied by 8. The start time 09:30:45 loses its seconds, and having a time is what turns the
// reminder on: Next has a date only and gets False.
TEST_F(OutlookWindow, TasksFileIsWrittenByteForByte)
{
    const QString offer = task("00001.", "Offer \"A\"",
                               QStringLiteral("tskpdateb='2006-03-05', tskptimeb='09:30:45', tskpdatee='2006-03-10', "
                                              "tskfdatee='2006-03-09', tskstatusid='%1', tskresultid='%2', "
                                              "tskpriorityid='%3', tskpduration=2, tskpdurunitsmul=8, tskfduration=0.333, "
                                              "tskpcost=1.5, tskfcost=0, tskhaschildren=1, tskexpanded=0, "
                                              "tskcomment='Say \"hi\"\\r\\nthen'")
                                   .arg(kDone, kResultComplete, kPriorityHighest));
    // Its parent has tskexpanded=0, so the list doesn't show it and the export leaves it out. That
    // is why the summary counts 2 objects and not 3.
    task("00001.00001.", "Hidden child");
    task("00002.", "Next", QStringLiteral("tskpdateb='2006-04-01', tskstatusid='%1', tskresultid='%2', tskpriorityid='%3'")
                               .arg(kExecution, kResult25, kPriorityLowest));
    // A contact linked to the offer.
    const QString people = FolderFixture::addFolder(*w->Session, 1, "00001.00002.00001.");
    ASSERT_TRUE(w->Session->Exec("update task_folders set tfname='People' where tfid='" + people + "'"));
    // The contact lives in object group 1 with path 00004. in folder 00001.00002.00001., which the
    // file shows as "Ivanov (4./1. People/...". The link row inserted next ties the offer in group
    // 0 to it.
    ASSERT_TRUE(w->Session->Exec("insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tskname,tsktypeid,tskdeleted,"
                                 "tsklevel) values (1,'" + people + "','C1','00004.','00001.00002.00001.','Ivanov',"
                                 "'20000525020707192001',0,1)"));
    ASSERT_TRUE(w->Session->Exec("insert into task_plink (objgr,tfid,tskid,pobjgr,ptfid,ptskid,pldeleted) values (0,'" +
                                 folder + "','" + offer + "',1,'" + people + "','C1',0)"));
    // The export works from the loaded list, so the rows and the link must be in the database
    // before this reload.
    w->LoadTskList();
    const QString path = dir.filePath("tasks.csv");
    run(w->MenuExportDataTaskMSOutlook2002, path);

    const QStringList expected{
        header(1242),
        "\"01. Offer \"\"A\"\" (3. Clients)\",\"05.03.2006\",\"10.03.2006\",\"True\",\"05.03.2006\",\"09:30:00\","
        "\"09.03.2006\",\"1.000\",\"960\",\"19\",\"High\",,\"Say \"\"hi\"\"\r\nthen\",\"3. Clients\","
        "\"Ivanov (4./1. People/Контакты)\",,\"Обычная\",,,\"Completed\",\"1,5/0\",\"Ложь\"",
        "\"02. Next (3. Clients)\",\"01.04.2006\",,\"False\",,,,\"0.250\",\"60\",\"0\",\"Low\",,\"\",\"3. Clients\",,,"
        "\"Обычная\",,,\"In Progress\",\"0/0\",\"Ложь\"",
    };
    EXPECT_EQ(bytes(path), Win1251::joinLines(expected));
    EXPECT_TRUE(texts().join('\n').contains("Objects written to the file: 2")) << texts().join('\n').toStdString();
}

// Three cases of missing ends: Meet has a start only, so its end repeats the start date and time;
// Till keeps its own end; the third has no start, so it keeps just the end date and gets no
// reminder. The Ω has no place in Windows-1251, is written as ? and must be reported.
TEST_F(OutlookWindow, CalendarFileIsWrittenByteForByte)
{
    task("00001.", "Meet", "tskpdateb='2006-03-05', tskptimeb='09:30:45', tskcomment='a, b'");
    task("00002.", "Till", "tskpdateb='2006-03-05', tskptimeb='08:00:00', tskpdatee='2006-03-06', tskptimee='10:15:00'");
    task("00003.", "Ω sign", "tskpdatee='2006-03-07'");
    w->LoadTskList();
    const QString path = dir.filePath("calendar.csv");
    run(w->MenuExportDataTaskMSOutlook2002Calendar, path);
    const QStringList expected{
        header(1252),
        "\"01. Meet (3. Clients)\",\"05.03.2006\",\"09:30:00\",\"05.03.2006\",\"09:30:00\",\"Ложь\",\"True\","
        "\"05.03.2006\",\"09:30:00\",,,,,\"2\",\"Normal\",\"3. Clients\",,\"a, b\",\"Обычный\",,,\"Ложь\"",
        "\"02. Till (3. Clients)\",\"05.03.2006\",\"08:00:00\",\"06.03.2006\",\"10:15:00\",\"Ложь\",\"True\","
        "\"05.03.2006\",\"08:00:00\",,,,,\"2\",\"Normal\",\"3. Clients\",,\"\",\"Обычный\",,,\"Ложь\"",
        "\"03. ? sign (3. Clients)\",,,\"07.03.2006\",,\"Ложь\",\"False\",,,,,,,\"2\",\"Normal\",\"3. Clients\",,\"\","
        "\"Обычный\",,,\"Ложь\"",
    };
    EXPECT_EQ(bytes(path), Win1251::joinLines(expected));
    EXPECT_TRUE(texts().join('\n').contains("Windows-1251")) << "the replaced character is told";
}

// Each row tests another mapping: 90 minutes become 1.5 hours, a fraction of 1.000 without a
// status means done, 0.500 means in execution, and Deferred wins over the fraction 0.57. The
// folder takes the file name without its extension and becomes the current one.
TEST_F(OutlookWindow, TasksFileBecomesANewFolder)
{
    const QString path = dir.filePath("Plan 2003.csv");
    const QString row = "\"%1\",\"%2\",\"%3\",\"%4\",\"%5\",\"%6\",\"%7\",\"%8\",\"%9\",\"%10\",\"%11\",,\"%12\",,,,,,,\"%13\",,";
    // Fills the template by searching for the placeholder with both quotes, so "%1" can't match
    // the start of "%10". An empty value removes the quotes too and leaves a bare empty field.
    // Values go in unescaped, which is why the note is passed with its quote already doubled.
    auto line = [&](std::initializer_list<QString> v) {
        QString s = row;
        int i = 1;
        for (const QString &x : v)
            s.replace(QStringLiteral("\"%%1\"").arg(i++), x.isEmpty() ? QString() : "\"" + x + "\"");
        return s;
    };
    // The all-empty row counts as read but is skipped for want of a subject. Half has an
    // unreadable start date and a reminder without a date, so one date is left empty and one alarm
    // is not made. Fresh has a reminder date but the flag False, so it gets no alarm and no
    // complaint. Multi spans two physical lines yet counts as one row, giving 5 read and 4
    // written.
    writeFile(path, {header(1242),
                     line({"Done one", "05.03.2006", "10.03.2006", "True", "04.03.2006", "9:30", "09.03.2006", "1.000",
                           "90", "0", "High", "note\"\"s", ""}),
                     line({"", "", "", "", "", "", "", "", "", "", "", "", ""}),
                     line({"Half", "bad date", "", "True", "", "10:00", "", "0.57", "120", "", "Low", "", "Deferred"}),
                     line({"Fresh", "", "", "False", "01.01.2006", "10:00", "", "0.000", "", "", "Normal", "", ""}),
                     "\"Multi\",,,,,,,\"0.500\",,,,,\"line one", "line two\",,,,,,,,,"});
    run(w->MenuImportDataMSOutlook2002, path);
    // 57 % rounded (0.57 * 100 is 56.99...): the entry of 57 when the catalog has one.
    QString result57 = w->QueryString("select typeid from task_types where objgr=0 and typegroup=5 and typedeleted=0 "
                                      "and typename='57%'");
    // Without this check, a catalog lacking the 57% entry would put an empty id into the expected
    // row and blur what the test proves.
    ASSERT_FALSE(result57.isEmpty());

    QTreeWidgetItem *node = w->TreeViewTaskFolders->currentItem();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->text(0), "Plan 2003");
    EXPECT_NE(w->CurrentTFID, folder);
    EXPECT_EQ(w->QueryString("select tfname from task_folders where tfid='" + w->CurrentTFID + "'"), "Plan 2003");
    EXPECT_EQ(rows(w->CurrentTFID),
              QStringList({QStringLiteral("Done one|2006-03-05|-|2006-03-10|-|2006-03-09|%1|%2|%3|1.5|note\"s")
                               .arg(kDone, kResultComplete, kPriorityHighest),
                           QStringLiteral("Half|-|-|-|-|-|%1|%2|%3|2|").arg(kPostponed, result57, kPriorityLowest),
                           QStringLiteral("Fresh|-|-|-|-|-|%1|%2|%3|0|").arg(w->StatusAutoBeginID, kResultNone, kPriorityNormal),
                           QStringLiteral("Multi|-|-|-|-|-|%1|%2|%3|0|line one^line two")
                               .arg(kExecution, kResult50, kPriorityNormal)}))
        << rows(w->CurrentTFID).join('\n').toStdString();
    // Only the first row has both the flag and a readable reminder date. Its time 9:30 is stored
    // as 09:30:00, and the message is the task name.
    EXPECT_EQ(alarms(w->CurrentTFID), QStringList({"Done one|0|2006-03-04|09:30:00|Done one"}));
    const QString summary = texts().join('\n');
    EXPECT_TRUE(summary.contains("Rows read: 5")) << summary.toStdString();
    EXPECT_TRUE(summary.contains("Tasks written: 4")) << summary.toStdString();
    EXPECT_TRUE(summary.contains("Rows without a subject, skipped: 1")) << summary.toStdString();
    EXPECT_TRUE(summary.contains("Dates that could not be read, left empty: 1")) << summary.toStdString();
    EXPECT_TRUE(summary.contains("no alarm made: 1")) << summary.toStdString();
    ASSERT_GT(w->ListViewTasks->topLevelItemCount(), 0);
    // After the import the new folder's list is loaded with its first task selected.
    EXPECT_EQ(w->ListViewTasks->currentItem(), w->ListViewTasks->topLevelItem(0));
}

TEST_F(OutlookWindow, RefusedFilesMakeNoFolder)
{
    // Deleted folders are counted as well, so even a folder made and then marked deleted would
    // show as a change. A refusal has to come before any folder is created.
    const int folders = w->QueryInt("select count(*) from task_folders where objgr=0");
    struct Case {
        QStringList lines;
        const char *message;
    };
    const Case cases[] = {
        {{header(1242)}, "Required columns: \"Subject\""},
        {{"\"Notes\",\"Status\"", "\"a\",\"b\""}, "Required columns: \"Subject\""},
        {{header(1242), "\"Fine\",,", "\"Open quote,,,", "\"Other\",,"}, "begins on line 3 is never closed"},
    };
    int k = 0;
    for (const Case &c : cases) {
        // Without clearing, a message from an earlier case could satisfy the check of a later one.
        TestEnv::resetBoxes();
        const QString path = dir.filePath(QStringLiteral("bad%1.csv").arg(++k));
        writeFile(path, c.lines);
        run(w->MenuImportDataMSOutlook2002, path);
        EXPECT_TRUE(texts().join('\n').contains(c.message)) << texts().join('\n').toStdString();
        EXPECT_EQ(w->QueryInt("select count(*) from task_folders where objgr=0"), folders);
        EXPECT_EQ(w->CurrentTFID, folder);
    }
}

// A file whose rows give no task leaves no folder behind: the folder made for it goes, its parent is current.
TEST_F(OutlookWindow, AnImportThatWritesNothingLeavesNoFolder)
{
    // Here only live folders are counted, unlike in the refusal test, since this file is accepted
    // and a folder may be made and then removed again.
    const int folders = w->QueryInt("select count(*) from task_folders where objgr=0 and tfdeleted=0");
    const QString path = dir.filePath("Empty.csv");
    // The row has a start date but no subject, so it passes the header check and still yields no
    // task.
    writeFile(path, {header(1242), ",\"05.03.2006\",,,,,,,,,,,,,,,,,,,,"});
    run(w->MenuImportDataMSOutlook2002, path);
    EXPECT_EQ(w->QueryInt("select count(*) from task_folders where objgr=0 and tfdeleted=0"), folders);
    EXPECT_EQ(w->CurrentTFID, folder);
    EXPECT_EQ(w->TreeViewTaskFolders->currentItem()->text(0), "Clients");
    EXPECT_TRUE(texts().join('\n').contains("Tasks written: 0")) << texts().join('\n').toStdString();
}

// The import makes its own folder and opens it, so rows(w->CurrentTFID) reads the copies and not
// the originals. The whole subject, number and folder included, becomes the new name. Plain had no
// end date and returns with its start date as the end, while Meet's start time comes back as both
// a start time and an alarm.
TEST_F(OutlookWindow, CalendarRoundTripKeepsNamesDatesTimesAndReminders)
{
    task("00001.", "Meet", QStringLiteral("tskpdateb='2006-03-05', tskptimeb='09:30:00', tskpdatee='2006-03-05', "
                                          "tskptimee='11:00:00', tskpriorityid='%1', tskcomment='one\\r\\ntwo'")
                               .arg(kPriorityLowest));
    task("00002.", "Plain", "tskpdateb='2006-03-06'");
    w->LoadTskList();
    const QString path = dir.filePath("Round.csv");
    run(w->MenuExportDataTaskMSOutlook2002Calendar, path);
    run(w->MenuImportDataMSOutlook2002Calendar, path);
    EXPECT_EQ(rows(w->CurrentTFID),
              QStringList({QStringLiteral("01. Meet (3. Clients)|2006-03-05|09:30:00|2006-03-05|11:00:00|-|%1|%2|%3|0|one^two")
                               .arg(w->StatusHandBeginID, kResultNone, kPriorityLowest),
                           QStringLiteral("02. Plain (3. Clients)|2006-03-06|-|2006-03-06|-|-|%1|%2|%3|0|")
                               .arg(w->StatusHandBeginID, kResultNone, kPriorityNormal)}));
    EXPECT_EQ(alarms(w->CurrentTFID), QStringList({"01. Meet (3. Clients)|0|2006-03-05|09:30:00|01. Meet (3. Clients)"}));
}

// Planned work passes through minutes: 1.5 hours are written as 90 and read back as 1.5. Neither
// task has a start time, so no reminder is involved.
TEST_F(OutlookWindow, TasksRoundTripKeepsNamesDatesStatusesAndResults)
{
    task("00001.", "Run", QStringLiteral("tskpdateb='2006-03-05', tskpdatee='2006-03-08', tskstatusid='%1', "
                                         "tskresultid='%2', tskpduration=1.5").arg(kExecution, kResult50));
    task("00002.", "Done", QStringLiteral("tskstatusid='%1', tskresultid='%2'").arg(kDone, kResultComplete));
    w->LoadTskList();
    const QString path = dir.filePath("Round.csv");
    run(w->MenuExportDataTaskMSOutlook2002, path);
    run(w->MenuImportDataMSOutlook2002, path);
    EXPECT_EQ(rows(w->CurrentTFID),
              QStringList({QStringLiteral("01. Run (3. Clients)|2006-03-05|-|2006-03-08|-|-|%1|%2|%3|1.5|")
                               .arg(kExecution, kResult50, kPriorityNormal),
                           QStringLiteral("02. Done (3. Clients)|-|-|-|-|-|%1|%2|%3|1|")
                               .arg(kDone, kResultComplete, kPriorityNormal)}))
        << rows(w->CurrentTFID).join('\n').toStdString();
}

TEST_F(OutlookWindow, UpdateFollowsTheStatusRanksAndAsks)
{
    // exported row status -> stored status: row done beats execution; row execution loses to cancelled; equal
    // ranks ask when a value differs and are quiet when none does.
    const QString up = task("00001.", "Up", QStringLiteral("tskstatusid='%1', tskresultid='%2'").arg(kExecution, kResult50));
    const QString low = task("00002.", "Low", QStringLiteral("tskstatusid='%1', tskpcost=7").arg(kCancelled));
    const QString same = task("00003.", "Same", QStringLiteral("tskstatusid='%1', tskpduration=8").arg(kExecution));
    const QString asked = task("00004.", "Asked", QStringLiteral("tskstatusid='%1'").arg(kExecution));
    // A file row that points at a deleted task must neither revive it nor be added as a new one;
    // it is only counted as skipped.
    const QString gone = task("00005.", "Gone", QStringLiteral("tskdeleted=1"));
    const QString path = dir.filePath("Back.csv");
    // The fields filled in are subject, fraction complete, work in minutes, status and the costs
    // as planned/actual, so "2/3" should store a planned cost of 2 and an actual cost of 3.
    const QString row = "\"%1\",,,\"False\",,,,\"%2\",\"%3\",\"0\",\"Normal\",,\"\",,,,,,,\"%4\",\"%5\",";
    // Rows find their task by the numbers in the subject, not by the name: "04. Renamed (3.
    // Clients)" still reaches the task at path 00004. named Asked. "New one" has no numbers, so it
    // becomes a new task.
    writeFile(path, {header(1242),
                     row.arg("01. Up (3. Clients)", "1.000", "120", "Completed", "2/3"),
                     row.arg("02. Low (3. Clients)", "0.500", "60", "In Progress", "1/1"),
                     row.arg("03. Same (3. Clients)", "0.000", "480", "In Progress", ""),
                     row.arg("04. Renamed (3. Clients)", "0.000", "60", "In Progress", ""),
                     row.arg("05. Gone (3. Clients)", "0.000", "60", "In Progress", ""),
                     row.arg("New one", "0.000", "60", "Not Started", "")});
    // With a multiplier of 1 a planned duration is in hours, so the 8 of Same equals the file's
    // 480 minutes. It has to run before the command compares them.
    ASSERT_TRUE(w->Session->Exec("update task_tasks set tskpdurunitsmul=1 where tfid='" + folder + "'"));
    // One answer is queued because just one question is expected, the one about the changed name.
    TestEnv::boxes().answers = {MsgDlg::Yes};
    run(w->MenuSynhronizeMSOutlook2002, path);

    const QStringList questions = texts().filter("Update from MS Outlook?");
    EXPECT_EQ(questions, QStringList({"MS Outlook: Renamed <> 'Vantrel': Asked. Update from MS Outlook?\nDiffers: name."}))
        << texts().join('\n').toStdString();
    const auto get = [&](const QString &id, const char *col) { return TaskRows::get(*w->Session, id, col); };
    EXPECT_EQ(get(up, "tskstatusid"), kDone);
    EXPECT_EQ(get(up, "tskresultid"), kResultComplete);
    EXPECT_EQ(get(up, "tskpduration"), "2");
    EXPECT_EQ(get(up, "tskpcost"), "2");
    EXPECT_EQ(get(up, "tskfcost"), "3");
    // The user id written is CurrentUID, which SetUp made 0.
    EXPECT_EQ(get(up, "tsklmuid"), "0");
    EXPECT_NE(get(up, "tsklastmodifyed"), "20050101000000") << "an updated task gets a new stamp";
    EXPECT_EQ(get(low, "tskstatusid"), kCancelled);
    EXPECT_EQ(get(low, "tskpcost"), "7");
    EXPECT_EQ(get(same, "tsklastmodifyed"), "20050101000000") << "8 hours equal 480 minutes: nothing asked or written";
    EXPECT_EQ(get(asked, "tskname"), "Renamed");
    EXPECT_EQ(get(asked, "tskpduration"), "1");
    EXPECT_EQ(get(gone, "tskdeleted"), "1");
    // New tasks go to a folder of their own, which is current after the command, so this list
    // doesn't include the updated tasks of Clients.
    EXPECT_EQ(rows(w->CurrentTFID).size(), 1) << "only the row that names no task is new";
    EXPECT_TRUE(rows(w->CurrentTFID).value(0).startsWith("New one|"));
    const QString summary = texts().join('\n');
    // The two are Up, which the higher status rank updates without asking, and Asked, which the
    // Yes answer updates.
    EXPECT_TRUE(summary.contains("Tasks updated: 2")) << summary.toStdString();
    EXPECT_TRUE(summary.contains("status ranks above the file's: 1")) << summary.toStdString();
    EXPECT_TRUE(summary.contains("Rows of deleted tasks, skipped: 1")) << summary.toStdString();
}

// A disk full below the reserve refuses the update before its first write: no task changed, no folder left
// for the new tasks, and the full disk told.
TEST_F(OutlookWindow, UpdateRefusedByAFullDiskLeavesNoEmptyFolderAndSaysSo)
{
    const QString up = task("00001.", "Up", QStringLiteral("tskstatusid='%1'").arg(kExecution));
    const QString path = dir.filePath("Back.csv");
    const QString row = "\"%1\",,,\"False\",,,,\"%2\",\"%3\",\"0\",\"Normal\",,\"\",,,,,,,\"%4\",\"\",";
    // One row would update an existing task and the other would add a new one, so both ways of
    // writing are covered by the refusal.
    writeFile(path, {header(1242), row.arg("01. Up (3. Clients)", "1.000", "120", "Completed"),
                     row.arg("New one", "0.000", "60", "Not Started")});
    const auto liveFolders = [&] { return w->Session->QueryInt("select count(*) from task_folders where tfdeleted=0"); };
    const int before = liveFolders();
    // The test needs a real measurement of free space; a negative result stops it before the
    // reserve is changed.
    ASSERT_GE(DiskSpace::freeBytes(DiskSpace::dataFolder()), 0);
    // A reserve of about 2.3 * 10^18 bytes is more than a real disk has free, so the disk counts
    // as full without being filled.
    DiskSpace::setReserve(std::numeric_limits<qint64>::max() / 4);
    run(w->MenuSynhronizeMSOutlook2002, path);
    // The reserve is not part of the window and would stay in force for later tests, so it is put
    // back before the checks.
    DiskSpace::setReserve(-1);
    EXPECT_FALSE(DiskSpace::takeFull()) << "the window took the full disk to tell it";
    EXPECT_EQ(liveFolders(), before);
    EXPECT_EQ(TaskRows::get(*w->Session, up, "tskstatusid"), kExecution);
    const QString summary = texts().join('\n');
    EXPECT_TRUE(summary.contains("Tasks written: 0") && summary.contains("The disk of the database folder"))
        << summary.toStdString();
}

// ParseOutlookSubject is static, so no window or database is needed. A subject that fits gives
// "task number|folder number|name%fname%folder name"; one that doesn't gives an empty string.
TEST(OutlookSubject, SplitsTaskNumberNameAndFolder)
{
    struct Case {
        const char *subject;
        const char *expected;
    };
    // Numbers without a final dot get one, so 1 becomes "1." and 3.1 becomes "3.1.", while leading
    // zeros stay. Only the last brackets name the folder, which keeps "(draft)" in the name. The
    // refused subjects lack the folder number, the task number or a bracket, or have a letter in
    // the number.
    const Case cases[] = {
        {"01.12. Offer (3. Clients)", "01.12.|3.|Offer%fname%Clients"},
        {"1 Plan (draft) (3.1 Work)", "1.|3.1.|Plan (draft)%fname%Work"},
        {"2. Note ( Clients)", ""},
        {"Offer (3. Clients)", ""},
        {"2. Offer (3. Clients", ""},
        {"2.x Offer (3. Clients)", ""},
        {"2. Offer 3. Clients)", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TFormMain::ParseOutlookSubject(QString::fromUtf8(c.subject)), QString::fromUtf8(c.expected)) << c.subject;
}

} // namespace
