// The main window on a network server of the test's own that is killed and started again: the user is told once,
// a write while the server is down fails at once with a message, and once the server is back the window writes
// again with nothing committed before lost.
#include "FolderFixture.h"
#include "MainWindowFixture.h"
#include "Mainunit.h"
#include "OwnServer.h"
#include "TestEnv.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include "BuiltinIds.h"
#include "DatePicker.h"
#include "SqlText.h"
#include <QElapsedTimer>
#include <QLabel>
#include <QThread>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>

namespace {
QStringList shown()
{
    return TestEnv::shownBoxes();
}

int objects(TFormMain &w) { return w.QueryInt("select count(*) from task_tasks where tskdeleted=0"); }

// The window on a new database of the test's own server, its hooks on as the program's.
std::unique_ptr<TFormMain> windowOn(OwnServer &server, const QString &db)
{
    if (!server.start()) {
        ADD_FAILURE() << server.log().toStdString();
        return nullptr;
    }
    {
        auto root = server.session("mysql");
        if (!root || !root->Exec("CREATE DATABASE " + db + " DEFAULT CHARACTER SET utf8mb4"))
            return nullptr;
    }
    auto session = server.session(db);
    if (!session || !FolderFixture::loadSchema(*session))
        return nullptr;
    TestEnv::resetBoxes();
    auto w = MainWindowFixture::make(std::move(session));
    w->HostName = "127.0.0.1";
    w->ConnectDatabaseHooks();
    return w;
}
} // namespace

TEST(ServerRestartWindow, AKilledServerIsToldOnceAndTheWindowWritesAgainOnceItIsBack)
{
    OwnServer server;
    auto w = windowOn(server, "restart_w");
    ASSERT_TRUE(w);
    const QString a = FolderFixture::addFolder(*w->Session, 0, "00001.00002.00001.");
    // A quick folder slot takes a digits-only record id.
    const QString b = FolderFixture::addFolder(*w->Session, 0, "00001.00002.00002.", 0, "20261217000000000002");
    w->QuickFolderGR[0] = 0;
    w->QuickFolderTFID[0] = b;
    w->LoadTFTree();
    w->CurrentTFID = a;
    w->SelectCurrentTFNode();
    w->TreeViewTaskFoldersChange(w->TreeViewTaskFolders->currentItem());
    w->AddInLevelEnabled = false;
    w->ToolButtonTskAddTaskTask->trigger();
    ASSERT_EQ(objects(*w), 1);
    ASSERT_TRUE(shown().isEmpty()) << shown().join(", ").toStdString();

    // Killed as a crash leaves it: the next write fails at once and the loss is told, once, however many writes
    // fail while it is down.
    server.kill();
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 3; ++i)
        w->ToolButtonTskAddTaskTask->trigger();
    ASSERT_TRUE(w->ToolButtonTFAddSubfolder->isEnabled());
    w->ToolButtonTFAddSubfolder->trigger();
    EXPECT_LT(clock.elapsed(), 10000);
    // Each write says it was not saved for want of the connection, not that another user holds the objects, and
    // a folder add is not left without a word: one box each, the first one included.
    EXPECT_EQ(shown(), QStringList({"L1886/L182", "L1886/L182", "L1886/L182", "L1886/L182"}));
    QCoreApplication::processEvents();
    EXPECT_EQ(shown().size(), 4) << "the drop is told once, by the write that met it";
    EXPECT_EQ(w->RzStatusPane4->text(), "L1878");
    EXPECT_TRUE(w->Session->Dropped());

    // Commands of other kinds while it is down: each tries the connection and says once that it is gone, a change
    // that it was not saved, a command that only opens that nothing could be read.
    struct Command {
        const char *name;
        std::function<void()> run;
        const char *told;
    };
    const Command commands[] = {
        {"a folder moved down", [&] { w->MoveCurrentFolder(false); }, "L1886/L182"},
        {"the objects' levels expanded", [&] { w->SetTskExpanded(0, true); }, "L1886/L182"},
        {"an object's durations converted", [&] { w->MenuTaskDurationRecalcHour->trigger(); }, "L1886/L182"},
        {"a quick folder opened", [&] { w->GotoQuickFolder(0); }, "L1887/L182"},
    };
    for (const Command &c : commands) {
        TestEnv::resetBoxes();
        c.run();
        EXPECT_EQ(shown(), QStringList({c.told})) << c.name;
    }
    EXPECT_EQ(w->CurrentTFID, a);
    EXPECT_FALSE(w->CurrentTskID.isEmpty());

    // Back on the same port and data: after the reconnect interval the next write opens the connection again
    // and lands beside the object committed before the kill.
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    TestEnv::resetBoxes();
    QThread::msleep(w->Session->ReconnectIntervalMs + 100);
    w->ToolButtonTskAddTaskTask->trigger();
    EXPECT_FALSE(w->Session->Dropped());
    EXPECT_EQ(w->RzStatusPane4->text(), "L1877");
    EXPECT_EQ(objects(*w), 2);
    EXPECT_TRUE(shown().isEmpty()) << shown().join(", ").toStdString();

    // And the same commands work again.
    w->MoveCurrentFolder(false);
    EXPECT_EQ(FolderFixture::folderPaths(*w->Session, 0).value(a), "00001.00002.00002.");
    w->GotoQuickFolder(0);
    EXPECT_EQ(w->CurrentTFID, b);
    EXPECT_TRUE(shown().isEmpty()) << shown().join(", ").toStdString();
    w.reset();
}

