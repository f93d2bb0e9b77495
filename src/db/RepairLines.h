#pragma once
// The language lines that name the operations a repair finishes or undoes, for RepairNotice::add.
namespace RepairLines {
constexpr int kObjectDeletion = 1931;
constexpr int kObjectCopy = 1932;
constexpr int kObjectMove = 1933;
constexpr int kObjectRenumbering = 1934;
constexpr int kFolderMove = 1935;
constexpr int kFolderDeletion = 1936;
constexpr int kProjectImport = 1937;
constexpr int kClassifierImport = 1938;
constexpr int kOutlookUpdate = 1939;
constexpr int kOutlookImport = 2034;
constexpr int kProjectStart = 1940;
constexpr int kDateShift = 1941;
constexpr int kTableSwap = 1942;
constexpr int kTableRepair = 2084;
constexpr int kImportFolder = 1946;
constexpr int kSynchronisation = 1885;
constexpr int kFollowerChain = 1901;
constexpr int kAlarmPass = 1856;
// Outcomes other than finished or undone, %1 the operation's name.
constexpr int kJournalSetAside = 2030;
constexpr int kSyncRecordLost = 2031;
} // namespace RepairLines
