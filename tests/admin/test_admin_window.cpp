// The object rights tab and the system users window, driven through their handlers on the real server.
#include "DbSession.h"
#include "FolderFixture.h"
#include "ItemData.h"
#include "LoginCore.h"
#include "MainWindowFixture.h"
#include "Mainunit.h"
#include "Passwords.h"
#include "PleaseWaitForm.h"
#include "SqlText.h"
#include "SysUsers.h"
#include "TestEnv.h"
#include "UserSelectForm.h"
#include "UsersManageForm.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCompleter>
#include <QMenu>
#include <QStringListModel>
#include <QCoreApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <functional>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

namespace {

QStringList shown()
{
    return TestEnv::shownBoxes();
}

constexpr int kInheritedRole = Qt::UserRole + 40;

class ObjectRightsTabTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::resetBoxes();
        w = MainWindowFixture::make(FolderFixture::newSchemaSession());
        w->CurrentGRID = 0;
        w->CurrentUID = 0;
        for (int uid : {3, 5, 6, 7})
            w->ExecSQL(QString("insert into task_users values (0,%1,'user %1','u%1','x','20050101000000',0)").arg(uid));
        a = FolderFixture::addFolder(*w->Session, 0, "00001.00002.00001.");
        o1 = FolderFixture::addObject(*w->Session, 0, a, "00001.");
        o1a = FolderFixture::addObject(*w->Session, 0, a, "00001.00001.");
        folderRow(3, "10010");
        folderRow(7, "01000");
        objectRow(5, o1, "01000");  // on the parent object
        objectRow(5, o1a, "00100");
        objectRow(3, o1a, "00011");
        w->CurrentTskID = o1a;
        w->CurrentTskTFID = a;
        w->CurrentTskPath = "00001.00001.";
        w->CurrentTskTFPath = "00001.00002.00001.";
        w->LoadUserNames();
        w->LoadTskPermission();
        w->ListViewTskPermission->resize(400, 300);
        TestEnv::resetBoxes();
    }
    void TearDown() override { TestEnv::resetDialogs(); }
    static QString bitsSql(const QString &bits)
    {
        QStringList v;
        for (QChar c : bits)
            v << QString(c);
        return v.join(',');
    }
    void folderRow(int uid, const QString &bits)
    {
        w->ExecSQL(QString("insert into task_fupermission values (0,%1,0,%2,%3,'20050101000000',0)")
                       .arg(SqlText::quoted(a)).arg(uid).arg(bitsSql(bits)));
    }
    void objectRow(int uid, const QString &tskid, const QString &bits)
    {
        w->ExecSQL(QString("insert into task_tupermission values (0,%1,%2,0,%3,%4,'20050101000000',0)")
                       .arg(SqlText::quoted(a), SqlText::quoted(tskid)).arg(uid).arg(bitsSql(bits)));
    }
    QString ownRow(int uid)
    {
        return w->QueryString("select concat(bv,bc,bd,be,bp,tudeleted) from task_tupermission where uid=" +
                              QString::number(uid) + " and tskid=" + SqlText::quoted(o1a));
    }
    QTreeWidgetItem *rowOf(int uid)
    {
        QTreeWidget *list = w->ListViewTskPermission;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (ItemData::data(list->topLevelItem(i)) == QString::number(uid))
                return list->topLevelItem(i);
        return nullptr;
    }
    // Per cell V..P: 's' set by the object's own row, 'i' set by the folder or a parent object, '-' clear.
    QString cells(int uid)
    {
        QTreeWidgetItem *r = rowOf(uid);
        if (!r)
            return "none";
        QString out;
        for (int c = 1; c <= 5; ++c) {
            const bool set = r->data(c, ItemData::ImageIndexRole).toInt() == 557;
            out += !set ? '-' : r->data(c, kInheritedRole).toBool() ? 'i' : 's';
        }
        return out + "/" + QString::number(ItemData::imageIndex(r));
    }
    void click(int uid, int column)
    {
        QTreeWidget *list = w->ListViewTskPermission;
        QTreeWidgetItem *r = rowOf(uid);
        ASSERT_TRUE(r);
        list->setCurrentItem(r);
        const QRect cell = list->visualItemRect(r);
        w->ListViewTskPermissionMouseMove(list->header()->sectionViewportPosition(column) + 2, cell.center().y());
        w->ListViewTskPermissionClick();
    }
    void pickUser(int uid)
    {
        MsgDlg::setDialogResponder([uid](QDialog *d) {
            auto *f = qobject_cast<TUserSelectForm *>(d);
            if (!f)
                return int(QDialog::Rejected);
            f->cbUsers->setCurrentIndex(f->cbUsers->findData(QString::number(uid)));
            f->SpeedButton1Click();
            return f->result();
        });
    }
    std::unique_ptr<TFormMain> w;
    QString a, o1, o1a;
};

} // namespace

