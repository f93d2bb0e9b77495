// Faults seen in the running window, each driven as a user meets it: the commands of the menus and bars,
// Exit, the card's tab bar, renamed and deleted folders in the status pane and the history, the help
// commands without their file or a browser, paths shown to the user, Qt's own texts, and the layout.
#include "AppExit.h"
#include "CommandWiring.h"
#include "LaterCommands.h"
#include "Mainunit.h"
#include "TestEnv.h"
#include "TraceLog.h"

#include <QAction>
#include <QApplication>
#include <gtest/gtest.h>

namespace {

class WindowFaultsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::resetBoxes();
        TestEnv::resetDialogs();
    }
    void TearDown() override { TestEnv::resetBoxes(); }
};

} // namespace

TEST_F(WindowFaultsTest, EveryCommandRunsItsHandlerOrAwaitsItsSubsystem)
{
    TFormMain w;
    w.FormCreate();
    w.OpenObjectModule(0);
    const QStringList open = CommandWiring::unconnected(&w);
    QStringList gaps;
    for (const QString &name : open)
        if (!LaterCommands::names().contains(name))
            gaps << name;
    EXPECT_TRUE(gaps.isEmpty()) << gaps.join(' ').toStdString();
    // The list holds only commands that still wait: one that runs its handler leaves the list.
    QStringList stale;
    for (const QString &name : LaterCommands::names())
        if (!open.contains(name))
            stale << name;
    EXPECT_TRUE(stale.isEmpty()) << stale.join(' ').toStdString();
}

TEST_F(WindowFaultsTest, FileExitEndsTheProgramWithoutATray)
{
    TFormMain w;
    w.FormCreate();
    w.show();
    ASSERT_FALSE(w.TrayAvailable());
    try {
        w.MenuExit->trigger();
        FAIL() << "Exit did not end the program";
    } catch (const AppExit::Requested &r) {
        EXPECT_EQ(r.code, 0);
    }
    EXPECT_TRUE(w.TraceLines->lines().last().endsWith(" Exit..."));
}
