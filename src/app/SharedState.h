#pragma once
// The state the main window shares with every subsystem, with its start values.
#include "BuiltinIds.h"
#include "DateValue.h"
#include "HistoryFilter.h"
#include "UserScope.h"

#include <QString>
#include <QStringList>
#include <array>
#include <atomic>

// Object group of a row: 0 tasks, 1 contacts, 2 objects, 3 organisational units, 4 communications.
enum TObjectGroup : int { ogTasks = 0, ogContacts = 1, ogObjects = 2, ogCompanies = 3, ogMail = 4, ogDatabase = 1000 };
// The module shown: the object groups, 100 catalogs, 101 alarms.
enum TMainModule : int { mmTasks = 0, mmContacts = 1, mmObjects = 2, mmCompanies = 3, mmMail = 4, mmCatalogs = 100, mmAlarms = 101 };
enum TWorkPeriod : int { wpCustom = 0, wpToday = 1, wpWeek = 2, wpMonth = 3, wpYear = 4, wpNone = 5 };


struct TSharedState {
    // Connection and database identity
    QString DBUID, DBTitle, DBVersion;
    QString DBAdminToken;
    bool DBReloadNeeded = false;
    QStringList LangStrings;
    int LangLoaded = 0;

    // Current user and rights
    int CurrentUID = 0;
    int CurrentGRID = 0;
    QString CurrentUserName;
    QString SettingsGrid = QStringLiteral("0000");
    QString SettingsUserID = QStringLiteral("0000");
    std::array<QString, kMaxUsers> UserNames;
    int MaxUID = 0;
    TUserRights CurUserRights = 0;
    std::array<TUserRights, kMaxUsers> TFUserRights{};
    std::array<TUserRights, kMaxUsers> TskUserRights{};

    // Module and current selection
    int CurrentObjectGR = mmTasks;
    QString CurrentTFID, CurrentTFPath;
    QString CurrentTskID, CurrentTskPath;
    QString CurrentTskTFID, CurrentTskTFPath;
    QString CurrentTskTypeID;
    int CurrentTskHasChildren = 0, CurrentTskExpanded = 0;
    double TskPDuration = 0;
    int TskPDurUnitsID = 1;
    bool SelectingTsk = true;
    bool TFCardLoading = false;
    std::array<QString, 5> LastTFID, LastTskID;
    std::array<int, 5> LastCardPage{};
    QString TskClipTFID, TskClipPath;
    int TskClipMode = 0;
    int TypeClipboardMode = 0;
    // The object type each attribute-type combo was last filled for ("-": fill again).
    std::array<QString, 4> AttrTypeComboTypeID;
    int ParentTskRow = -1, PrevSiblingTskRow = -1;
    bool AddInLevelEnabled = false, AddInFolderEnabled = false;
    QString TskFolderRightsTFID;
    QString WorkCalendarTFID;

    // Built-in status ids and catalog tables
    QString StatusExecutionID, StatusDoneID, StatusRemittedID, StatusCancelledID;
    QString StatusAutoBeginID = QLatin1String(BuiltinIds::kStatusAutoBegin);
    QString StatusHandBeginID = QLatin1String(BuiltinIds::kStatusHandBegin);
    std::array<QStringList, 5> StatusLists;
    std::array<QString, 10> DefaultTypeIDs;
    std::array<QString, 101> ProgressResultIDs;
    std::array<QString, 100> PriorityIDs;
    std::array<QString, 6> DurationUnitNames{QStringLiteral("мин"), QStringLiteral("час"), QStringLiteral("дн "),
                                             QStringLiteral("нед"), QStringLiteral("мес"), QStringLiteral("год")};
    std::array<QStringList, 5> TypeFilterIDLists;

    // Object-list filters and search
    int TskTreeShowSubfolders = 1;
    std::array<int, 7> TskTreeShowStatus{1, 1, 1, 1, 1, 1, 1};
    int TskTreeWorkPeriod = wpNone;
    TDateTime TskWorkPeriodBegin, TskWorkPeriodEnd;
    bool PerformerFilterCurUser = false, PerformerFilterSubusers = false;
    QString TskListStamp;
    QString SearchText = QStringLiteral("-");
    QString ActiveSearchText;
    int UniversalSearchMode = 0;
    QString UniversalSearchExpr;

    // Window state
    bool WindowHidden = false;
    bool WindowRestoring = false, WindowMinimizing = false;
    bool FormCreated = false;
    bool FirstShowPending = true;
    bool TrayCalendarArmed = true;
    bool TFShowProperties = true, TskShowProperties = true;
    bool FolderNavigatorShown = true;
    int InstanceNo = -1;
    bool ColumnPopupActive = false;
    bool CancelNextDrag = false;
    bool ReportPublish = false, ReportFromMenu = false;
    bool TabSetupGlobal = false;
    int FolderHistoryCount = 0, FolderHistoryPos = 0;
    bool FolderHistoryNavigating = false;
    int GanttKeepListWidth = 0;
    int AnalysisGroup1 = 22, AnalysisGroup2 = 28;
    int InfoTipCount = 0, InfoTipRow = -1;

    // Periodic jobs and background work
    int TimerMainStep = 20000;
    int TimerNetworkCountdown = 0, TimerDesktopCountdown = 0, TimerAlarmsCountdown = 0, TimerScanAlarmsCountdown = 0;
    // A background pass is running: set by the start before the thread runs, cleared by the pass on every way out.
    std::atomic<bool> TicketShowThreadBusy{false};
    // Asks a running pass to end after the task it is on and to send no further statement (set before the
    // second connection is closed under it).
    std::atomic<bool> TicketShowThreadStop{false};
    int ConnectAttempts = 300;
    // The longest one series of connection attempts lasts before the retry question (each network attempt is
    // bounded by ClientConnect::kConnectTimeoutSeconds).
    static constexpr qint64 kConnectSeriesMs = 60000;
};