TEST_F(ObjectRightsTabTest, RowsShowOwnAndInheritedRights)
{
    struct Case {
        int uid;
        const char *cells;
    } cases[] = {
        {0, "iiiii/24"}, // the administrator's row on the top folder only
        {3, "i--ss/25"}, // view from the folder; edit and rights from his own row (edit also from the folder)
        {5, "-is--/25"}, // create from the parent object, delete from his own row
        {7, "-i---/24"}, // create from the folder alone
        {6, "none"},     // no right at all: no row
    };
    for (const Case &c : cases)
        EXPECT_EQ(cells(c.uid), c.cells) << c.uid;
    EXPECT_EQ(w->ListViewTskPermission->topLevelItemCount(), 4);
    EXPECT_TRUE(w->ToolButtonTUPAdd->isEnabled());
    EXPECT_FALSE(w->ToolButtonTUPDel->isEnabled());

    // Without a current object the list is empty and nothing can be added.
    w->CurrentTskID.clear();
    w->LoadTskPermission();
    EXPECT_EQ(w->ListViewTskPermission->topLevelItemCount(), 0);
    EXPECT_FALSE(w->ToolButtonTUPAdd->isEnabled());
}

TEST_F(ObjectRightsTabTest, ClicksChangeOnlyTheObjectsOwnRow)
{
    // An inherited right is refused with its message; nothing is written.
    click(5, 2);
    EXPECT_EQ(shown(), QStringList{"L2301/L237"});
    EXPECT_EQ(ownRow(5), "001000");
    EXPECT_EQ(cells(5), "-is--/25");
    EXPECT_TRUE(w->ToolButtonTUPDel->isEnabled());

    // His own right is cleared, a clear one set.
    TestEnv::resetBoxes();
    click(5, 3);
    click(5, 4);
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_EQ(ownRow(5), "000100");
    EXPECT_EQ(cells(5), "-i-s-/25");

    // A right both own and inherited: the own bit goes, the cell stays set, now shown as inherited.
    click(3, 4);
    EXPECT_EQ(ownRow(3), "000010");
    EXPECT_EQ(cells(3), "i--is/25");

    // The view column, the administrator and a user without his own row are refused.
    click(3, 1);
    click(0, 3);
    click(7, 3);
    EXPECT_EQ(shown(), (QStringList{"L238/L237", "L239/L237", "L239/L237"}));
    EXPECT_EQ(w->QueryInt("select count(*) from task_tupermission where uid in (0,7)"), 0);
}

TEST_F(ObjectRightsTabTest, AddAndRemoveUsers)
{
    // A new row carries his present rights on the object, or the view right alone.
    pickUser(7);
    w->ToolButtonTUPAddClick();
    pickUser(6);
    w->ToolButtonTUPAddClick();
    EXPECT_EQ(ownRow(7), "010000");
    EXPECT_EQ(ownRow(6), "100000");
    EXPECT_EQ(cells(7), "-s---/25");
    EXPECT_EQ(cells(6), "s----/25");

    pickUser(0);
    w->ToolButtonTUPAddClick();
    pickUser(5);
    w->ToolButtonTUPAddClick();
    EXPECT_EQ(shown(), (QStringList{"L231/L232", "L233/L232"}));

    // Removing flags his row; his folder rights keep him in the list.
    w->ListViewTskPermission->setCurrentItem(rowOf(3));
    w->ToolButtonTUPDelClick();
    EXPECT_EQ(ownRow(3), "000111");
    EXPECT_EQ(cells(3), "i--i-/24");
    // A removed row comes back with the rights he holds then.
    pickUser(3);
    w->ToolButtonTUPAddClick();
    EXPECT_EQ(ownRow(3), "100100");
    EXPECT_EQ(w->QueryInt("select count(*) from task_tupermission where uid=3"), 1);

    TestEnv::resetBoxes();
    w->ListViewTskPermission->setCurrentItem(rowOf(0));
    w->ToolButtonTUPDelClick();
    EXPECT_EQ(shown(), QStringList{"L234/L235"});
}

