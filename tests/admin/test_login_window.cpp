// The login through the window: the typed login and password, refusals, cancelling, the stored choice.
#include "DbSession.h"
#include "Mainunit.h"
#include "MsgDlg.h"
#include "Passwords.h"
#include "SqlText.h"
#include "TestEnv.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <deque>
#include <gtest/gtest.h>

namespace {
struct Typed {
    QString login, password;
    bool store = false;
    bool ok = true;
};

class LoginWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::resetBoxes();
        w = std::make_unique<TFormMain>();
        w->Session = TestEnv::newSession();
        w->ExecSQL("CREATE TABLE task_users (grid int, uid int, uname varchar(255), ulogin varchar(255), "
                   "upwd varchar(255), ulastmodifyed char(14), udeleted int DEFAULT 0)");
        add(0, "Administrator", "admin", "admin", 0);
        add(7, "O'Brien \\ Co", "o'brien\\x", "pa'ss\\\"", 0);
        add(8, "Gone", "gone", "gone", 1);
        w->LangStrings = TestEnv::numberedTexts();
        w->CurrentGRID = 0;
        w->DefaultUserName.clear();
        w->DefaultUserSignature.clear();
        w->DBTitle = "Office";
    }
    void TearDown() override { TestEnv::resetDialogs(); }
    void add(int uid, const QString &name, const QString &login, const QString &pwd, int deleted)
    {
        w->ExecSQL(SqlText::sql(u"INSERT INTO task_users VALUES (0,%1,%2,%3,%4,'20050101000000',%5)",
                                {uid, name, login, Passwords::hash(pwd), deleted}));
    }
    // Each showing of the login window takes the next entry; shown counts the showings.
    void type(std::deque<Typed> entries)
    {
        queue = std::move(entries);
        MsgDlg::setDialogResponder([this](QDialog *d) {
            if (d->objectName() != QLatin1String("LoginForm") || queue.empty())
                return 0;
            ++shown;
            const Typed t = queue.front();
            queue.pop_front();
            prefilled << d->findChild<QLineEdit *>("EditLogin")->text();
            d->findChild<QLineEdit *>("EditLogin")->setText(t.login);
            d->findChild<QLineEdit *>("EditPwd")->setText(t.password);
            d->findChild<QCheckBox *>("CheckBoxStore")->setChecked(t.store);
            return t.ok ? 1 : 0;
        });
    }
    QStringList refusals()
    {
        QStringList out;
        for (const MsgDlg::Request &r : TestEnv::boxes().shown)
            out << r.text + "/" + r.caption;
        return out;
    }
    std::unique_ptr<TFormMain> w;
    std::deque<Typed> queue;
    int shown = 0;
    QStringList prefilled;
};
} // namespace

TEST_F(LoginWindowTest, QuotesAndBackslashesAreTakenAsTyped)
{
    type({{"o'brien\\x", "pa'ss\\\"", true}});
    ASSERT_TRUE(w->LoginDataAccept());
    EXPECT_EQ(w->CurrentUID, 7);
    EXPECT_EQ(w->CurrentUserName, "O'Brien \\ Co");
    EXPECT_EQ(w->RzStatusPane3->text(), "O'Brien \\ Co");
    EXPECT_EQ(w->windowTitle(), "Office - L260");
    // The choice is kept: the login, and the password scrambled, never in the clear.
    EXPECT_EQ(w->DefaultUserName, "o'brien\\x");
    EXPECT_NE(w->DefaultUserSignature, "pa'ss\\\"");
    EXPECT_EQ(TFormMain::UnscrambleText(w->DefaultUserSignature), "pa'ss\\\"");
    EXPECT_TRUE(refusals().isEmpty());

    // The next start logs the same user in without the window.
    shown = 0;
    w->CurrentUID = -1;
    ASSERT_TRUE(w->LoginDataAccept());
    EXPECT_EQ(w->CurrentUID, 7);
    EXPECT_EQ(shown, 0);
}

