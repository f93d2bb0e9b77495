// Faults seen in the running window, each driven as a user meets it: the commands of the menus and bars,
// Exit, the card's tab bar, renamed and deleted folders in the status pane and the history, the help
// commands without their file or a browser, paths shown to the user, Qt's own texts, and the layout.
#include "AppExit.h"
#include "CommandWiring.h"
#include "LaterCommands.h"
#include "Mainunit.h"
#include "PageControl.h"
#include "TestEnv.h"
#include "TraceLog.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <array>
#include <vector>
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

namespace {

void click(QWidget *w, QPoint at)
{
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &release);
    QApplication::processEvents();
}

QToolButton *scrollButton(QTabBar *bar, const char *name)
{
    return bar->findChild<QToolButton *>(QLatin1String(name));
}

// Clicks every tab of the control at the place it is drawn, scrolling with the bar's right arrow to reach the
// ones beyond the edge; each click must show the page whose caption was drawn there, and the bar must stay whole.
void clickEveryTab(TPageControl *pages)
{
    QTabBar *bar = pages->tabBar();
    QToolButton *right = scrollButton(bar, "ScrollRightButton");
    QStringList shown;
    for (int n = 0; n < pages->pageCount(); ++n)
        if (pages->isPageVisible(n))
            shown << pages->pageText(n);
    ASSERT_EQ(bar->count(), shown.size()) << "every tab of the bar is a shown page";
    for (const QString &caption : shown) {
        const int n = [&] {
            for (int k = 0; k < pages->pageCount(); ++k)
                if (pages->pageText(k) == caption)
                    return k;
            return -1;
        }();
        // Within the part of the bar that the arrows leave free.
        const int free = right && right->isVisible() ? right->geometry().left() - 1 : bar->width();
        for (int guard = 0; guard < 40; ++guard) {
            int tab = -1;
            for (int t = 0; t < bar->count(); ++t)
                if (bar->tabText(t) == caption)
                    tab = t;
            ASSERT_GE(tab, 0);
            if (bar->tabRect(tab).right() < free)
                break;
            ASSERT_TRUE(right && right->isEnabled()) << caption.toStdString() << " is beyond the edge, no arrow";
            right->click();
            QApplication::processEvents();
        }
        int tab = -1;
        for (int t = 0; t < bar->count(); ++t)
            if (bar->tabText(t) == caption)
                tab = t;
        const QPoint at = bar->tabRect(tab).center();
        ASSERT_LT(at.x(), free) << caption.toStdString();
        click(bar, at);
        EXPECT_EQ(pages->activePage(), n) << "a click on " << caption.toStdString();
        EXPECT_EQ(pages->currentWidget(), pages->page(n));
        // The bar never scrolls past its first tab, and the tab clicked is where it was drawn.
        EXPECT_LE(bar->tabRect(0).left(), 0) << "after " << caption.toStdString();
        EXPECT_EQ(bar->tabAt(bar->tabRect(tab).center()), tab);
        for (int t = 0; t < bar->count(); ++t)
            EXPECT_FALSE(bar->tabRect(t).isEmpty()) << "tab " << t << " after " << caption.toStdString();
    }
}

} // namespace

TEST_F(WindowFaultsTest, TabsHiddenByTheGroupLayoutLeaveTheBarsWhole)
{
    TFormMain w;
    w.FormCreate();
    w.resize(1000, 650);
    w.show();
    struct Case {
        std::vector<int> hiddenCard;
        std::array<bool, 3> folderTabs;
    };
    for (const Case &c : {Case{{1, 4, 5, 6, 7, 13, 18}, {true, true, false}}, Case{{2, 3, 9, 16}, {true, false, true}},
                          Case{{}, {false, true, true}}}) {
        w.CardTabFlags[0].fill(true);
        for (int j : c.hiddenCard)
            w.CardTabFlags[0][size_t(j)] = false;
        w.FolderTabFlags[0] = c.folderTabs;
        w.btnSelectTaskClick();
        QApplication::processEvents();
        for (int j = 0; j < kCardTabs; ++j)
            EXPECT_EQ(w.PageControl1->isPageVisible(j), w.CardTabFlags[0][size_t(j)]) << j;
        clickEveryTab(w.PageControl1);
        clickEveryTab(w.PageControl2);
        // The pages keep their numbers: the card page of the module is remembered by number.
        click(w.PageControl1->tabBar(), w.PageControl1->tabBar()->tabRect(0).center());
        EXPECT_EQ(w.LastCardPage[0], w.PageControl1->activePage());
    }
}