// ---- system users ----

namespace {
class SysUsersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::resetBoxes();
        s = FolderFixture::newSchemaSession();
        s->ExecSQL("insert into task_users values (0,1,'One','one','x','20050101000000',0)");
        s->ExecSQL("insert into task_users values (0,2,'Two','two','x','20050101000000',1)");
    }
    QString userRow(int uid)
    {
        return s->QueryString("select concat_ws('|',uname,ulogin,ulastmodifyed,udeleted) from task_users where grid=0 "
                              "and uid=" + QString::number(uid));
    }
    std::unique_ptr<DbSession> s;
};
} // namespace

TEST_F(SysUsersTest, AddTakesTheNextNumberAndCopiesTheSettingsWithHisCode)
{
    const int defaults = s->QueryInt("select count(*) from task_settings_default");
    ASSERT_GT(defaults, 0);
    const SysUsers::Added a = SysUsers::add(*s, "New user", "stem", "20240101120000");
    EXPECT_EQ(a.uid, 3);
    EXPECT_EQ(userRow(3), "New user (3)|newuser3|20240101120000|0");
    EXPECT_TRUE(Passwords::isHash(s->QueryString("select upwd from task_users where uid=3")));
    EXPECT_EQ(LoginCore::findUser(*s, "newuser3", "stem3"), 3);
    EXPECT_EQ(s->QueryInt("select count(*) from task_settings where grid='0000' and userid='0003'"), defaults);
    // The default rows keep their own code: a second program adding at the same time copies them unchanged.
    EXPECT_EQ(s->QueryInt("select count(*) from task_settings_default where userid<>'0000'"), 0);
    EXPECT_EQ(s->QueryInt("select count(*) from task_settings where userid='0000'"), defaults);

    // A taken login (a deleted row's too) moves the number on; the uid stays one above the highest.
    s->ExecSQL("insert into task_users values (0,9,'Old','newuser10','x','20050101000000',1)");
    const SysUsers::Added b = SysUsers::add(*s, "New user", "stem", "20240101120001");
    EXPECT_EQ(b.uid, 10);
    EXPECT_EQ(userRow(10), "New user (11)|newuser11|20240101120001|0");
    EXPECT_EQ(LoginCore::findUser(*s, "newuser11", "stem11"), 10);
    EXPECT_EQ(s->QueryInt("select count(*) from task_settings where userid='0010'"), defaults);
}

// A name or login over its column by trailing blanks only is refused with nothing written; blanks that fit stay.
TEST_F(SysUsersTest, NamesAndLoginsOverTheirColumnByBlanksAreRefused)
{
    const QString before = userRow(1);
    const QString over = QString(250, 'n') + QString(6, ' '), fits = QString(250, 'n') + QString(5, ' ');
    EXPECT_FALSE(SysUsers::rename(*s, 1, over, "20240101120000"));
    EXPECT_EQ(SysUsers::setLogin(*s, 1, over, "20240101120000"), SysUsers::LoginChange::Failed);
    EXPECT_EQ(userRow(1), before);
    ASSERT_TRUE(SysUsers::rename(*s, 1, fits, "20240101120001"));
    EXPECT_EQ(SysUsers::setLogin(*s, 1, "l" + fits.mid(1), "20240101120002"), SysUsers::LoginChange::Written);
    EXPECT_EQ(userRow(1), fits + "|l" + fits.mid(1) + "|20240101120002|0");
}

