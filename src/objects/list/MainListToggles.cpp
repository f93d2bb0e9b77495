// The object list's filter and pane commands: the work period, the sub-folder and status toggles, the folder
// filter, the property panes and the folder navigator; each option stored at once, the list rebuilt with the
// current object selected again. Also the commit of pending edits before the window closes or hides.
#include "Mainunit.h"

#include "DateText.h"
#include "SelectWPForm.h"
#include "ViewOptions.h"

#include <QAction>
#include <QWidget>

namespace {

// Read afresh at each call, so an option is stored for the object group that is current at that
// moment.
ViewOptions::TKey keyOf(const TFormMain &w) { return {w.CurrentObjectGR, w.SettingsGrid, w.SettingsUserID}; }

void store(TFormMain &w, const QString &column, int value)
{
    w.ExecSQL(ViewOptions::updateSql(keyOf(w), column, value));
}

// The option's field must be set before this call, because LoadTskList builds its statement from
// the window's fields. The selection comes second, since the load clears the old rows.
void rebuild(TFormMain &w)
{
    w.LoadTskList();
    w.SelectCurrentTskItem(false);
}

// A number outside 0 to 5 gives null, as does an action the window lacks; the caller then leaves
// out the tick.
QAction *periodItem(TFormMain &w, int n)
{
    QAction *items[6] = {w.MenuTskWorkPeriod0, w.MenuTskWorkPeriod1, w.MenuTskWorkPeriod2,
                         w.MenuTskWorkPeriod3, w.MenuTskWorkPeriod4, w.MenuTskWorkPeriod5};
    return n >= 0 && n < 6 ? items[n] : nullptr;
}

QAction *statusItem(TFormMain &w, int n)
{
    QAction *items[7] = {w.MenuTskStatus0, w.MenuTskStatus1, w.MenuTskStatus2, w.MenuTskStatus3,
                         w.MenuTskStatus4, w.MenuTskStatus5, w.MenuTskStatus6};
    return n >= 0 && n < 7 ? items[n] : nullptr;
}

void periodButton(TFormMain &w, const QString &hint, bool lowered)
{
    if (!w.ToolButtonTskWorkPeriod)
        return;
    w.ToolButtonTskWorkPeriod->setToolTip(hint);
    w.ToolButtonTskWorkPeriod->setChecked(lowered);
}

void workPeriod(TFormMain &w, int n)
{
    // setChecked does not emit triggered, so ticking the entry here does not run its handler
    // again.
    if (QAction *a = periodItem(w, n))
        a->setChecked(true);
    w.TskTreeWorkPeriod = n;
    store(w, QStringLiteral("bTskTreeWorkPeriodUsed"), n);
    rebuild(w);
    // The hint is text 209 + n, so those texts have to stand in the order of the period numbers.
    periodButton(w, w.Lang(209 + n), n != wpNone);
}

void statusToggle(TFormMain &w, int n)
{
    // Needs a current folder; the range check also guards the index into TskTreeShowStatus below.
    if (w.CurrentTFID.isEmpty() || n < 0 || n > 6)
        return;
    int &v = w.TskTreeShowStatus[size_t(n)];
    // Any value but 1 counts as off: 1 becomes 0, while 0 or a stray 2 becomes 1.
    v = v == 1 ? 0 : 1;
    if (QAction *a = statusItem(w, n))
        a->setChecked(v == 1);
    // Each status has its own column, the number being the suffix: n = 3 writes
    // bTskTreeShowStatus3.
    store(w, QStringLiteral("bTskTreeShowStatus") + QString::number(n), v);
    rebuild(w);
}

} // namespace

void TFormMain::TskWorkPeriod0Click()
{
    if (!SelectWPForm)
        return;
    SelectWPForm->SetPeriod(TskWorkPeriodBegin, TskWorkPeriodEnd);
    // A cancelled dialog ends here: nothing is stored and the list is not rebuilt.
    if (!SelectWPForm->Execute())
        return;
    if (MenuTskWorkPeriod0)
        MenuTskWorkPeriod0->setChecked(true);
    TskTreeWorkPeriod = wpCustom;
    // One key serves all three updates, so the period's kind and its two dates are stored under
    // the same group, grid and user.
    const ViewOptions::TKey key = keyOf(*this);
    ExecSQL(ViewOptions::updateSql(key, QStringLiteral("bTskTreeWorkPeriodUsed"), 0));
    ExecSQL(ViewOptions::updateSql(key, QStringLiteral("dtTskWorkPeriodBegin"), TskWorkPeriodBegin.date()));
    ExecSQL(ViewOptions::updateSql(key, QStringLiteral("dtTskWorkPeriodEnd"), TskWorkPeriodEnd.date()));
    rebuild(*this);
    // The closing parenthesis is added here, so text 209 has to supply the opening one.
    periodButton(*this,
                 Lang(209) + DateToDisplayText(TskWorkPeriodBegin) + QStringLiteral(" - ") +
                     DateToDisplayText(TskWorkPeriodEnd) + QLatin1Char(')'),
                 true);
}

void TFormMain::TskWorkPeriod1Click() { workPeriod(*this, wpToday); }
void TFormMain::TskWorkPeriod2Click() { workPeriod(*this, wpWeek); }
void TFormMain::TskWorkPeriod3Click() { workPeriod(*this, wpMonth); }
void TFormMain::TskWorkPeriod4Click() { workPeriod(*this, wpYear); }
void TFormMain::TskWorkPeriod5Click() { workPeriod(*this, wpNone); }
// The button only clears the period. Qt flips a checkable action before it emits triggered, and
// periodButton then sets it unchecked again.
void TFormMain::ToolButtonTskWorkPeriodClick() { TskWorkPeriod5Click(); }

