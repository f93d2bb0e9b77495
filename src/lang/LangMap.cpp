/*
 * Ties numbered language texts to the controls that show them, and writes or reads such a text on
 * a given control. buildMap lists the entries with the help of MapBuilder; each holds a line
 * number, a control's name, a property and, for lists, a column. LangTextMap builds that table at
 * its first call and hands out the same one afterwards. The functions in LangApply do not consult
 * the table: they take a control already found. setText and text choose the target by the same
 * order of type tests, so a text is read back from the place it was written to.
 */
#include "PageControl.h"
#include "LangMap.h"

#include "BarItems.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeView>

#include "ListColumns.h"

namespace {

using P = TLangProp;

// Collects the entries in the order of the calls. The plural helpers count upward from their first
// line, so a name put into or taken out of the middle of a list shifts the line of every name
// after it.
class MapBuilder {
public:
    // Repeats are not checked: a line may serve several controls, and a control may have several
    // entries.
    std::vector<TLangMapEntry> e;
    // The column matters for P::Column entries alone and stays 0 for the others.
    void add(int line, const QString &name, P prop, int column = 0) { e.push_back({line, name, prop, column}); }
    void cap(int line, const QString &name) { add(line, name, P::Caption); }
    void hint(int line, const QString &name) { add(line, name, P::Hint); }
    // Makes two entries with the same line, so one text serves as both caption and hint.
    void both(int line, const QString &name)
    {
        cap(line, name);
        hint(line, name);
    }
    // Consecutive lines from first, one per name.
    void caps(int first, std::initializer_list<const char *> names)
    {
        // The first name gets the starting line itself: two names from 301 take 301 and 302.
        for (const char *n : names)
            cap(first++, QLatin1String(n));
    }
    void hints(int first, std::initializer_list<const char *> names)
    {
        for (const char *n : names)
            hint(first++, QLatin1String(n));
    }
    void boths(int first, std::initializer_list<const char *> names)
    {
        for (const char *n : names)
            both(first++, QLatin1String(n));
    }
    // The name is that of the list, and the column index tells its entries apart.
    void col(int line, const QString &list, int column) { add(line, list, P::Column, column); }
};

// The lists follow the numbering of the language lines and break off where the property changes or
// the numbers jump. Caption and hint of one control may lie far apart, as 1358 and 542 do for
// dxBarEditFolderQuickSearch.
std::vector<TLangMapEntry> buildMap()
{
    MapBuilder m;
    // Main window and module buttons
    m.cap(260, "FormMain");
    m.caps(301, {"btnSelectProperties", "btnSelectTask"});
    m.caps(321, {"btnSelectContacts", "btnSelectInformation", "btnSelectCompany", "btnSelectMail", "btnSelectAlarms"});

    // Folder pane
    m.boths(303, {"ToolButtonTFAddFolder", "ToolButtonTFAddSubfolder", "ToolButtonTFDelFolder", "ToolButtonTFUpFolder",
                  "ToolButtonTFDnFolder", "ToolButtonTFViewSubfoldersFilter", "ToolButtonTFApplyFilter"});
    m.both(1033, "ToolButtonMakeFolderQuery");
    m.both(1357, "dxBarButtonSearchSwichAllFolder");
    m.cap(1358, "dxBarEditFolderQuickSearch");
    m.cap(346, "LMDPanelFill22");
    m.caps(241, {"N130", "N131"});
    m.cap(246, "N132");
    m.cap(1323, "dxBarPopupMenuExpandCollapse");
    // The goto commands use the same lines as the module buttons, 301, 302 and 321 to 325, so a
    // changed text shows in both places. The names from 321 on must keep the order of the buttons.
    m.cap(302, "MenuMainGotoTask");
    m.caps(321, {"MenuMainGotoContact", "MenuMainGotoObject", "MenuMainGotoCompany", "MenuMainGotoCommunication",
                 "MenuMainGotoAlarms"});
    m.cap(301, "MenuMainGotoDirectories");
    m.hint(542, "dxBarEditFolderQuickSearch");
    m.cap(1360, "dxBarComboFolderObjectsFilter");
    m.hint(1361, "dxBarComboFolderObjectsFilter");
    m.both(1362, "dxBarButtonManageFolderFilters");
    // The captions take 311 to 317, and the hints and the column title after them go on with 318
    // to 320.
    m.caps(311, {"TabSheetTFProperties", "LMDPanelFill21", "LMDPanelFill23", "LMDPanelFill24", "TabSheet3",
                 "LMDPanelFill25", "TabSheetTFPermission"});
    m.hints(318, {"ToolButtonFUPAdd", "ToolButtonFUPDel"});
    m.col(320, "ListViewTFPermission", 0);

    // Object list and its tool bar
    {
        int line = 327;
        for (int c : {0, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16})
            m.col(line++, "ListViewTasks", c);
    }
    m.cap(1313, "ToolButtonTskTypeFilter");
    // The captions of these two lie apart from those of MenuTskStatus0 to MenuTskStatus4, which
    // the main menu's long list places on 593 to 597.
    m.caps(1650, {"MenuTskStatus5", "MenuTskStatus6"});
    m.cap(598, "ToolButtonTskPerformerFilterSelect");
    m.cap(602, "ToolButtonTskWorkPeriod");
    m.hint(505, "ToolButtonTskWorkPeriod");
    m.boths(489, {"ToolButtonTskAddTaskTask", "ToolButtonTskAddTaskSubtask", "ToolButtonCopyTask", "ToolButtonTskDelTask",
                  "ToolButtonTskUpTask", "ToolButtonTskDnTask"});
    m.boths(1297, {"ToolButtonTskUpLevelTask", "ToolButtonTskDnLevelTask"});
    m.boths(495, {"ToolButtonTskCut", "ToolButtonTskCopy", "ToolButtonTskPasteTaskLevel", "ToolButtonTskPasteTask",
                  "ToolButtonTskPasteFolder"});
    m.hints(500, {"MenuTskStatus0", "MenuTskStatus1", "MenuTskStatus2", "MenuTskStatus3", "MenuTskStatus4"});
    m.both(1323, "tbExpandCollapse");
    m.both(1332, "LMDSpinEditExpandCollapse");
    m.both(1333, "ToolButtonDDFormShow");
    m.hint(931, "tbTextSearchType");
    m.hint(1206, "tbUniversalSearch");
    m.hint(856, "ToolButton63");

    // Object card, properties tab
    m.caps(342, {"TabSheetTskProperties", "LMDPanelFill8", "LMDPanelFill9", "LMDPanelFill10", "LMDPanelFill11",
                 "LMDPanelFill12", "LMDPanelFill13"});
    // The four buttons share one hint, so the line must stand still; hints() would spread them
    // over 349 to 352, into the captions that follow.
    for (const char *n : {"SpeedButtonClearTskPDateB", "SpeedButtonClearTskPDateE", "SpeedButtonClearTskFDateB",
                          "SpeedButtonClearTskFDateE"})
        m.hint(349, QLatin1String(n));
    // The order is that of the lines, not of the numbers in the names: LMDPanelFill19 has 354 and
    // LMDPanelFill18 has 355.
    m.caps(350, {"LMDPanelFill14", "LMDPanelFill15", "LMDPanelFill16", "LMDPanelFill17", "LMDPanelFill19",
                 "LMDPanelFill18", "LMDPanelFill20"});

    // Object card, link and notes tabs
    m.cap(357, "TabSheetTskPerformers");
    m.hints(358, {"ToolButtonTskPerformersAdd", "ToolButtonTskPerformersDel"});
    m.col(360, "ListViewTskPerformers", 0);
    m.cap(361, "TabSheetTskNotes");
    m.hints(362, {"ToolButtonTskNotesStoreChanges", "ToolButtonTskNotesLoadFile", "ToolButtonTskNotesSaveFile",
                  "ToolButtonTskNotesCut", "ToolButtonTskNotesCopy", "ToolButtonTskNotesPaste", "ToolButtonTskNotesUndo",
                  "LMDFontComboBoxTskNotes", "LMDFontSizeComboBoxTskNotes", "ToolButtonTskNotesBold",
                  "ToolButtonTskNotesItalic", "ToolButtonTskNotesUnder", "ToolButtonTskNotesTextColor",
                  "ToolButtonTskNotesBGColor", "ToolButtonTskNotesLeftAlign", "ToolButtonTskNotesCenterAlign",
                  "ToolButtonTskNotesRightAlign"});
    // This hint lies outside the run. Put into the list above, which ends at 378, it would take
    // 379, the line of the bullets button.
    m.hint(819, "ToolButtonTskNotesJustifyAlign");
    m.hints(379, {"ToolButtonTskNotesBullets", "ToolButtonTskNotesPrint", "ToolButtonTskNotesMaximize"});
    m.caps(663, {"PopMenuTskNotesCut", "PopMenuTskNotesCopy", "PopMenuTskNotesPaste", "PopMenuTskNotesSelectAll",
                 "PopMenuTskNotesSearch", "PopMenuTskNotesReplace", "PopMenuTskNotes1lineInc", "PopMenuTskNotes1lineDec",
                 "PopMenuTskNotesLeftInc", "PopMenuTskNotesLeftDec", "PopMenuTskNotesRightInc",
                 "PopMenuTskNotesRightDec"});
    m.caps(831, {"PopMenuTskNotesInsertDateTime", "N40", "N44", "N46", "N62", "N63", "N64", "N65"});
    m.cap(382, "TabSheetTskUsers");
    m.hints(383, {"ToolButtonTskUsersAdd", "ToolButtonTskUsersDel"});
    m.col(385, "ListViewTskUsers", 0);

    // Attribute tabs
    m.cap(386, "TabSheetTskAttributes0");
    m.cap(400, "TabSheetTskAttributes1");
    m.cap(401, "TabSheetTskAttributes2");
    m.cap(402, "TabSheetTskAttributes");
    // Four sets of the same controls, told apart by a suffix that is empty for the last. Each set
    // starts again at 387 and so shows the same texts: ten hints on 387 to 396, then column titles
    // on 397 and 398.
    for (const char *s : {"0", "1", "2", ""}) {
        const QString sfx = QLatin1String(s);
        int line = 387;
        for (const char *n : {"ToolButtonTskAddAttr", "ToolButtonTskAddGrpAttr", "ToolButtonTskDelAttr",
                              "ToolButtonTskUpAttr", "ToolButtonTskDnAttr", "ToolButtonTskCopyAttr",
                              "ToolButtonTskPasteAttr", "ToolButtonTskPastePathAttr", "cbeTskAttributes",
                              "ToolButtonTskExecAttr"})
            m.hint(line++, QLatin1String(n) + sfx);
        m.hint(1207, QStringLiteral("ToolButtonTskEditAttr") + sfx);
        m.col(397, QStringLiteral("ListViewTskAttributes") + sfx, 0);
        m.col(398, QStringLiteral("ListViewTskAttributes") + sfx, 1);
    }
    // Column 3 gets a title in two of the four lists only, so these entries stay outside the loop.
    m.col(399, QStringLiteral("ListViewTskAttributes0"), 3);
    m.col(399, QStringLiteral("ListViewTskAttributes"), 3);
    m.hint(1226, "AttributeMemo");

    // Link tabs
    m.cap(403, "TabSheetTskContacts");
    m.hints(404, {"ToolButtonTskContactsAdd", "ToolButtonTskContactsDel"});
    m.col(406, "ListViewTskContacts", 0);
    m.cap(407, "TabSheetTskResources");
    m.hints(408, {"ToolButtonTskResourcesAdd", "ToolButtonTskResourcesDel"});
    m.col(410, "ListViewTskResources", 0);
    m.cap(411, "TabSheetTskTasks");
    m.hints(412, {"ToolButtonTskTasksAdd", "ToolButtonTskTasksDel"});
    m.col(414, "ListViewTskTasks", 0);
    m.col(54, "ListViewTskTasks", 1);
    m.cap(415, "TabSheetTskMail");
    m.hints(416, {"ToolButtonTskMailAdd", "ToolButtonTskMailDel"});
    m.col(418, "ListViewTskMail", 0);
    // One hint for all ten buttons, and in the next loop one for five; the counting helpers would
    // give each name a line of its own.
    for (const char *n : {"ToolButtonTskPerformersGoto", "ToolButtonTskContactsGoto", "ToolButtonTskResourcesGoto",
                          "ToolButtonTskTasksGoto", "ToolButtonTskMailGoto", "ToolButtonTskTaskHistoryGoto",
                          "ToolButtonTskContactHistoryGoto", "ToolButtonTskResourceHistoryGoto",
                          "ToolButtonTskPerformerHistoryGoto", "ToolButtonTskMailHistoryGoto"})
        m.hint(1765, QLatin1String(n));
    for (const char *n : {"ToolButtonTskTaskHistoryDel", "ToolButtonTskContactHistoryDel",
                          "ToolButtonTskResourceHistoryDel", "ToolButtonTskPerformerHistoryDel",
                          "ToolButtonTskMailHistoryDel"})
        m.hint(1766, QLatin1String(n));

    // History tabs: caption, five status buttons, five columns; the six period items of each tab's menu
    struct History {
        // The line of the tab's caption, which starts a block of 11. From 419 the hints take 420
        // to 424 and the columns 425 to 429, and the next tab begins at 430.
        int first;
        // sheet and list are whole names. button and period are stems that get a digit, 0 to 4 and
        // 0 to 5.
        const char *sheet, *button, *list, *period;
    };
    for (const History &h : {History{419, "TabSheetTskTaskHistory", "ToolButtonTskTaskHistorySt", "ListViewTskTasksHistory", "TTHTskWorkPeriod"},
                             History{430, "TabSheetTskContactHistory", "ToolButtonTskContactHistorySt", "ListViewTskContactsHistory", "TCHTskWorkPeriod"},
                             History{441, "TabSheetTskResourceHistory", "ToolButtonTskResourceHistorySt", "ListViewTskResourcesHistory", "TRHTskWorkPeriod"},
                             History{452, "TabSheetTskPerformerHistory", "ToolButtonTskPerformerHistorySt", "ListViewTskPerformersHistory", "TPHTskWorkPeriod"},
                             History{463, "TabSheetTskMailHistory", "ToolButtonTskMailHistorySt", "ListViewTskMailsHistory", "TMHTskWorkPeriod"}}) {
        m.cap(h.first, QLatin1String(h.sheet));
        for (int k = 0; k < 5; ++k) {
            m.hint(h.first + 1 + k, QLatin1String(h.button) + QString::number(k));
            m.col(h.first + 6 + k, QLatin1String(h.list), k);
        }
        // The period items of all five tabs share 638 to 643, so these lines do not depend on
        // first.
        for (int k = 0; k < 6; ++k)
            m.cap(638 + k, QLatin1String(h.period) + QString::number(k));
    }

    // Alarms and rights tabs (the hint of ToolButtonTskAlarmsAdd is composed)
    m.cap(474, "TabSheetTskAlarms");
    m.hints(476, {"ToolButtonTskAlarmsDel", "ToolButtonTskAlarmsExec", "ToolButtonTskAlarmsDone"});
    m.hint(847, "ToolButtonTskAlarmsEdit");
    // Columns 0 to 4 take 479 to 483, and the next tab's caption follows on 484.
    for (int k = 0; k < 5; ++k)
        m.col(479 + k, QStringLiteral("ListViewTskAlarms"), k);
    m.cap(484, "TabSheetTskPermission");
    m.hints(485, {"ToolButtonTUPAdd", "ToolButtonTUPDel"});
    m.col(487, "ListViewTskPermission", 0);

    // Catalogs page
    m.caps(508, {"TabSheetTypeProperties", "LMDPanelFill28", "LMDPanelFill26", "LMDPanelFill27"});
    m.hint(512, "EditExecPath");
    m.cap(513, "LMDPanelFill29");
    m.boths(614, {"MenuPRPAdd", "MenuPRPDel", "MenuPRPUp", "MenuPRPDn", "MenuPRPCut", "MenuPRPCopy", "MenuPRPPaste"});
    m.both(1356, "MenuTypeProperties");
    // Two pairs of menus share their captions, one pair on 1287 and the other on 1288.
    m.cap(1287, "MenuPRP");
    m.cap(1287, "MenuAlarmsObjects");
    m.cap(1288, "MenuAlarmsFolders");
    m.cap(1288, "MenuPRPFolders");

    // Alarms page menu
    m.boths(528, {"MenuAlarmsObjectsDel", "MenuAlarmsObjectsOn", "MenuAlarmsObjectsOff"});
    m.boths(820, {"MenuAlarmsObjectsGoto", "MenuAlarmsObjectsShift", "MenuAlarmsObjectsShiftAll"});
    m.both(824, "MenuAlarmsObjectsSetStaus");
    // This list and the next both use 2200 to 2204, so their names have to stay in the same order.
    m.caps(2200, {"N5min3", "N10min3", "N15min3", "N30min3", "N60min3"});
    m.caps(2200, {"N5min4", "N10min4", "N15min4", "N30min4", "N60min4"});

    // Main menu and bar commands
    m.caps(546, {"MenuFile", "MenuSynchronizeNetServer", "MenuSynchronizeFolder", "PageSetup", "PrintSetup"});
    // MenuRepList is the third name and gets 545 as its hint; the next call gives it the same line
    // as its caption.
    m.hints(543, {"MenuSynchronizeNetServer", "MenuSynchronizeFolder", "MenuRepList"});
    m.cap(545, "MenuRepList");
    m.both(1318, "MenuTopRepList");
    m.caps(552, {"MenuExit", "MenuFolders"});
    m.caps(561, {"MenuTFProperties", "MenuObjects"});
    m.caps(936, {"MenuBreakAndContinueTask", "MenuBreakAndStartTask"});
    m.cap(567, "MenuShiftTask");
    m.boths(576, {"MenuTskStatusChange", "MenuTskStatusChangeWSO"});
    // The longest run, from 578 to 611. A name added here moves all later ones, among them the
    // status captions from 593 on and the two lines shared with the object list's tool bar.
    m.caps(578, {"MenuTskRenumber", "MenuTskLevelSort", "MenuTskLevelSortPriorityDown", "MenuTskLevelSortPriorityUp",
                 "MenuTskLevelSortStatusDown", "MenuTskLevelSortStatusUp", "MenuTskLevelSortStatusUpPriorityDown",
                 "MenuTskLevelSortStatusDownPriorityDown", "MenuTskLevelSortDatesDown", "MenuTskLevelSortDatesUp",
                 "MenuTskLevelSortNameDown", "MenuTskLevelSortNameUp", "MenuTskLevelSortTypeDown",
                 "MenuTskLevelSortTypeUp", "MenuTskStatus", "MenuTskStatus0", "MenuTskStatus1", "MenuTskStatus2",
                 "MenuTskStatus3", "MenuTskStatus4", "MenuTskPerformerFilterSelect", "MenuPerformerSelect0",
                 "MenuPerformerSelect1", "MenuPerformerSelect2", "MenuTskWorkPeriod", "MenuTskWorkPeriod0",
                 "MenuTskWorkPeriod1", "MenuTskWorkPeriod2", "MenuTskWorkPeriod3", "MenuTskWorkPeriod4",
                 "MenuTskWorkPeriod5", "MenuTFShowFolders", "MenuTskProperties", "MenuTskSelectForCard"});
    m.caps(621, {"MenuReportSelect", "MenuReportOpen", "MenuOldReportOpen", "MenuDeleteOldReports", "N7",
                 "DatabasePack", "MenuPersonalSettings", "MenuAdminSettings"});
    m.caps(630, {"N8", "MenuUserGuide", "MenuToolTips", "N28", "MenuSupportSite", "MenuSupportEMail"});
    m.cap(637, "MenuAbout");
    m.caps(1304, {"N147", "N150", "MenuDatabaseManage", "N6", "MenuSysuserManage", "tbFolderBack", "tbFolderForward",
                  "ToolButtonTFStatusFilter", "MenuFolderWorkCalendar"});
    m.caps(1314, {"N155", "dxBBRunSQLQueryFile"});
    m.cap(1317, "N104");
    m.both(1324, "MenuTaskNetCalc");
    m.both(1325, "MenuTaskDurationRecalc");
    m.caps(1670, {"MenuTaskNetCalcDateBegin", "MenuTaskNetCalcDateEnd", "MenuTaskDurationRecalcHour",
                  "MenuTaskDurationRecalcDay", "MenuTaskDurationRecalcWeek", "MenuTaskDurationRecalcMonth",
                  "MenuTaskDurationRecalcYear"});
    m.both(1326, "MenuTaskTimeIntervalSearch");
    m.both(1327, "MenuTskTypeChangeWSO");
    m.both(1369, "MenuChangeObjectType");
    m.both(1328, "MenuDiagrammLinear");
    m.both(1328, "MenuGanttDiagrammReports");
    // The Gantt strip's goto, type and period menus: the pop-up and the bar's sub-menu.
    m.caps(2500, {"pmDiagrammLinearGoto", "pmDiagrammLinearGoto0", "pmDiagrammLinearGoto1", "pmDiagrammLinearGoto2",
                  "pmDiagrammLinearGoto3", "pmDiagrammLinear", "pmDiagrammLinear0", "pmDiagrammLinear1",
                  "pmDiagrammLinear2", "pmDiagrammLinear3", "pmDiagrammLinearPeriod", "pmDiagrammLinearPeriod0",
                  "pmDiagrammLinearPeriod1", "pmDiagrammLinearPeriod2", "pmDiagrammLinearPeriod3"});
    // Matches the list above place by place, on 2500 to 2514; N78 stands where pmDiagrammLinear
    // does, on 2505. A change to one list has to be made in the other as well.
    m.caps(2500, {"pmMenuDiagrammLinearGoto", "pmMenuDiagrammLinearGoto0", "pmMenuDiagrammLinearGoto1",
                  "pmMenuDiagrammLinearGoto2", "pmMenuDiagrammLinearGoto3", "N78", "MenuDiagrammLinear0",
                  "MenuDiagrammLinear1", "MenuDiagrammLinear2", "MenuDiagrammLinear3", "pmMenuDiagrammLinearPeriod",
                  "pmMenuDiagrammLinearPeriod0", "pmMenuDiagrammLinearPeriod1", "pmMenuDiagrammLinearPeriod2",
                  "pmMenuDiagrammLinearPeriod3"});
    // The linear-diagram reports of the list.
    m.cap(2550, "MenuGanttDiagrammReport0");
    m.caps(2507, {"MenuGanttDiagrammReport1", "MenuGanttDiagrammReport2", "MenuGanttDiagrammReport3"});
    m.both(1329, "MenuTskProjectStart");
    m.both(1330, "N157");
    m.both(1331, "N159");
    m.both(2425, "MenuReportPublishPortal");
    m.both(2426, "dxBarSubItemRepStylusList");
    m.both(1353, "dxBarButtonCustomize");
    m.caps(1344, {"N116", "N119", "N122", "N125"});
    // These four names share one caption, as do the four of the next loop, so caps() does not fit
    // here.
    for (const char *n : {"N117", "N120", "N123", "N126"})
        m.cap(1348, QLatin1String(n));
    for (const char *n : {"N118", "N121", "N124", "N127"})
        m.cap(1349, QLatin1String(n));
    m.boths(1334, {"MenuChangeDBName", "MenuCreateDatabase", "MenuDeleteDatabase", "MenuImportOtherDataBase",
                   "MenuImportDatabaseFile", "MenuExportOtherDataBase", "MenuExportDatabaseFile",
                   "MenuSynhronizeOtherDataBase", "MenuSynchronizeArchiveFile"});
    m.both(1343, "MenuImportDataClassificator");
    m.caps(1354, {"dxBarSubItemMenuStyle", "dxBarButtonStyleFlat"});
    m.caps(895, {"MenuTFAddQuickFoldersNavigator", "MenuBackupRestore", "MenuBackupINIFiles", "MenuRestoreINIFiles"});
    // P::Title asks for the window title even where the control is not a window of its own at the
    // time.
    m.add(660, QStringLiteral("LMDTipDlg"), P::Title);
    m.add(1394, QStringLiteral("CheckBoxShowAtStart"), P::Caption);

    // Exchange menu
    m.cap(1248, "MenuImportDataMSProject2002");
    // The lines do not ascend here, 1250 standing before 1249, so the entries are added one by
    // one.
    m.cap(1250, "MenuImportDataBIGStruct");
    m.cap(1249, "MenuExportDataTaskMSOutlook2002");
    m.cap(1251, "MenuExportDataTaskMSOutlook2002Calendar");
    m.caps(1254, {"MenuImportDataMSOutlook2002", "MenuImportDataMSOutlook2002Calendar", "MenuSynhronizeMSOutlook2002"});

    // Tray menu
    m.cap(655, "N1");

    // Drop menus of the object list and the folder tree
    m.caps(1685, {"N135", "N90", "N95", "N92", "N97", "N98", "N99", "N94", "MenuItem1", "MenuItem8", "MenuItem12"});
    return m.e;
}

// Gives null when the widget has no parent or its grandparent is not a QTabWidget, and by that the
// callers tell a tab page from other widgets.
QTabWidget *tabOwner(const QWidget *page)
{
    // A page sits in the tab widget's stack.
    const QWidget *stack = page->parentWidget();
    return stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
}

// A page of a page control, shown or hidden; either way its page control holds what it is parked in.
TPageControl *pageOwner(const QWidget *page)
{
    const QWidget *holder = page->parentWidget();
    auto *pages = holder ? qobject_cast<TPageControl *>(holder->parentWidget()) : nullptr;
    // The grandparent alone proves nothing, since a page control may hold other widgets at that
    // depth. The index test settles it, and the callers can then use pageIndex without testing it
    // again.
    return pages && pages->pageIndex(page) >= 0 ? pages : nullptr;
}

} // namespace