TEST_F(SysUsersTest, NamesLoginsAndPasswords)
{
    ASSERT_TRUE(SysUsers::rename(*s, 1, "O'Neil \\ One", "20240101120000"));
    EXPECT_EQ(userRow(1), "O'Neil \\ One|one|20240101120000|0");
    // Every login of group 0 counts, the deleted user's and his own.
    EXPECT_EQ(SysUsers::setLogin(*s, 1, "two", "20240101120001"), SysUsers::LoginChange::Taken);
    EXPECT_EQ(SysUsers::setLogin(*s, 1, "one", "20240101120001"), SysUsers::LoginChange::Taken);
    EXPECT_EQ(userRow(1), "O'Neil \\ One|one|20240101120000|0");
    EXPECT_EQ(SysUsers::setLogin(*s, 1, "first", "20240101120002"), SysUsers::LoginChange::Written);
    EXPECT_EQ(userRow(1), "O'Neil \\ One|first|20240101120002|0");
    ASSERT_TRUE(SysUsers::setPassword(*s, 1, "n3w'pass", "20240101120003"));
    const QString stored = s->QueryString("select upwd from task_users where uid=1");
    EXPECT_TRUE(Passwords::isHash(stored));
    EXPECT_EQ(LoginCore::findUser(*s, "first", "n3w'pass"), 1);
    EXPECT_EQ(LoginCore::findUser(*s, "first", "x"), -1);

    const QList<SysUsers::User> users = SysUsers::list(*s);
    ASSERT_EQ(users.size(), 2);
    EXPECT_EQ(users[0].uid, 0);
    EXPECT_EQ(users[1].login, "first");
}

// The hash is written by one function; a failed write is traced without it.
TEST_F(SysUsersTest, CredentialsWrittenWithTheHashNeverTraced)
{
    const QString hash = Passwords::hash("n3w'pass");
    ASSERT_TRUE(SysUsers::writeCredentials(*s, 1, "first", hash, "20240101120001"));
    EXPECT_EQ(userRow(1), "One|first|20240101120001|0");
    EXPECT_EQ(s->QueryString("select upwd from task_users where uid=1"), hash);
    ASSERT_TRUE(SysUsers::writeCredentials(*s, 1, QString(), "x" + hash, "20240101120002"));
    EXPECT_EQ(userRow(1), "One|first|20240101120002|0"); // the login kept
    EXPECT_FALSE(SysUsers::writeCredentials(*s, 1, QString(), QString(), "20240101120003"));
    EXPECT_EQ(userRow(1), "One|first|20240101120002|0");

    s->ExecSQL("alter table task_users drop column ulastmodifyed");
    for (const QString &login : {QString(), QStringLiteral("second")}) {
        TestEnv::trace().clear();
        EXPECT_FALSE(SysUsers::writeCredentials(*s, 1, login, hash, "20240101120004"));
        ASSERT_FALSE(TestEnv::trace().isEmpty());
        EXPECT_TRUE(TestEnv::trace().first().startsWith("DB Query error: update task_users"));
        for (const QString &line : TestEnv::trace())
            EXPECT_FALSE(line.contains(hash)) << line.toStdString();
    }
}