// The card while the server is gone: every edit and status change says each time that it was not saved, the
// current object stays, and the first edit once the server is back lands though the timers' interval has not
// passed.
TEST(ServerRestartWindow, EveryCardEditWhileTheServerIsGoneIsToldAndTheFirstAfterItsRestartLands)
{
    OwnServer server;
    auto w = windowOn(server, "restart_c");
    ASSERT_TRUE(w);
    // The statements of the timers try the server again only after this; a user's command tries it at once.
    w->Session->ReconnectIntervalMs = 600000;
    const BuiltinIds::GroupStatuses &st = BuiltinIds::kGroupStatuses[0];
    w->StatusExecutionID = QLatin1String(st.execution);
    w->StatusDoneID = QLatin1String(st.done);
    w->StatusRemittedID = QLatin1String(st.postponed);
    w->StatusCancelledID = QLatin1String(st.cancelled);
    const QString a = FolderFixture::addFolder(*w->Session, 0, "00001.00002.00001.");
    w->LoadModuleTypeLists();
    w->LoadTFTree();
    w->CurrentTFID = a;
    w->SelectCurrentTFNode();
    w->TreeViewTaskFoldersChange(w->TreeViewTaskFolders->currentItem());
    w->AddInLevelEnabled = false;
    w->ToolButtonTskAddTaskTask->trigger();
    ASSERT_EQ(objects(*w), 1);
    const QString id = w->CurrentTskID;
    ASSERT_FALSE(id.isEmpty());
    w->LoadTskCard();
    const int postponed = w->cbeTskStatus->findData(w->StatusRemittedID);
    ASSERT_GE(postponed, 0);
    ASSERT_TRUE(shown().isEmpty()) << shown().join(", ").toStdString();

    server.kill();
    struct Edit {
        const char *name;
        std::function<void()> run;
    };
    const Edit edits[] = {
        {"the name", [&] { w->eTskName->setText("down 1"); }},
        {"the comment", [&] { w->eTskComment->setPlainText("down"); }},
        {"the status from the menu", [&] { w->MenuTskStatusChange->actions().value(postponed)->trigger(); }},
        {"the name again", [&] { w->eTskName->setText("down 2"); }},
        {"the fact begin", [&] { w->dtpFDB->setDate(QDate(2026, 3, 2)); }},
        {"the status from the card", [&] { w->cbeTskStatus->setCurrentIndex(postponed); w->cbeTskStatusSelect(); }},
    };
    for (const Edit &e : edits) {
        TestEnv::resetBoxes();
        e.run();
        QCoreApplication::processEvents();
        EXPECT_EQ(shown(), QStringList({"L1886/L182"})) << e.name;
        EXPECT_EQ(w->CurrentTskID, id) << e.name;
    }

    ASSERT_TRUE(server.start()) << server.log().toStdString();
    TestEnv::resetBoxes();
    w->eTskName->setText("back");
    EXPECT_FALSE(w->Session->Dropped());
    EXPECT_TRUE(shown().isEmpty()) << shown().join(", ").toStdString();
    EXPECT_EQ(w->QueryString(SqlText::sql(u"select tskname from task_tasks where tskid=%1", {id})), "back");
    w->MenuTskStatusChange->actions().value(postponed)->trigger();
    EXPECT_EQ(w->QueryString(SqlText::sql(u"select tskstatusid from task_tasks where tskid=%1", {id})),
              w->StatusRemittedID);
    EXPECT_TRUE(shown().isEmpty()) << shown().join(", ").toStdString();
    w.reset();
}

// An add as the first write after the server came back: it lands as every other command's first write does, whether
// a write met the server gone meanwhile (the timers' interval not passed) or the restart went unnoticed between the
// window's last statement and the add.
TEST(ServerRestartWindow, TheFirstAddAfterTheServersRestartLands)
{
    OwnServer server;
    auto w = windowOn(server, "restart_a");
    ASSERT_TRUE(w);
    w->Session->ReconnectIntervalMs = 600000;
    const QString a = FolderFixture::addFolder(*w->Session, 0, "00001.00002.00001.");
    w->LoadTFTree();
    w->CurrentTFID = a;
    w->SelectCurrentTFNode();
    w->TreeViewTaskFoldersChange(w->TreeViewTaskFolders->currentItem());
    w->AddInLevelEnabled = false;
    w->ToolButtonTskAddTaskTask->trigger();
    ASSERT_EQ(objects(*w), 1);
    ASSERT_TRUE(shown().isEmpty()) << shown().join(", ").toStdString();

    struct Case {
        const char *name;
        bool writeWhileDown;
    };
    const Case cases[] = {{"after a write told while it was down", true}, {"after an unnoticed restart", false}};
    int expected = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.kill();
        if (c.writeWhileDown) {
            TestEnv::resetBoxes();
            w->ToolButtonTskAddTaskTask->trigger();
            EXPECT_EQ(shown(), QStringList({"L1886/L182"}));
            EXPECT_TRUE(w->Session->Dropped());
        }
        ASSERT_TRUE(server.start()) << server.log().toStdString();
        TestEnv::resetBoxes();
        w->ToolButtonTskAddTaskTask->trigger();
        EXPECT_TRUE(shown().isEmpty()) << shown().join(", ").toStdString();
        EXPECT_FALSE(w->Session->Dropped());
        EXPECT_EQ(objects(*w), ++expected);
    }
    w.reset();
}
