/*
 * Holds pointers to the widgets and actions of the main menu and main tool bar, so that code
 * elsewhere can reach an item by name. Each pointer starts as null, so an item can be tested
 * before it is used, as setShortcut in MainHotKeys.cpp does. The struct only refers to these
 * objects: it creates none, deletes none and connects no signals, and a copy of it would point to
 * the same items.
 */
#pragma once
// The main menu, the main tool bar and the bar manager that groups their items into categories.
class QAction;
// Declaring the classes is enough here because only pointers are held. A source file that calls
// through one of the pointers must include the class's own header, as MainHotKeys.cpp does with
// QAction.
class QActionGroup;
class QMenu;
class QMenuBar;
class QToolBar;
class QDialog;
class TBarControlItem;
class TBarManager;

struct TMainMenuControls {
    TBarManager *dxBarManagerMain = nullptr;
    QMenuBar *BarMainMenu = nullptr;   // bar 0
    QToolBar *BarMainTools = nullptr;  // bar 1

    // File
    QMenu *MenuFile = nullptr;
    QAction *MenuSynchronizeNetServer = nullptr;
    QAction *MenuSynchronizeFolder = nullptr;
    QAction *N147 = nullptr;
    QAction *N150 = nullptr;
    QAction *N155 = nullptr;
    QMenu *N6 = nullptr;  // users
    QAction *MenuSysuserManage = nullptr;
    // A QMenu is a widget, not an action. Its entry in the parent menu is the action returned by
    // menuAction(), and hiding that action removes the whole sub-menu from view.
    QMenu *MenuDatabaseManage = nullptr;
    QAction *MenuChangeDBName = nullptr;
    QAction *MenuCreateDatabase = nullptr;
    QAction *MenuDeleteDatabase = nullptr;
    QAction *MenuImportOtherDataBase = nullptr;
    QAction *MenuImportDatabaseFile = nullptr;
    QAction *MenuExportOtherDataBase = nullptr;
    QAction *MenuExportDatabaseFile = nullptr;
    QAction *MenuSynhronizeOtherDataBase = nullptr;
    QAction *MenuSynchronizeArchiveFile = nullptr;
    QAction *DatabasePack = nullptr;
    QAction *dxBBRunSQLQueryFile = nullptr;
    QAction *PageSetup = nullptr;
    QAction *PrintSetup = nullptr;
    QAction *MenuMinimize = nullptr;
    QAction *MenuExit = nullptr;

    // Go to a section (hidden)
    QMenu *MenuMainGoto = nullptr;
    // In a declaration with several names, the star and the = nullptr apply to one name only, so
    // both are repeated for each. A name added without the initializer could hold garbage and
    // still pass a null test.
    QAction *MenuMainGotoTask = nullptr, *MenuMainGotoContact = nullptr, *MenuMainGotoObject = nullptr;
    QAction *MenuMainGotoCompany = nullptr, *MenuMainGotoCommunication = nullptr, *MenuMainGotoAlarms = nullptr;
    QAction *MenuMainGotoDirectories = nullptr;

    // Folders
    QMenu *MenuFolders = nullptr;
    QAction *MenuTFProperties = nullptr;
    QAction *MenuTFMarkCurrentFolder = nullptr;
    QAction *MenuTFShowFolders = nullptr;
    QAction *MenuFolderWorkCalendar = nullptr;
    QMenu *MenuTFAddQuickFoldersNavigator = nullptr;
    QAction *N110 = nullptr, *N210 = nullptr, *N310 = nullptr, *N410 = nullptr, *N510 = nullptr;
    QAction *N67 = nullptr, *N71 = nullptr, *N81 = nullptr, *N91 = nullptr, *N01 = nullptr;
    QAction *tbFolderBack = nullptr;
    QAction *tbFolderForward = nullptr;
    QMenu *pmFolderBack = nullptr;
    QMenu *pmFolderForward = nullptr;
    QMenu *ToolButton25 = nullptr;  // go to a quick folder
    QAction *dxBarButtonQFG1 = nullptr, *dxBarButtonQFG2 = nullptr, *dxBarButtonQFG3 = nullptr;
    QAction *dxBarButtonQFG4 = nullptr, *dxBarButtonQFG5 = nullptr, *dxBarButtonQFG6 = nullptr;
    QAction *dxBarButtonQFG7 = nullptr, *dxBarButtonQFG8 = nullptr, *dxBarButtonQFG9 = nullptr;
    QAction *dxBarButtonQFG0 = nullptr;

