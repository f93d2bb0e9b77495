#pragma once
// The expanded state of the objects of a folder's tree of levels, set for a part of the tree in one step.
// The expanded state is a view setting: no stamp is written, deleted objects are set too.
#include <QString>

class DbSession;

namespace LevelExpand {

enum class Part {
    Sublevel, // the object and its whole subtree
    Level,    // the objects of the object's level under the same parent
    Top,      // the object's level-1 ancestor and its whole subtree
    All,      // every object of the folder
};

// Sets tskexpanded to expand for the part of the tree of the object tskpath in the folder tfid.
void setExpanded(DbSession &db, int objgr, const QString &tfid, const QString &tskpath, Part part, bool expand);

// The expanded state of the one object tskid.
void setObjectExpanded(DbSession &db, int objgr, const QString &tskid, bool expand);

// Expand to level n: the levels 1 to n - 1 expanded, the deeper ones collapsed. Answers the value the level
// box shows afterwards; changed tells whether rows were written (and the list needs a rebuild).
struct LevelResult {
    int value = 1;
    bool changed = false;
};
LevelResult expandToLevel(DbSession &db, int objgr, const QString &tfid, int n);

} // namespace LevelExpand
