#pragma once
// The stored rows of a login (uid, login, stored password) known before the server has started: those a new
// database gets from the installation package, and a copy of those of the last login on the embedded server,
// kept beside its tables. A check of a password begun from them is taken only for the same rows read from the
// database (LoginCore), so they never decide a login themselves.
#include <QString>

#include <optional>
#include <vector>

namespace LoginRows {

// A row of task_users that a login may be; a null stored password never matches.
struct Row {
    int uid = -1;
    QString login, stored;
    bool null = true;
};

// True when the two sets hold the same rows in the same order.
bool same(const std::vector<Row> &a, const std::vector<Row> &b);

// The copy's file in the embedded server's data folder of a program folder.
QString cacheFile(const QString &programDir);
// The rows kept in file when it was written for this database and login; none when the file is missing,
// unreadable, or of another database or login.
std::optional<std::vector<Row>> readCache(const QString &file, const QString &dbName, const QString &login);
// Replaces file by these rows of the login in the database (mode 0600); false when it could not be written.
bool writeCache(const QString &file, const QString &dbName, const QString &login, const std::vector<Row> &rows);
void dropCache(const QString &file);

// The rows of the login (group 0, not deleted, by uid) in the users' member of the package's starting rows
// (db.dbz in folder); none when the package or the member cannot be read.
std::optional<std::vector<Row>> fromPackage(const QString &folder, const QString &login);
// The same from the member's text.
std::optional<std::vector<Row>> fromMember(const QString &member, const QString &login);

} // namespace LoginRows
