// The user's view options of the module being opened: read from the user's task_settings row of the group
// (made from the group's defaults when the user has none) into the members and the controls that show them.
#include "Mainunit.h"

#include "DateText.h"
#include "DbSession.h"
#include "ViewOptions.h"

#include <QAction>
#include <QMenu>

namespace {

// A date that is not valid becomes a default-constructed TDateTime, so the callers pass on the
// row's dates without testing them.
TDateTime dateValue(const QDate &d) { return d.isValid() ? TDateTime::fromDate(d) : TDateTime(); }

// The period button's hint and look for a mode; the menu item of the mode is put down.
void applyPeriod(TFormMain &w, int mode, const TDateTime &begin, const TDateTime &end, QAction *button,
                 const std::array<QAction *, 6> &items)
{
    QString hint = w.Lang(215);
    bool lowered = true;
    if (mode >= 0 && mode <= 5) {
        if (items[size_t(mode)])
            items[size_t(mode)]->setChecked(true);
        hint += w.Lang(216 + mode);
        // Mode 5 is the one mode that leaves the button up.
        lowered = mode != 5;
    }
    // Only mode 0 shows the two dates in the hint, so the caller must have them converted before
    // this call.
    if (mode == 0)
        hint += QStringLiteral(" (") + DateToDisplayText(begin) + QStringLiteral(" - ") + DateToDisplayText(end) +
                QLatin1Char(')');
    if (button) {
        button->setToolTip(hint);
        button->setChecked(lowered);
    }
}

} // namespace

