// The main window's list statement as its callers run it: the network update of the main timer finds other
// users' changes, and a filter that cannot run is reported once.
#include "AdminRecord.h"
#include "DateText.h"
#include "DbSession.h"
#include "FolderTreeRows.h"
#include "ListFixture.h"
#include "Mainunit.h"
#include "SqlText.h"
#include "LocaleProvider.h"
#include "MainWindowFixture.h"
#include "ProgramDir.h"
#include "TestEnv.h"
#include "TskListView.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QStyle>
#include <gtest/gtest.h>

using namespace ListFixture;

namespace {
class ListWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::resetBoxes();
        w = MainWindowFixture::make(ListFixture::session());
        w->StatusExecutionID = kExec;
        w->StatusDoneID = kDone;
        w->StatusRemittedID = kRemitted;
        w->StatusCancelledID = kCancelled;
    }
    void TearDown() override { w.reset(); }
    std::unique_ptr<TFormMain> w;
};
} // namespace

TEST_F(ListWindowTest, NetworkUpdateAsksOnlyForOtherUsersChanges)
{
    w->CurrentTFID = kA;
    w->CurrentTFPath = kPathA;
    w->TskListStamp = "20261215000000";
    w->CurrentUID = 1; // the deleted row was last written by user 2
    w->TimerNetworkUpdateTimer();
    ASSERT_EQ(TestEnv::boxes().shown.size(), 1);
    EXPECT_EQ(TestEnv::boxes().shown[0].text, "L261");

    TestEnv::resetBoxes();
    w->CurrentUID = 2;
    w->TimerNetworkUpdateTimer();
    EXPECT_TRUE(TestEnv::boxes().shown.isEmpty());
    EXPECT_EQ(w->TimerPauseDepth, 0);

    // The catalogs page with a catalog of the tasks chosen keeps CurrentObjectGR 0: no object module is shown.
    w->CurrentUID = 1;
    w->CurrentObjectGR = 0;
    w->CurrentTFID = kA;
    w->CurrentTFPath = kPathA;
    w->TskListStamp = "20261215000000";
    w->NotebookMain->setCurrentWidget(w->NotebookPageProperties);
    w->TimerNetworkUpdateTimer();
    EXPECT_TRUE(TestEnv::boxes().shown.isEmpty());
}

TEST_F(ListWindowTest, FilterFolderListsItsExpressionAndAFaultyOneIsReportedOnce)
{
    w->CurrentTFID = kF;
    w->CurrentTFPath = "00001.00001.00001.";
    // As the folder panel shows a folder: without the change handlers.
    const QSignalBlocker blockName(w->eTFName), blockFilter(w->eTFFilter);
    w->eTFName->setText("Mine");
    w->eTFFilter->setPlainText("tskstatusid=stDone");
    // The user's folders follow the expression, by folder id as they are when the list is built.
    const QString folders = FolderTree::userTaskFolders(*w->Session, w->CurrentScope());
    ASSERT_TRUE(folders.startsWith("concat(ttsk.tfid) IN (")) << folders.toStdString();
    const QString rights = '(' + folders + ')';
    const QString sql = w->BuildTskListSQL(QString(), false, false, QString());
    EXPECT_TRUE(sql.endsWith(" and tf.tftypeid=tft.typeid and (tskstatusid='" + kDone + "') and " + rights +
                             " and tskdeleted=0 and tft.typegroup=1 order by tsktfpath, tskpath"))
        << sql.toStdString();

    TestEnv::trace().clear();
    w->eTFFilter->setPlainText("1=1) or (1=1");
    EXPECT_EQ(w->BuildTskListSQL(QString(), false, false, QString()), "");
    EXPECT_EQ(w->BuildTskListSQL(QString(), false, false, QString()), "");
    ASSERT_EQ(TestEnv::boxes().shown.size(), 1);
    EXPECT_EQ(TestEnv::boxes().shown[0].text, "L1415");
    // The statement failing on the server is reported the same way, once per expression.
    w->eTFFilter->setPlainText("tskname=");
    EXPECT_FALSE(w->BuildTskListSQL(QString(), false, false, QString()).isEmpty());
    w->TskListFilterFailed("the statement failed");
    w->TskListFilterFailed("the statement failed");
    EXPECT_EQ(TestEnv::boxes().shown.size(), 2);
    // A word the condition fence refuses is named in the message.
    w->eTFFilter->setPlainText("sleep(3)=0");
    EXPECT_EQ(w->BuildTskListSQL(QString(), false, false, QString()), "");
    ASSERT_EQ(TestEnv::boxes().shown.size(), 3);
    EXPECT_EQ(TestEnv::boxes().shown[2].text, "L1415\nL2823");

    // A caller's type condition that is no list of type ids is refused and traced, without a message.
    w->CurrentTFID = kA;
    w->CurrentTFPath = kPathA;
    TestEnv::resetBoxes();
    EXPECT_EQ(w->BuildTskListSQL(QString(), false, true, " and (1=1)"), "");
    EXPECT_TRUE(TestEnv::boxes().shown.isEmpty());
}

