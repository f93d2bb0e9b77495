#pragma once
// The administrator settings record: visible sections, tabs and columns and the other shared switches.
#include <QtGlobal>
#include <array>

constexpr int kSections = 8;
constexpr int kAdminGroups = 5;
constexpr int kCardTabs = 19;
constexpr int kFolderTabs = 3;
constexpr int kListColumns = 19;

// Pages of the object card, by page index.
enum TCardTab : int {
    ctProperties = 0, ctPerformers = 1, ctNotes = 2, ctUsers = 3, ctAttributes0 = 4, ctAttributes1 = 5,
    ctAttributes2 = 6, ctAttributes = 7, ctContacts = 8, ctResources = 9, ctTasks = 10, ctMail = 11,
    ctTaskHistory = 12, ctContactHistory = 13, ctResourceHistory = 14, ctPerformerHistory = 15,
    ctMailHistory = 16, ctAlarms = 17, ctPermission = 18
};
// Pages of the folder properties.
enum TFolderTab : int { ftProperties = 0, ftFilter = 1, ftPrivileges = 2 };

struct TAdminSettings {
    // Sections of the navigator: the object groups 0 to 4, 5 reserved, 6 alarms, 7 catalogs.
    std::array<bool, kSections> SectionSwitches{};
    std::array<std::array<bool, kCardTabs>, kAdminGroups> CardTabFlags{};
    std::array<std::array<bool, kFolderTabs>, kAdminGroups> FolderTabFlags{};
    std::array<std::array<qint32, kListColumns>, kAdminGroups> ColumnWidths{};
    bool QuickSearchMaskStart = false;
    bool QuickSearchMaskEnd = true;
    qint32 QuickSearchScope = 0;
    std::array<bool, kAdminGroups> RollUpEnabled{true, false, false, false, false};
    // The card pages this program offers at all; never stored.
    std::array<std::array<bool, kCardTabs>, kAdminGroups> CardTabAllowed{};
};
