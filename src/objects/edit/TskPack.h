#pragma once
// The database pack: the dependents of flagged objects are flagged and their notes removed; then each of the
// ten tables is rebuilt without its flagged rows into a new table that takes the old one's place in one
// RENAME TABLE, so that a pack cut short at any moment leaves every table whole (the check at the next start
// drops what a rebuild left behind).
#include <QString>
#include <array>
#include <functional>

class DbSession;

namespace TskPack {

// The tables the pack clears and optimises, in this order, with their deleted-flag columns.
struct Table {
    const char *name, *deletedColumn;
};
inline constexpr std::array<Table, 10> kTables = {{{"task_alarms", "tadeleted"},
                                                    {"task_plink", "pldeleted"},
                                                    {"task_ulink", "uldeleted"},
                                                    {"task_tupermission", "tudeleted"},
                                                    {"task_fupermission", "fudeleted"},
                                                    {"task_attributes", "attrdeleted"},
                                                    {"task_tasks", "tskdeleted"},
                                                    {"task_folders", "tfdeleted"},
                                                    {"task_types", "typedeleted"},
                                                    {"task_users", "udeleted"}}};
// Statements of removeFlagged, for a progress bar.
inline constexpr int kRemoveSteps = 5 * 8 + 5;

// Flags the dependents of flagged objects and folders and removes the notes of flagged objects; step() runs
// after each statement. Answers the number of statements that failed (each traced); the pack goes on after a
// failure.
int removeFlagged(DbSession &db, const std::function<void()> &step);
// Rebuilds one table of kTables without its flagged rows and swaps it in; false when a statement failed (the
// table is then the one before the rebuild, or the rebuilt one when only the old copy's drop failed).
bool rebuildTable(DbSession &db, const Table &t);

} // namespace TskPack
