#pragma once
// The main window: the shared state of the program and the methods of every subsystem.
#include <QColor>
#include <QDateTime>
#include <QMainWindow>
#include <QPixmap>
#include <QSet>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "SharedState.h"
#include "AdminSettings.h"
#include "UserSettings.h"
#include "AlarmControls.h"
#include "AttrTabControls.h"
#include "CardControls.h"
#include "CatalogControls.h"
#include "FolderPaneControls.h"
#include "LinkTabControls.h"
#include "MainMenuControls.h"
#include "NavigatorControls.h"
#include "TrayMenuControls.h"
#include "TskListControls.h"

class DbSession;
class InstanceLock;
class TAlarmWave;
class TFirstStartForm;
struct TLoginFormInfo;
class TMySQLDB;
class TMySQLQuery;
class TImageList;
class TraceLog;
class QSystemTrayIcon;
class QLabel;
class TAlarmSignalSound;
class TFormTicker;
class QThread;
class QTreeWidgetItem;
class TTskListItem;
class QPainter;
class QPoint;
class TCalendarForm;
class QTimer;
class QResizeEvent;
namespace TreeEdit {
struct Message;
}
namespace DurUnits {
struct TCalendarUnits;
}
namespace CardRow {
struct TRow;
struct TPlace;
struct TAlso;
enum class TWrite;
}
namespace RollUp {
struct TSettings;
}
namespace TaskNet {
struct TReport;
}
namespace OutlookWords {
struct Catalogs;
}
namespace OutlookCsv {
struct Table;
}
namespace ProjectStart {
class TRun;
}
namespace OutlookImport {
struct Target;
struct Options;
struct Summary;
}
class QFileDialog;
class QDateTime;

