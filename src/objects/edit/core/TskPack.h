#pragma once
// The database pack: each of the ten tables is rebuilt into a new table that takes the old one's place, under
// the write lock of the table for the whole rebuild and swap (so that no row another connection commits
// meanwhile is left in the old copy), without its flagged rows and without the rows of flagged objects and folders, so that a pack
// cut short at any moment leaves every table whole (the check at the next start drops what a rebuild left
// behind). The rows of the flagged objects and folders themselves go last, so that a cut at any moment leaves
// none of their rows live without them.
#include <QSet>
#include <QString>
#include <array>

class DbSession;

namespace TskPack {

// Whose rows a table holds besides its own: an object's (by group and object id) or a folder's (by group and
// folder id).
enum class Owner { None, Object, Folder };
// The group and id columns of one reference to an owner.
struct OwnerColumns {
    const char *group = nullptr, *id = nullptr;
};
struct Table {
    const char *name, *deletedColumn;
    Owner owner = Owner::None;
    std::array<OwnerColumns, 2> refs{};
};
// The tables the pack rebuilds, in this order, with their deleted-flag columns: the tables of the rows of
// objects and folders come before task_tasks and task_folders.
inline constexpr std::array<Table, 10> kTables = {{
    {"task_alarms", "tadeleted", Owner::Object, {{{"objgr", "tskid"}}}},
    {"task_plink", "pldeleted", Owner::Object, {{{"objgr", "tskid"}, {"pobjgr", "ptskid"}}}},
    {"task_ulink", "uldeleted", Owner::Object, {{{"objgr", "tskid"}}}},
    {"task_tupermission", "tudeleted", Owner::Object, {{{"objgr", "tskid"}}}},
    {"task_fupermission", "fudeleted", Owner::Folder, {{{"objgr", "tfid"}}}},
    {"task_attributes", "attrdeleted", Owner::Object, {{{"objgr", "tskid"}}}},
    {"task_tasks", "tskdeleted"},
    {"task_folders", "tfdeleted"},
    {"task_types", "typedeleted"},
    {"task_users", "udeleted"},
}};
// The object groups whose flagged objects and folders take their rows with them.
inline constexpr int kGroups = 5;

// One pack over kTables, table by table in their order, over any connection (it may be opened afresh
// between two tables). A table's rebuild keeps the rows that are not flagged and belong to no flagged
// object or folder; task_tasks (after the notes of its flagged objects are deleted) and task_folders lose
// their flagged rows only when every table of their rows was rebuilt in this pass, and otherwise stay as
// they are, so that no row outlives its flagged owner.
class Pass {
public:
    // false when a statement failed (the table is then the one before the rebuild, or the rebuilt one when
    // only the old copy's drop failed), or when the table stays as it is for a table of its rows not rebuilt.
    bool rebuild(DbSession &db, const Table &t);

private:
    QSet<QString> m_rebuilt;
};

} // namespace TskPack
