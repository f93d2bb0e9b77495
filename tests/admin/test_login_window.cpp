// The login through the window: the typed login and password, refusals, cancelling, the stored choice.
#include "ClientConnect.h"
#include "DbSession.h"
#include "Dbsqlwork2unit.h"
#include "LoginCore.h"
#include "LoginRows.h"
#include "Mainunit.h"
#include "MsgDlg.h"
#include "Passwords.h"
#include "ProgramDir.h"
#include "SecretStore.h"
#include "SqlText.h"
#include "TestEnv.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <deque>
#include <map>
#include <gtest/gtest.h>

namespace {
// The desktop's secret service, as a map; "kept" false makes it refuse every password.
std::map<QString, QString> g_secrets;
bool g_keeps = true;
const SecretStore::Backend kSecrets{
    [](const QString &k, const QString &p) {
        if (g_keeps)
            g_secrets[k] = p;
        return g_keeps;
    },
    [](const QString &k) -> std::optional<QString> {
        const auto it = g_secrets.find(k);
        return it == g_secrets.end() ? std::nullopt : std::optional<QString>(it->second);
    },
    [](const QString &k) { g_secrets.erase(k); }};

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
        g_secrets.clear();
        g_keeps = true;
        SecretStore::setBackend(&kSecrets);
        LoginRows::dropCache(LoginRows::cacheFile(ProgramDir::path()));
    }
    void TearDown() override
    {
        SecretStore::setBackend(nullptr);
        TestEnv::resetDialogs();
    }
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
        return TestEnv::shownBoxes();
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
    // The choice is kept: the login, and the password in the secret service, named by the signature only.
    EXPECT_EQ(w->DefaultUserName, "o'brien\\x");
    ASSERT_EQ(g_secrets.size(), 1u);
    EXPECT_EQ(g_secrets.begin()->second, "pa'ss\\\"");
    EXPECT_EQ(w->DefaultUserSignature, "@secret:" + g_secrets.begin()->first);
    EXPECT_FALSE(TFormMain::UnscrambleText(w->DefaultUserSignature).contains("pa'ss"));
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

TEST_F(LoginWindowTest, WithoutSecretServiceThePasswordIsNotRememberedAndTheLoginSaysSo)
{
    g_keeps = false;
    type({{"admin", "admin", true}});
    ASSERT_TRUE(w->LoginDataAccept());
    EXPECT_EQ(w->CurrentUID, 0);
    EXPECT_EQ(refusals(), QStringList({"L2360/L2361"}));
    EXPECT_EQ(w->DefaultUserName, "admin");
    EXPECT_TRUE(w->DefaultUserSignature.isEmpty());
    // The next start asks again.
    w->CurrentUID = -1;
    shown = 0;
    type({{"admin", "admin"}});
    ASSERT_TRUE(w->LoginDataAccept());
    EXPECT_EQ(shown, 1);
}

