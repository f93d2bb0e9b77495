#pragma once
// Every row of task_properties objgr 1000 the program writes, by objid: one list, so that no two features share
// a row. Ids of one group (objgr 0..4) add the group; ranges name their first and last id. No widget, no
// database access.

namespace RecordIds {

inline constexpr int kPropertiesGroup = 1000; // task_properties.objgr of every row below

// The database itself.
inline constexpr int kDatabaseUid = 0;  // s2 the database's UID, s3 its title
inline constexpr int kVersion = 1;      // s1 the version text
inline constexpr int kAdminToken = 2;   // s1 the administrator's token

// Recorded operations of one object group: the id plus the group.
inline constexpr int kFolderMoveBase = 100;   // 100..104
inline constexpr int kFolderDeleteBase = 110; // 110..114
inline constexpr int kRenumberBase = 200;     // 200..204: a level renumbered (gaps made)
inline constexpr int kTreeOperationBase = 300; // 300..304: copy, move, paste, replicate, drop

// The date shift's journal: kShiftJournalBase + kShiftJournalSpan * group + row, rows 0..kShiftJournalLast.
inline constexpr int kShiftJournalBase = 400000;
inline constexpr int kShiftJournalSpan = 1000;
inline constexpr int kShiftJournalLast = 999;

// The project start.
inline constexpr int kProjectStart = 500;

// The synchronisation: its last completed run of two copies, and the record of a run under way.
inline constexpr int kSyncLastRun = 600;
inline constexpr int kSyncRun = 601;
// In the slave: the run under way (s1 its stamp, s2 the master database), for a start on the slave.
inline constexpr int kSyncRunOfSlave = 602;
// The background pass's start-or-cancel writes under way (until this list existed it shared kSyncLastRun: a
// row there whose s1 is "pass" is an old pass record, see BackgroundPass).
inline constexpr int kBackgroundPass = 610;

// File imports.
inline constexpr int kProjectImport = 620;
inline constexpr int kClassifierImport = 621;
inline constexpr int kOutlookTasksImport = 622;
inline constexpr int kImportMarks = 630; // the folders made for imports, one line per mark

// The follower chain's recorded flush: its record, then its journal rows.
inline constexpr int kFlush = 700;
inline constexpr int kFlushChunksFirst = 700001, kFlushChunksLast = 799999;
// A flush journal the repair refused, set aside whole (kept for the user, never run).
inline constexpr int kFlushAsideRecord = 800;
inline constexpr int kFlushAsideFirst = 800001, kFlushAsideLast = 899999;

// The MS Outlook update: its record, then the pieces of the old rows.
inline constexpr int kOutlookUpdate = 600000;
inline constexpr int kOutlookUpdatePiecesLast = 699999;

} // namespace RecordIds
