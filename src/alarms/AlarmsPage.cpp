// The alarms page of the main window with its menus and tool bar, and the alarms page of the card.
#include "Mainunit.h"

#include "AlarmListView.h"
#include "BuildHelpers.h"

#include <QMenuBar>
#include <QVBoxLayout>

namespace {
// Category numbers handed to the bar manager along with the menus and actions of this page.
constexpr int catAlarmFolders = 6;
constexpr int catAlarms = 7;
} // namespace

// Expects the bar manager, the main menu with MenuReportSelect and both pages to exist already.
// Actions come first, then the menus, then the tool bars, since each step uses the objects made
// before it.
void TFormMain::buildAlarmsPage()
{
    TBarManager *bm = dxBarManagerMain;
    using Build::action;

    MenuAlarmsFolders = Build::menu(this, "MenuAlarmsFolders", bm, catAlarmFolders);
    MenuAlarmsObjects = Build::menu(this, "MenuAlarmsObjects", bm, catAlarms);
    MenuAlarmsObjectsDel = action(this, "MenuAlarmsObjectsDel", bm, catAlarms, "edit-delete");
    MenuAlarmsObjectsOn = action(this, "MenuAlarmsObjectsOn", bm, catAlarms, "media-playback-start");
    MenuAlarmsObjectsOff = action(this, "MenuAlarmsObjectsOff", bm, catAlarms, "media-playback-stop");
    MenuAlarmsObjectsGoto = action(this, "MenuAlarmsObjectsGoto", bm, catAlarms, "go-jump");
    MenuAlarmsObjectsShift = action(this, "MenuAlarmsObjectsShift", bm, catAlarms, "media-seek-forward");
    MenuAlarmsObjectsShiftAll = action(this, "MenuAlarmsObjectsShiftAll", bm, catAlarms, "media-skip-forward");
    MenuAlarmsObjectsSetStaus = action(this, "MenuAlarmsObjectsSetStaus", bm, catAlarms, "object-select");
    // The two snooze sub-menus, five steps each, and the status sub-menu rebuilt at every selection.
    MenuAlarmsShiftMenu = new QMenu(this);
    MenuAlarmsShiftMenu->setObjectName(QStringLiteral("MenuAlarmsShiftMenu"));
    MenuAlarmsShiftAllMenu = new QMenu(this);
    MenuAlarmsShiftAllMenu->setObjectName(QStringLiteral("MenuAlarmsShiftAllMenu"));
    MenuAlarmsSetStatusMenu = new QMenu(this);
    MenuAlarmsSetStatusMenu->setObjectName(QStringLiteral("MenuAlarmsSetStatusMenu"));
    // Addresses of the member pointers, so that the loop can fill the fields. The four arrays are
    // matched by position: k = 2 creates N15min3 for the single snooze menu and N15min4 for the
    // menu of all alarms.
    QAction **one[] = {&N5min3, &N10min3, &N15min3, &N30min3, &N60min3};
    QAction **all[] = {&N5min4, &N10min4, &N15min4, &N30min4, &N60min4};
    const char *oneNames[] = {"N5min3", "N10min3", "N15min3", "N30min3", "N60min3"};
    const char *allNames[] = {"N5min4", "N10min4", "N15min4", "N30min4", "N60min4"};
    for (int k = 0; k < 5; ++k) {
        *one[k] = action(this, oneNames[k]);
        *all[k] = action(this, allNames[k]);
        MenuAlarmsShiftMenu->addAction(*one[k]);
        MenuAlarmsShiftAllMenu->addAction(*all[k]);
    }
    // Must come before the tool bar is built, because the drop-down buttons below take their menu
    // from a->menu().
    MenuAlarmsObjectsShift->setMenu(MenuAlarmsShiftMenu);
    MenuAlarmsObjectsShiftAll->setMenu(MenuAlarmsShiftAllMenu);
    MenuAlarmsObjectsSetStaus->setMenu(MenuAlarmsSetStatusMenu);

    MenuAlarmsObjects->addAction(MenuAlarmsObjectsDel);
    MenuAlarmsObjects->addSeparator();
    MenuAlarmsObjects->addAction(MenuAlarmsObjectsOn);
    MenuAlarmsObjects->addAction(MenuAlarmsObjectsOff);
    MenuAlarmsObjects->addSeparator();
    MenuAlarmsObjects->addAction(MenuAlarmsObjectsShift);
    MenuAlarmsObjects->addAction(MenuAlarmsObjectsShiftAll);
    MenuAlarmsObjects->addSeparator();
    MenuAlarmsObjects->addAction(MenuAlarmsObjectsSetStaus);
    MenuAlarmsObjects->addSeparator();
    MenuAlarmsObjects->addAction(MenuAlarmsObjectsGoto);
    // Both menus are inserted before the same action, so the second lands behind the first:
    // folders, alarms, then MenuReportSelect.
    BarMainMenu->insertMenu(MenuReportSelect->menuAction(), MenuAlarmsFolders);
    BarMainMenu->insertMenu(MenuReportSelect->menuAction(), MenuAlarmsObjects);

    // The cast is unchecked: the page must already carry a QVBoxLayout.
    auto *lay = static_cast<QVBoxLayout *>(NotebookPageAlarms->layout());
    ToolBarAlarms = Build::toolBar(NotebookPageAlarms, "ToolBarAlarms");
    // The tool bar shares the menu's QAction objects, separators included, so enabling or renaming
    // one shows in both places. The menu must be complete by now; an action added to it later does
    // not appear on the bar.
    for (QAction *a : MenuAlarmsObjects->actions())
        ToolBarAlarms->addAction(a);
    // These three are already on the bar, and their buttons are now set to open the sub-menu at
    // once on a click.
    for (QAction *a : {MenuAlarmsObjectsShift, MenuAlarmsObjectsShiftAll, MenuAlarmsObjectsSetStaus})
        Build::dropDown(ToolBarAlarms, a, a->menu(), QToolButton::InstantPopup);
    lay->addWidget(ToolBarAlarms);
    bm->Bars[5] = ToolBarAlarms;
    ListViewAlarms = new TAlarmListView(NotebookPageAlarms, "ListViewAlarms", usrImageList);
    // One width for each of the seven model columns; columns 2 and 4 get 16 + 8 = 24 pixels. A
    // change of TAlarmListModel::kColumns needs this array and the loop bound changed too.
    const int widths[] = {120, 300, 16 + 8, 250, 16 + 8, 102, 102};
    for (int c = 0; c < 7; ++c)
        ListViewAlarms->setColumnWidth(c, widths[c]);
    // Column 1 takes whatever width the others leave, so its 300 above does not last. The other
    // six ask for 622 pixels together.
    ListViewAlarms->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    lay->addWidget(ListViewAlarms, 1);

    // The card's alarms page.
    auto *c = new QVBoxLayout(TabSheetTskAlarms);
    c->setContentsMargins(2, 2, 2, 2);
    c->setSpacing(2);
    ToolBarTskAlarms = Build::toolBar(TabSheetTskAlarms, "ToolBar17");
    // The card's actions are given no bar manager and category -1, unlike those of the main page.
    ToolButtonTskAlarmsAdd = action(this, "ToolButtonTskAlarmsAdd", nullptr, -1, "list-add");
    ToolButtonTskAlarmsEdit = action(this, "ToolButtonTskAlarmsEdit", nullptr, -1, "document-edit");
    ToolButtonTskAlarmsDel = action(this, "ToolButtonTskAlarmsDel", nullptr, -1, "list-remove");
    ToolButtonTskAlarmsExec = action(this, "ToolButtonTskAlarmsExec", nullptr, -1, "media-playback-start");
    ToolButtonTskAlarmsDone = action(this, "ToolButtonTskAlarmsDone", nullptr, -1, "object-select");
    // The order on the bar differs from the order of creation: delete stands before edit.
    for (QAction *a : {ToolButtonTskAlarmsAdd, ToolButtonTskAlarmsDel, ToolButtonTskAlarmsEdit, ToolButtonTskAlarmsExec,
                       ToolButtonTskAlarmsDone})
        ToolBarTskAlarms->addAction(a);
    c->addWidget(ToolBarTskAlarms);
    ListViewTskAlarms = Build::list(TabSheetTskAlarms, "ListViewTskAlarms", 5);
    // Columns 1 to 4 get fixed starting widths, while column 0 stretches over the rest.
    ListViewTskAlarms->setColumnWidth(1, 120);
    ListViewTskAlarms->setColumnWidth(2, 16 + 8);
    ListViewTskAlarms->setColumnWidth(3, 16 + 8);
    ListViewTskAlarms->setColumnWidth(4, 150);
    ListViewTskAlarms->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Editing in place starts with the platform's edit key or a click on an item already selected;
    // a double click does not start it.
    ListViewTskAlarms->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    c->addWidget(ListViewTskAlarms, 1);
}
