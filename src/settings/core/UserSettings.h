#pragma once
// The settings of one workplace, as the user settings file holds them.
#include "DateValue.h"

#include <QString>
#include <QtGlobal>
#include <array>

// A 16-bit key combination: low byte a Windows virtual-key code, 0x2000 Shift, 0x4000 Ctrl, 0x8000 Alt; 0 none.
using TShortCut = quint16;
// A 32-bit colour: 0x00BBGGRR, or a system colour with the top bit set and its index in the low byte.
using TColorValue = quint32;

template <typename T>
using TLinkPickerArray = std::array<std::array<T, 5>, 5>;

constexpr int kHotKeySlots = 32;
constexpr int kObjTreeFontEntries = 12;
constexpr int kFormObjSlots = 6;
constexpr TColorValue kWindowSystemColor = 2147483653u;

struct TUserSettings {
    // Main block
    int ProgramFirstStart = 1;
    QString DefaultUserName;
    QString DefaultUserSignature;
    QString HostName = QStringLiteral("127.0.0.1");
    QString DBName = QStringLiteral("vantrel");
    QString DBUser = QStringLiteral("root");
    QString DBPwd = QStringLiteral("kiwa");
    QString DBLocale = QStringLiteral("1251");
    QString DBCharset = QStringLiteral("utf8mb4");
    int SystemLangID = 0;
    int MinimizeOnStart = 1;
    int TimerNetworkUpdateEnabled = 1;
    int TimerNetworkUpdateInterval = 300000;
    int TimerDesktopUpdateEnabled = 0;
    int TimerDesktopUpdateInterval = 600000;
    int TimerAlarmsUpdateEnabled = 1;
    int TimerAlarmsUpdateInterval = 300000;
    int TimerScanAlarmsUpdateEnabled = 1;
    int TimerScanAlarmsUpdateInterval = 360000;
    int ShowToolTipsOnStart = 1;
    int CardPopupSelectedObjectGR = 0;
    QString CardPopupSelectedObjectID;
    int CardPopupCopyToBuffer = 0;
    int ShowTrayCalendar = 1;
    int DynamicQueryEnable = 1;
    int DocumentEditorWordWrap = 1;
    int DocumentEditorMaximizeDelta = 50;
    int EventsShowMethod = 0;
    int EventsOffAfterGotoObject = 1;
    int AlarmSoundType = 1;
    int AutoExpandCollapseFoldersTreeView = 1;
    int TextSearchType = 1;
    int TextSearchSwitchZone = 1;
    int GanttDiagrammType = 0;
    int GanttDiagrammPeriod = 2;
    QString MarkedTasksFolderTFID;
    QString MarkedContactsFolderTFID;
    QString MarkedObjectsFolderTFID;
    int TskNotesDividerLen = 80;
    int TskNotesDividerOff = 3;
    QString TskNotesDividerChar = QStringLiteral("-");
    int TskNotesDividerPrevLine = 1;
    int TskNotesDividerNextLine = 1;
    int TskNotesShowJustifyButton = 0;
    int UseStdIconsMain = 1;
    int UseStdIconsQBuilder = 1;
    int UseStdIconsUser = 1;
    bool FlatTaskPriorityEnabled = false;
    QString INIFileVersion = QStringLiteral("1.2.7.29");
    bool GenerateReportsOption1 = false;
    bool GenerateReportsOption2 = false;
    bool GenerateReportsOption3 = false;
    // Set by the start-up from the screen's work area before the file is read.
    int FormTickerLeftPosition = 0;
    int FormTickerTopPosition = 0;
    int CreateMyCNFFileNeed = 0;
    int InterfaceStyleID = 0;
    QString DefaultReportCSSFile; // program folder + "repstylus/st.css" when the file is read
    int ExportPathAlign = 2;

    // The server option file whose character set is checked; written to the file only when changed.
    QString MyCnfPath = QStringLiteral("/etc/my.cnf");

    // The account the first-start search tries on each host (read when present, written back when changed).
    QString FirstStartDefaultUser = QStringLiteral("root");
    QString FirstStartDefaultPassword = QStringLiteral("kiwa");

    // The stem of a new system user's first password, followed by his number (read when present).
    QString NewUserPasswordStem = QStringLiteral("qelvorinta");

