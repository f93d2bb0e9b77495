// The main menu (bar 0), the main tool bar (bar 1) and the application shortcuts of the main window.
#include "Mainunit.h"

#include "AnalyticCharts.h"
#include "BarItems.h"
#include "BuildHelpers.h"

#include <QActionGroup>
#include <QComboBox>
#include <QDialog>
#include <QMenuBar>
#include <QToolButton>

namespace {
// Categories of the bar manager.
enum : int {
    // Each category is passed with the manager whenever an item is registered. It follows the kind
    // of command, not the place in the menus: the items of the hidden section submenu are in
    // catSystem, and the top-level menus MenuFile, N7 and N8 are in catMenus while their items are
    // in catSystem, catService and catHelp. The numbers are written out, so a new category can be
    // added without moving the existing ones.
    catDefault = 0, catSystem = 1, catObjectFolders = 2, catObjects = 3, catCatalogFolders = 4, catCatalogs = 5,
    catAlarmFolders = 6, catAlarms = 7, catReports = 8, catService = 9, catHelp = 10, catMenus = 11
};

// Returns the action it was given, so that one expression creates an item, appends it and stores
// it in its member. The item goes to the end of the menu, so the order of the calls is the order
// on screen. QMenu does not take ownership of an action added this way, and the menu must already
// exist.
QAction *addTo(QMenu *m, QAction *a)
{
    m->addAction(a);
    return a;
}

} // namespace