// Copies one settings row into the members first and then into the controls. Each control is
// optional: a null action is skipped, while its member is still set.
void TFormMain::LoadTskSettings()
{
    const int g = CurrentObjectGR;
    // The group indexes LastTFID below, so a value outside 0 to 4 must not get past this point.
    if (g < 0 || g > 4 || !Session || !Session->DBConnected)
        return;
    const ViewOptions::TKey key{g, SettingsGrid, SettingsUserID};
    // Must come before read, so that a user who has no row yet gets one to read.
    ViewOptions::ensure(*Session, key);
    ViewOptions::TRow row;
    if (!ViewOptions::read(*Session, key, row))
        return; // the members and controls keep what they hold
    // An empty folder in the row leaves the group's last folder as it was.
    if (!row.lastFolder.isEmpty())
        LastTFID[size_t(g)] = row.lastFolder;

    // The member takes the row's number as it is, but the button is down only for exactly 1.
    // setChecked emits toggled and not triggered, so slots connected to triggered do not run while
    // the settings load.
    TskTreeShowSubfolders = row.showSubfolders;
    if (ToolButtonTFViewSubfoldersFilter)
        ToolButtonTFViewSubfoldersFilter->setChecked(row.showSubfolders == 1);
    QAction *status[7] = {MenuTskStatus0, MenuTskStatus1, MenuTskStatus2, MenuTskStatus3,
                          MenuTskStatus4, MenuTskStatus5, MenuTskStatus6};
    for (int i = 0; i < 7; ++i) {
        // For the other groups, entries 5 and 6 of TskTreeShowStatus and their menu items keep
        // what they held before.
        if (i >= 5 && g != ogTasks)
            break; // auto and manual start are the tasks' own
        TskTreeShowStatus[size_t(i)] = row.showStatus[size_t(i)];
        if (status[i])
            status[i]->setChecked(row.showStatus[size_t(i)] == 1);
    }

    TskTreeWorkPeriod = row.workPeriod;
    TskWorkPeriodBegin = dateValue(row.periodBegin);
    TskWorkPeriodEnd = dateValue(row.periodEnd);
    applyPeriod(*this, row.workPeriod, TskWorkPeriodBegin, TskWorkPeriodEnd, ToolButtonTskWorkPeriod,
                {MenuTskWorkPeriod0, MenuTskWorkPeriod1, MenuTskWorkPeriod2, MenuTskWorkPeriod3, MenuTskWorkPeriod4,
                 MenuTskWorkPeriod5});

    // Both flags must be set before ApplyPropertyPanes, which folds or unfolds the lower panes by
    // them.
    TFShowProperties = row.tfShowProperties == 1;
    TskShowProperties = row.tskShowProperties == 1;
    ApplyPropertyPanes();
    if (MenuTFProperties)
        MenuTFProperties->setChecked(TFShowProperties);
    if (MenuTskProperties)
        MenuTskProperties->setChecked(TskShowProperties);

    for (int i = 0; i < 10; ++i)
        DefaultTypeIDs[size_t(i)] = row.defaultTypes[size_t(i)];
    // Has to follow the loop: for tasks, entry 3 is StatusHandBeginID whatever the row holds.
    if (g == ogTasks)
        DefaultTypeIDs[3] = StatusHandBeginID;

    // The five history tabs.
    THistoryFilter *filters[5] = {&TTHFilter, &TCHFilter, &TRHFilter, &TPHFilter, &TMHFilter};
    // The tables here, filters and row.history share one index h, in the order task, contact,
    // resource, performer, mail. A tab that is moved or added must change at the same place in all
    // of them.
    QAction *const buttons[5][5] = {
        {ToolButtonTskTaskHistorySt0, ToolButtonTskTaskHistorySt1, ToolButtonTskTaskHistorySt2,
         ToolButtonTskTaskHistorySt3, ToolButtonTskTaskHistorySt4},
        {ToolButtonTskContactHistorySt0, ToolButtonTskContactHistorySt1, ToolButtonTskContactHistorySt2,
         ToolButtonTskContactHistorySt3, ToolButtonTskContactHistorySt4},
        {ToolButtonTskResourceHistorySt0, ToolButtonTskResourceHistorySt1, ToolButtonTskResourceHistorySt2,
         ToolButtonTskResourceHistorySt3, ToolButtonTskResourceHistorySt4},
        {ToolButtonTskPerformerHistorySt0, ToolButtonTskPerformerHistorySt1, ToolButtonTskPerformerHistorySt2,
         ToolButtonTskPerformerHistorySt3, ToolButtonTskPerformerHistorySt4},
        {ToolButtonTskMailHistorySt0, ToolButtonTskMailHistorySt1, ToolButtonTskMailHistorySt2,
         ToolButtonTskMailHistorySt3, ToolButtonTskMailHistorySt4}};
    QAction *const periodButtons[5] = {ToolButtonTskTaskHistoryWP, ToolButtonTskContactHistoryWP,
                                       ToolButtonTskResourceHistoryWP, ToolButtonTskPerformerHistoryWP,
                                       ToolButtonTskMailHistoryWP};
    const std::array<QAction *, 6> periodItems[5] = {
        {TTHTskWorkPeriod0, TTHTskWorkPeriod1, TTHTskWorkPeriod2, TTHTskWorkPeriod3, TTHTskWorkPeriod4, TTHTskWorkPeriod5},
        {TCHTskWorkPeriod0, TCHTskWorkPeriod1, TCHTskWorkPeriod2, TCHTskWorkPeriod3, TCHTskWorkPeriod4, TCHTskWorkPeriod5},
        {TRHTskWorkPeriod0, TRHTskWorkPeriod1, TRHTskWorkPeriod2, TRHTskWorkPeriod3, TRHTskWorkPeriod4, TRHTskWorkPeriod5},
        {TPHTskWorkPeriod0, TPHTskWorkPeriod1, TPHTskWorkPeriod2, TPHTskWorkPeriod3, TPHTskWorkPeriod4, TPHTskWorkPeriod5},
        {TMHTskWorkPeriod0, TMHTskWorkPeriod1, TMHTskWorkPeriod2, TMHTskWorkPeriod3, TMHTskWorkPeriod4, TMHTskWorkPeriod5}};
    for (int h = 0; h < 5; ++h) {
        const ViewOptions::THistory &src = row.history[size_t(h)];
        THistoryFilter &f = *filters[h];
        for (int i = 0; i < 5; ++i) {
            f.StShow[size_t(i)] = src.status[size_t(i)];
            if (buttons[h][i])
                buttons[h][i]->setChecked(src.status[size_t(i)] == 1);
        }
        // Mode and dates go into the filter before applyPeriod, which takes the converted dates
        // from it for the hint.
        f.WorkPeriod = src.mode;
        f.WPBegin = dateValue(src.begin);
        f.WPEnd = dateValue(src.end);
        applyPeriod(*this, src.mode, f.WPBegin, f.WPEnd, periodButtons[h], periodItems[h]);
    }
}