void TFormMain::ToolButtonTskStatus0Click() { statusToggle(*this, 0); }
void TFormMain::ToolButtonTskStatus1Click() { statusToggle(*this, 1); }
void TFormMain::ToolButtonTskStatus2Click() { statusToggle(*this, 2); }
void TFormMain::ToolButtonTskStatus3Click() { statusToggle(*this, 3); }
void TFormMain::ToolButtonTskStatus4Click() { statusToggle(*this, 4); }
void TFormMain::ToolButtonTskStatus5Click() { statusToggle(*this, 5); }
void TFormMain::ToolButtonTskStatus6Click() { statusToggle(*this, 6); }

void TFormMain::ToolButtonTFViewSubfoldersFilterClick()
{
    if (CurrentTFID.isEmpty())
        return;
    TskTreeShowSubfolders = TskTreeShowSubfolders == 1 ? 0 : 1;
    store(*this, QStringLiteral("bTskTreeShowSubfoldersTask"), TskTreeShowSubfolders);
    rebuild(*this);
}

// Nothing to store: the rebuild reads the button's own checked state and the filter text when it
// makes the statement.
void TFormMain::ToolButtonTFApplyFilterClick() { rebuild(*this); }

void TFormMain::ToolButtonTFPropertiesClick()
{
    TFShowProperties = !TFShowProperties;
    // Stored as 1 or 0. The list statement does not read this flag, so the panes are laid out
    // again without a rebuild.
    store(*this, QStringLiteral("bTFShowProperties"), TFShowProperties ? 1 : 0);
    ApplyPropertyPanes();
    if (MenuTFProperties)
        MenuTFProperties->setChecked(TFShowProperties);
}

void TFormMain::ToolButtonTskPropertiesClick()
{
    TskShowProperties = !TskShowProperties;
    store(*this, QStringLiteral("bTskShowProperties"), TskShowProperties ? 1 : 0);
    ApplyPropertyPanes();
    if (MenuTskProperties)
        MenuTskProperties->setChecked(TskShowProperties);
}

void TFormMain::ToolButtonTFShowFoldersClick()
{
    // Unlike the two property panes, this choice is not written to the database here; it is held
    // in the field alone.
    FolderNavigatorShown = !FolderNavigatorShown;
    if (LeftPanel)
        LeftPanel->setVisible(FolderNavigatorShown);
    if (MenuTFShowFolders)
        MenuTFShowFolders->setChecked(FolderNavigatorShown);
}

void TFormMain::CommitTskEdits()
{
    RichEditTskNotesChange();
    CommitDurationCostEdit();
    // Widths are saved for object groups 0 to 4; with any other value, such as -1, only the two
    // edits above are committed.
    if (CurrentObjectGR >= 0 && CurrentObjectGR <= 4)
        SaveColumnWidths();
}

// To be run once per window: a second call would connect each action again, and one click on a
// status would then flip it twice, back to where it was.
void TFormMain::initTskListCommands()
{
    // Skips an action the window lacks. The checked argument of triggered is dropped, because the
    // handlers work from the window's fields.
    auto handle = [this](QAction *a, void (TFormMain::*fn)()) {
        if (a)
            connect(a, &QAction::triggered, this, [this, fn] { (this->*fn)(); });
    };
    handle(MenuTskWorkPeriod0, &TFormMain::TskWorkPeriod0Click);
    handle(MenuTskWorkPeriod1, &TFormMain::TskWorkPeriod1Click);
    handle(MenuTskWorkPeriod2, &TFormMain::TskWorkPeriod2Click);
    handle(MenuTskWorkPeriod3, &TFormMain::TskWorkPeriod3Click);
    handle(MenuTskWorkPeriod4, &TFormMain::TskWorkPeriod4Click);
    handle(MenuTskWorkPeriod5, &TFormMain::TskWorkPeriod5Click);
    handle(ToolButtonTskWorkPeriod, &TFormMain::ToolButtonTskWorkPeriodClick);
    handle(MenuTskStatus0, &TFormMain::ToolButtonTskStatus0Click);
    handle(MenuTskStatus1, &TFormMain::ToolButtonTskStatus1Click);
    handle(MenuTskStatus2, &TFormMain::ToolButtonTskStatus2Click);
    handle(MenuTskStatus3, &TFormMain::ToolButtonTskStatus3Click);
    handle(MenuTskStatus4, &TFormMain::ToolButtonTskStatus4Click);
    handle(MenuTskStatus5, &TFormMain::ToolButtonTskStatus5Click);
    handle(MenuTskStatus6, &TFormMain::ToolButtonTskStatus6Click);
    handle(MenuTFProperties, &TFormMain::ToolButtonTFPropertiesClick);
    handle(MenuTskProperties, &TFormMain::ToolButtonTskPropertiesClick);
    handle(MenuTFShowFolders, &TFormMain::ToolButtonTFShowFoldersClick);
    // Only the ticks are set: triggered is not emitted, so no pane flips and nothing is stored at
    // start-up.
    for (QAction *a : {MenuTFProperties, MenuTskProperties, MenuTFShowFolders})
        if (a)
            a->setChecked(true);
    initTskListMouse();
}
