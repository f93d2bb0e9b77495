// The first-start wizard's questions when the embedded database is not there: giving up, searching again,
// and the manual entry of an account on a network server.
#include "ClientConnect.h"
#include "DbSession.h"
#include "Dbsqlwork2unit.h"
#include "FirstStartForm.h"
#include "Mainunit.h"
#include "MsgDlg.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

namespace {
class WizardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::resetBoxes();
        ClientConnect::setDefaultPort(TestEnv::networkPort()); // the network server the run was given
        w = std::make_unique<TFormMain>();
        // This program's own server: the database the wizard looks for is taken away.
        w->ExecSQL("DROP DATABASE IF EXISTS vantrelpe");
        w->LangStrings = TestEnv::numberedTexts();
        w->ProbeAttemptPauseMs = 0;
        w->ProgramFirstStart = 1;
        w->HostName = "keep";
        w->DBName = "keep";
        w->FirstStartDefaultUser = "nobody_here";
        w->FirstStartDefaultPassword = "s3cret";
        TestEnv::resetBoxes();
    }
    void TearDown() override { MsgDlg::setInputResponder(nullptr); }
    void answer(std::initializer_list<int> a) { TestEnv::boxes().answers.assign(a); }
    QStringList shown()
    {
        return TestEnv::shownBoxes();
    }
    std::unique_ptr<TFormMain> w;
};
using MsgDlg::No;
using MsgDlg::Ok;
using MsgDlg::Yes;
} // namespace

TEST_F(WizardTest, NoToBothQuestionsGivesUpAndKeepsTheSettings)
{
    answer({No, No, Ok, Ok});
    EXPECT_FALSE(w->FirstStartWizard());
    EXPECT_EQ(shown(), QStringList({"L864/L186", "L872/L866", "L873/L866", "L892/L866"}));
    EXPECT_EQ(w->HostName, "keep");
    EXPECT_EQ(w->DBName, "keep");
    EXPECT_EQ(w->ProgramFirstStart, 1);
    EXPECT_EQ(w->FirstStartLog, nullptr);
}

// The window built ahead while the server starts is made whole but not shown; the wizard takes it only for its
// own caption, and runs with it as with a new one.
TEST_F(WizardTest, WindowBuiltAheadIsHiddenAndTakenOnceForItsCaption)
{
    TFirstStartForm::prepare("L865");
    auto first = TFirstStartForm::take("L865");
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->testAttribute(Qt::WA_WState_Created));
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(first->LineCount(), 0);
    auto again = TFirstStartForm::take("L865");
    EXPECT_NE(again.get(), first.get());
    EXPECT_FALSE(again->testAttribute(Qt::WA_WState_Created)); // a new one
    first.reset();

    TFirstStartForm::prepare("another caption");
    auto other = TFirstStartForm::take("L865");
    EXPECT_EQ(other->windowTitle(), "L865");
    EXPECT_FALSE(other->testAttribute(Qt::WA_WState_Created));
    other.reset();

    TFirstStartForm::prepare("L865");
    answer({No, No, Ok, Ok});
    EXPECT_FALSE(w->FirstStartWizard());
    EXPECT_EQ(shown(), QStringList({"L864/L186", "L872/L866", "L873/L866", "L892/L866"}));
    EXPECT_EQ(w->FirstStartLog, nullptr);
    EXPECT_FALSE(TFirstStartForm::take("L865")->testAttribute(Qt::WA_WState_Created)); // the wizard took it
}

TEST_F(WizardTest, SearchAgainThenEachQuestionInTurn)
{
    answer({Yes, No, Yes, Yes, Yes, No, Ok, Ok});
    EXPECT_FALSE(w->FirstStartWizard());
    EXPECT_EQ(shown(), QStringList({"L864/L186", "L864/L186", "L872/L866", "L874/L866", "L876/L866", "L878/L866",
                                    "L879/L866", "L892/L866"}));
}

TEST_F(WizardTest, ManualEntryFindsTheAccountOnTheNetworkServer)
{
    if (qEnvironmentVariableIsEmpty("VANTREL_TEST_NETWORK"))
        GTEST_SKIP() << "no network server";
    QStringList prompts;
    MsgDlg::setInputResponder([&](const QString &caption, const QString &prompt, QString &value) {
        prompts << caption + "/" + prompt + "=" + value;
        if (prompt == "L888")
            value = "mysql";
        else if (prompt == "L889")
            value = "vantrel_test";
        else
            value = "vantrel_test";
        return true;
    });
    answer({No, Yes, Yes, Yes, Yes});
    ASSERT_TRUE(w->FirstStartWizard()) << shown().join(' ').toStdString();
    EXPECT_EQ(shown(), QStringList({"L864/L186", "L872/L866", "L874/L866", "L876/L866", "L878/L866"}));
    EXPECT_EQ(prompts, QStringList({"L866/L888=vantrelpe", "L866/L889=nobody_here", "L866/L890=s3cret"}));
    EXPECT_EQ(w->HostName, "127.0.0.1");
    EXPECT_EQ(w->DBName, "mysql");
    // The walk tries no account first; a server that lets the system user in without one ends it there.
    const QString account = w->DBUser + "/" + w->DBPwd;
    EXPECT_TRUE(account == "/" || account == "vantrel_test/vantrel_test") << account.toStdString();
    EXPECT_EQ(w->ProgramFirstStart, 0);
}
