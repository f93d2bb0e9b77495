#pragma once
// The database pack: the dependents of flagged objects are flagged, their notes removed, and every flagged
// row of the ten tables deleted for good; then the tables are optimised one by one.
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
// Statements of removePacked, for a progress bar.
inline constexpr int kRemoveSteps = 5 * 8 + 5 + int(kTables.size());

// Removes the flagged rows; step() runs after each statement. Answers the number of statements that failed
// (each traced); the pack goes on after a failure.
int removeFlagged(DbSession &db, const std::function<void()> &step);
// "OPTIMIZE TABLE" of one table of kTables; false when it failed.
bool optimizeTable(DbSession &db, const Table &t);

} // namespace TskPack
