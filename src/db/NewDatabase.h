#pragma once
// A new program database from the installation package beside the program: the tables from the schema
// script db.sql inside db.tsf, the starting rows from the database archive db.dbz.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class DbSession;

namespace NewDatabase {

// The fourteen tables in archive order.
const QStringList &tableNames();

// Statements of a schema script: each begins on a line starting "CREATE TABLE " and takes the following
// lines up to the next such line, joined by LF; empty lines are dropped; lines before the first such
// line form a statement of their own.
QStringList schemaStatements(const QByteArray &script);

// Statements of an archive table member: line 1 is the row count (0 or less: none); from line 2 each line
// beginning "insert into " starts a statement and every other line continues it after CR LF.
// Lines end at CR LF, CR or LF; a NUL byte ends the text. rowCount gets line 1 when given.
QStringList memberStatements(const QString &member, int *rowCount = nullptr);

// Consecutive statements "insert into <table> (<columns>) VALUES (<one row>)" of the same table and columns
// joined into one statement of many rows, at most maxChars long; any other statement is kept as it is, in
// its place. The same rows go in, in the same order, in fewer statements.
QStringList batchedInserts(const QStringList &statements, qsizetype maxChars = 256 * 1024);

enum class Outcome {
    Existing,  // the database was there with its tables, its version row and its administrator
    Created,   // made from the package, every statement succeeded
    Remade,    // it had tables but no version row or administrator and no object: made again from the package
    Incomplete,// the package was missing or unreadable or a statement failed (all traced); its tables are gone again
    Damaged,   // it has objects but lacks its version row or its administrator; nothing was done
    Failed,    // the server refused the database itself
};

// The rows without which a program database is not usable.
struct Missing {
    bool versionRow = false;    // task_properties objgr 1000, objid 1
    bool administrator = false; // task_users grid 0, uid 0, not deleted
    bool any() const { return versionRow || administrator; }
};

struct Package {
    QString folder; // where db.tsf and db.dbz lie, ending in "/"
    std::function<void(const QString &)> trace;
};

// Runs the schema script of db.tsf and the rows of db.dbz on an open session; false when anything failed.
bool fillDatabase(DbSession &db, const Package &package);

// On the embedded server: when the database is missing it is created; when it then has no table it is
// filled from the package. A database with tables is left alone.
// A database with tables that lacks its version row or administrator is made again when it holds no object;
// with objects it is left alone and missing says what it lacks. When filling fails the package's tables are
// dropped again, so that the database is never left as if complete.
Outcome ensureDatabase(const QString &dbName, const QString &user, const QString &password,
                       const Package &package, Missing *missing = nullptr);

// Whether the last ensureDatabase of this database in this process made it from the package (Created or
// Remade); once.
bool takeMadeFromPackage(const QString &dbName);

// ensureDatabase run ahead of the start-up sequence (on the database thread while the window is built): its
// outcome (also returned) and trace entries are kept until takeAhead asks for the same database.
Outcome ensureAhead(const QString &dbName, const QString &user, const QString &password, const QString &folder);
// The outcome of the run ahead when it was for these values; its trace entries go to trace. Once only.
std::optional<Outcome> takeAhead(const QString &dbName, const QString &user, const QString &password,
                                 const std::function<void(const QString &)> &trace);

// What the database of the open session lacks.
Missing missingRows(DbSession &db);

} // namespace NewDatabase
