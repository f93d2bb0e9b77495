// The main window's list statement as its callers run it: the network update of the main timer finds other
// users' changes, and a filter that cannot run is reported once.
#include "DbSession.h"
#include "ListFixture.h"
#include "Mainunit.h"
#include "SqlText.h"
#include "TestEnv.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <gtest/gtest.h>

using namespace ListFixture;

namespace {
class ListWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::resetBoxes();
        w = std::make_unique<TFormMain>();
        w->Session = ListFixture::session();
        w->LangStrings = TestEnv::numberedTexts();
        w->CurrentObjectGR = 0;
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
    EXPECT_TRUE(w->BuildTskListSQL(QString(), false, false, QString())
                    .endsWith(" and tf.tftypeid=tft.typeid "
                              "and (tskstatusid='" + kDone + "') and tskdeleted=0 and tft.typegroup=1 order by tsktfpath, tskpath"));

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
