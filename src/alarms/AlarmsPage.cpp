// The alarms page of the main window with its menus and tool bar, and the alarms page of the card.
#include "Mainunit.h"

#include "BuildHelpers.h"

#include <QMenuBar>
#include <QVBoxLayout>

namespace {
constexpr int catAlarmFolders = 6;
constexpr int catAlarms = 7;
} // namespace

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
    for (QAction *a : {MenuAlarmsObjectsDel, MenuAlarmsObjectsOn, MenuAlarmsObjectsOff})
        MenuAlarmsObjects->addAction(a);
    MenuAlarmsObjects->addSeparator();
    for (QAction *a : {MenuAlarmsObjectsGoto, MenuAlarmsObjectsShift, MenuAlarmsObjectsShiftAll, MenuAlarmsObjectsSetStaus})
        MenuAlarmsObjects->addAction(a);
    BarMainMenu->insertMenu(MenuReportSelect->menuAction(), MenuAlarmsFolders);
    BarMainMenu->insertMenu(MenuReportSelect->menuAction(), MenuAlarmsObjects);

    auto *lay = static_cast<QVBoxLayout *>(NotebookPageAlarms->layout());
    ToolBarAlarms = Build::toolBar(NotebookPageAlarms, "ToolBarAlarms");
    for (QAction *a : MenuAlarmsObjects->actions())
        ToolBarAlarms->addAction(a);
    lay->addWidget(ToolBarAlarms);
    bm->Bars[5] = ToolBarAlarms;
    ListViewAlarms = Build::list(NotebookPageAlarms, "ListViewAlarms", 7);
    ListViewAlarms->setColumnWidth(0, 300);
    for (int c = 1; c < 7; ++c)
        ListViewAlarms->setColumnWidth(c, 120);
    ListViewAlarms->header()->setStretchLastSection(true);
    lay->addWidget(ListViewAlarms, 1);

    // The card's alarms page.
    auto *c = new QVBoxLayout(TabSheetTskAlarms);
    c->setContentsMargins(2, 2, 2, 2);
    c->setSpacing(2);
    ToolBarTskAlarms = Build::toolBar(TabSheetTskAlarms, "ToolBarTskAlarms");
    ToolButtonTskAlarmsAdd = action(this, "ToolButtonTskAlarmsAdd", nullptr, -1, "list-add");
    ToolButtonTskAlarmsEdit = action(this, "ToolButtonTskAlarmsEdit", nullptr, -1, "document-edit");
    ToolButtonTskAlarmsDel = action(this, "ToolButtonTskAlarmsDel", nullptr, -1, "list-remove");
    ToolButtonTskAlarmsExec = action(this, "ToolButtonTskAlarmsExec", nullptr, -1, "media-playback-start");
    ToolButtonTskAlarmsDone = action(this, "ToolButtonTskAlarmsDone", nullptr, -1, "object-select");
    for (QAction *a : {ToolButtonTskAlarmsAdd, ToolButtonTskAlarmsEdit, ToolButtonTskAlarmsDel, ToolButtonTskAlarmsExec,
                       ToolButtonTskAlarmsDone})
        ToolBarTskAlarms->addAction(a);
    c->addWidget(ToolBarTskAlarms);
    ListViewTskAlarms = Build::list(TabSheetTskAlarms, "ListViewTskAlarms", 5);
    ListViewTskAlarms->setColumnWidth(0, 260);
    for (int k = 1; k < 5; ++k)
        ListViewTskAlarms->setColumnWidth(k, 120);
    ListViewTskAlarms->header()->setStretchLastSection(true);
    c->addWidget(ListViewTskAlarms, 1);
}