TEST_F(ListWindowTest, QuotedListAndDurationUnits)
{
    EXPECT_EQ(w->QueryQuotedList("select tskid from task_tasks where objgr=0 and tskname like 'a%' order by tskid"),
              "'" + tsk(1) + "'");
    EXPECT_EQ(w->QueryQuotedList("select tskid from task_tasks where 1=0"), "");
    EXPECT_EQ(w->MakeDurUnitsSQL(1), ",1,1,1,1");
    EXPECT_EQ(w->MakeDurUnitsSQL(0), ",1,1,1,1"); // the default calendar gives new durations in hours
}

TEST_F(ListWindowTest, EscapedTextsAreStoredAsTyped)
{
    const QString texts[] = {"", "it's C:\\dir", "a\r\nb", "lone\nline", "lone\rcr", "50% of a_b", "say \"hi\"",
                             "\\'; drop table task_tasks; -- ", QString::fromUtf8("Жук\x1a")};
    for (const QString &t : texts) {
        EXPECT_EQ(w->QueryString("select '" + TFormMain::EscapeSQLText(t) + "'"), t) << t.toStdString();
        EXPECT_EQ(TFormMain::EscapeSQLText(t), SqlText::escape(t)); // one escaping rule
    }
    EXPECT_EQ(TFormMain::EscapeSQLText("a'b\\c\r\n"), "a\\'b\\\\c\\r\\n");
}

// The column record of a new installation, applied as a module switch applies it: the columns that hold the
// list's own data (stored path, folder id and path, status id, the analysis cells) stay hidden, and every date
// column is wide enough for the longest date of the locale in the list's font.
TEST_F(ListWindowTest, NewInstallationHidesTheDataColumnsAndShowsDatesWhole)
{
    TAdminSettings record;
    ASSERT_TRUE(AdminRecord::load(ProgramDir::file("vantrel.adm.default"), record));
    w->ColumnWidths = record.ColumnWidths;
    w->FormCreated = true;
    for (const QLocale &l : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedKingdom),
                             QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::Russian, QLocale::Russia)}) {
        SCOPED_TRACE(l.name().toStdString());
        LocaleProvider::setLocale(l);
        w->ApplyGroupLayout();
        TTskListView *list = w->ListViewTasks;
        for (int c : {3, 17, 18, 19, 20, 21, 22, 23, 28, 34, 35, 36})
            EXPECT_TRUE(list->isColumnHidden(c)) << c;
        for (int c : {0, 2, 4, 5, 6, 7, 8, 9, 37})
            EXPECT_FALSE(list->isColumnHidden(c)) << c;
        const QFontMetrics fm(list->font());
        const int margins = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
        for (int c = 6; c <= 9; ++c)
            for (const QString &date : LongestDisplayDates())
                EXPECT_LE(fm.horizontalAdvance(date) + margins, list->columnWidth(c)) << c << " " << date.toStdString();
    }
    LocaleProvider::setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
}