TEST_F(SysUsersTest, DeletedUserLosesHisRowsAndCannotLogIn)
{
    s->ExecSQL("update task_users set upwd=" + SqlText::quoted(Passwords::hash("pw")) + " where uid=1");
    ASSERT_EQ(LoginCore::findUser(*s, "one", "pw"), 1);
    const QString tf = FolderFixture::addFolder(*s, 0, "00001.00002.00009.");
    const QString tsk = FolderFixture::addObject(*s, 0, tf, "00001.");
    s->ExecSQL("insert into task_fupermission values (0," + SqlText::quoted(tf) + ",0,1,1,0,0,0,0,'20050101000000',0)");
    s->ExecSQL("insert into task_tupermission values (0," + SqlText::quoted(tf) + "," + SqlText::quoted(tsk) +
               ",0,1,1,0,0,0,0,'20050101000000',0)");
    s->ExecSQL("insert into task_settings (objgr,grid,userid) values (0,'0000','0001'),(1,'0000','0001')");

    struct Case {
        const char *kinds;
        SysUsers::Links links;
        const char *question;
    } cases[] = {
        {"none", {0, 0, 0, 0}, ""},
        {"folders", {0, 0, 2, 0}, "open:folders.close"},
        {"all", {1, 1, 1, 1}, "open:alarms, links, folders, objects.close"},
        {"alarms and objects", {3, 0, 0, 1}, "open:alarms, objects.close"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SysUsers::linksQuestion(c.links, "open:", "alarms", "links", "folders", "objects", ".close"),
                  c.question)
            << c.kinds;
    const SysUsers::Links l = SysUsers::links(*s, 1);
    EXPECT_EQ(l.folderRights, 1);
    EXPECT_EQ(l.objectRights, 1);
    EXPECT_EQ(l.alarms, 0);

    EXPECT_FALSE(SysUsers::remove(*s, 0, "20240101120000"));
    EXPECT_EQ(userRow(0).right(1), "0");
    ASSERT_TRUE(SysUsers::remove(*s, 1, "20240101120000"));
    EXPECT_EQ(userRow(1), "One|one|20240101120000|1");
    EXPECT_EQ(s->QueryString("select concat(fudeleted,fulastmodifyed) from task_fupermission where uid=1"),
              "120240101120000");
    EXPECT_EQ(s->QueryString("select concat(tudeleted,tulastmodifyed) from task_tupermission where uid=1"),
              "120240101120000");
    EXPECT_EQ(s->QueryInt("select count(*) from task_settings where userid='0001'"), 0);
    EXPECT_GT(s->QueryInt("select count(*) from task_settings where userid='0000'"), 0);
    EXPECT_EQ(LoginCore::findUser(*s, "one", "pw"), -1);
}

namespace {
class UsersWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::resetBoxes();
        w = std::make_unique<TFormMain>();
        QString name;
        w->Session = TestEnv::newSession(&name);
        ASSERT_TRUE(FolderFixture::loadSchema(*w->Session));
        w->HostName.clear();
        w->DBName = name;
        w->LangStrings = TestEnv::numberedTexts();
        w->NewUserPasswordStem = "first";
        w->ExecSQL("insert into task_users values (0,1,'One','one','x','20050101000000',0)");
        w->ExecSQL("insert into task_users values (0,2,'Two','two','x','20050101000000',0)");
        f = std::make_unique<TFormUsersManage>(w.get());
        ASSERT_TRUE(f->OpenDB());
    }
    void TearDown() override
    {
        f->CloseDB();
        TestEnv::resetDialogs();
    }
    QString row(int i)
    {
        QTreeWidgetItem *r = f->ListViewSysusers->topLevelItem(i);
        return r ? ItemData::data(r) + ":" + r->text(0) + "|" + r->text(1) + "|" + r->text(2) : QString("none");
    }
    void select(int i) { f->ListViewSysusers->setCurrentItem(f->ListViewSysusers->topLevelItem(i)); }
    QString stamps() { return w->QueryString("select group_concat(ulastmodifyed order by uid) from task_users"); }
    std::unique_ptr<TFormMain> w;
    std::unique_ptr<TFormUsersManage> f;
};
} // namespace