    // The support addresses of the help menu (read when present, written back when changed).
    QString SupportSiteRussian = QStringLiteral("https://vantrel.example/ru/support/");
    QString SupportSiteEnglish = QStringLiteral("https://vantrel.example/en/support/");
    QString SupportEMail = QStringLiteral("support@vantrel.example");

    // Hot keys
    std::array<TShortCut, kHotKeySlots> HotKeyValue{
        32845, 32987, 32989, 32852, 32835, 32846, 32817, 32818, 32819, 32820, 32821,
        32822, 32823, 32824, 32825, 32816, 32849, 32855, 32837, 32850, 49373, 49201,
        49202, 49203, 49204, 49205, 49206, 49207, 49208, 49209, 49200, 32833};
    std::array<int, kHotKeySlots> HotKeyEnabled{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                                1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

    // Print margins in millimetres
    int PrintMarginLeft = 25;
    int PrintMarginRigth = 25;
    int PrintMarginTop = 25;
    int PrintMarginBottom = 25;

    // Object list
    int ObjTreeAlignMethod = 1;
    int ObjTreeAlignCount = 4;
    int ObjTreeCustomize = 0;
    int ObjTreeItemsColorMask = 1;
    TColorValue ObjTreeBGColor = kWindowSystemColor;
    std::array<QString, kObjTreeFontEntries> ObjTreeFontName{
        QStringLiteral("MS Sans Serif"), QStringLiteral("MS Sans Serif"), QStringLiteral("MS Sans Serif"),
        QStringLiteral("MS Sans Serif"), QStringLiteral("MS Sans Serif"), QStringLiteral("MS Sans Serif"),
        QStringLiteral("MS Sans Serif"), QStringLiteral("MS Sans Serif"), QStringLiteral("MS Sans Serif"),
        QStringLiteral("MS Sans Serif"), QStringLiteral("MS Sans Serif"), QStringLiteral("MS Sans Serif")};
    std::array<int, kObjTreeFontEntries> ObjTreeFontSize{8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8};
    std::array<TColorValue, kObjTreeFontEntries> ObjTreeFontColor{0, 0, 20480, 5242880, 80, 0, 0, 0, 0, 0, 0, 0};
    std::array<int, kObjTreeFontEntries> ObjTreeFontBold{0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::array<int, kObjTreeFontEntries> ObjTreeFontItalic{};
    std::array<int, kObjTreeFontEntries> ObjTreeFontUnderline{};
    std::array<int, kObjTreeFontEntries> ObjTreeFontStrikeout{};

    // Appearance slots; only FormObjCustomize has a default, the rest follow the standard look when applied.
    std::array<int, kFormObjSlots> FormObjCustomize{};
    std::array<QString, kFormObjSlots> FormObjFontName;
    std::array<int, kFormObjSlots> FormObjFontSize{};
    std::array<TColorValue, kFormObjSlots> FormObjFontColor{};
    std::array<TColorValue, kFormObjSlots> FormObjBGColor{};
    std::array<int, kFormObjSlots> FormObjFontBold{};
    std::array<int, kFormObjSlots> FormObjFontItalic{};
    std::array<int, kFormObjSlots> FormObjFontUnderline{};
    std::array<int, kFormObjSlots> FormObjFontStrikeout{};

    // Link pickers: [object group of the edited object][target group]
    TLinkPickerArray<int> LinkFoldersFilter{{{1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1},
                                             {1, 1, 1, 1, 1}}};
    TLinkPickerArray<int> LinkSearchType{{{1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1},
                                          {1, 1, 1, 1, 1}}};
    TLinkPickerArray<QString> LinkStatusFilters;
    TLinkPickerArray<QString> LinkTypeFilters;
    TLinkPickerArray<int> LinkPerformersFilter{};
    TLinkPickerArray<int> LinkWorkPeriodFilter{{{5, 5, 5, 5, 5}, {5, 5, 5, 5, 5}, {5, 5, 5, 5, 5}, {5, 5, 5, 5, 5},
                                                {5, 5, 5, 5, 5}}};
    TLinkPickerArray<TDateTime> LinkWorkPeriodBegin; // today when the file is read
    TLinkPickerArray<TDateTime> LinkWorkPeriodEnd;
    TLinkPickerArray<QString> LinkTFID;
    TLinkPickerArray<QString> LinkTskID;

    // Fixed by the reader, never stored.
    int ListAttrColumnEnabled = 0;
    int WorkPeriodUseFactDates = 1;
};