class TFormMain : public QMainWindow, public TUserSettings, public TAdminSettings, public TSharedState,
                  public TNavigatorControls, public TFolderPaneControls, public TMainMenuControls,
                  public TTrayMenuControls, public TTskListControls, public TCardControls, public TLinkTabControls,
                  public TAttrTabControls, public TAlarmControls, public TCatalogControls {
    Q_OBJECT

public:
    explicit TFormMain(QWidget *owner = nullptr);
    ~TFormMain() override;

    // Trace log
    bool TraceEnabled = false;
    std::unique_ptr<TraceLog> TraceLines;
    void WriteTrace(const QString &text);

    // Main connection
    std::unique_ptr<DbSession> Session;
    std::unique_ptr<TMySQLDB> SecondDB;
    bool DBConnected() const;
    // The main session while it is connected, else null: the one guard before a core call.
    DbSession *LiveSession() const;
    // While the server has dropped the main connection: tells the user that the change failed for it, true.
    bool TellChangeNotSaved();
    // While the server has dropped the main connection: tells the user once that the command failed for it (a
    // change was not saved, or nothing could be read), true.
    bool TellNoConnection(bool change);
    // A drop that no command has told yet: told from the event loop unless a command tells it first.
    bool DropTellPending = false;
    bool DiskFullTellPending = false;
    // The main session for a user command: a connection the server dropped is tried again first; null when there
    // is none, the user told so once (TellNoConnection).
    DbSession *CommandSession(bool change);
    // The module's object group, the current user and his group, as core calls take them.
    TUserScope CurrentScope() const;
    bool OpenDBConnection();
    void CloseDBConnection();
    bool DBConnect();
    // The query objects of the main connection (null while it is closed).
    TMySQLQuery *Query1() const;
    TMySQLQuery *Query2() const;
    TMySQLQuery *Query3() const;
    TMySQLQuery *Query4() const;

    void ExecSQL(const QString &sql);
    int QueryInt(const QString &sql);
    double QueryFloat(const QString &sql);
    bool QueryTwoFloats(const QString &sql, double &a, double &b);
    QString QueryStringInt(const QString &sql, int &n);
    QString QueryString(const QString &sql);
    bool OpenQuery1();
    bool OpenQuery2();
    bool OpenQuery3();
    bool OpenQuery4();
    static QString EscapeSQLText(const QString &text);

    // A language line; a missing one reads as empty with one trace line.
    QString Lang(int n);
    // Whether text fits whole into the column of table; otherwise the user is told the column's limit (a
    // message with the caption of line captionLine) and the caller stores nothing.
    bool TextFitsColumn(const QString &table, const QString &column, const QString &text, int captionLine);

    // Start-up and shutdown
    std::unique_ptr<InstanceLock> InstanceMutex;
    bool StartupFailed = false;
    int StartupExitCode = 0;
    void FormCreate();
    // Start-up: the icon combos of the catalogs page, the alarm lists' tree; the lists' column order.
    void PrepareStartControls();
    void ApplyColumnDisplayOrder();
    void FormShow();
    void MenuExitClick();

    // Owned objects of the start-up; made by the subsystems that use them
    std::array<QPixmap, 20> HatchBitmaps;
    void LoadHatchBitmaps();
    TCalendarForm *TrayCalendarForm = nullptr;
    TAlarmWave *AlarmWave = nullptr;
    // How the alarm sound is played (over AlarmWave; tests put their own in).
    std::shared_ptr<TAlarmSignalSound> AlarmSignalSound;
    QThread *TicketShowThread = nullptr;
    // The ticker window: made hidden by the alarm commands' set-up, no Qt owner, deleted with this window.
    TFormTicker *FormTicker = nullptr;
    // The clock of the background pass (tests set it; it is called on the pass's thread); null: the local clock.
    std::function<QDateTime()> PassClock;
    TTskListItem *DragSourceItem = nullptr;
    TTskListItem *DragTargetItem = nullptr;

    // Status panes
    QLabel *RzStatusPane1 = nullptr;
    QLabel *RzStatusPane2 = nullptr;
    QLabel *RzStatusPane3 = nullptr;
    QLabel *RzStatusPane4 = nullptr;
    QLabel *RzStatusPane5 = nullptr;

    void ApplyAppType(bool keepNetworkItems);
    // The buttons the user took off the tool bars (vantrelui.ini), and the customising window.
    std::unique_ptr<class TBarLayout> BarLayout;
    void LoadBarLayout();
    void dxBarButtonCustomizeClick();

    // ---- settings files, scrambler, hot-key slots, backup ----
    // Defined in: alarms/MainAlarmScan.cpp, settings/MainSettings.cpp, settings/MainSettingsDialogs.cpp.
    QStringList UserINILines;
    void LoadUserINI();
    bool SaveUserINI();
    void ApplyUserINIToWindow();
    // The answer of LoadSystemINI; SystemINIError names the file and the reason when it is false.
    bool SystemINILoaded = false;
    QString SystemINIError;
    bool LoadSystemINI();
    bool SaveSystemINI();
    void ReportSystemINIProblem();
    static QString ScrambleText(const QString &text);
    static QString UnscrambleText(const QString &text);
    QStringList TypeFilterLines;
    int TypeFilterSlot = 0;
    void LoadTFSFile();
    bool SaveTFSFile();
    void TestMyCnf();
    void MenuBackupINIFilesClick();
    void MenuRestoreINIFilesClick();
    // Settings dialogs (made at their first opening, kept to the end), their commands, the tab setup's
    // group-wide captions, and the alarm signal they silence.
    class TPageSetupForm *PageSetupForm = nullptr;
    class TFormPersonalSettings *FormPersonalSettings = nullptr;
    class TFormAdminSettings *FormAdminSettings = nullptr;
    class TFormSetupTypeProperties *FormSetupTypeProperties = nullptr;
    void initSettingsDialogs();
    void PageSetupClick();
    void MenuPersonalSettingsClick();
    void MenuAdminSettingsClick();
    void tbTypePropertiesClick();
    void StopAlarmSignal();

    // ---- paths and outline numbers ----
    // Defined in: shell/folders/MainPaths.cpp.
    static QString PathToOutlineNumber(const QString &path);
    static QString PathToPaddedOutlineNumber(const QString &path, int width);
    static QString OutlineNumberToPath(const QString &number);

    // ---- work calendars, working time, durations and costs ----
    // Defined in: scheduling/MainWorkCalendar.cpp.
    // The one-entry cache of the effective calendar: WorkCalendar was resolved for folder WorkCalendarTFID.
    QString WorkCalendar;
    // The work-calendar form that holds the parsed calendar (made at the first use when the start-up did not).
    class TResourceCalendarForm &CalendarHolder();
    bool LoadTFWorkCalendar(const QString &tfid);
    QString GetTFWorkCalendar(const QString &tfid, const QString &tfpath);
    // LoadTFWorkCalendar, and when it resolved anew the holder parses WorkCalendar: the holder then holds
    // the effective calendar of tfid.
    void MakeTFWorkCalendarCurrent(const QString &tfid);
    // A refused step (no working day within ten years, or out of the dates held) shows a message, sets *ok
    // false and answers start: the caller writes nothing.
    TDateTime AddWorkHours(const QString &tfid, TDateTime start, double hours, bool *ok = nullptr);
    TDateTime SubWorkHours(const QString &tfid, TDateTime start, double hours, bool *ok = nullptr);
    int CountWorkDays(const QString &tfid, TDateTime from, TDateTime to);
    static TDateTime ParseSQLDate(const QString &date);
    // Units are TDurationUnit values (0 minutes .. 5 years); toUnit -1 is unit.
    QString FormatDuration(const QString &tfid, int unit, double value, int toUnit = -1);
    bool ParseDuration(const QString &text, const QString &tfid, double &value, double &unitMul, int &unit);
    static QString FormatCost(double value);
    static bool ParseCost(const QString &text, double &value);
    static bool IsDigitChar(QChar c);
    static bool IsLetterChar(QChar c);

    // ---- roll-ups to the parent tasks, the task network ----
    // Defined in: scheduling/MainTaskNet.cpp.
    // The window's values the roll-ups read: module, user, summing switches, progress and priority tables.
    RollUp::TSettings RollUpSettings() const;
    // A recalculation of parents that could not read or write what it needs (and wrote nothing) told, traced.
    void TellNotRecalculated(const QString &trace);
    // Each walks the ancestors of the object at tskpath and answers true when it issued an UPDATE.
    bool RollUpTskAncestors(const QString &tfid, const QString &tskpath);
    bool RollUpPDB(const QString &tfid, const QString &tskpath);
    bool RollUpPDE(const QString &tfid, const QString &tskpath);
    bool RollUpFDB(const QString &tfid, const QString &tskpath);
    bool RollUpFDE(const QString &tfid, const QString &tskpath);
    bool RollUpPDuration(const QString &tfid, const QString &tskpath);
    bool RollUpFDuration(const QString &tfid, const QString &tskpath);
    bool RollUpPCost(const QString &tfid, const QString &tskpath);
    bool RollUpFCost(const QString &tfid, const QString &tskpath);
    bool RollUpPriority(const QString &tfid, const QString &tskpath);
    bool RollUpStartStatus(const QString &tfid, const QString &tskpath);
    // The same on the ancestors of the object tskid where the table holds it now.
    bool RollUpTskAncestorsOf(const QString &tskid);
    bool RollUpPDBOf(const QString &tskid);
    bool RollUpPDEOf(const QString &tskid);
    bool RollUpFDBOf(const QString &tskid);
    bool RollUpFDEOf(const QString &tskid);
    bool RollUpPDurationOf(const QString &tskid);
    bool RollUpFDurationOf(const QString &tskid);
    bool RollUpPCostOf(const QString &tskid);
    bool RollUpFCostOf(const QString &tskid);
    bool RollUpPriorityOf(const QString &tskid);
    bool RollUpStartStatusOf(const QString &tskid);
    // A run of the network: the task's new plan begin (fromBegin) or end; true when the list is to be rebuilt.
    bool RecalcTskNet(const QString &tfid, const QString &path, const QString &tskid, bool fromBegin, TDateTime date,
                      double plannedHours, int hasChildren, const QString &statusId);
    // The plan end of a task beginning on begin (a parent's subtasks scheduled first); *ok false and begin when
    // it has none (no counted subtask end, or a refused working-time step).
    TDateTime CalcTskPDE(const QString &tfid, const QString &path, const QString &tskid, TDateTime begin,
                         double plannedHours, int hasChildren, bool *ok = nullptr);
    void RecalcFollowerTsk(const QString &tfid, const QString &path, const QString &tskid, TDateTime begin,
                           double plannedHours, int hasChildren, const QString &statusId);
    // Tells the user once of a predecessor cycle, a refused working-time step or a run cut short.
    void ReportTskNet(const TaskNet::TReport &report);
    // The recalculation commands from the card's plan begin or end (date empty: the card shows none).
    void TaskNetCalcCommand(bool fromBegin, std::optional<TDateTime> date, double plannedHours, const QString &statusId);
    // The effort-unit conversion of the current task's subtree to unit (the item's Tag).
    void MenuTaskDurationRecalcHourClick(int unit);
    // The recalculation from the plan begin or end shown on the card.
    void MenuTaskNetCalcDateBeginClick();
    void MenuTaskNetCalcDateEndClick();
    // Connects the recalculation and conversion items.
    void initTaskNetCommands();

    // ---- schema, upgrade, login, first start, icons ----
    // Defined in: app/MainIcons.cpp, app/MainLogin.cpp, app/MainSchema.cpp.
    // Brings the database to the current version, sets DBUID, DBTitle, DBVersion, DBAdminToken, repairs.
    void DBNormalize();
    // On the embedded server: makes the program database DBName from the package beside the program when
    // data/ lacks it (or holds it without tables, or half-made); a package that fails is reported.
    void ensureProgramDatabase();
    // After the connection: says which rows the database lacks (version row, administrator); false then.
    bool CheckDatabaseRows();
    // The notes text window while DBNormalize fills the notes search text (null otherwise).
    class TFormTextProcess *FormTextProcess = nullptr;
    // Language line of the message that the schema upgrade stopped on an error.
    static constexpr int kLangUpgradeStopped = 907;
    // Image lists built at construction from the built-in pictures: usrImageList for folders, objects and catalog
    // entries, ctrlImageList for the commands and the tray icon. LoadIconSets replaces them by the user's files.
    TImageList *usrImageList = NewBuiltinImageList(true, this);
    TImageList *ctrlImageList = NewBuiltinImageList(false, this);
    static TImageList *NewBuiltinImageList(bool user, QObject *owner);
    void LoadIconSets();
    // The tray icon (made by the first call, not shown here) takes image 14 when ready, 99 while starting.
    QSystemTrayIcon *LMDTrayIcon1 = nullptr;
    void SetTrayIcon(bool ready);
    // The application is to end as soon as the start-up returns (a cancelled wizard or login).
    bool TerminateRequested = false;
    bool StartupComplete = false;
    bool LoginDataAccept();
    // The texts and connection of the login window (also the About box).
    TLoginFormInfo LoginFormInfo();
    // Keeps the login's password in the desktop's secret service and answers the signature that names it
    // (empty when no secret service keeps it); ForgetPassword removes the entry a signature names.
    QString RememberPassword(const QString &login, const QString &password);
    void ForgetPassword(const QString &signature);
    bool FirstStartWizard();
    bool ProbeConnection(const QString &host, const QString &database, const QString &user, const QString &password);
    bool TryConnection(const QString &host, const QString &database, const QString &user, const QString &password);
    TFirstStartForm *FirstStartLog = nullptr;
    // The pause after a failed probe attempt.
    unsigned long ProbeAttemptPauseMs = 1000;

    // ---- language texts and the controls of the main window ----
    // Defined in: alarms/AlarmsPage.cpp, attributes/AttrTabs.cpp, catalogs/CatalogsPage.cpp,
    //   lang/MainGroupLayout.cpp, lang/MainLang.cpp, links/LinkTabs.cpp, objects/card/Card.cpp,
    //   objects/list/TskList.cpp, shell/bars/MainMenu.cpp, shell/desktop/MainTrayMenu.cpp,
    //   shell/folders/MainFolderPane.cpp, shell/frame/MainFrame.cpp.
    void LoadLangFile();
    void SetLangString();
    // The captions and hints that show hot keys (also after the hot-key settings change).
    void ApplyHotKeyTexts();
    // The display text of hot-key slot n (empty when the slot holds no key).
    QString HotKeySlotText(int slot) const;
    QStringList ValTypeNames;
    std::array<QStringList, 13> ValTypeFormats;
    std::array<QStringList, 5> CardTabCaptions;
    // Visible sections, tabs and columns
    void ApplySectionSwitches();
    void SaveColumnWidths();
    void RestoreColumnWidths();
    void ApplyGroupLayout();
    void ApplyModuleBars(int kind);
    QString CardTabsTypeID;
    bool CardTabsDefault = true;
    // The controls, one builder per area of the window.
    void buildControls();
    void buildNavigator();
    void buildMainMenu();
    void buildFolderPane();
    void buildTskList();
    void buildCard();
    void buildLinkTabs();
    void buildAttrTabs();
    void buildAlarmsPage();
    void buildCatalogsPage();
    void buildTrayMenu();

    // ---- start-up sequence, modules, folder trees, timer, tray, hint and progress windows ----
    // Defined in: alarms/MainAlarmScan.cpp, catalogs/CatalogTypeLists.cpp, catalogs/CatalogsTree.cpp,
    //   links/MainDDForm.cpp, objects/card/MainNotes.cpp, objects/list/MainListToggles.cpp, reports/MainReports.cpp,
    //   scheduling/MainDurationEdit.cpp, shell/desktop/MainTimer.cpp, shell/desktop/MainTray.cpp,
    //   shell/folders/MainFolderTree.cpp, shell/folders/MainFolders.cpp, shell/frame/MainAppearance.cpp,
    //   shell/frame/MainInfoTip.cpp, shell/frame/MainModules.cpp, shell/frame/MainPanes.cpp,
    //   shell/frame/MainShellInit.cpp, shell/frame/MainViewOptions.cpp.
    // Opens object module g (0-4): its status ids, layout, users, folder tree and last folder.
    void OpenObjectModule(int g);
    // An object module's list is shown. On the catalogs page CurrentObjectGR names the group of the catalog
    // chosen, so the group alone does not tell.
    bool ObjectModuleShown() const;
    QString NewTskName;
    // Module switching: the section buttons and the go-to items, one handler per section.
    void initModules();
    void btnSelectTaskClick();
    void btnSelectContactsClick();
    void btnSelectInformationClick();
    void btnSelectCompanyClick();
    void btnSelectMailClick();
    void btnSelectAlarmsClick();
    void btnSelectPropertiesClick();
    // Reopens module (0-4, 100 catalogs, 101 alarms) through its handler; other values do nothing.
    void OpenModule(int module);
    void ApplyModuleTexts();
    void LayoutNavigator(int module);
    void ShowCardPage(int g);
    void LeaveCurrentModule();
    void CloseDockedLinking(bool keepButton);
    void SetModuleMenus(int g);
    void HidePageMenus(bool catalogs);
    void SetQuickSearchEnabled(bool on);
    void ClearStatusPane1();
    QTimer *ResizeReloadTimer = nullptr;
    // The user's view options of the group shown: last folder and the two property panes.
    void LoadTskSettings();
    // The shell's part of construction: timers, tray icon, hint and tip windows, panes, menu handlers.
    void initShellState();

    // Appearance: the slots on the controls, and the menu style
    void ApplyAppearance();
    void ApplySlotToPanel(QWidget *panel, int slot);
    void ApplySlotToNavButton(QWidget *panel, QWidget *button, int slot);
    void ApplySlotToComboBox(QWidget *control, int slot);
    void ApplySlotToEdit(QWidget *control, int slot);
    void ApplySlotToMemo(QWidget *control, int slot);
    void ApplySlotToDatePicker(QWidget *control, int slot);
    void ApplySlotToFontCombo(QWidget *control, int slot);
    void ApplySlotToFontSizeCombo(QWidget *control, int slot);
    void ApplySlotToRichEdit(QWidget *control, int slot);
    void ApplySlotToTreeView(QWidget *control, int slot);
    void ApplySlotToListView(QWidget *control, int slot);
    // The bars' look and the pressed style button from InterfaceStyleID (other values change nothing).
    void ApplyInterfaceStyle();
    void SelectInterfaceStyle(int style);
    void dxBarButtonStyleFlatClick();
    void dxBarButtonStyleXPClick();
    void dxBarButtonStyleOffice11Click();

    // Main timer and its four jobs
    QTimer *TimerMain = nullptr;
    int TimerAlarmsUpdateCountdown = 0;
    int TimerScanAlarmsUpdateCountdown = 0;
    int TimerNetworkUpdateCountdown = 0;
    int TimerDesktopUpdateCountdown = 0;
    int TimerPauseDepth = 0;
    bool TimerMainArmed = false;
    void TimerMainTimer();
    void PauseTimerMain();
    void ResumeTimerMain();
    void ReloadTimerCountdowns();
    // End of the start-up: countdowns from their intervals, the timer on when a job is switched on.
    void ArmTimerMain();
    void TimerNetworkUpdateTimer();
    void TimerDesktopUpdateTimer();
    // Sets a picture as desktop wallpaper through the desktop's own tool (for the analysis window).
    bool SetDesktopWallpaper(const class QImage &picture);

    // Folder tree
    QString FolderStatusFilterCondition() const;
    void LoadTFTree();
    void AddTFSubtree(const QString &root, const QString &condition);
    void LoadTFTreeForQueryBuilder(QTreeWidget *cbValueTree);
    void AddTFSubtreeForQueryBuilder(QTreeWidget *cbValueTree, const QString &root);

    // Tray icon, hiding and restoring the window, tip of the day
    QTimer *TimerEnableCalendar = nullptr;
    int TrayAvailability = -1; // -1 ask the platform; 0 or 1 set by tests
    bool InstanceBadgeDrawn = false;
    bool TrayAvailable() const;
    void RestoreFromTray();
    void MinimizeToTray();
    // The first showing after the start-up: to the tray when the settings ask for it and a tray is there,
    // otherwise the window opens maximised.
    void ShowAtStart();
    void N11Click();
    void MenuMinimizeClick();
    void MenuToolTipsClick();
    void FormHide();
    void LMDTrayIcon1MouseUp(Qt::MouseButton button);
    void LMDTrayIcon1MouseDown(Qt::MouseButton button);
    void LMDTrayIcon1MouseMove();
    void TimerEnableCalendarTimer();
    static QPixmap InstanceBadge(const QPixmap &image, int number);
    // Image 14 of ctrlImageList with the instance number, for the second and later copies.
    void ApplyInstanceBadge();
    void initTrayIcon();

    // Property panes and the alarms page list
    QTimer *TimerDelay = nullptr;
    int AlarmListKind = 0;
    QString SelAlarmKey;
    class QSplitter *FolderPaneSplitter() const;
    class QSplitter *CardPaneSplitter() const;
    void RzSplitter2HotSpotClick();
    void RzSplitter3HotSpotClick();
    // Folds the two panes as TFShowProperties and TskShowProperties say (for the view-options loader).
    void ApplyPropertyPanes();
    // The list's width beside the Gantt strip, when the list-and-card panel is resized or the strip changes.
    void PanelTaskEditResize();
    void TimerDelayTimer();
    void initPanes();

    // Info tip of the object list
    QTimer *Timer2 = nullptr;
    class TMyHintWindow *ListHintWindow = nullptr;
    void ListViewTasksInfoTip(TTskListItem *item, QString &infoTip);
    void Timer2Timer();
    void ShowListHint(const QString &hint, const QPoint &globalPos, int maxWidth, int hideAfterMs);
    void HideListHint();
    void initInfoTip();

    // Called by their names from other subsystems
    void StartAlarmScanThread();
    void NotifyDueAlarms(bool restart);
    bool TickerVisible() const;
    // The ticker window and the alarm sound, made once by the alarm commands' set-up.
    void initAlarmScan();
    // The ticker's left and top into FormTickerLeftPosition and FormTickerTopPosition (the real exit).
    void StoreTickerPosition();
    void CommitTskEdits();
    void FormResize();
    void LoadProgressValues();
    // The create-current commands are on exactly when their marked folder holds a 20-character id.
    void EnableCreateCurrentCommands();
    void RichEditTskNotesChange();
    // Stores the changed notes under the object they were loaded for, before the card shows another load.
    void StoreLoadedTskNotes();
    void CommitDurationCostEdit();
    void ToolButtonDDFormShowClick();
    void LoadModuleTypeLists();
    void LoadStatusListsByGroup();
    void LoadPropertiesTree();
    void LoadReportMenus(int group);
    // ---- HTML reports; commands, hot keys, the help menu, the card pop-up; navigation, quick folders and search ----
    // Defined in: alarms/MainAlarmsPage.cpp, alarms/MainTskAlarms.cpp, analysis/MainCharts.cpp,
    //   analysis/MainSummury.cpp, attributes/MainAttributes.cpp, catalogs/CatalogTypeLists.cpp,
    //   catalogs/CatalogsEdit.cpp, catalogs/CatalogsTree.cpp, filters/MainTextSearch.cpp, links/MainHistoryTabs.cpp,
    //   links/MainLinkTabs.cpp, links/MainUsersTab.cpp, objects/card/MainNotes.cpp, objects/edit/MainTskDrop.cpp,
    //   objects/edit/MainTskLevel.cpp, objects/list/MainListToggles.cpp, reports/MainReports.cpp,
    //   shell/bars/MainCommands.cpp, shell/bars/MainHelpMenu.cpp, shell/bars/MainOptionMenus.cpp,
    //   shell/desktop/MainCardPopup.cpp, shell/desktop/MainHotKeys.cpp, shell/navigation/CalendarForm.cpp,
    //   shell/navigation/MainNavigationHistory.cpp, shell/navigation/MainNavigationInit.cpp,
    //   shell/navigation/MainQuickFolders.cpp, shell/navigation/MainQuickSearch.cpp.
    class TFormHTMLReport *FormHTMLReport = nullptr;
    // The report window, made at the first report (its browser starts with it).
    TFormHTMLReport &HTMLReportForm();
    QString ReportFromMenuPath;
    QFileDialog *OpenDialogReports = nullptr;
    void initReports();
    void LoadReportStyleList();
    void SelectReportStyle(QAction *sender);
    void AddReportFolderToMenu(int group, const QString &folder, QMenu *menu);
    void LoadTopReportMenu(int group, QMenu *menu);
    // False when the usage file could not be written (reported); the report still runs.
    bool CountReportUse(int group, const QString &path);
    void RunReportMenuItem(QAction *sender);
    void ToolButtonReportSelectClick();
    void MenuReportPublishPortalClick();
    void MenuOldReportOpenClick();
    void MenuDeleteOldReportsClick();
    void PrintSetupClick();
    // The printer that printouts use (made at its first use).
    class QPrinter &MainPrinter();
    void OpenChartReport(const QString &path);
    void OpenAnalysisReport(const QString &path);
    void TreeViewAlarmsChange(QTreeWidgetItem *node);
    void SummuryOpenAnalysis(const QString &filterSetFile);
    void SummuryMakeWallpaper();
    void SummuryCloseAnalysis();
    bool TrayCalendarShown() const;
    void TrayCalendarPopup();
    void TrayCalendarHide();

    // Commands, global hot keys, help menu, card pop-up
    void initDesktopCommands();
    void ToolButtonSynchronizeFolderClick();
    void PageControl1Change();
    void dtpPDBCloseUp();
    void dtpPDECloseUp();
    void MenuAboutClick();
    void MenuTFViewSubfoldersFilterClick();
    void MenuTFApplyFilterClick();
    void ListViewTasksColumnClick(int column);
    void ListViewTasksColumnRightClick(int column);
    void ToolButtonTskUpLevelTaskClick();
    void ToolButtonTskDnLevelTaskClick();
    // The keys of the object list and of the catalog list; true when handled (the list then ignores the key).
    bool ListViewTasksKeyDown(int key, Qt::KeyboardModifiers shift);
    bool ListViewTypesKeyDown(int key, Qt::KeyboardModifiers shift);
    // The system-wide hot keys: LMDGlobalHotKey[n] is LMDGlobalHotKey<n+1>, bound to hot-key slot n.
    std::array<class TGlobalHotKey *, 16> LMDGlobalHotKey{};
    bool QuickCreatePending = false;
    void ApplyHotKeys();
    void LMDGlobalHotKey1KeyDown();
    void LMDGlobalHotKey2KeyDown();
    void LMDGlobalHotKey3KeyDown();
    void LMDGlobalHotKey4KeyDown();
    void LMDGlobalHotKey5KeyDown();
    void LMDGlobalHotKey6KeyDown();
    void LMDGlobalHotKey7KeyDown();
    void LMDGlobalHotKey8KeyDown();
    void LMDGlobalHotKey9KeyDown();
    void LMDGlobalHotKey10KeyDown();
    void LMDGlobalHotKey11KeyDown();
    void LMDGlobalHotKey12KeyDown();
    void LMDGlobalHotKey13KeyDown();
    void LMDGlobalHotKey14KeyDown();
    void LMDGlobalHotKey15KeyDown();
    void LMDGlobalHotKey16KeyDown();
    void tbCreateCurrentTaskClick();
    void tbCreateCurrentContactClick();
    void tbCreateCurrentNoteClick();
    void pmCreateCurrentTaskClick();
    void pmCreateCurrentContactClick();
    void pmCreateCurrentNoteClick();
    // Help menu
    void MenuUserGuideClick();
    void N28Click();
    void MenuSupportSiteClick();
    void MenuSupportEMailClick();
    // Card pop-up: the window that had the focus, the values behind the items, the menu shown last, the typing
    // into other applications (opened at the first pop-up), and the wait before a pasted-over clipboard returns.
    quint64 CardPopupTargetWindow = 0;
    QStringList CardPopupValues;
    QMenu *CardPopupMenu = nullptr;
    std::shared_ptr<class TDesktopInput> CardPopupInput;
    bool CardPopupInputOpened = false;
    int CardPopupClipboardRestoreMs = 1500;
    void MenuTskSelectForCardClick();
    void ShowCardPopup(int group, const QString &id);
    void BuildCardPopup(int group, const QString &id, QMenu *menu);
    void CardPopupItemClick(QAction *item);
    static QString ShortenCaption(const QString &text, int maxLength);
    // Called by their names from other subsystems
    void LoadTskPerformers();
    void LoadTskNotes();
    void LoadTskUsers();
    void LoadMainAttrList();
    void LoadAddressAttrList();
    void LoadChannelAttrList();
    void LoadExtraAttrList();
    void LoadTskContacts();
    void LoadTskResources();
    void LoadTskTasks();
    void LoadTskMail();
    void LoadTskTasksHistory();
    void LoadTskContactsHistory();
    void LoadTskResourcesHistory();
    void LoadTskPerformersHistory();
    void LoadTskMailsHistory();
    void LoadTskAlarms();
    void ToolButtonTFViewSubfoldersFilterClick();
    void ToolButtonTFApplyFilterClick();
    void SortTskLevel(int mode);
    void MoveCopyDraggedTsk(int action, int placement);
    void ToolButtonTskUpTaskClick();
    void ToolButtonTskDnTaskClick();
    void ToolButtonAddTypeClick();
    void ToolButtonDelTypeClick();
    void ToolButtonUpTypeClick();
    void ToolButtonDnTypeClick();
    void TreeViewPropertiesChange(QTreeWidgetItem *node);

    // Navigation history, quick folders, quick search, small windows
    std::array<int, 20> FolderHistoryGR{};
    std::array<QString, 20> FolderHistoryTFID, FolderHistoryCaption;
    void RebuildFolderHistoryMenus();
    // The current folder was renamed: the status pane and the history entries of the folder take the new name.
    void ShowRenamedFolder(const QString &name);
    void OpenFolderHistoryEntry(int entry);
    void tbFolderBackClick();
    void tbFolderForwardClick();
    void FolderHistoryItemClick(QAction *item);
    std::array<int, 10> QuickFolderGR{};
    std::array<QString, 10> QuickFolderTFID, QuickFolderCaption;
    void LoadQuickFolders();
    bool SaveQuickFolders();
    void StoreQuickFolder(int slot);
    void GotoQuickFolder(int slot);
    void QuickFolderGotoItemClick(QAction *item);
    void TrayQuickFolderItemClick(QAction *item);
    void QuickFolderStoreItemClick(QAction *item);
    void cbSearchQueryChange();
    void cbSearchQueryEnter();
    void cbSearchQueryExit();
    void cbSearchQueryKeyDown(int key);
    void ToolButton63Click();
    void tbTextSearchTypeClick();
    void tbUniversalSearchClick();
    void ToolButtonMakeFolderQueryClick();
    QString MakeTextSearchWhere(const QString &expression, const QString &column);
    // The id list of the objects whose rows of the table match; run under the statement limit, *stopped set when
    // the limit ended it.
    QString MakeTskIDInList(const QString &table, const QString &condition, bool *stopped = nullptr);
    QAction *MenuGenerateReportOptions1 = nullptr, *MenuGenerateReportOptions2 = nullptr;
    QAction *MenuGenerateReportOptions3 = nullptr;
    QAction *N165 = nullptr, *N166 = nullptr, *N167 = nullptr, *N168 = nullptr, *N169 = nullptr;
    QAction *N170 = nullptr, *N171 = nullptr, *N172 = nullptr;
    void N157Click();
    void MenuGenerateReportOptions1Click();
    void MenuGenerateReportOptions2Click();
    void MenuGenerateReportOptions3Click();
    void N165Click();
    void N166Click();
    void N167Click();
    void N168Click();
    void N169Click();
    void N170Click();
    void N171Click();
    void N172Click();
    // Called by their names from other subsystems
    void LoadTskNextactionTypes(bool all);
    void SummuryShowModal();
    // Makes the items, dialogs and windows above and connects them; the end of initShellState.
    void initNavigation();

    // ---- catalogs page, catalog lists of the card and menus, type and status filters ----
    // Defined in: catalogs/CatalogTypeLists.cpp, catalogs/CatalogsClipboard.cpp, catalogs/CatalogsEdit.cpp,
    //   catalogs/CatalogsTree.cpp, objects/card/MainCardEdits.cpp.
    void buildCatalogLists();
    void AddTypeNodesToPropertiesTree(QTreeWidgetItem *parent, const QString &prefix, int objgr);
    void LoadTypeList(const QString &ids);
    int AddTypeListRow(const struct TTypeEntry &entry);
    QTreeWidgetItem *FindPropertiesNode(const QString &key);
    void SelectCurrentPropertiesNode();
    void SelectTypeListItem(int row);
    void ListViewTypesSelectItem(QTreeWidgetItem *row, bool selected);
    bool CollectSelectedTypeIDs();
    void TabSheetTypePropertiesResize();
    void PanelPropertiesEditResize();
    void EditTypeNameChange();
    void ListViewTypesEdited(QTreeWidgetItem *row, const QString &caption);
    void ComboBoxExTypeIconCSelect();
    void ComboBoxExTypeIconOSelect();
    void ComboBoxExTypeIconCEndEdit();
    void ComboBoxExTypeIconOEndEdit();
    int CheckTypeInUse(int objgr, int typegroup, const QString &id);
    bool ReadTypeEntry(int objgr, int typegroup, const QString &id);
    void ToolButtonPRPCutClick();
    void ToolButtonPRPCopyClick();
    void ToolButtonPRPPasteClick();
    void LoadTskAttributesTypes();
    void LoadTskAttributes0Types();
    void LoadTskAttributes1Types();
    void LoadTskAttributes2Types();
    void LoadAttrTypeCombo(int attrGroup);
    void LoadLinkTypeFilterMenus(QAction *linkButton, QAction *historyButton, int objgr, QMenu *historyMenu,
                                 QMenu *linkMenu);
    void PopupMenuTypeFilterItemClick(QAction *item);
    void ToolButtonTskTypeFilterClick();
    void LinkTypeFilterItemClick(QAction *item);
    void dxBarPopupMenuAddObjectItemClick(QAction *item);
    void dxBarPopupMenuSubAddObjectItemClick(QAction *item);
    // Called by their names from other subsystems
    void MenuTskTypeChangeWSOItemClick(QAction *item);
    void MenuChangeObjectTypeItemClick(QAction *item);

    // ---- status changes; the card's date and time editors; plan-date rescheduling and plan-end alarms ----
    // Defined in: objects/card/CardDates.cpp, objects/card/CardStatus.cpp.
    // The range of the Gantt strip's columns (the strip sets it when it builds them).
    TDateTime GanttStartDate, GanttEndDate;
    void initStatusAndDateEditors();
    // The index of the first entry of cbeTskStatus holding id; -1, with a trace line, when there is none.
    int FindTskStatusIndex(const QString &id);
    void ChangeTskStatus(int index);
    void SetTskSubtreeStatus(const QString &tfid, const QString &path, const QString &statusId);
    void cbeTskStatusSelect();
    void MenuTskStatusChangeItemClick(QAction *item);
    void MenuTskStatusChangeWSOItemClick(QAction *item);
    void DeleteTskPlanEndAlarms();
    void dtpPDBChange();
    void dtpPTBChange();
    void dtpPDEChange();
    void dtpPTEChange();
    void dtpFDBChange();
    void dtpFTBChange();
    void dtpFDEChange();
    void dtpFTEChange();
    void dtpPDBKeyDown(int key);
    void dtpPTBKeyDown(int key);
    void dtpPDEKeyDown(int key);
    void dtpPTEKeyDown(int key);
    void dtpFDBKeyDown(int key);
    void dtpFTBKeyDown(int key);
    void dtpFDEKeyDown(int key);
    void dtpFTEKeyDown(int key);
    void dtpPDBClick();
    void dtpPTBClick();
    void dtpPDEClick();
    void dtpPTEClick();
    void dtpFDBClick();
    void dtpFTBClick();
    void dtpFDEClick();
    void dtpFTEClick();
    void SpeedButtonClearTskPDateBClick();
    void SpeedButtonClearTskPDateEClick();
    void SpeedButtonClearTskFDateBClick();
    void SpeedButtonClearTskFDateEClick();
    // The steps the date editors share: a pair's change, clear and click (pair 0 plan begin .. 3 fact end).
    void DatePairDateChange(int pair);
    void DatePairTimeChange(int pair);
    void DatePairClear(int pair);
    void DatePairTimeClear(int pair);
    void DatePickerClick(int pair, bool time);
    // The rescheduling of a task after its plan begin or plan end was written.
    void TskPlanBeginChanged(const QString &stamp);
    void TskPlanEndChanged(const QString &stamp);
    // The Gantt strip's row of the selected object, repainted from the list cells.
    void RepaintTskGanttRow();

    // ---- attribute-type value settings on the catalogs page, card-tab layouts per object type, link-tab
    // type conditions ----
    // Defined in: catalogs/CatalogAttrSettings.cpp, catalogs/CatalogTabLayouts.cpp, catalogs/CatalogTypeLists.cpp.
    void buildAttrTypeEditor();
    void lvTypeValuesListResize();
    void lvTypeValuesListEditing(QTreeWidgetItem *row);
    void cbTypeValuesCloseUp();
    void cbTypeValuesKeyDown(int key);
    void cbTypeValuesExit();
    void LoadTypeValuesFolderTree();
    void tvTypeValuesDblClick();
    void tvTypeValuesExit();
    void EditExecPathChange();
    // The type mode of tbTypePropertiesClick: the layout of the object type selected in the entry list.
    void SetupTypeTabLayout();
    // The 19 lines of a type's layout (one kept in memory first, else the file); false when it has none.
    bool ReadTypeTabLayout(int objgr, const QString &typeId, QStringList &lines);
    // The card shows the layout of object type typeId of group objgr on PageControl1's tabs, unless that type's
    // layout is already in force; without a layout the group-wide one comes back. The no-argument form takes
    // the current object's group and type and does nothing without a current object.
    void ApplyTypeTabLayout();
    void ApplyTypeTabLayout(int objgr, const QString &typeId);
    // The type condition of link-tab filter slot 1..10 (" and (<column>='id' or ...)"), empty while its button
    // is disabled, its all item is ticked, or nothing is chosen.
    QString LinkTypeFilterCondition(int slot, const QString &column = QStringLiteral("tsktypeid"));

    // ---- attributes: the four attribute lists of the card, default attributes of a type, in-place editors ----
    // Defined in: attributes/MainAttrHandlers.cpp, attributes/MainAttributes.cpp.
    // Groups: 0 additional (ListViewTskAttributes), 1 main (...0), 2 address (...1), 3 channels (...2).
    QString SelAttrTypeID;
    int AttrHeadingLevel = 0, AttrIndentWidth = 0;
    int NewAttrValType = 0, NewAttrValFormat = 0;
    QString NewAttrValDefault, NewAttrValRules;
    class TAttrListView *AttrEditListView = nullptr;
    int AttrEditValType = -1, AttrEditValFormat = 0;
    QString AttrEditValRowSrc, AttrEditValRules;
    class QFileDialog *OpenAttributesFileDialog = nullptr;
    int AttrMemoRow = -1;
    void initAttrCommands();
    class TAttrListView *AttrList(int group) const;
    bool HasTypeAttrs(int objgr, const QString &tskid, const QString &typeId);
    void DeleteTypeAttrs(int objgr, const QString &tskid, const QString &typeId);
    bool AddTypeMainAttrs(bool noRefresh, int objgr, const QString &tskid, const QString &typeId);
    bool AddTypeExtraAttrs(bool noRefresh, int objgr, const QString &tskid, const QString &typeId);
    bool AddTypeAddressAttrs(bool noRefresh, int objgr, const QString &tskid, const QString &typeId);
    bool AddTypeChannelAttrs(bool noRefresh, int objgr, const QString &tskid, const QString &typeId);
    bool AddTypeAttrs(int group, bool noRefresh, int objgr, const QString &tskid, const QString &typeId);
    QString DefaultAttrValue(const QString &typeId, const QString &defaultText, const QString &rules, int valType,
                             int format);
    void LoadNewAttrTypeSettings(const QString &typeId);
    // The loader of a group's list (LoadExtraAttrList, LoadMainAttrList, ... run it).
    void LoadAttrList(int group);
    int AddAttrListRow(class TAttrListView *list, const QString &value, const QString &attrid, int icon,
                       const QString &typeName, const QString &execPath, int valType, int format);
    void SelectAttrListItem(int group, int index);
    void SelectTskAttributesItem(int index);
    void SelectTskAttributes0Item(int index);
    void SelectTskAttributes1Item(int index);
    void SelectTskAttributes2Item(int index);
    void AttrListSelectItem(int group, int row);
    void AttrListResize(int group);
    // Answers true when the key was handled and goes no further.
    bool AttrListKeyDown(int group, int key, Qt::KeyboardModifiers shift);
    void AttrAddClick(int group);
    void AttrAddGrpClick(int group);
    void AttrDelClick(int group);
    void AttrMoveClick(int group, bool down);
    void AttrEditClick(int group);
    void ListViewTskAttributes0Editing(class TAttrListView *list, int row, bool &allowEdit);
    void AttrListEdited(int group, int row, const QString &s);
    void AttrTypeSelect(int group);
    void AttrCopyClick(int group);
    void AttrPasteClick(int group, bool path);
    void AttrListDblClick(int group);
    void ChooseAttrFile();
    // The memo editor's keys and focus: Ctrl+Enter stores, Esc and leaving discard.
    bool AttributeMemoEvent(class QEvent *event);
    void CloseAttributeMemo(bool commit);
    // The named handlers of the four lists.
    void ToolButtonTskAddAttrClick(); void ToolButtonTskAddAttr0Click(); void ToolButtonTskAddAttr1Click(); void ToolButtonTskAddAttr2Click();
    void ToolButtonTskAddGrpAttrClick(); void ToolButtonTskAddGrpAttr0Click(); void ToolButtonTskAddGrpAttr1Click(); void ToolButtonTskAddGrpAttr2Click();
    void ToolButtonTskDelAttrClick(); void ToolButtonTskDelAttr0Click(); void ToolButtonTskDelAttr1Click(); void ToolButtonTskDelAttr2Click();
    void ToolButtonTskUpAttrClick(); void ToolButtonTskUpAttr0Click(); void ToolButtonTskUpAttr1Click(); void ToolButtonTskUpAttr2Click();
    void ToolButtonTskDnAttrClick(); void ToolButtonTskDnAttr0Click(); void ToolButtonTskDnAttr1Click(); void ToolButtonTskDnAttr2Click();
    void ToolButtonTskEditAttrClick(); void ToolButtonTskEditAttr0Click(); void ToolButtonTskEditAttr1Click(); void ToolButtonTskEditAttr2Click();
    void ToolButtonTskCopyAttrClick(); void ToolButtonTskCopyAttr0Click(); void ToolButtonTskCopyAttr1Click(); void ToolButtonTskCopyAttr2Click();
    void ToolButtonTskPasteAttrClick(); void ToolButtonTskPasteAttr0Click(); void ToolButtonTskPasteAttr1Click(); void ToolButtonTskPasteAttr2Click();
    void ToolButtonTskPastePathAttrClick(); void ToolButtonTskPastePathAttr0Click(); void ToolButtonTskPastePathAttr1Click(); void ToolButtonTskPastePathAttr2Click();
    void ToolButtonTskExecAttrClick(); void ToolButtonTskExecAttr0Click(); void ToolButtonTskExecAttr1Click(); void ToolButtonTskExecAttr2Click();
    void cbeTskAttributesSelect(); void cbeTskAttributes0Select(); void cbeTskAttributes1Select(); void cbeTskAttributes2Select();
    void ListViewTskAttributesDblClick(); void ListViewTskAttributes0DblClick(); void ListViewTskAttributes1DblClick(); void ListViewTskAttributes2DblClick();
    void ListViewTskAttributesEdited(int row, const QString &s); void ListViewTskAttributes0Edited(int row, const QString &s);
    void ListViewTskAttributes1Edited(int row, const QString &s); void ListViewTskAttributes2Edited(int row, const QString &s);

    // ---- object-list query, filter expressions, duration units of a new object ----
    // Defined in: filters/MainStdFilters.cpp, objects/list/MainTskListQuery.cpp, scheduling/MainWorkCalendar.cpp.
    // The SELECT of the current folder's list under every filter in force; empty when there is nothing to list.
    QString BuildTskListSQL(const QString &changedSince, bool currentSubtreeOnly, bool useTypeCondition,
                            const QString &typeCondition);
    // The first column of every row, quoted and comma-separated; empty for no row or a failed statement.
    QString QueryQuotedList(const QString &sql);
    // The duration-unit values of a new object of group objgr, as the tail of its INSERT.
    QString MakeDurUnitsSQL(int objgr);
    // The units of the work calendar parsed last.
    DurUnits::TCalendarUnits ParsedCalendarUnits();
    // The condition of the standard folder filter chosen in dxBarComboFolderObjectsFilter (empty: all).
    QString StdFilterCondition;
    // Its locked flag and mask: set when a filter entry is chosen, read while StdFilterCondition is not empty.
    int StdFilterLocked = 0;
    int StdFilterMask = 0;
    // The lines of vantrel_<g>.sff of the five object groups.
    std::array<QStringList, 5> StdFolderFilters;
    void LoadStandardFolderFilters();
    void FillStandardFolderFilterCombo();
    void dxBarComboFolderObjectsFilterChange();
    void ApplyStandardFolderFilterMask(bool enableAll);
    void dxBarButtonManageFolderFiltersClick();
    // The expression editor: prepared for a group and an expression, shown modally, its items read after OK.
    class TQueryBuilderForm *QueryBuilderForm = nullptr;
    class TQueryEditTextForm *QueryEditTextForm = nullptr;
    class TFormStandardFolderFiltersManage *FormStandardFolderFiltersManage = nullptr;
    TQueryEditTextForm *QueryEditor();
    void QueryEditLoadQuery(int objgr, const QString &query);
    bool QueryEditExecute();
    QString QueryEditResultText() const;
    void initFilterCommands();
    // The expression the last build applied (its kind and where it is kept), and the one last reported.
    int TskListFilterSource = 0;
    QString TskListFilterName, TskListFilterText, TskListFilterReported;
    // The list statement failed or its expression was refused: traces and tells the user, once per expression.
    void TskListFilterFailed(const QString &reason);

    // ---- folder properties, adding, deleting and moving folders, folder keys, level menus; access rights ----
    // Defined in: admin/database/MainDatabase.cpp, admin/users/MainAdmin.cpp, admin/users/MainRights.cpp,
    //   catalogs/CatalogTypeLists.cpp, objects/list/MainTskListFill.cpp, objects/list/TskListDelegate.cpp,
    //   shell/folders/MainFolders.cpp.
    // Rights of the users on the current folder and object (TFUserRights, TskUserRights: shared state).
    std::array<TUserRights, kMaxUsers> TFUserGrantBits{};
    std::array<TUserRights, kMaxUsers> TskFolderUserRights{};
    std::array<TUserRights, kMaxUsers> TskUserGrantBits{};
    // The current user's rights kept aside, for a uid that has no entry in the tables (100 and more).
    TUserRights TFCurrentUserRights = 0, TskFolderCurrentUserRights = 0, TskCurrentUserRights = 0;
    // The current user's rights on the current folder and object; every guarded command tests these.
    TUserRights CurrentTFRights() const;
    TUserRights CurrentTskRights() const;
    // Shows the missing-right message (lines 163 and 164) and answers false when the bit is not held.
    bool CheckRight(TUserRights rights, int bit);
    void LoadUserNames();
    void LoadTFPermission();
    void LoadTskFolderRights();
    void LoadTskPermission();
    void CalcUserTFRights(const QString &tfid, const QString &tfpath);
    void CalcUserTskRights(const QString &tfid, const QString &tfpath, const QString &tskpath);
    // Folder rights tab
    int SelTFPermissionUID = -1;
    int TFPermissionMouseX = 0, TFPermissionMouseY = 0;
    void FillTFPermissionList();
    void ToolButtonFUPAddClick();
    void ToolButtonFUPDelClick();
    void ListViewTFPermissionSelectItem(QTreeWidgetItem *item, bool selected);
    void ListViewTFPermissionMouseMove(int x, int y);
    void ListViewTFPermissionClick();
    // Object rights tab
    int SelTskPermissionUID = -1;
    int TskPermissionMouseX = 0, TskPermissionMouseY = 0;
    void FillTskPermissionList();
    void ToolButtonTUPAddClick();
    void ToolButtonTUPDelClick();
    void ListViewTskPermissionSelectItem(QTreeWidgetItem *item, bool selected);
    void ListViewTskPermissionMouseMove(int x, int y);
    void ListViewTskPermissionClick();
    // The commands of users and database administration: the object rights tab, the system users window,
    // the support report, the database chooser.
    void initAdminCommands();
    // System users window (made at its first opening, kept to the end); the administrator's command.
    class TFormUsersManage *FormUsersManage = nullptr;
    void MenuSysuserManageClick();
    // The technical-information report dbinfo.html, written beside the program and opened.
    void N104Click();
    // The database commands: rename, create, delete, change of database or user, import and export, one's
    // own login and password, SQL scripts; the restart that ends several of them.
    class TImportExportDatabaseForm *ImportExportDatabaseForm = nullptr;
    class TFormSelectConnectToDatabase *FormSelectConnectToDatabase = nullptr;
    TImportExportDatabaseForm *importExportForm();
    TFormSelectConnectToDatabase *chooserForm();
    void initDatabaseCommands();
    void MenuChangeDBNameClick();
    void MenuCreateDatabaseClick();
    void MenuDeleteDatabaseClick();
    void MenuImportOtherDataBaseClick();
    void MenuImportDatabaseFileClick();
    void MenuExportOtherDataBaseClick();
    void MenuExportDatabaseFileClick();
    void MenuSynchronizeArchiveFileClick();
    // Synchronisation of the current database with another copy of it (window made at its first use).
    class TSynchronizeDatabaseForm *SynchronizeDatabaseForm = nullptr;
    TSynchronizeDatabaseForm *synchronizeForm();
    void MenuSynhronizeOtherDataBaseClick();
    void N147Click();
    void N150Click();
    void N155Click();
    void dxBBRunSQLQueryFileClick();
    // Starts the program's own executable and closes this copy through the normal exit; the new copy waits
    // for this one's data folder. False when the new copy could not be started (this one then goes on).
    bool Restart();
    // Task-bar flashing when a long database job has ended: Timer1 asks for attention once a second.
    QTimer *Timer1 = nullptr;
    void StartFlashWindow();
    void StopFlashWindow();
    void Timer1Timer();
    void ApplicationEvents1Activate();
    // User pick dialog, made at its first use and kept until the end; SelectedUID is its answer.
    int SelectedUID = -1;
    class TUserSelectForm *UserSelectForm = nullptr;
    // Fills the dialog with the live users of the group, shows it and answers the chosen uid (-1 none or cancel).
    int PickUser();

    // Folder panel, folder commands, tree keys, quick search, status, expand levels and level menus
    int CurrentTFProtected = 0;
    QString NoTskStatusText;
    QStringList FolderQuickSearchHistory;
    void initFolderCommands();
    // The node being renamed in place, and the small steps the commands share.
    QTreeWidgetItem *TFRenameNode = nullptr;
    void StartTFRename(QTreeWidgetItem *node);
    void AddTFNode(const QString &id, bool asChild);
    void MoveCurrentFolder(bool up);
    void SetTskExpanded(int part, bool expand);
    void TreeViewTaskFoldersChange(QTreeWidgetItem *node);
    // The tree's automatic expanding (AutoExpandCollapseFoldersTreeView): folds the branch left, opens the node.
    void AutoExpandTFNode(QTreeWidgetItem *node, QTreeWidgetItem *previous);
    void LoadTFProperties();
    void EnableTFCommands(bool enable);
    void cbeTFTypeSelect();
    void eTFNameChange();
    void eTFCommentChange();
    void eTFFilterChange();
    bool TreeViewTaskFoldersEditing();
    void TreeViewTaskFoldersEdited(QTreeWidgetItem *node, const QString &s);
    void ToolButtonTFAddSubfolderClick();
    void ToolButtonTFAddFolderClick();
    void ToolButtonTFDelFolderClick();
    void ToolButtonTFUpFolderClick();
    void ToolButtonTFDnFolderClick();
    void TreeViewTaskFoldersExpanded(QTreeWidgetItem *node);
    void TreeViewTaskFoldersCollapsed(QTreeWidgetItem *node);
    void AddFUPForCurrentUser(const QString &tfid);
    void AddTUPForCurrentUser(const QString &tfid, const QString &tskid);
    void SelectCurrentTFNode();
    bool SelectCurrentTskItem(bool edit);
    void MenuTFMarkCurrentFolderClick();
    void DeleteTFDependents(const QString &tfpath);
    // Start-up: brings back folder moves that were cut short; answers how many.
    int RepairParkedFolders();
    void cbeTFStatusSelect();
    void ToolButtonTFStatusFilterClick();
    // The status filter pop-up: item 0 all statuses, item i the status of cbeTFStatus item i - 1.
    void pmTFStatusFilterItemClick(class QAction *item);
    void ShowStatusFilterState();
    void LMDSpinEditExpandCollapseButtonClick();
    void tbExpandCollapseClick();
    // Answers true when the key was handled (the tree then does nothing more with it).
    bool TreeViewTaskFoldersKeyDown(int key, Qt::KeyboardModifiers shift);
    void dxBarEditFolderQuickSearchChange();
    void dxBarEditFolderQuickSearchEnter();
    void dxBarEditFolderQuickSearchExit();
    void dxBarEditFolderQuickSearchKeyDown(int key);
    void dxBarButtonSearchSwichAllFolderClick();
    // Answers true when the drag is to be cancelled.
    bool ListViewTasksStartDrag();
    void N106Click();
    void N107Click();
    void N108Click();
    void N109Click();
    void N111Click();
    void N112Click();
    void N113Click();
    void N114Click();
    void N130Click();
    void N131Click();
    void N132Click();
    // The object list: the fill, the deadline analysis, the drawing and mouse, the view-option toggles
    void FillTskAnalysis(TTskListItem *item, const QString &tfid, const QString &statusId, bool hasPlanBegin,
                         bool hasPlanEnd, TDateTime planBegin, TDateTime planEnd, TDateTime today, TDateTime created,
                         double percentDone, double planHours);
    void RefreshTskAnalysis(TTskListItem *item);
    // Writes one sub-item of a row as the fill makes it; image -1 removes the cell's image, -2 keeps it.
    void SetTskListCell(TTskListItem *item, int subItem, const QString &text, int image = -2);
    void SetHatchBrush(QPainter &canvas, int y);
    // ---- the Gantt strip beside the object list ----
    // Defined in: analysis/MainGantt.cpp.
    class TGanttView *lvGantt = nullptr;
    QMenu *PopupMenuGantt = nullptr;
    int GanttColumnWidth = 72;
    int GanttPeriodCount = 0;
    bool GanttRebuildColumns = true;
    int GanttGotoMode = 0;
    int GanttHintItemLeft = 0;
    // Builds the strip in its panel beside the list, with its menus (from the list's builder).
    void buildGantt();
    void InitGanttColumns();
    void BuildGanttColumns(TDateTime begin, TDateTime end);
    int GanttUnitsBetween(TDateTime date, TDateTime rangeBegin);
    // Works strip row `row` (the list row of that index) out again; the range end is not used.
    void FillGanttRow(int row, TDateTime begin, TDateTime end);
    // The list load's last step: one strip row per list row over the current layout.
    void ShowGanttRows();
    // The card's step: the strip selects the row of the list's index and scrolls to its first number.
    void GanttFollowCardRow(int row);
    void lvGanttSelectItem(int row);
    void lvGanttDblClick();
    void lvGanttInfoTip(int row, QString &infoTip);
    void GanttGotoStep();
    void MenuDiagrammLinear0Click();
    void MenuDiagrammLinear1Click();
    void MenuDiagrammLinear2Click();
    void MenuDiagrammLinear3Click();
    void pmDiagrammLinearPeriod0Click();
    void pmDiagrammLinearPeriod1Click();
    void pmDiagrammLinearPeriod2Click();
    void pmDiagrammLinearPeriod3Click();
    void pmDiagrammLinearGoto0Click();
    void pmDiagrammLinearGoto1Click();
    void pmDiagrammLinearGoto2Click();
    void pmDiagrammLinearGoto3Click();
    void SetGanttDiagrammType(int type);
    void SetGanttDiagrammPeriod(int period);
    // ---- linear diagrams of the list and charts of the reports menu ----
    // Defined in: analysis/MainLinearDiagram.cpp, objects/card/MainCard.cpp, objects/list/MainListToggles.cpp,
    //   objects/list/MainTskListFill.cpp, objects/list/MainTskListMouse.cpp, shell/bars/MainCommands.cpp,
    //   shell/navigation/MainNavigationHistory.cpp, shell/navigation/MainQuickSearch.cpp.
    class TReportViewForm *ReportViewForm = nullptr;
    class TDiagrammSetupForm *DiagrammSetupForm = nullptr;
    class TChartForm *ChartForm = nullptr;
    // The windows, each made at its first use.
    TReportViewForm &ReportView();
    TDiagrammSetupForm &DiagrammSetup();
    TChartForm &Chart();
    // The print dialog of the printouts, made at its first use over MainPrinter.
    class QPrintDialog &PrintDialog();
    // The linear-diagram commands of the reports menu.
    void initLinearDiagrams();
    void MenuGanttDiagrammReport0Click();
    void MenuGanttDiagrammReport1Click();
    void MenuGanttDiagrammReport2Click();
    void MenuGanttDiagrammReport3Click();
    // The report with the strip showing type (-1: as it is).
    void GanttDiagrammReport(int type);
    void FillGanttReportLinks();
    void ListViewTasksSelectItem(TTskListItem *item, bool selected);
    void ListViewTasksEditing(TTskListItem *item, bool &allowEdit);
    void ListViewTasksClick();
    void ListViewTasksDblClick();
    void ListViewTasksMouseMove(int x, int y);
    void ListViewTasksMouseDown(Qt::MouseButton button, int x, int y);
    void ListViewTasksMouseUp(Qt::MouseButton button, int x, int y);
    void ListViewTasksContextPopup(const QPoint &mousePos, bool &handled);
    int ListMouseX = 0, ListMouseY = 0, InfoTipMouseX = -1, InfoTipMouseY = -1;
    bool RightDragActive = false, ListPopupShown = false;
    quint32 ListLevelColor = 0;
    int AnalysisColumn = 37;
    void TskWorkPeriod0Click();
    void TskWorkPeriod1Click();
    void TskWorkPeriod2Click();
    void TskWorkPeriod3Click();
    void TskWorkPeriod4Click();
    void TskWorkPeriod5Click();
    void ToolButtonTskWorkPeriodClick();
    void ToolButtonTskStatus0Click();
    void ToolButtonTskStatus1Click();
    void ToolButtonTskStatus2Click();
    void ToolButtonTskStatus3Click();
    void ToolButtonTskStatus4Click();
    void ToolButtonTskStatus5Click();
    void ToolButtonTskStatus6Click();
    void ToolButtonTFPropertiesClick();
    void ToolButtonTskPropertiesClick();
    void ToolButtonTFShowFoldersClick();
    void initTskListCommands();
    void initTskListMouse();
    // The status and work-period filters of the five history tabs (tasks, contacts, objects, units, mail).
    THistoryFilter TTHFilter, TCHFilter, TRHFilter, TPHFilter, TMHFilter;
    // Called by their names from other subsystems
    void LoadTskList();
    void LoadTskCard();
    void RecordFolderVisit();
    void RunQuickSearch(bool fromSearchBox);
    void MenuSynchronizeNetServerClick();

    // ---- data exchange: the cell parsers, the MS Outlook 2002 files ----
    // Defined in: exchange/MainExchange.cpp, exchange/MainExchangeImports.cpp.
    double TextToNumber(const QString &text);
    QDateTime TextToDate(const QString &text);
    int TextToPredecessorRow(const QString &text);
    QFileDialog *FilesSaveDialog = nullptr;
    QFileDialog *FilesOpenDialog = nullptr;
    // An import's new folder is being added: no rename editor is opened on it.
    bool ImportFolderPending = false;
    void initExchangeCommands();
    QFileDialog *ExchangeFileDialog(bool save);
    // The file chosen in the open or save dialog; empty when cancelled.
    QString ChooseExchangeFile(bool save, const QString &filter, const QString &proposed);
    OutlookWords::Catalogs ExchangeCatalogs() const;
    // Adds a subfolder of the current folder named name and makes it current; false when none was made.
    bool AddImportSubfolder(const QString &name);
    void ShowExchangeSummary(const QStringList &lines);
    void ExportOutlookFile(bool calendar);
    // Reads an exchange file by its header line; false (and told) when it cannot be read or is refused.
    bool ReadExchangeFile(const QString &file, const QString &header, OutlookCsv::Table &table);
    // Makes the import's folder named after the file and sets the target to it; false (and told) when none.
    bool PrepareImportFolder(const QString &file, OutlookImport::Target &to);
    // The same with the folder named name.
    bool PrepareImportTarget(const QString &name, OutlookImport::Target &to);
    // Lists the import's folder with no current object and its first row selected.
    void ShowImportedFolder();
    OutlookImport::Options ImportOptions();
    // Reloads the list on the new folder and shows the summary.
    void FinishImport(const QString &file, const OutlookImport::Summary &s, QStringList more);
    void ImportOutlookFile(bool calendar);
    static QString ParseOutlookSubject(const QString &subject);
    void MenuSynhronizeMSOutlook2002Click();
    void MenuExportDataTaskMSOutlook2002Click();
    void MenuExportDataTaskMSOutlook2002CalendarClick();
    void MenuImportDataMSOutlook2002Click();
    void MenuImportDataMSOutlook2002CalendarClick();
    void MenuImportDataMSProject2002Click();
    void MenuImportDataClassificatorClick();

    // ---- project templates: the project start ----
    // Defined in: templates/MainTemplates.cpp.
    void initTemplateCommands();
    void MenuTskProjectStartClick();
    void ShowProjectStartMessage(int text, int caption);
    // The steps of one project start, in the order the command runs them; each false after a failed step.
    bool CreateProjectFolder(ProjectStart::TRun &run);
    bool CopyTemplateSubtree(ProjectStart::TRun &run, int k);
    bool CopyTemplateFolders(ProjectStart::TRun &run);
    bool CopyTemplateTasks(ProjectStart::TRun &run);
    // Start-up: finishes or undoes a project start that was cut short; answers how many (-1 failed).
    int RepairProjectStart();

    // ---- object tree editing: ids and level gaps, adding, opening, deleting and copying objects ----
    // Defined in: objects/edit/MainTreeEdit.cpp.
    // The running number of the ids made by the subtree copy (TTskPlacement tpInLevel starts from it).
    int TskIDSeq = 1;
    void initTreeEditCommands();
    void ShowTreeEditMessage(const TreeEdit::Message &m);
    QString MakeTskID(int counter);
    // With tskid the object is taken by its id under the lock, at its path now; none (empty) when it is gone.
    QString OpenTskLevelGap(int objgr, const QString &tskpath, const QString &tfid, int where,
                            const QString &tskid = QString());
    // Start-up: puts back the objects of level renumberings that were cut short; answers how many.
    int RepairParkedObjects();
    // place: a TreeEdit::AddPlace.
    void AddTskAt(int place, const QString &typeId, const QString &name);
    void AddTskInLevel(int position, const QString &typeId, const QString &name);
    void AddTskInSublevel(const QString &typeId, const QString &name);
    void AddTskInFolder(const QString &typeId, const QString &name);
    void ToolButtonTskAddTaskTaskClick();
    void ToolButtonTskAddTaskSubtaskClick();
    bool ExpandTskAncestors(int objgr, const QString &tfid, const QString &tskpath);
    void GotoTsk(int objgr, const QString &tfid, const QString &tskid, const QString &tskpath);
    void ToolButtonTskDelTaskClick();
    void DeleteTskSubtree(const QString &tfid, const QString &tskpath);
    void DeleteTskDependents(const QString &tfid, const QString &tskpath);
    // Answers the new id of the source object's copy, empty when nothing or not everything was copied. The source
    // is taken by srcId and the destination's reference object by dstId (empty for a folder's first level) under
    // the write's lock.
    QString CopyTskSubtree(const QString &srcTFID, const QString &srcPath, const QString &dstTFID,
                           const QString &dstPath, const QString &dstTFPath, int placement, int shiftDays,
                           const QString &srcId, const QString &dstId, int beside = -1);
    // The copy and the deletion of the source as one operation: the new id, empty when nothing was moved. Both
    // roll the parents up where the objects are now; beside 0 or 1 places the copy before or after dstId.
    QString MoveTskSubtree(const QString &srcTFID, const QString &srcPath, const QString &dstTFID,
                           const QString &dstPath, const QString &dstTFPath, int placement, const QString &srcId,
                           const QString &dstId, int beside = -1);

    // ---- object tree editing, part two: up and down, level sort and renumbering, the object clipboard, drag
    // and drop of objects, links made by a drop ----
    // Defined in: analysis/GanttRows.cpp, objects/edit/MainTskClipboard.cpp, objects/edit/MainTskDragDrop.cpp,
    //   objects/edit/MainTskDrop.cpp, objects/edit/MainTskLevel.cpp.
    // An object as a command keeps it from a drop or a cut to the action: id, path, folder and folder path.
    struct TTskRef {
        QString id, path, tfid, tfpath;
    };
    TTskRef DragSourceRef, DragTargetRef;
    QString DropTargetTFID, DropTargetTFPath;
    // The id of the marked object of the clipboard (TskClipTFID, TskClipPath, TskClipMode: shared state).
    QString TskClipID;
    // The next action sent with an object dropped from the multi-link window (empty or twenty zeros: none).
    QString DropNextActionID;
    class QMenu *PopupMenuDragDropLVLV = nullptr, *PopupMenuDragDropLVTF = nullptr;
    void initTreeEditMoveCommands();
    void initTskDropMenus();
    // Drags of the object list's rows (either button, started by hand) and drops on the list and the folder tree.
    void initTskDragDrop();
    void StartTskDrag(Qt::MouseButton button, const QPoint &pressPos);
    bool ListViewTasksDragOver(const class QMimeData *mime);
    void ListViewTasksDragDrop(const class QMimeData *mime, const QPoint &pos);
    bool TreeViewTaskFoldersDragOver(const class QMimeData *mime);
    void TreeViewTaskFoldersDragDrop(const class QMimeData *mime, const QPoint &pos);
    void RePathTskSubtree(int objgr, const QString &gap, const QString &path, const QString &tfid);
    void MenuTskRenumberClick();
    void ToolButtonTskCutClick();
    void ToolButtonTskCopyClick();
    void ToolButtonTskPasteTaskLevelClick();
    void ToolButtonTskPasteTaskClick();
    void ToolButtonTskPasteFolderClick();
    // kind: 0 in level, 1 in sub-level, 2 into the current folder.
    void PasteTsk(int kind);
    void EnablePasteCommands(bool enable);
    // The drop actions on kept objects: a copy or move relative to a target object, into a folder.
    void MoveCopyTsk(const TTskRef &source, const TTskRef &target, int action, int placement);
    void DropTskOnTF(bool copy);
    void N135Click();
    void LinkTasksFS(const TTskRef &predecessor, const TTskRef &follower);
    void LinkDroppedTsk(int pobjgr, const QString &ptfid, const QString &ptskid, int objgr, const QString &tfid,
                        const QString &tskid, const QString &tskpath);
    // The Gantt strip loses the row of the object list's index (its rows run parallel to the list's).
    void DeleteGanttRow(int row);
    // ---- work-calendar dialog, date shift, replicate, interrupting a task, database pack ----
    // Defined in: alarms/MainAlarmScan.cpp, objects/edit/MainDatabasePack.cpp, objects/edit/MainTskReplicate.cpp,
    //   scheduling/MainCalendarDialogs.cpp.
    // The replicate dialog's choice (also the date-shift dialog's date in ReplicateEndDate).
    int ReplicateMode = 0;
    TDateTime ReplicateEndDate;
    int ReplicatePeriod = 0;
    std::array<unsigned char, 24> ReplicateMasks{};
    class TFormTaskCopy *FormTaskCopy = nullptr;
    class TFormTaskShift *FormTaskShift = nullptr;
    void initCalendarCommands();
    void MenuFolderWorkCalendarClick();
    void MenuShiftTaskClick();
    // The shift of the subtree of tskid (shown in folder tfid), taken by id with the edit right under the shift's lock.
    void ShiftTskDates(const QString &tskid, const QString &tfid, int workDays);
    // The plan begin the card shows (the stored one while the card has no picker); empty when none.
    std::optional<QDate> CardPlanBegin();
    void initReplicateCommands();
    void ToolButtonCopyTaskClick();
    void MenuBreakAndStartTaskClick();
    void MenuBreakAndContinueTaskClick();
    void BreakTsk(bool startNow);
    void DatabasePackClick();
    // Returns once the background pass of the alarms is between two runs, so that a job that closes the
    // second connection does not pull it from under the pass.
    void WaitBackgroundPassIdle();
    // Answers false when the connection could not be opened again (the later tables are left as they are).
    bool OptimizeTables();
    // How long the pack tries to open the connection again after each table.
    int PackReconnectMs = 10000;
    // The statements of the last OptimizeTables that failed, and the pack window's step while it runs.
    int PackFailedStatements = 0;
    std::function<void()> PackWaitStep;

    // ---- notes: loading and saving, the editor's tool bar and menu ----
    // Defined in: objects/card/MainNotes.cpp, objects/card/MainNotesTools.cpp.
    bool TskNotesLoaded = false;
    // The object whose notes the editor holds while TskNotesLoaded is set.
    int TskNotesGR = -1;
    QString TskNotesTskID;
    bool SyncingNotesToolbar = false;
    // A failed save was reported; the next ones stay silent until a save succeeds or notes are loaded.
    bool TskNotesSaveFailReported = false;
    QColor TskNotesTextColor = Qt::black;
    QColor TskNotesBGColor = Qt::white;
    QPixmap TskNotesTextGlyph, TskNotesBGGlyph;
    class QMenu *PopMenuTskNotesInsertMenu = nullptr;
    class QMenu *PopupMenuTextColor = nullptr, *PopupMenuBGColor = nullptr;
    class QColorDialog *ColorDialogText = nullptr, *ColorDialogBG = nullptr;
    class TNotesFindDialog *FindDialogTskNotes = nullptr, *ReplaceDialogTskNotes = nullptr;
    // Files larger than this are not loaded into the notes.
    static constexpr qint64 kMaxNotesFileBytes = 8 * 1024 * 1024;
    // The folder, outline number and name of the printed notes' job title come from these.
    QString NotesPrintJobTitle();
    // The print dialog shown by the print command (made at its first use).
    class QPrintDialog *PrintDialogTskNotes = nullptr;
    class QPrinter *NotesPrinter = nullptr;
    void initNotesTools();
    void ToolButtonTskNotesStoreChangesClick();
    void RichEditTskNotesSelectionChange();
    void PaintTskNotesTextColorGlyph();
    void PaintTskNotesBGColorGlyph();
    // The rights rule of the tools that change the document (lines 163/164); false also while read-only.
    bool NotesEditAllowed();
    void NotesStoreButtonRule();
    void ToolButtonTskNotesCutClick();
    void PopMenuTskNotesCutClick();
    void ToolButtonTskNotesCopyClick();
    void PopMenuTskNotesCopyClick();
    void ToolButtonTskNotesPasteClick();
    void PopMenuTskNotesPasteClick();
    void ToolButtonTskNotesUndoClick();
    void PopMenuTskNotesSelectAllClick();
    void LMDFontComboBoxTskNotesSelect();
    void LMDFontSizeComboBoxTskNotesSelect();
    void ToolButtonTskNotesBoldClick();
    void ToolButtonTskNotesItalicClick();
    void ToolButtonTskNotesUnderClick();
    void ToolButtonTskNotesLeftAlignClick();
    void ToolButtonTskNotesCenterAlignClick();
    void ToolButtonTskNotesRightAlignClick();
    void ToolButtonTskNotesJustifyAlignClick();
    void ToolButtonTskNotesBulletsClick();
    void ToolButtonTskNotesTextColorClick();
    void ToolButtonTskNotesBGColorClick();
    void PopupMenuTextColorPopup();
    void PopupMenuBGColorPopup();
    void PopMenuTskNotesSearchClick();
    void FindDialogTskNotesFind();
    void PopMenuTskNotesReplaceClick();
    void ReplaceDialogTskNotesFind();
    void ReplaceDialogTskNotesReplace();
    // The insert texts: the divided form and the plain form of a value, and the divider line.
    QString NotesDividedText(const QString &value) const;
    QString NotesPlainInsertText(const QString &value) const;
    QString NotesDividerText() const;
    void InsertNotesText(const QString &text);
    void N40Click();
    void N44Click();
    void N46Click();
    void N62Click();
    void N63Click();
    void N64Click();
    void N65Click();
    void PopMenuTskNotes1lineIncClick();
    void PopMenuTskNotes1lineDecClick();
    void PopMenuTskNotesLeftIncClick();
    void PopMenuTskNotesLeftDecClick();
    void PopMenuTskNotesRightIncClick();
    void PopMenuTskNotesRightDecClick();
    void ToolButtonTskNotesPrintClick();
    void ToolButtonTskNotesLoadFileClick();
    void ToolButtonTskNotesSaveFileClick();

    // ---- object card: selection, loading, the editor frame, the property editors, type and priority ----
    // Defined in: objects/card/MainCard.cpp, objects/card/MainCardEdits.cpp, scheduling/MainDurationEdit.cpp.
    QString TskStatusText;
    double TskFDuration = 0, TskPDurUnitsMul = 1, TskFDurUnitsMul = 1;
    int TskFDurUnitsID = 1;
    // The four duration and cost fields were typed into since they took the focus (tasks).
    bool PDurationChanged = false, FDurationChanged = false, PCostChanged = false, FCostChanged = false;
    // The current object's row as the card read it and wrote it since: a card write checks against it that no
    // other member changed the field meanwhile.
    std::shared_ptr<CardRow::TRow> TskCardBase;
    // Lays out the properties page and connects the card's editors and commands.
    void initCardEditors();
    // The row of ListViewTasks that is selected (null when none); while a row is being left, that row.
    TTskListItem *SelectedTskItem() const;
    TTskListItem *TskLeavingItem = nullptr;
    // The list's caption editor is handing its text to the card: a rebuild of the list waits for the event loop.
    bool TskListEditCommitting = false;
    void ReloadTskCard();
    TDateTime DefaultTskPlanBegin(int row);
    void FindTskParentAndPrevSibling(int row);
    void UpdateTskPlanCommands();
    // The editor frame, in its order: the stamp; the edit right (else lines 163/164 and the card reloaded,
    // false); the write of one column of the current object (value: SQL made by SqlText::sql, a quoted text,
    // a number or NULL), false when nothing was written (no current object, the object deleted meanwhile, a
    // failed statement: each said once and the stored values shown again); the refresh of the list when other
    // rows changed.
    static QString TskEditStamp();
    bool TskEditAllowed();
    bool WriteTskField(const QString &column, const QString &value, const QString &stamp);
    // The same for a list of assignments ("a=1, b='x'") written in one statement.
    bool WriteTskRow(const QString &assignments, const QString &stamp);
    // The same with what the write does after the row in its locked step (also: null for nothing).
    bool WriteTskRow(const QString &assignments, const QString &stamp, const CardRow::TAlso *also);
    // The write of the frame into the object tskid, checked against base (null: no check); the current object
    // takes the place read when tskid is the current one.
    bool WriteTskRowOf(const QString &tskid, const QString &assignments, const QString &stamp, CardRow::TRow *base,
                       const CardRow::TAlso *also);
    // A stored value of a card column as the card shows it (a catalog entry's name, a date in the locale's form).
    QString ShownTskValue(const QString &column, const QString &stored) const;
    // A command on the object tskid as the table holds it: under the lock of its write (the objects, folders and
    // rights rows and extraTables) its place is read by id and the edit right on it checked, then work runs there.
    // False after the message when it is gone (line 1862), the right was removed (163) or the write failed or
    // could not reach the server; the current object takes the place read.
    bool TskCommandOnObjectNow(const QString &tskid, const QStringList &extraTables,
                               const std::function<bool(DbSession &, const CardRow::TPlace &)> &work,
                               CardRow::TPlace *place = nullptr);
    // The message of a command on tskid that found it gone (1862), without the right (163) or failed.
    void TellTskCommandRefused(CardRow::TWrite r, const QString &tskid);
    // False, after saying so and showing the list as stored, when the current object was deleted meanwhile.
    bool TskStillLive();
    void RefreshTskListAndCard();
    // The status pane shows the status text of caption (the row caption and its folder).
    void ShowTskStatusText(const QString &caption);
    // Name, comment, result, next action; the in-place rename of the list (text: the typed name, handed back
    // as the row caption).
    void eTskNameChange();
    void eTskCommentChange();
    void cbeTskResultSelect();
    void eTskResultChange();
    void cbeTskNextactionSelect();
    void eTskNextactionChange();
    void ListViewTasksEdited(TTskListItem *item, QString &text);
    // Durations and costs: plain numbers outside the tasks module; for tasks the changed flags.
    void ePDurationChange();
    void eFDurationChange();
    void ePCostChange();
    void eFCostChange();
    void ePDurationEnter();
    void eFDurationEnter();
    void ePCostEnter();
    void eFCostEnter();
    void ePDurationExit();
    void eFDurationExit();
    void ePCostExit();
    void eFCostExit();
    // True when the key was Enter in the tasks module (the focus went to the list).
    bool ePDurationKeyDown(int key);
    bool eFDurationKeyDown(int key);
    bool ePCostKeyDown(int key);
    bool eFCostKeyDown(int key);
    // Type and priority
    void cbeTskTypeSelect();
    void cbeTskPrioritySelect();
    // The object tskid and its live subtree where the table holds them take the type, with the type's attributes;
    // false after the message when it refused.
    bool SetTskSubtreeType(const QString &tskid, const QString &typeId);
    QString QueryBarList(int n, const QString &sql);
    // ---- alarms: the card's alarm tab, the add-alarm dialog, the alarms page and snoozing ----
    // Defined in: alarms/MainAlarmsPage.cpp, alarms/MainTskAlarms.cpp.
    // The alarm selected last on the card's tab (-1 none).
    int SelTskAlarmTAID = -1;
    // The add-alarm dialog's answer (SelectedUID: the addressee); only the date of AlarmDate and the time of
    // AlarmTime count.
    QDateTime AlarmDate, AlarmTime;
    QString AlarmMsg;
    // The dialog, made at its first use and kept until the end.
    class TAlarmAddForm *AlarmAddForm = nullptr;
    TAlarmAddForm &AlarmDialog();
    // The clock of the alarm lists and commands (tests set it); null: the local clock.
    std::function<QDateTime()> AlarmClock;
    QDateTime AlarmNow() const;
    // Connects the handlers of the card's alarm tab and of the alarms page.
    void initAlarmCommands();
    // Card tab
    void ToolButtonTskAlarmsAddClick();
    void ToolButtonTskAlarmsEditClick();
    void ToolButtonTskAlarmsDelClick();
    void ToolButtonTskAlarmsExecClick();
    void ToolButtonTskAlarmsDoneClick();
    void ListViewTskAlarmsSelectItem(QTreeWidgetItem *item, bool selected);
    void ListViewTskAlarmsEdited(QTreeWidgetItem *item, QString &text);
    void ActionAddEventExecute();
    // Fills the dialog for the object on the card with caption line; false when no object is on the card.
    void PrepareAlarmDialog(int captionLine);
    // Alarms page
    void LoadAlarms();
    void ListViewAlarmsSelectItem(int row);
    void ListViewAlarmsClick();
    void ListViewAlarmsDblClick();
    void ToolButtonAlarmsGoClick();
    void ToolButtonAlarmsDelClick();
    void ToolButtonAlarmsExecClick();
    void ToolButtonAlarmsDoneClick();
    // The status sub-menu's item: Tag (the action's data) is the line of the status list of the alarm's group.
    void SetAlarmTskStatus(QAction *sender);
    // Frees every item of the menu (and of its sub-menus) and empties it.
    void ClearBarItemLinks(QMenu *menu);
    // Snooze
    void SnoozeAlarm(int minutes);
    void SnoozeAllAlarms(int minutes);
    void N5min1Click();
    void N10min1Click();
    void N15min1Click();
    void N30min1Click();
    void N60min1Click();
    void N5min2Click();
    void N10min2Click();
    void N15min2Click();
    void N30min2Click();
    void N60min2Click();

    // ---- links and histories: link tabs, users tab, performer rights, history tabs and filters, performer filter ----
    // Defined in: app/MainDB.cpp, app/Mainunit.cpp, links/MainDDForm.cpp, links/MainHistoryTabs.cpp,
    //   links/MainLinkTabs.cpp, links/MainPerformerFilter.cpp, links/MainUsersTab.cpp, shell/frame/MainModules.cpp.
    // The link key (target folder id and id) of the row selected last on each link tab; empty for none.
    QString SelTskPerformerKey, SelTskContactKey, SelTskResourceKey, SelTskTaskKey, SelTskMailKey;
    int SelTskUserUID = -1;
    // The link dialog, made at its first use and kept until the end.
    class TAddLinkObjectForm *AddLinkObjectForm = nullptr;
    TAddLinkObjectForm &LinkDialog();
    // The docked linking window over the card, made at its first showing and kept until the end; the position of
    // the list/card splitter while it is shown; whether it is shown (hiding a window never shown undoes nothing).
    class TDragDropObjectForm *DragDropObjectForm = nullptr;
    TDragDropObjectForm &DockedLinking();
    int DDFormSplitterPosition = 0;
    bool DDFormShown = false;
    // Connects the handlers of the link, users and history tabs and of the performer filter.
    void initLinkTabs();
    void UpdatePerformerTUP(bool revoke, const QString &unitTFID, const QString &unitID, int objgr,
                            const QString &tfid, const QString &tskid);
    // The ids of the types ticked in type-filter menu s (0-9); empty when the filter lists every type.
    QStringList TabTypeFilterIDs(int s) const;
    // The five link tabs by target group (0 tasks .. 4 communications).
    void LoadLinkTab(int target);
    void LinkTabAdd(int target);
    void LinkTabDelete(int target);
    void LinkTabSelect(int target, QTreeWidgetItem *item, bool selected);
    void LinkTabOpen(int target);
#define VANTREL_LINK_TAB(Tab)                                                                                          \
    void ToolButtonTsk##Tab##AddClick();                                                                               \
    void ToolButtonTsk##Tab##DelClick();                                                                               \
    void ListViewTsk##Tab##SelectItem(QTreeWidgetItem *item, bool selected);                                           \
    void ListViewTsk##Tab##DblClick();                                                                                 \
    void ToolButtonTsk##Tab##GotoClick();
    VANTREL_LINK_TAB(Performers)
    VANTREL_LINK_TAB(Contacts)
    VANTREL_LINK_TAB(Resources)
    VANTREL_LINK_TAB(Tasks)
    VANTREL_LINK_TAB(Mail)
#undef VANTREL_LINK_TAB
    // Users tab
    void ToolButtonTskUsersAddClick();
    void ToolButtonTskUsersDelClick();
    void ListViewTskUsersSelectItem(QTreeWidgetItem *item, bool selected);
    // The five history tabs by listed group g.
    THistoryFilter &HistoryFilterOf(int g);
    QString MakeHistoryWhere(int g);
    void LoadHistoryTab(int g);
    void HistoryTabSelect(int g, QTreeWidgetItem *item, bool selected);
    void HistoryTabOpen(int g);
    void HistoryTabDelete(int g);
    void HistoryStatusToggle(int g, int k);
    void HistoryPeriod(int g, int k);
    void HistoryCustomPeriod(int g);
#define VANTREL_HISTORY_TAB(Tabs, Tab, Tag)                                                                            \
    QString MakeTsk##Tabs##HistoryWhere();                                                                            \
    void ListViewTsk##Tabs##HistorySelectItem(QTreeWidgetItem *item, bool selected);                                  \
    void ListViewTsk##Tabs##HistoryDblClick();                                                                        \
    void ToolButtonTsk##Tab##HistoryGotoClick();                                                                      \
    void ToolButtonTsk##Tab##HistoryDelClick();                                                                       \
    void ToolButtonTsk##Tab##HistorySt0Click();                                                                       \
    void ToolButtonTsk##Tab##HistorySt1Click();                                                                       \
    void ToolButtonTsk##Tab##HistorySt2Click();                                                                       \
    void ToolButtonTsk##Tab##HistorySt3Click();                                                                       \
    void ToolButtonTsk##Tab##HistorySt4Click();                                                                       \
    void Tag##TskWorkPeriod0Click();                                                                                  \
    void Tag##TskWorkPeriod1Click();                                                                                  \
    void Tag##TskWorkPeriod2Click();                                                                                  \
    void Tag##TskWorkPeriod3Click();                                                                                  \
    void Tag##TskWorkPeriod4Click();                                                                                  \
    void Tag##TskWorkPeriod5Click();                                                                                  \
    void ToolButtonTsk##Tab##HistoryWPClick();
    VANTREL_HISTORY_TAB(Tasks, Task, TTH)
    VANTREL_HISTORY_TAB(Contacts, Contact, TCH)
    VANTREL_HISTORY_TAB(Resources, Resource, TRH)
    VANTREL_HISTORY_TAB(Performers, Performer, TPH)
    VANTREL_HISTORY_TAB(Mails, Mail, TMH)
#undef VANTREL_HISTORY_TAB
    // Performer filter of the object list: mode 0 none, 1 current user, 2 current user and subordinates.
    void SetPerformerFilter(int mode);
    void PerformerSelect0Click();
    void PerformerSelect1Click();
    void PerformerSelect2Click();
    void ToolButtonTskPerformerFilterSelectClick();

protected:
    void closeEvent(QCloseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;
    bool event(QEvent *e) override;

public:
    // The database layer's reports (trace, lost and dropped connections, damaged tables) handed to this window,
    // as the start connects them.
    void ConnectDatabaseHooks();

private:
    // Run once the window has been painted for the first time (at once when it has been), in the order given;
    // released without the paint when the start leaves the window hidden.
    void afterFirstPaint(std::function<void()> f);
    void releaseFirstPaintWaiters();
    bool m_painted = false;
    std::function<void()> m_afterFirstPaint;
    void buildStatusBar();
    void startUp();
    // The end of the start-up, once every handler is connected: the first module, the sections, the tray.
    void activateInterface();
    bool startServer();
    void ensureFirstDatabase();
    bool runFirstStart();
    void onLostConnection();
    // The server dropped the main connection (told once), or it opened again.
    void onConnectionDropped(bool restored);
    // A table the server reported damaged, repaired on the spot or not.
    void onDamagedTable(const QString &table, bool repaired);
    void onServerDiskFull(const QString &server);
    void shutdownDatabase();
    // What the destructor does; also when the construction fails.
    void releaseWindow();
    int m_cleanupHandle = 0;
    QSet<int> m_missingLangLines;
};

// The single main window.
extern TFormMain *FormMain;