    // Objects
    QMenu *MenuObjects = nullptr;
    QAction *MenuTskProperties = nullptr;
    // MenuTskSelectForCardClick stores the current group and object id and saves them in the
    // user's settings. LMDGlobalHotKey3KeyDown later opens the card pop-up for that stored object,
    // whatever is current by then. ApplyHotKeys sets the shortcut.
    QAction *MenuTskSelectForCard = nullptr;
    QMenu *MenuTskStatusChange = nullptr;
    QMenu *MenuTskStatusChangeWSO = nullptr;
    QMenu *MenuTskTypeChangeWSO = nullptr;
    QAction *MenuChangeObjectType = nullptr;
    QAction *MenuShiftTask = nullptr;
    QAction *MenuBreakAndContinueTask = nullptr;
    QAction *MenuBreakAndStartTask = nullptr;
    QAction *MenuTaskNetCalc = nullptr;
    QAction *MenuTaskDurationRecalc = nullptr;
    // The items of the two scheduling sub-menus (the duration items carry their TDurationUnit as data).
    QAction *MenuTaskNetCalcDateBegin = nullptr, *MenuTaskNetCalcDateEnd = nullptr;
    QAction *MenuTaskDurationRecalcHour = nullptr, *MenuTaskDurationRecalcDay = nullptr,
            *MenuTaskDurationRecalcWeek = nullptr, *MenuTaskDurationRecalcMonth = nullptr,
            *MenuTaskDurationRecalcYear = nullptr;
    QAction *MenuTaskTimeIntervalSearch = nullptr;
    QAction *MenuTskProjectStart = nullptr;
    QAction *MenuTskRenumber = nullptr;
    QMenu *MenuTskLevelSort = nullptr;
    QAction *MenuTskLevelSortPriorityDown = nullptr;
    QAction *MenuTskLevelSortPriorityUp = nullptr;
    QAction *MenuTskLevelSortStatusDown = nullptr;
    QAction *MenuTskLevelSortStatusUp = nullptr;
    QAction *MenuTskLevelSortStatusUpPriorityDown = nullptr;
    QAction *MenuTskLevelSortStatusDownPriorityDown = nullptr;
    QAction *MenuTskLevelSortDatesDown = nullptr;
    QAction *MenuTskLevelSortDatesUp = nullptr;
    QAction *MenuTskLevelSortNameDown = nullptr;
    QAction *MenuTskLevelSortNameUp = nullptr;
    QAction *MenuTskLevelSortTypeDown = nullptr;
    QAction *MenuTskLevelSortTypeUp = nullptr;
    QMenu *dxBarPopupMenuExpandCollapse = nullptr;  // level menus; drop-down of tbExpandCollapse
    QMenu *dxBarPopupMenuAddObjectLevel = nullptr;  // add at the level; drop-down of ToolButtonTskAddTaskTask
    QAction *N130 = nullptr, *N131 = nullptr, *N132 = nullptr;
    QMenu *N116 = nullptr, *N119 = nullptr, *N122 = nullptr, *N125 = nullptr;
    QAction *N117 = nullptr, *N118 = nullptr, *N120 = nullptr, *N121 = nullptr;
    QAction *N123 = nullptr, *N124 = nullptr, *N126 = nullptr, *N127 = nullptr;
    QMenu *MenuTskStatus = nullptr;  // status filter
    QAction *MenuTskStatus0 = nullptr, *MenuTskStatus1 = nullptr, *MenuTskStatus2 = nullptr;
    QAction *MenuTskStatus3 = nullptr, *MenuTskStatus4 = nullptr, *MenuTskStatus5 = nullptr;
    QAction *MenuTskStatus6 = nullptr;
    QMenu *MenuTskPerformerFilterSelect = nullptr;
    QAction *MenuPerformerSelect0 = nullptr, *MenuPerformerSelect1 = nullptr, *MenuPerformerSelect2 = nullptr;
    // An action group displays nothing. It ties actions together, by default so that checking one
    // checkable action unchecks the others, and its actions must still be added to a menu
    // separately.
    QActionGroup *GroupPerformerSelect = nullptr;
    QMenu *MenuTskWorkPeriod = nullptr;
    QAction *MenuTskWorkPeriod0 = nullptr, *MenuTskWorkPeriod1 = nullptr, *MenuTskWorkPeriod2 = nullptr;
    QAction *MenuTskWorkPeriod3 = nullptr, *MenuTskWorkPeriod4 = nullptr, *MenuTskWorkPeriod5 = nullptr;
    QActionGroup *GroupTskWorkPeriod = nullptr;

