// The tool bars' customising window and the layout file that keeps the buttons taken off.
#include "BarLayout.h"
#include "Mainunit.h"
#include "MsgDlg.h"
#include "ProgramDir.h"
#include "TestEnv.h"
#include "Win1251.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {
// Answers the customising window: unticks (or ticks) the buttons named, then OK.
void customise(const QStringList &off, const QStringList &on, bool ok = true)
{
    // The responder stays installed after this helper returns, so it copies both lists and the
    // flag. It answers 0 for other dialogs and must be set before the click that opens the
    // customising window.
    MsgDlg::setDialogResponder([=](QDialog *d) {
        if (d->objectName() != "BarCustomizeForm")
            return 0;
        auto *tree = d->findChild<QTreeWidget *>("TreeButtons");
        for (int t = 0; t < tree->topLevelItemCount(); ++t)
            for (int i = 0; i < tree->topLevelItem(t)->childCount(); ++i) {
                QTreeWidgetItem *item = tree->topLevelItem(t)->child(i);
                // Each button's item carries its action as a QObject pointer, so buttons are
                // matched by object name and not by caption.
                auto *a = qobject_cast<QAction *>(item->data(0, Qt::UserRole + 10).value<QObject *>());
                if (off.contains(a->objectName()))
                    item->setCheckState(0, Qt::Unchecked);
                if (on.contains(a->objectName()))
                    item->setCheckState(0, Qt::Checked);
            }
        // The ticks are changed even when the answer is Cancel, so that a cancelled window has
        // changes to throw away.
        return ok ? 1 : 0;
    });
}
} // namespace

TEST(BarLayout, ButtonsTakenOffStayOffAfterARestartAndComeBackInTheirPlace)
{
    // The window reads this file as it is built, so a file left by an earlier run would already
    // hide buttons.
    QFile::remove(ProgramDir::file("vantrelui.ini"));
    TestEnv::resetBoxes();
    auto w = std::make_unique<TFormMain>();
    QToolBar *bar = w->ToolBarTsk;
    // These pointers belong to the first window and must not be used after it is destroyed below.
    const QList<QAction *> built = bar->actions();
    ASSERT_TRUE(built.contains(w->ToolButtonTskAddTaskTask));

    customise({"ToolButtonTskAddTaskTask", "tbExpandCollapse"}, {}, false);
    w->dxBarButtonCustomizeClick();
    EXPECT_EQ(bar->actions(), built); // cancelled: nothing changes
    EXPECT_FALSE(QFile::exists(ProgramDir::file("vantrelui.ini")));

    customise({"ToolButtonTskAddTaskTask", "tbExpandCollapse"}, {});
    w->dxBarButtonCustomizeClick();
    EXPECT_FALSE(bar->actions().contains(w->ToolButtonTskAddTaskTask));
    EXPECT_FALSE(bar->actions().contains(w->tbExpandCollapse));
    QStringList lines;
    ASSERT_TRUE(Win1251::readLines(ProgramDir::file("vantrelui.ini"), lines));
    EXPECT_EQ(lines, QStringList({"Hidden=ToolButtonTskAddTaskTask", "Hidden=tbExpandCollapse"}));

    // The next start reads the file.
    w.reset();
    // The old window is released first; assigning directly would build the new one while the old
    // one still exists.
    w = std::make_unique<TFormMain>();
    EXPECT_FALSE(w->ToolBarTsk->actions().contains(w->ToolButtonTskAddTaskTask));
    EXPECT_TRUE(w->ToolBarTsk->actions().contains(w->ToolButtonTskAddTaskSubtask));

    // Ticked again: back in the built order, with its drop-down menu.
    customise({}, {"ToolButtonTskAddTaskTask", "tbExpandCollapse"});
    w->dxBarButtonCustomizeClick();
    const QList<QAction *> now = w->ToolBarTsk->actions();
    // Index 0 shows the button returned to its built place and was not appended at the end.
    EXPECT_EQ(now.indexOf(w->ToolButtonTskAddTaskTask), 0);
    auto *button = qobject_cast<QToolButton *>(w->ToolBarTsk->widgetForAction(w->ToolButtonTskAddTaskTask));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->menu(), w->dxBarPopupMenuAddObjectLevel);
    ASSERT_TRUE(Win1251::readLines(ProgramDir::file("vantrelui.ini"), lines));
    // The file is still there and readable, but holds no Hidden line any more.
    EXPECT_TRUE(lines.isEmpty());
    TestEnv::resetDialogs();
    QFile::remove(ProgramDir::file("vantrelui.ini"));
}