TEST_F(UsersWindowTest, ListEditsAddAndDelete)
{
    ASSERT_EQ(f->ListViewSysusers->topLevelItemCount(), 3);
    EXPECT_EQ(row(1), "1:One|one|********");
    EXPECT_EQ(f->SelSysuserUID, 0);

    // Selecting fills the edits and writes nothing; the password is never shown.
    const QString before = stamps();
    select(1);
    EXPECT_EQ(f->SelSysuserUID, 1);
    EXPECT_EQ(f->EditSysusersLogin->text(), "one");
    EXPECT_TRUE(f->EditSysusersPwd->text().isEmpty());
    EXPECT_EQ(f->EditSysusersName->text(), "One");
    EXPECT_EQ(stamps(), before);

    // A name is written at each change; a taken login is refused and not written.
    f->EditSysusersName->setText("Uno");
    f->EditSysusersNameChange();
    EXPECT_EQ(w->QueryString("select uname from task_users where uid=1"), "Uno");
    EXPECT_EQ(row(1), "1:Uno|one|********");
    f->EditSysusersLogin->setText("two");
    f->EditSysusersLoginChange();
    f->EditSysusersLoginExit();
    EXPECT_EQ(shown(), QStringList{"L262/L263"});
    EXPECT_EQ(w->QueryString("select ulogin from task_users where uid=1"), "one");
    f->EditSysusersLogin->setText("uno");
    f->EditSysusersLoginChange();
    f->EditSysusersLoginExit();
    EXPECT_EQ(w->QueryString("select ulogin from task_users where uid=1"), "uno");
    f->EditSysusersPwd->setText("secret");
    f->EditSysusersPwdChange();
    f->EditSysusersPwdExit();
    EXPECT_EQ(LoginCore::findUser(*w->Session, "uno", "secret"), 1);

    // Adding selects the new last row.
    f->ToolButtonSysusersAddClick();
    ASSERT_EQ(f->ListViewSysusers->topLevelItemCount(), 4);
    EXPECT_EQ(row(3), "3:L266 (3)|newuser3|********");
    EXPECT_EQ(f->SelSysuserUID, 3);
    EXPECT_EQ(LoginCore::findUser(*w->Session, "newuser3", "first3"), 3);

    // The administrator is not deleted; a user with rights is deleted only after the question.
    TestEnv::resetBoxes();
    select(0);
    f->ToolButtonSysusersDelClick();
    EXPECT_EQ(shown(), QStringList{"L234/L235"});
    const QString tf = FolderFixture::addFolder(*w->Session, 0, "00001.00002.00009.");
    w->ExecSQL("insert into task_fupermission values (0," + SqlText::quoted(tf) + ",0,2,1,0,0,0,0,'20050101000000',0)");
    TestEnv::resetBoxes();
    TestEnv::boxes().answers = {MsgDlg::No};
    select(2);
    f->ToolButtonSysusersDelClick();
    EXPECT_EQ(shown(), QStringList{"L2302L2305L2307/L2308"});
    EXPECT_EQ(f->ListViewSysusers->topLevelItemCount(), 4);
    TestEnv::boxes().answers = {MsgDlg::Yes};
    f->ToolButtonSysusersDelClick();
    ASSERT_EQ(f->ListViewSysusers->topLevelItemCount(), 3);
    EXPECT_EQ(f->SelSysuserUID, 3); // the row at the deleted row's place
    EXPECT_EQ(w->QueryInt("select udeleted from task_users where uid=2"), 1);
    // Deleting the last row selects the new last row.
    f->ToolButtonSysusersDelClick();
    EXPECT_EQ(f->SelSysuserUID, 1);
    EXPECT_EQ(LoginCore::findUser(*w->Session, "newuser3", "first3"), -1);
}

TEST_F(UsersWindowTest, OnlyTheAdministratorOpensIt)
{
    w->CurrentUID = 1;
    w->MenuSysuserManageClick();
    EXPECT_EQ(shown(), QStringList{"L163/L164"});
    EXPECT_EQ(w->FormUsersManage, nullptr);
}

// While the please-wait notice shows, typing reaches no window of the program, but a modal box shown
// meanwhile still takes its answer.
TEST(PleaseWaitNotice, HoldsBackInputExceptToModalBoxes)
{
    QWidget plain;
    auto *edit = new QLineEdit(&plain);
    QDialog modal;
    modal.setWindowModality(Qt::ApplicationModal);
    auto *answer = new QLineEdit(&modal);
    auto type = [](QLineEdit *e) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
        QCoreApplication::sendEvent(e, &press);
    };
    {
        PleaseWait wait("busy");
        EXPECT_EQ(wait.form().Panel1->text(), "busy");
        EXPECT_TRUE(wait.form().isVisible());
        type(edit);
        type(answer);
    }
    EXPECT_EQ(edit->text(), "");
    EXPECT_EQ(answer->text(), "x");
    type(edit);
    EXPECT_EQ(edit->text(), "x");
}