// Builds everything in one pass from top to bottom: a menu is created, filled through addTo and
// hung on the bar, so statement order decides both what exists when it is needed and what the user
// sees. The members are assigned without a look at their earlier values. A second call would
// therefore build a second set of items and leave the members pointing at that one. Most items
// only get their object here; the handler is connected in this method for N159 alone.
void TFormMain::buildMainMenu()
{
    // The manager has to exist before this method runs, since its Bars entries are written through
    // this pointer and the helpers receive it for nearly every item.
    TBarManager *bm = dxBarManagerMain;
    using Build::action;
    using Build::checkAction;
    using Build::menu;

    BarMainMenu = new QMenuBar(this);
    BarMainMenu->setObjectName(QStringLiteral("BarMainMenu"));
    // The main window takes ownership of the menu bar here. The bar is still empty, and the menus
    // added to it further down appear in the order of their addMenu calls.
    setMenuBar(BarMainMenu);
    bm->Bars[0] = BarMainMenu;

    // File
    MenuFile = menu(this, "MenuFile", bm, catMenus);
    // The string repeats the name of the member that receives the item, a pattern kept throughout
    // this method, so a renamed member needs its string changed too. The last argument is an icon
    // name and is left out for items without an icon.
    MenuSynchronizeNetServer = addTo(MenuFile, action(this, "MenuSynchronizeNetServer", bm, catSystem, "view-refresh"));
    MenuSynchronizeFolder = addTo(MenuFile, action(this, "MenuSynchronizeFolder", bm, catSystem));
    MenuFile->addSeparator();
    MenuDatabaseManage = menu(this, "MenuDatabaseManage", bm, catSystem);
    // The submenu takes its place in the File menu now, before it has items. Filling it afterwards
    // does not move it, so its position depends on this line only.
    MenuFile->addMenu(MenuDatabaseManage);
    MenuCreateDatabase = addTo(MenuDatabaseManage, action(this, "MenuCreateDatabase", bm, catSystem));
    MenuDeleteDatabase = addTo(MenuDatabaseManage, action(this, "MenuDeleteDatabase", bm, catSystem));
    MenuChangeDBName = addTo(MenuDatabaseManage, action(this, "MenuChangeDBName", bm, catSystem));
    MenuDatabaseManage->addSeparator();
    MenuImportOtherDataBase = addTo(MenuDatabaseManage, action(this, "MenuImportOtherDataBase", bm, catSystem));
    MenuExportOtherDataBase = addTo(MenuDatabaseManage, action(this, "MenuExportOtherDataBase", bm, catSystem));
    MenuImportDatabaseFile = addTo(MenuDatabaseManage, action(this, "MenuImportDatabaseFile", bm, catSystem));
    MenuExportDatabaseFile = addTo(MenuDatabaseManage, action(this, "MenuExportDatabaseFile", bm, catSystem));
    MenuDatabaseManage->addSeparator();
    MenuSynhronizeOtherDataBase = addTo(MenuDatabaseManage, action(this, "MenuSynhronizeOtherDataBase", bm, catSystem));
    MenuSynchronizeArchiveFile = addTo(MenuDatabaseManage, action(this, "MenuSynchronizeArchiveFile", bm, catSystem));
    MenuDatabaseManage->addSeparator();
    dxBBRunSQLQueryFile = addTo(MenuDatabaseManage, action(this, "dxBBRunSQLQueryFile", bm, catSystem));
    N150 = addTo(MenuFile, action(this, "N150", bm, catSystem));
    N6 = menu(this, "N6", bm, catSystem);
    MenuFile->addMenu(N6);
    N147 = addTo(N6, action(this, "N147", bm, catSystem, "system-switch-user"));
    N155 = addTo(N6, action(this, "N155", bm, catSystem));
    MenuSysuserManage = addTo(N6, action(this, "MenuSysuserManage", bm, catSystem, "system-users"));
    MenuFile->addSeparator();
    PageSetup = addTo(MenuFile, action(this, "PageSetup", bm, catSystem, "document-page-setup"));
    PrintSetup = addTo(MenuFile, action(this, "PrintSetup", bm, catSystem, "document-print"));
    MenuFile->addSeparator();
    MenuMinimize = addTo(MenuFile, action(this, "MenuMinimize", bm, catSystem));
    MenuExit = addTo(MenuFile, action(this, "MenuExit", bm, catSystem, "application-exit"));
    BarMainMenu->addMenu(MenuFile);

    // Folders
    MenuFolders = menu(this, "MenuFolders", bm, catObjectFolders);
    // Items made with checkAction carry an on/off state, unlike those made with action, which only
    // trigger.
    MenuTFProperties = addTo(MenuFolders, checkAction(this, "MenuTFProperties", bm, catObjectFolders));
    MenuTFMarkCurrentFolder = addTo(MenuFolders, action(this, "MenuTFMarkCurrentFolder", bm, catObjectFolders, "emblem-important"));
    MenuTFShowFolders = addTo(MenuFolders, checkAction(this, "MenuTFShowFolders", bm, catObjectFolders));
    MenuFolders->addSeparator();
    MenuFolderWorkCalendar = addTo(MenuFolders, action(this, "MenuFolderWorkCalendar", bm, catObjectFolders, "x-office-calendar"));
    MenuTFAddQuickFoldersNavigator = menu(this, "MenuTFAddQuickFoldersNavigator", bm, catObjectFolders);
    MenuFolders->addMenu(MenuTFAddQuickFoldersNavigator);
    {
        // The two arrays run in parallel: store[k] is the address of the member and names[k] the
        // object name for it. An entry added to or moved in one must be matched in the other, and
        // the loop bound of 10 has to agree with both lengths.
        QAction **store[] = {&N110, &N210, &N310, &N410, &N510, &N67, &N71, &N81, &N91, &N01};
        const char *names[] = {"N110", "N210", "N310", "N410", "N510", "N67", "N71", "N81", "N91", "N01"};
        // The data of each item is its quick-folder index, 0 to 9, and not a digit from its name:
        // N110 carries 0, N210 carries 1 and the last one, N01, carries 9. The tool bar's
        // quick-folder buttons carry the same range in the same order. These items are created
        // without the manager and without a category.
        for (int k = 0; k < 10; ++k) {
            *store[k] = addTo(MenuTFAddQuickFoldersNavigator, action(this, names[k]));
            (*store[k])->setData(k);
        }
    }
    BarMainMenu->addMenu(MenuFolders);

    // Go to a section: a hidden submenu whose items keep the section switches' shortcuts and handlers.
    MenuMainGoto = menu(this, "MenuMainGoto", bm, catSystem);
    MenuMainGotoTask = addTo(MenuMainGoto, action(this, "MenuMainGotoTask", bm, catSystem));
    MenuMainGotoContact = addTo(MenuMainGoto, action(this, "MenuMainGotoContact", bm, catSystem));
    MenuMainGotoObject = addTo(MenuMainGoto, action(this, "MenuMainGotoObject", bm, catSystem));
    MenuMainGotoCompany = addTo(MenuMainGoto, action(this, "MenuMainGotoCompany", bm, catSystem));
    MenuMainGotoCommunication = addTo(MenuMainGoto, action(this, "MenuMainGotoCommunication", bm, catSystem));
    MenuMainGotoAlarms = addTo(MenuMainGoto, action(this, "MenuMainGotoAlarms", bm, catSystem));
    MenuMainGotoDirectories = addTo(MenuMainGoto, action(this, "MenuMainGotoDirectories", bm, catSystem));
    BarMainMenu->addMenu(MenuMainGoto);
    // Whether a menu shows on the bar is decided by its menuAction. Hiding that action removes the
    // entry but leaves the submenu and its items in existence, between Folders and Objects, so the
    // members stay valid and the entry can be shown again.
    MenuMainGoto->menuAction()->setVisible(false);

    // Objects
    MenuObjects = menu(this, "MenuObjects", bm, catObjects);
    MenuTskProperties = addTo(MenuObjects, checkAction(this, "MenuTskProperties", bm, catObjects));
    MenuTskSelectForCard = addTo(MenuObjects, action(this, "MenuTskSelectForCard", bm, catObjects));
    MenuObjects->addSeparator();
    // This submenu and the two after it are placed without items in this method. Creating them
    // here fixes their order between the two separators and gives the members a valid menu to be
    // filled.
    MenuTskStatusChange = menu(this, "MenuTskStatusChange", bm, catObjects);
    MenuObjects->addMenu(MenuTskStatusChange);
    MenuTskStatusChangeWSO = menu(this, "MenuTskStatusChangeWSO", bm, catObjects);
    MenuObjects->addMenu(MenuTskStatusChangeWSO);
    MenuTskTypeChangeWSO = menu(this, "MenuTskTypeChangeWSO", bm, catObjects);
    MenuObjects->addMenu(MenuTskTypeChangeWSO);
    MenuChangeObjectType = addTo(MenuObjects, action(this, "MenuChangeObjectType", bm, catObjects));
    MenuObjects->addSeparator();
    MenuShiftTask = addTo(MenuObjects, action(this, "MenuShiftTask", bm, catObjects));
    MenuBreakAndContinueTask = addTo(MenuObjects, action(this, "MenuBreakAndContinueTask", bm, catObjects));
    MenuBreakAndStartTask = addTo(MenuObjects, action(this, "MenuBreakAndStartTask", bm, catObjects));
    MenuTaskNetCalc = addTo(MenuObjects, action(this, "MenuTaskNetCalc", bm, catObjects));
    MenuTaskDurationRecalc = addTo(MenuObjects, action(this, "MenuTaskDurationRecalc", bm, catObjects));
    {
        // The two scheduling sub-menus hang on their items, which keep their names for the module switch.
        auto *net = new QMenu(this);
        // The suffix keeps the name of the submenu apart from "MenuTaskNetCalc", which already
        // names the item that opens it.
        net->setObjectName(QStringLiteral("MenuTaskNetCalcMenu"));
        // Giving a menu to an item already in MenuObjects turns that item into the opener of a
        // submenu. The action does not take ownership of the menu, which is why the menu was
        // created with the window as its parent. The same holds for the units menu below.
        MenuTaskNetCalc->setMenu(net);
        MenuTaskNetCalcDateBegin = addTo(net, action(this, "MenuTaskNetCalcDateBegin", bm, catObjects));
        MenuTaskNetCalcDateEnd = addTo(net, action(this, "MenuTaskNetCalcDateEnd", bm, catObjects));
        auto *units = new QMenu(this);
        units->setObjectName(QStringLiteral("MenuTaskDurationRecalcMenu"));
        MenuTaskDurationRecalc->setMenu(units);
        // Pairs the address of a member with its object name, so that the loop can create an item
        // and store it through the pointer.
        struct U {
            QAction **a;
            const char *name;
        };
        // The counter is stored and then raised, so the rows give Hour 1, Day 2, Week 3, Month 4
        // and Year 5. The order of the rows is therefore part of the meaning: swapping two of them
        // would swap their unit numbers, not just their places in the menu. No item here carries
        // 0.
        int unit = 1; // TDurationUnit: hours .. years
        for (const U &u : {U{&MenuTaskDurationRecalcHour, "MenuTaskDurationRecalcHour"},
                           U{&MenuTaskDurationRecalcDay, "MenuTaskDurationRecalcDay"},
                           U{&MenuTaskDurationRecalcWeek, "MenuTaskDurationRecalcWeek"},
                           U{&MenuTaskDurationRecalcMonth, "MenuTaskDurationRecalcMonth"},
                           U{&MenuTaskDurationRecalcYear, "MenuTaskDurationRecalcYear"}}) {
            *u.a = addTo(units, action(this, u.name, bm, catObjects));
            (*u.a)->setData(unit++);
        }
    }
    MenuTaskTimeIntervalSearch = addTo(MenuObjects, action(this, "MenuTaskTimeIntervalSearch", bm, catObjects));
    MenuTskProjectStart = addTo(MenuObjects, action(this, "MenuTskProjectStart", bm, catObjects));
    MenuObjects->addSeparator();
    MenuTskRenumber = addTo(MenuObjects, action(this, "MenuTskRenumber", bm, catObjects, "view-list-ordered"));
    MenuTskLevelSort = menu(this, "MenuTskLevelSort", bm, catObjects);
    MenuObjects->addMenu(MenuTskLevelSort);
    {
        // The same pairing of member and name as for the units, but no data is stored on these
        // items. The order of the rows affects only the order in the menu, and a handler has to
        // tell the items apart by the action itself.
        struct S {
            QAction **a;
            const char *name;
        };
        for (const S &s : {S{&MenuTskLevelSortPriorityDown, "MenuTskLevelSortPriorityDown"},
                           S{&MenuTskLevelSortPriorityUp, "MenuTskLevelSortPriorityUp"},
                           S{&MenuTskLevelSortStatusDown, "MenuTskLevelSortStatusDown"},
                           S{&MenuTskLevelSortStatusUp, "MenuTskLevelSortStatusUp"},
                           S{&MenuTskLevelSortStatusUpPriorityDown, "MenuTskLevelSortStatusUpPriorityDown"},
                           S{&MenuTskLevelSortStatusDownPriorityDown, "MenuTskLevelSortStatusDownPriorityDown"},
                           S{&MenuTskLevelSortDatesDown, "MenuTskLevelSortDatesDown"},
                           S{&MenuTskLevelSortDatesUp, "MenuTskLevelSortDatesUp"},
                           S{&MenuTskLevelSortNameDown, "MenuTskLevelSortNameDown"},
                           S{&MenuTskLevelSortNameUp, "MenuTskLevelSortNameUp"},
                           S{&MenuTskLevelSortTypeDown, "MenuTskLevelSortTypeDown"},
                           S{&MenuTskLevelSortTypeUp, "MenuTskLevelSortTypeUp"}})
            *s.a = addTo(MenuTskLevelSort, action(this, s.name, bm, catObjects));
    }
    // Level menus: two items each.
    {
        // One row describes a whole submenu: m and name are the menu, a with an is its first item
        // and b with bn its second. The first row thus creates menu N116 with the items N117 and
        // N118.
        struct L {
            QMenu **m;
            const char *name;
            QAction **a, **b;
            const char *an, *bn;
        };
        dxBarPopupMenuExpandCollapse = menu(this, "dxBarPopupMenuExpandCollapse", bm, catObjects);
        MenuObjects->addMenu(dxBarPopupMenuExpandCollapse);
        for (const L &l : {L{&N116, "N116", &N117, &N118, "N117", "N118"}, L{&N119, "N119", &N120, &N121, "N120", "N121"},
                           L{&N122, "N122", &N123, &N124, "N123", "N124"}, L{&N125, "N125", &N126, &N127, "N126", "N127"}}) {
            *l.m = menu(this, l.name, bm, catObjects);
            *l.a = addTo(*l.m, action(this, l.an, bm, catObjects));
            *l.b = addTo(*l.m, action(this, l.bn, bm, catObjects));
            // The submenu is attached after its two items are in it. The four rows give N116,
            // N119, N122 and N125, in that order.
            dxBarPopupMenuExpandCollapse->addMenu(*l.m);
        }
    }
    MenuObjects->addSeparator();
    MenuTskStatus = menu(this, "MenuTskStatus", bm, catObjects);
    MenuObjects->addMenu(MenuTskStatus);
    {
        // The position in this array is the number at the end of the object name, so st[5] must
        // stay the address of MenuTskStatus5. These items join no action group: any combination of
        // them can be checked, and all seven start checked.
        QAction **st[] = {&MenuTskStatus0, &MenuTskStatus1, &MenuTskStatus2, &MenuTskStatus3,
                          &MenuTskStatus4, &MenuTskStatus5, &MenuTskStatus6};
        for (int i = 0; i < 7; ++i) {
            // The name is held in a variable because constData points into it. The pointer stays
            // valid until the end of this pass of the loop, which covers the call that uses it.
            const QByteArray name = "MenuTskStatus" + QByteArray::number(i);
            *st[i] = addTo(MenuTskStatus, checkAction(this, name.constData(), bm, catObjects));
            (*st[i])->setChecked(true);
        }
        // Auto start and manual start are for tasks only; the module switch shows them.
        MenuTskStatus5->setVisible(false);
        // Hiding an item does not change its check state. Items 5 and 6 were checked in the loop
        // above and remain so while hidden, so they are already on when they are made visible.
        MenuTskStatus6->setVisible(false);
    }
    MenuTskPerformerFilterSelect = menu(this, "MenuTskPerformerFilterSelect", bm, catObjects);
    MenuObjects->addMenu(MenuTskPerformerFilterSelect);
    // A QActionGroup is exclusive unless told otherwise, so checking one of the performer items
    // clears the others, and the user cannot clear the current one by clicking it again.
    GroupPerformerSelect = new QActionGroup(this);
    MenuPerformerSelect0 = addTo(MenuTskPerformerFilterSelect, checkAction(this, "MenuPerformerSelect0", bm, catObjects));
    MenuPerformerSelect1 = addTo(MenuTskPerformerFilterSelect, checkAction(this, "MenuPerformerSelect1", bm, catObjects));
    MenuPerformerSelect2 = addTo(MenuTskPerformerFilterSelect, checkAction(this, "MenuPerformerSelect2", bm, catObjects));
    // The group only links the check states. It places nothing in a menu, so each item is added
    // both to the menu and to the group.
    for (QAction *a : {MenuPerformerSelect0, MenuPerformerSelect1, MenuPerformerSelect2})
        GroupPerformerSelect->addAction(a);
    // An exclusive group starts with nothing checked. This gives it a first choice, so that one of
    // the three is selected from the beginning.
    MenuPerformerSelect0->setChecked(true);
    MenuTskWorkPeriod = menu(this, "MenuTskWorkPeriod", bm, catObjects);
    MenuObjects->addMenu(MenuTskWorkPeriod);
    GroupTskWorkPeriod = new QActionGroup(this);
    {
        QAction **wp[] = {&MenuTskWorkPeriod0, &MenuTskWorkPeriod1, &MenuTskWorkPeriod2,
                          &MenuTskWorkPeriod3, &MenuTskWorkPeriod4, &MenuTskWorkPeriod5};
        // This loop does not use addTo, because a separator may have to go in before the item. At
        // i = 1 a separator is added and then item 1; at i = 5 a separator and then item 5; the
        // other passes add the item alone.
        for (int i = 0; i < 6; ++i) {
            const QByteArray name = "MenuTskWorkPeriod" + QByteArray::number(i);
            *wp[i] = checkAction(this, name.constData(), bm, catObjects);
            GroupTskWorkPeriod->addAction(*wp[i]);
            // Item 0, a separator, items 1 to 4, a separator, item 5.
            if (i == 1 || i == 5)
                MenuTskWorkPeriod->addSeparator();
            MenuTskWorkPeriod->addAction(*wp[i]);
        }
        // The initial choice is the last item, the one after the second separator. As the group is
        // exclusive, the other five stay unchecked.
        MenuTskWorkPeriod5->setChecked(true);
    }
    BarMainMenu->addMenu(MenuObjects);

    // Reports: operational analysis; the most used and all reports; the linear diagrams and charts; old
    // reports; then the report options and the report styles (added with their commands).
    MenuReportSelect = menu(this, "MenuReportSelect", bm, catReports);
    N157 = addTo(MenuReportSelect, action(this, "N157", bm, catReports));
    MenuReportSelect->addSeparator();
    // This menu and MenuRepList are placed without items in this method, as are
    // MenuGanttDiagrammReports and dxBarSubItemRepStylusList below. Their places among the fixed
    // commands are settled here, whatever their contents.
    MenuTopRepList = menu(this, "MenuTopRepList", bm, catReports);
    MenuReportSelect->addMenu(MenuTopRepList);
    MenuRepList = menu(this, "MenuRepList", bm, catReports);
    MenuReportSelect->addMenu(MenuRepList);
    MenuReportSelect->addSeparator();
    MenuDiagrammLinear = addTo(MenuReportSelect, action(this, "MenuDiagrammLinear", bm, catReports));
    MenuGanttDiagrammReports = menu(this, "MenuGanttDiagrammReports", bm, catReports);
    MenuReportSelect->addMenu(MenuGanttDiagrammReports);
    N159 = addTo(MenuReportSelect, action(this, "N159", bm, catReports));
    // AnalyticChartsClick is a free function that takes the window by reference, so a lambda
    // passes the window on. With the window as context object, Qt drops the connection when the
    // window is destroyed, and the captured pointer is not used after that.
    connect(N159, &QAction::triggered, this, [this] { AnalyticChartsClick(*this); });
    MenuReportSelect->addSeparator();
    MenuReportOpen = addTo(MenuReportSelect, action(this, "MenuReportOpen", bm, catReports, "document-open"));
    MenuReportPublishPortal = addTo(MenuReportSelect, action(this, "MenuReportPublishPortal", bm, catReports));
    MenuOldReportOpen = addTo(MenuReportSelect, action(this, "MenuOldReportOpen", bm, catReports));
    MenuDeleteOldReports = addTo(MenuReportSelect, action(this, "MenuDeleteOldReports", bm, catReports));
    dxBarSubItemRepStylusList = menu(this, "dxBarSubItemRepStylusList", bm, catReports);
    MenuReportSelect->addMenu(dxBarSubItemRepStylusList);
    BarMainMenu->addMenu(MenuReportSelect);

    // Service
    N7 = menu(this, "N7", bm, catMenus);
    MenuPersonalSettings = addTo(N7, action(this, "MenuPersonalSettings", bm, catService, "preferences-system"));
    MenuAdminSettings = addTo(N7, action(this, "MenuAdminSettings", bm, catService));
    N7->addSeparator();
    DatabasePack = addTo(N7, action(this, "DatabasePack", bm, catService));
    MenuBackupRestore = menu(this, "MenuBackupRestore", bm, catService);
    N7->addMenu(MenuBackupRestore);
    MenuBackupINIFiles = addTo(MenuBackupRestore, action(this, "MenuBackupINIFiles", bm, catService));
    MenuRestoreINIFiles = addTo(MenuBackupRestore, action(this, "MenuRestoreINIFiles", bm, catService));
    N7->addSeparator();
    MenuImportDataMSProject2002 = addTo(N7, action(this, "MenuImportDataMSProject2002", bm, catService));
    MenuImportDataBIGStruct = addTo(N7, action(this, "MenuImportDataBIGStruct", bm, catService));
    MenuImportDataClassificator = addTo(N7, action(this, "MenuImportDataClassificator", bm, catService));
    N7->addSeparator();
    MenuExportDataTaskMSOutlook2002 = addTo(N7, action(this, "MenuExportDataTaskMSOutlook2002", bm, catService));
    MenuExportDataTaskMSOutlook2002Calendar =
        addTo(N7, action(this, "MenuExportDataTaskMSOutlook2002Calendar", bm, catService));
    MenuImportDataMSOutlook2002 = addTo(N7, action(this, "MenuImportDataMSOutlook2002", bm, catService));
    MenuImportDataMSOutlook2002Calendar =
        addTo(N7, action(this, "MenuImportDataMSOutlook2002Calendar", bm, catService));
    MenuSynhronizeMSOutlook2002 = addTo(N7, action(this, "MenuSynhronizeMSOutlook2002", bm, catService));
    N7->addSeparator();
    dxBarSubItemMenuStyle = menu(this, "dxBarSubItemMenuStyle", bm, catService);
    N7->addMenu(dxBarSubItemMenuStyle);
    dxBarButtonStyleFlat = addTo(dxBarSubItemMenuStyle, checkAction(this, "dxBarButtonStyleFlat", bm, catService));
    dxBarButtonCustomize = addTo(N7, action(this, "dxBarButtonCustomize", bm, catService));
    BarMainMenu->addMenu(N7);

    // Help
    N8 = menu(this, "N8", bm, catMenus);
    MenuUserGuide = addTo(N8, action(this, "MenuUserGuide", bm, catHelp, "help-contents"));
    MenuToolTips = addTo(N8, action(this, "MenuToolTips", bm, catHelp));
    N28 = addTo(N8, action(this, "N28", bm, catHelp));
    N8->addSeparator();
    MenuSupportSite = addTo(N8, action(this, "MenuSupportSite", bm, catHelp, "web-browser"));
    MenuSupportEMail = addTo(N8, action(this, "MenuSupportEMail", bm, catHelp, "mail-send"));
    N104 = addTo(N8, action(this, "N104", bm, catHelp));
    N8->addSeparator();
    MenuAbout = addTo(N8, action(this, "MenuAbout", bm, catHelp, "help-about"));
    BarMainMenu->addMenu(N8);

    // Main tool bar: history, quick folders, create-current commands and the quick text search.
    BarMainTools = Build::toolBar(this, "BarMainTools");
    addToolBar(Qt::TopToolBarArea, BarMainTools);
    bm->Bars[1] = BarMainTools;
    // The two history menus are created without the manager and without a category, and hold no
    // items yet. Their buttons on the tool bar open them.
    pmFolderBack = menu(this, "pmFolderBack");
    pmFolderForward = menu(this, "pmFolderForward");
    tbFolderBack = action(this, "tbFolderBack", bm, catObjectFolders, "go-previous");
    tbFolderForward = action(this, "tbFolderForward", bm, catObjectFolders, "go-next");
    // The action goes on the bar first and gets its drop-down second. A tool bar creates the
    // button for an action only when the action is added, so before this line there is no button
    // that could carry a menu. The forward command and the quick-folder menu follow the same
    // order.
    BarMainTools->addAction(tbFolderBack);
    Build::dropDown(BarMainTools, tbFolderBack, pmFolderBack);
    BarMainTools->addAction(tbFolderForward);
    Build::dropDown(BarMainTools, tbFolderForward, pmFolderForward);
    ToolButton25 = menu(this, "ToolButton25", bm, catObjectFolders);
    {
        // The buttons are listed as 1 to 9 and then 0, the order of the digit keys on a keyboard.
        // The array order has to match the name computed in the loop.
        QAction **qf[] = {&dxBarButtonQFG1, &dxBarButtonQFG2, &dxBarButtonQFG3, &dxBarButtonQFG4, &dxBarButtonQFG5,
                          &dxBarButtonQFG6, &dxBarButtonQFG7, &dxBarButtonQFG8, &dxBarButtonQFG9, &dxBarButtonQFG0};
        for (int k = 0; k < 10; ++k) {
            // The digit in the name runs one ahead of the index and wraps at the end: k = 0 gives
            // dxBarButtonQFG1, k = 8 gives dxBarButtonQFG9 and k = 9 gives (9 + 1) % 10 = 0, so
            // dxBarButtonQFG0. The stored data is k and not the digit, so button 1 carries 0 and
            // button 0 carries 9.
            const QByteArray name = "dxBarButtonQFG" + QByteArray::number((k + 1) % 10);
            *qf[k] = addTo(ToolButton25, action(this, name.constData()));
            (*qf[k])->setData(k);
        }
    }
    ToolButton25->menuAction()->setIcon(Build::glyph("go-jump"));
    BarMainTools->addAction(ToolButton25->menuAction());
    // With InstantPopup a click anywhere on the button opens the menu. The back and forward
    // buttons leave this argument out, since they also have a command of their own to trigger.
    Build::dropDown(BarMainTools, ToolButton25->menuAction(), ToolButton25, QToolButton::InstantPopup);
    // widgetForAction returns a plain QWidget pointer, or null when the bar has no widget for the
    // action. The cast also yields null for a widget that is not a tool button, and the style is
    // then left as it was.
    if (auto *b = qobject_cast<QToolButton *>(BarMainTools->widgetForAction(ToolButton25->menuAction())))
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    BarMainTools->addSeparator();
    tbCreateCurrentTask = action(this, "tbCreateCurrentTask", bm, catObjects, "appointment-new");
    tbCreateCurrentContact = action(this, "tbCreateCurrentContact", bm, catObjects, "contact-new");
    tbCreateCurrentNote = action(this, "tbCreateCurrentNote", bm, catObjects, "document-new");
    for (QAction *a : {tbCreateCurrentTask, tbCreateCurrentContact, tbCreateCurrentNote}) {
        // The three create commands start disabled and cannot be triggered until they are enabled.
        a->setEnabled(false);
        BarMainTools->addAction(a);
    }
    BarMainTools->addSeparator();
    // The search box is created directly and not through one of the Build helpers, so the
    // registration with the manager that they are passed bm for is done by hand below. It is added
    // to the bar like any other action.
    cbSearchQuery = new TBarControlItem(TBarControlItem::Combo, QStringLiteral("cbSearchQuery"), this, 220);
    // Editable, so that the user can type a new query as well as pick one from the list. The
    // maximum width keeps the box from spreading over the rest of the bar.
    cbSearchQuery->combo()->setEditable(true);
    cbSearchQuery->combo()->setMaximumWidth(320);
    bm->add(catObjects, cbSearchQuery);
    BarMainTools->addAction(cbSearchQuery);
    // Search in all texts; find; the universal search, which edits an expression as the folder's expression button.
    tbTextSearchType = action(this, "tbTextSearchType", bm, catObjects, "text-x-generic");
    ToolButton63 = action(this, "ToolButton63", bm, catObjects, "edit-find");
    tbUniversalSearch = action(this, "tbUniversalSearch", bm, catObjects, "edit-find-replace");
    for (QAction *a : {tbTextSearchType, ToolButton63, tbUniversalSearch})
        BarMainTools->addAction(a);

    // Application shortcuts: store the current folder in a quick-folder slot, add an alarm.
    {
        // Here the array starts at 0, so the index is the digit itself: d = 1 gives
        // ActionCtrlShift1. That differs from the quick-folder buttons, where index 1 belongs to
        // button 2. No data is stored on these actions.
        QAction **cs[] = {&ActionCtrlShift0, &ActionCtrlShift1, &ActionCtrlShift2, &ActionCtrlShift3, &ActionCtrlShift4,
                          &ActionCtrlShift5, &ActionCtrlShift6, &ActionCtrlShift7, &ActionCtrlShift8, &ActionCtrlShift9};
        for (int d = 0; d < 10; ++d) {
            const QByteArray name = "ActionCtrlShift" + QByteArray::number(d);
            *cs[d] = action(this, name.constData());
            (*cs[d])->setShortcutContext(Qt::WindowShortcut);
            // These actions are in no menu and on no tool bar. Qt considers an action's shortcut
            // only when the action belongs to a widget, so adding it to the window is what lets
            // the shortcut work while this window is active.
            addAction(*cs[d]);
        }
    }
    ActionAddEvent = action(this, "ActionAddEvent");
    // Added to the window for the same reason as the ten above. Its shortcut context is not set,
    // because WindowShortcut is Qt's default.
    addAction(ActionAddEvent);

    // The dialog is only created and named here, not shown. As a child of the window it is deleted
    // together with it.
    LMDTipDlg = new QDialog(this);
    LMDTipDlg->setObjectName(QStringLiteral("LMDTipDlg"));
}