// The table is built once and lives until the program ends, so the reference stays valid and
// callers may keep it. The language itself guards the first call when several threads make it at
// once.
const std::vector<TLangMapEntry> &LangTextMap()
{
    static const std::vector<TLangMapEntry> map = buildMap();
    return map;
}

namespace LangApply {

// Returns true only when the text went where prop asked. The type tests run from the special to
// the general: QMenu comes before QWidget, because a menu is also a widget and a window and would
// get a window title instead. QAction is no widget and has to be caught before the cast to QWidget
// gives up.
bool setText(QObject *control, TLangProp prop, int column, const QString &text)
{
    if (!control)
        return false;
    if (prop == P::Column) {
        auto *list = qobject_cast<QTreeView *>(control);
        // A list without a model has no columns to name. The call then fails and has to be
        // repeated once the model is set.
        if (!list || !list->model() || column < 0 || column >= list->model()->columnCount())
            return false;
        ListColumns::setTitle(list, column, text);
        return true;
    }
    // A menu has its caption as its title, but its hint belongs to the action that stands for it
    // in a parent menu or bar.
    if (auto *menu = qobject_cast<QMenu *>(control)) {
        if (prop == P::Caption)
            menu->setTitle(text);
        else
            menu->menuAction()->setToolTip(text);
        return prop != P::Title;
    }
    if (auto *a = qobject_cast<QAction *>(control)) {
        if (prop == P::Caption)
            a->setText(text);
        else
            a->setToolTip(text);
        return prop != P::Title;
    }
    auto *w = qobject_cast<QWidget *>(control);
    if (!w)
        return false;
    // Tested before the page owners, so the hint of a page lands on the page itself and not on its
    // tab.
    if (prop == P::Hint) {
        w->setToolTip(text);
        return true;
    }
    // A form may be entered with P::Caption, as FormMain is; for a top-level window that means the
    // window title.
    if (prop == P::Title || w->isWindow()) {
        w->setWindowTitle(text);
        return true;
    }
    // The caption of a page is the text on its tab. Both owner tests precede those for labels and
    // buttons, so a label that is itself a page names its tab and keeps its own text.
    if (TPageControl *pages = pageOwner(w)) {
        pages->setPageText(pages->pageIndex(w), text);
        return true;
    }
    if (QTabWidget *tabs = tabOwner(w)) {
        tabs->setTabText(tabs->indexOf(w), text);
        return true;
    }
    if (auto *l = qobject_cast<QLabel *>(w)) {
        l->setText(text);
        return true;
    }
    if (auto *b = qobject_cast<QAbstractButton *>(w)) {
        b->setText(text);
        return true;
    }
    // Other widgets, such as a plain panel outside any tab control, have no caption to set, and
    // the caller learns that from the result.
    return false;
}

// Follows the tests of setText in the same order, so a branch added to one needs its twin in the
// other. An empty result can mean an empty text, a null control or a kind not handled, and is no
// sure sign of failure.
QString text(const QObject *control, TLangProp prop, int column)
{
    if (!control)
        return QString();
    if (prop == P::Column) {
        auto *list = qobject_cast<const QTreeView *>(control);
        // The range is tested before the title is asked for, so a missing model or a column past
        // the last one gives an empty string.
        return list && list->model() && column >= 0 && column < list->model()->columnCount()
                   ? ListColumns::title(list, column)
                   : QString();
    }
    if (auto *menu = qobject_cast<const QMenu *>(control))
        return prop == P::Caption ? menu->title() : menu->menuAction()->toolTip();
    // An action without a hint of its own derives its tool tip from its text, so a hint read here
    // may stem from the caption although none was set.
    if (auto *a = qobject_cast<const QAction *>(control))
        return prop == P::Caption ? a->text() : a->toolTip();
    auto *w = qobject_cast<const QWidget *>(control);
    if (!w)
        return QString();
    if (prop == P::Hint)
        return w->toolTip();
    if (prop == P::Title || w->isWindow())
        return w->windowTitle();
    // The index is valid here, because pageOwner returns a page control only after finding the
    // page in it.
    if (TPageControl *pages = pageOwner(w))
        return pages->pageText(pages->pageIndex(w));
    if (QTabWidget *tabs = tabOwner(w))
        return tabs->tabText(tabs->indexOf(w));
    if (auto *l = qobject_cast<const QLabel *>(w))
        return l->text();
    if (auto *b = qobject_cast<const QAbstractButton *>(w))
        return b->text();
    return QString();
}

} // namespace LangApply
