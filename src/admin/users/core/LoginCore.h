#pragma once
// Finding the system user that a login and a password belong to.
#include "LoginRows.h"

#include <QString>
#include <vector>

class DbSession;

namespace LoginCore {

// findUser's answer when the users could not be read at all.
constexpr int QueryFailed = -2;

// The uid of the first live user of group 0 with this login whose password matches; -1 when none,
// QueryFailed when the statement failed.
// A matching legacy plain password, or a hash weaker than a new one (Passwords::needsRehash), is replaced by a
// new hash; for the administrator (uid 0) the database's administrator token is made from the login and password
// and kept (see settleAdminToken for one still being made by a check begun ahead).
int findUser(DbSession &db, const QString &login, const QString &password);
// Reads the rows of the login now and checks the password against them on a worker thread, while the caller
// goes on; the next findUser with the same login and password takes that answer when the rows it reads then
// hold the same stored values (else it checks again). A check already begun for the same login, password and
// rows is kept: the answer is then true.
// When a row of the login is the administrator's, his token (Passwords::adminTokenDigest of his stored login
// and this password) is made once that row has matched, after the check, so that it takes no cores from it;
// the new hash of a matching password stored plain or weaker is made within the check.
bool checkAhead(DbSession &db, const QString &login, const QString &password);
// The check of checkAhead begun on the database thread itself, right after the embedded server's start:
// the rows are read over a connection of its own to the embedded database dbName, which reports nothing
// (a failure begins no check), so nothing of the window need exist yet. takeEarlyCheck, on the window's
// thread once that job has ended, makes it the check begun ahead (true when there was one; else one begun by
// checkAheadBefore that no read has kept or dropped), which checkAhead then keeps when the rows it reads are
// the same.
void checkAheadEarly(const QString &dbName, const QString &dbUser, const QString &dbPassword, const QString &login,
                     const QString &password);
bool takeEarlyCheck();
// The check of checkAhead begun before the server has started, from rows known then (those a new database gets
// from the package, or the copy of the rows of the last login kept beside the embedded server's tables):
// checkAheadEarly keeps it when the rows it reads are the same, else it begins its own. Whatever the rows
// given, a login takes its answer only for the same rows read from the database.
void checkAheadBefore(const std::vector<LoginRows::Row> &rows, const QString &login, const QString &password);
// Writes the rows of the login that the last findUser read (as they stand after it, with a new hash it stored)
// to the copy file of the embedded database dbName; false when there are none or the file was not written.
bool keepRowsCache(const QString &file, const QString &dbName, const QString &login);
// Passwords::adminTokenDigest, taken from the check begun ahead when that made it for these two values.
QString adminTokenDigest(const QString &login, const QString &password);
// The administrator's token that findUser left to be kept when it is made (its login was matched by a check
// begun ahead before the token was there): it is stored in db, when it differs from the stored one, and
// written to token. Without wait, a token not made yet stays pending and the answer is false. A token of
// another session or database is dropped. True when nothing is pending any more.
bool settleAdminToken(DbSession &db, QString &token, bool wait);
// The user's display name (grid 0).
QString userName(DbSession &db, int uid);

} // namespace LoginCore
