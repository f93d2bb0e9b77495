#pragma once
// The check of the tables after a run that did not stop the server cleanly: every table of every database of
// the server is checked, a damaged one repaired where the engine can, and what a table rebuild left behind
// when it was cut short is put right (its new copy dropped, or the old table put back under its name).
#include <QString>
#include <QStringList>

class DbSession;

namespace TableCheck {

// The names a table rebuild uses beside the table it rebuilds.
inline constexpr const char *kNewSuffix = "_packnew";
inline constexpr const char *kOldSuffix = "_packold";

struct Result {
    int checked = 0;
    QStringList damaged;  // "db.table" found damaged (repaired or not)
    QStringList repaired; // damaged and repaired
    QStringList failed;   // damaged and still not usable after the repair
    QStringList leftovers; // rebuild tables dropped or put back
    QStringList namedBack; // tables given their name back from a rebuild's copy
    bool ok() const { return failed.isEmpty(); }
};

// Before the embedded server starts over dataFolder after a run that did not stop: a swap by RENAME TABLE cut
// short by the end of the process leaves one table's files split between two names, which neither the server
// nor REPAIR TABLE can open. Each such table is made whole again: the table moved aside goes back under its
// name, or, when that move was done, the new copy's move in is finished. Files of a new or old copy that has no
// definition left are removed.
struct SplitTables {
    QStringList mended; // "db.table" made whole again
    QStringList failed; // found split and left so: a file could not be moved
};
SplitTables mendCutSwaps(const QString &dataFolder);
// What a table rebuild cut short left in database (the connection's own when empty): a table without its name
// gets it back from its old copy; a new or old copy beside its table is dropped. An old copy is never dropped
// while its table is missing. Answers the copies acted on ("db.table").
// namedBack, when given, gets the tables given their name back.
QStringList mendLeftovers(DbSession &db, const QString &database, QStringList *namedBack = nullptr);
// The tables of database the server cannot open (marked crashed): each is repaired where the engine can and
// named through DbHooks::damagedTable. Answers how many there were.
int repairUnopenable(DbSession &db, const QString &database);
// Over a connection to the server (any database selected). The databases of the server itself are skipped.
Result checkAll(DbSession &db);
// How a table is checked: whole (the rows and the keys), or quick (the keys against the rows only).
enum class Depth { Whole, Quick };
// One database only.
Result checkDatabase(DbSession &db, const QString &database, Depth depth = Depth::Whole);

} // namespace TableCheck