TEST_F(LoginWindowTest, WrongDeletedAndInjectedLoginsAreRefusedUntilARightOne)
{
    type({{"admin", "wrong"}, {"gone", "gone"}, {"' or '1'='1", "' or '1'='1"}, {"admin", "admin"}});
    ASSERT_TRUE(w->LoginDataAccept());
    EXPECT_EQ(w->CurrentUID, 0);
    EXPECT_EQ(shown, 4);
    EXPECT_EQ(refusals(), QStringList({"L37/L38", "L37/L38", "L37/L38"}));
    // Not stored: the login is remembered, the password is not.
    EXPECT_EQ(w->DefaultUserName, "admin");
    EXPECT_TRUE(w->DefaultUserSignature.isEmpty());
    // The remembered login is offered the next time.
    w->CurrentUID = -1;
    type({{"admin", "admin"}});
    ASSERT_TRUE(w->LoginDataAccept());
    EXPECT_EQ(prefilled.last(), "admin");
}

TEST_F(LoginWindowTest, CancelEndsWithUid9999)
{
    type({{"admin", "wrong"}, {"", "", false, false}});
    EXPECT_FALSE(w->LoginDataAccept());
    EXPECT_EQ(w->CurrentUID, 9999);
    EXPECT_EQ(refusals(), QStringList({"L37/L38"}));
}

TEST_F(LoginWindowTest, StoredSignatureOfADeletedUserOpensTheWindow)
{
    w->DefaultUserName = "gone";
    w->DefaultUserSignature = TFormMain::ScrambleText("gone");
    type({{"admin", "admin"}});
    ASSERT_TRUE(w->LoginDataAccept());
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(prefilled.first(), "gone");
    EXPECT_EQ(w->CurrentUID, 0);
}

// A login that the Windows-1251 settings file cannot hold logs in, but is not stored, with a message, so that
// no changed login is offered at the next start.
TEST_F(LoginWindowTest, LoginOutsideWindows1251IsNotStored)
{
    const QString login = QString::fromUtf8("用户ő");
    add(9, "Far", login, "pw", 0);
    w->DefaultUserName = "admin";
    type({{login, "pw", true}});
    EXPECT_TRUE(w->LoginDataAccept());
    EXPECT_EQ(w->CurrentUID, 9);
    EXPECT_EQ(w->DefaultUserName, "admin");
    EXPECT_TRUE(w->DefaultUserSignature.isEmpty());
    EXPECT_EQ(refusals(), QStringList({"L1375/L1376"}));
}

// Logins and passwords holding "%1" and friends match as typed.
TEST_F(LoginWindowTest, PercentNumbersInLoginAndPassword)
{
    const QStringList texts{"u%1", "%9", "%%", "50%", "trail%", "a %1 %2"};
    for (int i = 0; i < texts.size(); ++i)
        add(20 + i, "P" + texts[i], texts[i], "p" + texts[i], 0);
    for (int i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i].toStdString());
        w->DefaultUserName.clear();
        w->DefaultUserSignature.clear();
        type({{texts[i], "p" + texts[i], true}});
        EXPECT_TRUE(w->LoginDataAccept());
        EXPECT_EQ(w->CurrentUID, 20 + i);
        EXPECT_EQ(w->DefaultUserName, texts[i]);
        // The stored choice logs in automatically at the next start.
        type({});
        EXPECT_TRUE(w->LoginDataAccept());
        EXPECT_EQ(w->CurrentUID, 20 + i);
    }
}

// Users that cannot be read end the login with its own message, from the window and from the stored login
// alike, rather than refusing every login for ever.
TEST_F(LoginWindowTest, UnreadableUsersEndTheLogin)
{
    w->ExecSQL("ALTER TABLE task_users DROP COLUMN upwd");
    type({{"admin", "admin"}, {"admin", "admin"}});
    EXPECT_FALSE(w->LoginDataAccept());
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(w->CurrentUID, -1);
    EXPECT_EQ(refusals(), QStringList({"L1850/L38"}));

    TestEnv::resetBoxes();
    shown = 0;
    w->DefaultUserName = "admin";
    w->DefaultUserSignature = TFormMain::ScrambleText("admin");
    type({{"admin", "admin"}});
    EXPECT_FALSE(w->LoginDataAccept());
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(refusals(), QStringList({"L1850/L38"}));
}