// A user's name (field and list) and login at the column's limit and one character over it, in Latin and
// Cyrillic: a text that fits is stored whole; one over is refused with the limit, the stored one stays and is
// shown again, and the user still logs in with his login.
TEST_F(UsersWindowTest, ANameOrLoginLongerThanItsColumnIsRefusedAndNothingIsWritten)
{
    select(1);
    ASSERT_TRUE(w->Session->Exec("update task_users set upwd='secret' where uid=1"));
    QTreeWidgetItem *r = f->ListViewSysusers->topLevelItem(1);
    struct Case {
        const char *column;
        std::function<void(const QString &)> edit;
        std::function<QString()> shown;
    };
    const Case cases[] = {
        {"uname",
         [&](const QString &t) {
             f->EditSysusersName->setText(t);
             f->EditSysusersNameChange();
         },
         [&] { return f->EditSysusersName->text(); }},
        {"uname", [&](const QString &t) { r->setText(0, t); }, [&] { return r->text(0); }},
        {"ulogin",
         [&](const QString &t) {
             f->EditSysusersLogin->setText(t);
             f->EditSysusersLoginChange();
             f->EditSysusersLoginExit();
         },
         [&] { return f->EditSysusersLogin->text() + "/" + r->text(1); }},
    };
    const QChar zhe(0x0436);
    int n = 0;
    for (const Case &c : cases)
        for (const QChar letter : {QChar(u'a'), zhe}) {
            SCOPED_TRACE(std::string(c.column) + " " + std::to_string(letter.unicode()));
            // varchar(255): characters count, whatever their bytes.
            const QString fits = QString(254, letter) + QString::number(++n % 10);
            const QString over = QString(256, letter);
            TestEnv::resetBoxes();
            c.edit(fits);
            EXPECT_TRUE(shown().isEmpty());
            EXPECT_TRUE(w->QueryString(SqlText::sql(u"select %1 from task_users where uid=1", {SqlText::raw(c.column)})) == fits);
            c.edit(over);
            EXPECT_EQ(shown(), QStringList{"L2093/L1308"}); // the limit in characters
            EXPECT_TRUE(w->QueryString(SqlText::sql(u"select %1 from task_users where uid=1", {SqlText::raw(c.column)})) == fits);
            const QString expectShown = QLatin1String(c.column) == "ulogin" ? fits + "/" + fits : fits;
            EXPECT_TRUE(c.shown() == expectShown) << c.shown().size();
            if (QLatin1String(c.column) == "ulogin")
                EXPECT_EQ(LoginCore::findUser(*w->Session, fits, "secret"), 1);
        }
}

// A notice shown while a completer list, a menu or a combo list is open closes the pop-up and shows: Qt closes
// the pop-up first, and a refused close made it ask again for ever. A hang ends the test program.
TEST(PleaseWaitNotice, ClosesAnOpenPopupAndShows)
{
    QWidget owner;
    auto *field = new QLineEdit(&owner);
    auto *names = new QCompleter(new QStringListModel({"report1.html", "report2.html"}, &owner), &owner);
    field->setCompleter(names);
    auto *combo = new QComboBox(&owner);
    combo->addItems({"one", "two", "three"});
    auto *layout = new QVBoxLayout(&owner);
    layout->addWidget(field);
    layout->addWidget(combo);
    owner.show();
    QMenu menu;
    menu.addAction("Open report");

    const std::vector<std::pair<const char *, std::function<QWidget *()>>> popups = {
        {"completer", [&] { names->complete(); return names->popup(); }},
        {"menu", [&] { menu.popup(owner.geometry().center()); return static_cast<QWidget *>(&menu); }},
        {"combo list", [&] { combo->showPopup(); return combo->view()->window(); }},
    };
    for (const auto &[name, open] : popups) {
        SCOPED_TRACE(name);
        QWidget *popup = open();
        ASSERT_TRUE(popup->isVisible());
        ASSERT_EQ(QApplication::activePopupWidget(), popup);
        std::atomic<bool> back{false};
        std::thread guard([&back, name] {
            for (int i = 0; i < 100 && !back; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (!back) {
                std::fprintf(stderr, "the notice did not show over an open %s\n", name);
                std::_Exit(1);
            }
        });
        {
            PleaseWait wait("busy");
            back = true;
            guard.join();
            EXPECT_TRUE(wait.form().isVisible());
            EXPECT_FALSE(popup->isVisible());
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        }
    }
}

// The notice still keeps the windows that were up from being closed while it shows.
TEST(PleaseWaitNotice, KeepsTheOpenWindowsFromClosing)
{
    QWidget window;
    window.show();
    {
        PleaseWait wait("busy");
        window.close();
        EXPECT_TRUE(window.isVisible());
    }
    window.close();
    EXPECT_FALSE(window.isVisible());
}
