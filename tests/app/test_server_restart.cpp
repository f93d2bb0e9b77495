// The main window on a network server of the test's own that is killed and started again: the user is told once,
// a write while the server is down fails at once with a message, and once the server is back the window writes
// again with nothing committed before lost.
#include "FolderFixture.h"
#include "MainWindowFixture.h"
#include "Mainunit.h"
#include "OwnServer.h"
#include "TestEnv.h"

#include <QAction>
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
} // namespace

TEST(ServerRestartWindow, AKilledServerIsToldOnceAndTheWindowWritesAgainOnceItIsBack)
{
    OwnServer server;
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    {
        auto root = server.session("mysql");
        ASSERT_TRUE(root);
        ASSERT_TRUE(root->Exec("CREATE DATABASE restart_w DEFAULT CHARACTER SET utf8mb4"));
    }
    auto session = server.session("restart_w");
    ASSERT_TRUE(session && FolderFixture::loadSchema(*session));
    TestEnv::resetBoxes();
    auto w = MainWindowFixture::make(std::move(session));
    w->HostName = "127.0.0.1";
    w->ConnectDatabaseHooks();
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
    // a folder add is not left without a word.
    EXPECT_EQ(shown(), QStringList({"L1876/L182", "L1886/L182", "L1886/L182", "L1886/L182", "L1886/L182"}));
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