    // Reports
    QMenu *MenuReportSelect = nullptr;
    QAction *MenuReportOpen = nullptr;
    QAction *MenuReportPublishPortal = nullptr;
    QMenu *dxBarSubItemRepStylusList = nullptr;
    QActionGroup *GroupRepStylus = nullptr;
    QAction *MenuOldReportOpen = nullptr;
    QAction *MenuDeleteOldReports = nullptr;
    QMenu *MenuRepList = nullptr;
    QMenu *MenuTopRepList = nullptr;
    QAction *MenuDiagrammLinear = nullptr;
    QMenu *MenuGanttDiagrammReports = nullptr;
    // N157Click holds a TimerPauseGuard while it opens the analysis, shows it modally and closes
    // it, so the periodic timer jobs stay out of the way until the window is closed.
    QAction *N157 = nullptr;
    QAction *N159 = nullptr;

    // Service
    QMenu *N7 = nullptr;
    QAction *MenuPersonalSettings = nullptr;
    QAction *MenuAdminSettings = nullptr;
    QMenu *MenuBackupRestore = nullptr;
    QAction *MenuBackupINIFiles = nullptr;
    QAction *MenuRestoreINIFiles = nullptr;
    QAction *MenuImportDataMSProject2002 = nullptr;
    QAction *MenuImportDataBIGStruct = nullptr;
    QAction *MenuImportDataClassificator = nullptr;
    QAction *MenuExportDataTaskMSOutlook2002 = nullptr;
    QAction *MenuExportDataTaskMSOutlook2002Calendar = nullptr;
    QAction *MenuImportDataMSOutlook2002 = nullptr;
    QAction *MenuImportDataMSOutlook2002Calendar = nullptr;
    QAction *MenuSynhronizeMSOutlook2002 = nullptr;
    QMenu *dxBarSubItemMenuStyle = nullptr;
    QAction *dxBarButtonStyleFlat = nullptr;
    QAction *dxBarButtonCustomize = nullptr;

    // Help
    QMenu *N8 = nullptr;
    QAction *MenuUserGuide = nullptr;
    QAction *MenuToolTips = nullptr;
    QAction *N28 = nullptr;
    QAction *MenuSupportSite = nullptr;
    QAction *MenuSupportEMail = nullptr;
    QAction *N104 = nullptr;
    QAction *MenuAbout = nullptr;

    // Main tool bar: create-current commands and the quick text search
    QAction *tbCreateCurrentTask = nullptr;
    // Unlike the task command, the contact and note commands set QuickCreatePending around the
    // add.
    QAction *tbCreateCurrentContact = nullptr;
    // The note command works on group ogObjects and the folder in MarkedObjectsFolderTFID; there
    // is no separate note group in its path.
    QAction *tbCreateCurrentNote = nullptr;
    TBarControlItem *cbSearchQuery = nullptr;
    QAction *tbTextSearchType = nullptr;
    QAction *ToolButton63 = nullptr;
    QAction *tbUniversalSearch = nullptr;

    // Application shortcuts
    QAction *ActionCtrlShift0 = nullptr, *ActionCtrlShift1 = nullptr, *ActionCtrlShift2 = nullptr;
    QAction *ActionCtrlShift3 = nullptr, *ActionCtrlShift4 = nullptr, *ActionCtrlShift5 = nullptr;
    QAction *ActionCtrlShift6 = nullptr, *ActionCtrlShift7 = nullptr, *ActionCtrlShift8 = nullptr;
    QAction *ActionCtrlShift9 = nullptr;
    QAction *ActionAddEvent = nullptr;

    // A plain pointer is not reset when the dialog is destroyed, so code that deletes the dialog
    // must also set this to null, or later null tests will pass on a dead object.
    QDialog *LMDTipDlg = nullptr;  // tip of the day
};