// A scrambled signature of an older settings file logs in once and is replaced: moved into the secret
// service, or dropped where none runs.
TEST_F(LoginWindowTest, OlderScrambledSignatureIsReplaced)
{
    for (const bool keeps : {true, false}) {
        SCOPED_TRACE(keeps);
        g_keeps = keeps;
        g_secrets.clear();
        w->DefaultUserName = "admin";
        w->DefaultUserSignature = TFormMain::ScrambleText("admin");
        type({});
        ASSERT_TRUE(w->LoginDataAccept());
        EXPECT_EQ(w->CurrentUID, 0);
        EXPECT_EQ(shown, 0);
        if (keeps) {
            EXPECT_TRUE(w->DefaultUserSignature.startsWith("@secret:"));
            EXPECT_EQ(g_secrets.size(), 1u);
        } else {
            EXPECT_TRUE(w->DefaultUserSignature.isEmpty());
        }
    }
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

// The stored rows of a remembered login are copied beside the embedded server's tables at its login, and only
// there: a login to a network database writes none. A remembered password that fails drops the copy before the
// login window opens, as does a login from the window without the stored choice; with it the copy is written.
TEST_F(LoginWindowTest, RowsOfARememberedLoginAreCopiedOnlyForTheEmbeddedServer)
{
    const QString file = LoginRows::cacheFile(ProgramDir::path());
    auto copied = [&] { return LoginRows::readCache(file, w->DBName, "admin"); };
    auto remembered = [&] {
        w->DefaultUserName = "admin";
        w->DefaultUserSignature = TFormMain::ScrambleText("admin");
    };
    g_keeps = false;
    remembered();
    w->HostName = "127.0.0.1";
    type({});
    ASSERT_TRUE(w->LoginDataAccept());
    EXPECT_EQ(w->CurrentUID, 0);
    EXPECT_FALSE(QFileInfo::exists(file));

    w->HostName.clear();
    remembered();
    ASSERT_TRUE(w->LoginDataAccept());
    EXPECT_EQ(shown, 0);
    const auto rows = copied();
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ((*rows)[0].uid, 0);
    EXPECT_EQ((*rows)[0].stored, w->QueryString("SELECT upwd FROM task_users WHERE uid=0"));

    w->ExecSQL(SqlText::sql(u"UPDATE task_users SET upwd=%1 WHERE uid=0", {Passwords::hash("other")}));
    remembered();
    type({{"", "", false, false}});
    EXPECT_FALSE(w->LoginDataAccept());
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(w->CurrentUID, 9999);
    EXPECT_FALSE(QFileInfo::exists(file));

    type({{"admin", "other", true}});
    ASSERT_TRUE(w->LoginDataAccept());
    EXPECT_EQ(w->CurrentUID, 0);
    EXPECT_TRUE(copied());
    type({{"admin", "other", false}});
    w->DefaultUserSignature.clear();
    ASSERT_TRUE(w->LoginDataAccept());
    EXPECT_FALSE(QFileInfo::exists(file));
}

// On a network database a check begun from known rows of the same database and login (as the start would
// begin it from a copy, which it never reads for a network database) answers only for the rows the server
// holds: a remembered password that does not match them opens the login window as before, and no copy is
// written or dropped for that database.
TEST_F(LoginWindowTest, NetworkDatabaseTakesNoAnswerOfRowsItDoesNotHold)
{
    const QString db = QString("vantrellogin%1").arg(QCoreApplication::applicationPid());
    {
        ClientConnect::setDefaultPort(TestEnv::networkPort());
        TMySQLDB server("127.0.0.1", TestEnv::networkUser(), TestEnv::networkPassword(), QString());
        if (!server.ConnectServer()) {
            if (qEnvironmentVariableIsSet("VANTREL_TEST_NETWORK"))
                FAIL() << "no network server on port " << TestEnv::networkPort();
            GTEST_SKIP() << "no network server";
        }
        server.ExecSQL("DROP DATABASE IF EXISTS " + db);
        server.ExecSQL("CREATE DATABASE " + db + " DEFAULT CHARACTER SET utf8mb4");
    }
    auto net = TestEnv::networkSession(db);
    ASSERT_TRUE(net);
    ASSERT_TRUE(net->Exec("CREATE TABLE task_users (grid int, uid int, uname varchar(255), ulogin varchar(255), "
                          "upwd varchar(255), ulastmodifyed char(14), udeleted int DEFAULT 0)"));
    ASSERT_TRUE(net->Exec(SqlText::sql(u"INSERT INTO task_users VALUES (0,4,'Net','net',%1,'20050101000000',0)",
                                       {Passwords::hash("right")})));
    w->Session = std::move(net);
    w->HostName = "127.0.0.1";
    w->DBName = db;
    const QString file = LoginRows::cacheFile(ProgramDir::path());
    const std::vector<LoginRows::Row> forged = {{4, "net", Passwords::hash("forged"), false}};
    ASSERT_TRUE(LoginRows::writeCache(file, db, "net", forged));

    g_keeps = false;
    w->DefaultUserName = "net";
    w->DefaultUserSignature = TFormMain::ScrambleText("forged");
    LoginCore::checkAheadBefore(forged, "net", "forged");
    EXPECT_TRUE(LoginCore::takeEarlyCheck());
    type({{"net", "right"}});
    ASSERT_TRUE(w->LoginDataAccept());
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(w->CurrentUID, 4);
    const auto kept = LoginRows::readCache(file, db, "net");
    ASSERT_TRUE(kept);
    EXPECT_TRUE(LoginRows::same(*kept, forged));
    LoginRows::dropCache(file);
    w->Session->ExecSQL("DROP DATABASE " + db);
}
