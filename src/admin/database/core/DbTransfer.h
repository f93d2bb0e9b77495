#pragma once
// Whole-database work over private connections: writing a database into an archive, replacing a database's
// tables by an archive's members or by another database's rows, and making a new database from the
// installation package.
// The tables are not transactional, so a table is never emptied and refilled in place: every table is first
// filled into a staging copy of its own definition (the names of the table rebuild, TableCheck.h), its row count checked, and only when all
// fourteen are staged are they swapped in by one RENAME TABLE; a failure before that leaves the old tables.
#include "DbArchive.h"
#include "PrivateConnection.h"

#include <QHash>
#include <QString>
#include <functional>
#include <memory>

namespace DbTransfer {

// What the window shows while a run works. Every function may be left empty.
struct Progress {
    std::function<void(qint64 total)> total;                 // records expected over all tables
    std::function<void(int table, qint64 rows)> tableStart;  // rows of the table, -1 while not known
    std::function<void(int table, qint64 done)> rows;        // rows of the table done so far
    std::function<void(int table)> packing;                  // the table's member is being packed / unpacked
    std::function<void()> finished;                          // after the fourteenth table
    // The window's own step for one table (its pack, unpack or copy): it is handed the table's work and runs
    // it; false stops the run (Stopped, unless the work itself failed). Empty: the work runs as it is.
    std::function<bool(int table, const std::function<bool()> &work)> step;
};

// Tests stop a run at a chosen step: answering true there makes the step fail.
enum class Step { TableStaged, BeforeSwap };
using FailHook = std::function<bool(Step, const QString &table)>;

enum class Error {
    None,
    NoFile,          // the archive file is missing
    NotArchive,      // not a ZIP, or its header cannot be read
    Refused,         // the header was not accepted (the administrator's token)
    MissingMember,   // a table member is missing or cannot be read
    BadStatement,    // a member line is not a row statement of its table
    Truncated,       // a member holds fewer or more statements than its first line says
    Server,          // the server refused a statement; detail holds its text
    TooLong,         // the server refused a text longer than its column; detail holds its text
    CountMismatch,   // a staged table does not hold the rows read
    WriteFailed,     // the archive file could not be written
    SameDatabase,    // source and target are one database
    Stopped,         // stopped at a step (tests)
    DiskFull,        // the disk of the embedded server's data folder was full or became so; nothing changed
};

struct Result {
    Error error = Error::None;
    QString table;  // the table or member concerned
    int line = 0;   // the member line, for BadStatement
    QString detail; // the server's or the ZIP layer's text
    qint64 records = 0;
    bool ok() const { return error == Error::None; }
    // One line for the trace log.
    QString describe() const;
};

// The database's identity rows for the header: UID, version and administrator token.
DbArchive::Header headerOf(PrivateConnection &db);

// Writes the whole database into the archive file: the members into a new file beside it, renamed over the
// old one only when complete. A table that cannot be read fails the export (the old file stays).
Result exportArchive(PrivateConnection &source, const QString &path, const Progress &progress = {});

// The header of an archive file; false when the file is missing, not a ZIP or the header is unreadable.
bool readHeader(const QString &path, DbArchive::Header &header);

// Replaces the fourteen tables of target by the archive's members. accept, when given, decides on the
// header before anything is read further (false: Refused). Every member is checked statement by statement
// while it is staged; any fault leaves every table as it was. Into an embedded server the members are staged
// side by side over connections of their own (setImportLanes); progress, step and fail are still called on
// the calling thread, table after table in order.
Result importArchive(PrivateConnection &target, const QString &path,
                     const std::function<bool(const DbArchive::Header &)> &accept, const Progress &progress = {},
                     const FailHook &fail = {});

// How many members an import into an embedded server reads and loads side by side, each large one over a
// connection of its own; 0: one after another over the target's connection; below 0 (the default): up to
// three, as the machine's processors allow. For tests and benches.
void setImportLanes(int lanes);

// Replaces the fourteen tables of target by the rows of source. Refused when both are one database.
Result copyDatabase(PrivateConnection &source, PrivateConnection &target, const Progress &progress = {},
                    const FailHook &fail = {});

// A copy of some tables of one database into another in three steps, so that a caller can hold the tables'
// locks while they are filled: prepare makes the staging copies (before the locks: a locked session cannot
// create tables), fill stages every table from source and checks its row count, swap renames them in at once
// (after the locks: a locked session cannot rename). The staging copies are dropped unless swapped in.
// The staging copy of a large table is filled without its keys, which are then built in one sort; its
// definition is checked against the table's own before the swap.
class TableCopy {
public:
    explicit TableCopy(PrivateConnection &target);
    ~TableCopy();
    TableCopy(const TableCopy &) = delete;
    TableCopy &operator=(const TableCopy &) = delete;

    // own: tables of the target itself, staged as copies of their own rows (after fill the caller may change
    // the copy) and swapped in with the rest.
    Result prepare(const QStringList &tables, const QStringList &own = {});
    // The staging copy of a table, for the caller's lock list.
    static QString stagingName(const QString &table);
    // Tables whose rows the source's own connection copies on the server (source and target databases of
    // one embedded server), by their primary-key columns; the source's connection holds their staging copies
    // locked (qualifiedStagingName) and the target's connection does not.
    void setCopiedOnServer(const QHash<QString, QStringList> &primaryKeys);
    QString qualifiedStagingName(const QString &table) const;
    // table in progress is the index into the prepared list.
    Result fill(PrivateConnection &source, const Progress &progress = {}, const FailHook &fail = {});
    Result swap(const Progress &progress = {}, const FailHook &fail = {});

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Whether two open connections reach the same database of the same server.
bool sameDatabase(PrivateConnection &a, PrivateConnection &b);

// A typed name of a new database: ASCII letters and digits only, at least one.
bool isValidNewName(const QString &typed);

// The database a typed name makes: "vantrel" and the name, the stem not repeated when it was typed.
QString newDatabaseName(const QString &typed);

enum class CreateError { None, BadName, Exists, NoServer, Package, Import };
struct CreateResult {
    CreateError error = CreateError::None;
    QString dbName;
    Result import; // for Import
    QString detail;
};
// A new database newDatabaseName(typed) on the server of server (a connection without a database): refused when a
// database of that name exists in any letter case or the server cannot list its databases; created with
// CREATE DATABASE (never into one that exists), its tables built from db.tsf, its rows from db.dbz in
// packageFolder. A failure after the creation drops the new database again.
// The window's own steps of a creation: tables is handed the building of the tables from db.tsf and runs it;
// import fills the new database from db.dbz (default: importArchive without a token check).
struct CreateSteps {
    std::function<bool(const std::function<bool()> &work)> tables;
    std::function<Result(PrivateConnection &db, const QString &archive)> import;
};
CreateResult createDatabase(PrivateConnection &server, const QString &typed, const QString &packageFolder,
                            const Progress &progress = {}, const CreateSteps &steps = {});

// Drops a database of the program: only a name beginning with "vantrel" made of identifier characters, and
// never the database of current (same server, same name). False when refused or the server refused it.
bool dropDatabase(PrivateConnection &server, const QString &dbName, PrivateConnection *current, QString *error = nullptr);

} // namespace DbTransfer
