#pragma once
// The database pack: each of the ten tables loses its flagged rows and the rows of flagged objects and folders
// and is rebuilt in its place by the server (one step that copies and swaps), under the write lock of the table
// for the whole removal and rebuild, so that a statement of another connection waits and lands in the rebuilt
// table, the table never lacks its name, and a pack cut short at any moment leaves every table whole. The rows
// of the flagged objects and folders themselves go last, so that a cut at any moment leaves none of their rows
// live without them. A table an earlier pack's rename left without its name gets it back first.
#include <QSet>
#include <QString>
#include <array>
#include <functional>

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
    // false when a statement failed (the table is then whole, with or without the rows that go), or when the
    // table stays as it is for a table of its rows whose rows could not be removed.
    bool rebuild(DbSession &db, const Table &t);
    // Called after each statement of a rebuild (tests cut the connection there).
    std::function<void()> afterStatement;

private:
    QSet<QString> m_rebuilt; // tables whose rows that go were removed
    bool m_mended = false;
};

} // namespace TskPack
