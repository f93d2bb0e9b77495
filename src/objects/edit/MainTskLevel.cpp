// The main window's level commands: moving the current object up and down among its siblings, the level sort
// and the renumbering, and moving a subtree into a free place.
#include "Mainunit.h"

#include "DbSession.h"
#include "MsgDlg.h"
#include "TimerPauseGuard.h"
#include "TreeEditLevel.h"

#include <QAction>
#include <QMenu>

namespace {

// Runs a level command on the current object with the edit right; the list follows the object to its new path.
template <class F> void runLevelCommand(TFormMain &w, F &&command)
{
    w.CommitDurationCostEdit();
    if (!w.CheckRight(w.CurrentTskRights(), urEdit))
        return;
    if (w.CurrentTskID.isEmpty())
        return;
    DbSession *db = w.LiveSession();
    if (!db)
        return;
    TimerPauseGuard pause(w);
    // The command takes the current object from the window through its own capture; the helper
    // adds what the commands share: session, scope and one point in time.
    const TreeEdit::LevelResult r = command(*db, w.CurrentScope(), QDateTime::currentDateTime());
    // Called for every result; a refusal then ends here, with the current path and the list left
    // as they were.
    w.ShowTreeEditMessage(r.refusal);
    if (r.refusal.shown())
        return;
    // A result that is neither refused nor done keeps the old path, yet the list is reloaded and
    // the object selected again.
    if (r.done)
        w.CurrentTskPath = r.path;
    w.LoadTskList();
    w.SelectCurrentTskItem(false);
}

} // namespace

void TFormMain::initTreeEditMoveCommands()
{
    auto handle = [this](QAction *a, auto fn) {
        if (a)
            connect(a, &QAction::triggered, this, fn);
    };
    handle(ToolButtonTskUpTask, [this] { ToolButtonTskUpTaskClick(); });
    handle(ToolButtonTskDnTask, [this] { ToolButtonTskDnTaskClick(); });
    handle(MenuTskRenumber, [this] { MenuTskRenumberClick(); });
    // The position in this array is the sort mode: the fifth entry, index 4, makes SortTskLevel
    // run with mode 4. Reordering the entries changes what a menu item does without any compile
    // error.
    QAction *const sorts[TreeEdit::tlsCount] = {
        MenuTskLevelSortPriorityDown, MenuTskLevelSortPriorityUp,  MenuTskLevelSortStatusDown,
        MenuTskLevelSortStatusUp,     MenuTskLevelSortStatusUpPriorityDown, MenuTskLevelSortStatusDownPriorityDown,
        MenuTskLevelSortDatesDown,    MenuTskLevelSortDatesUp,     MenuTskLevelSortNameDown,
        MenuTskLevelSortNameUp,       MenuTskLevelSortTypeDown,    MenuTskLevelSortTypeUp};
    for (int mode = 0; mode < TreeEdit::tlsCount; ++mode)
        handle(sorts[mode], [this, mode] { SortTskLevel(mode); });
    handle(ToolButtonTskCut, [this] { ToolButtonTskCutClick(); });
    handle(ToolButtonTskCopy, [this] { ToolButtonTskCopyClick(); });
    handle(ToolButtonTskPasteTaskLevel, [this] { ToolButtonTskPasteTaskLevelClick(); });
    handle(ToolButtonTskPasteTask, [this] { ToolButtonTskPasteTaskClick(); });
    handle(ToolButtonTskPasteFolder, [this] { ToolButtonTskPasteFolderClick(); });
    EnablePasteCommands(false);
    initTskDropMenus();
    initTskDragDrop();
}

// The flag true asks moveInLevel for the step up; the Dn command differs only in passing false.
void TFormMain::ToolButtonTskUpTaskClick()
{
    runLevelCommand(*this, [this](DbSession &db, const TUserScope &scope, const QDateTime &now) {
        return TreeEdit::moveInLevel(db, scope, CurrentTskTFID, CurrentTskID, true, now);
    });
}

void TFormMain::ToolButtonTskDnTaskClick()
{
    runLevelCommand(*this, [this](DbSession &db, const TUserScope &scope, const QDateTime &now) {
        return TreeEdit::moveInLevel(db, scope, CurrentTskTFID, CurrentTskID, false, now);
    });
}

void TFormMain::SortTskLevel(int mode)
{
    // A mode outside 0 to tlsCount - 1 returns before the edit is committed or any right is
    // checked.
    if (mode < 0 || mode >= TreeEdit::tlsCount)
        return;
    runLevelCommand(*this, [this, mode](DbSession &db, const TUserScope &scope, const QDateTime &now) {
        return TreeEdit::sortLevel(db, scope, CurrentTskTFID, CurrentTskID, mode, now);
    });
}

void TFormMain::MenuTskRenumberClick()
{
    runLevelCommand(*this, [this](DbSession &db, const TUserScope &scope, const QDateTime &now) {
        return TreeEdit::renumberLevel(db, scope, CurrentTskTFID, CurrentTskID, now);
    });
}

void TFormMain::RePathTskSubtree(int objgr, const QString &gap, const QString &path, const QString &tfid)
{
    DbSession *db = LiveSession();
    if (!db)
        return;
    // The scope is a local copy, so the group given by the caller replaces the window's own for
    // this call only.
    TUserScope scope = CurrentScope();
    scope.objgr = objgr;
    // gap is the new path and path the old one, so the two swap places in this call. The method
    // returns nothing, so a failure shows only in the trace.
    if (!TreeEdit::rePathSubtree(*db, scope, tfid, path, gap, QDateTime::currentDateTime()))
        WriteTrace(QStringLiteral("Subtree not moved: ") + path + QStringLiteral(" -> ") + gap);
}
