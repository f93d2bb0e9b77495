#pragma once
// The system users (group 0 of task_users): listing, naming, logins, passwords, adding and deleting.
#include <QList>
#include <QString>

class DbSession;

namespace SysUsers {

struct User {
    int uid = 0;
    QString login, name;
};
// The live users of group 0 in uid order; empty when the statement fails.
QList<User> list(DbSession &db);

// The four-digit code of a uid in task_settings ("0003").
QString settingsCode(int uid);

// False, with nothing written, when the name does not fit its column whole (trailing blanks counted).
bool rename(DbSession &db, int uid, const QString &name, const QString &stamp);
// The one writer of a user's password hash, and of his login with it (login empty: kept). The statement carries
// the hash, so a failure is traced with the hash left out; an empty hash writes nothing (false).
bool writeCredentials(DbSession &db, int uid, const QString &login, const QString &hash, const QString &stamp);
// Stores the salted hash of the password, never the password.
bool setPassword(DbSession &db, int uid, const QString &password, const QString &stamp);

enum class LoginChange { Written, Taken, Failed };
// Writes the login unless a row of group 0 (deleted ones and the user himself included) has it already; Failed,
// with nothing written, when it does not fit its column whole.
LoginChange setLogin(DbSession &db, int uid, const QString &login, const QString &stamp);

struct Added {
    int uid = -1; // -1: nothing was added
    int number = 0;
    QString login, name;
};
// Adds the next user: uid one above the highest of group 0, the login "newuser<N>" with the first free N from
// the uid on, the name "<nameStem> (N)", the password stem + N (hashed), and a copy of every default settings
// row with his code. The number is taken and the rows written under the tables' write locks, so that two
// programs adding at once get two numbers; the default rows are copied with the code written in as a value.
Added add(DbSession &db, const QString &nameStem, const QString &passwordStem, const QString &stamp);

// The live rows that name the user.
struct Links {
    int alarms = 0, userLinks = 0, folderRights = 0, objectRights = 0;
    bool any() const { return alarms > 0 || userLinks > 0 || folderRights > 0 || objectRights > 0; }
};
Links links(DbSession &db, int uid);
// The question asked before deleting a user with links (empty without links).
QString linksQuestion(const Links &l, const QString &opening, const QString &alarms, const QString &userLinks,
                      const QString &folderRights, const QString &objectRights, const QString &closing);

// Marks the user, his alarms, rights and user links deleted with one stamp, and removes his settings rows.
// The administrator (uid 0) is never deleted: false.
bool remove(DbSession &db, int uid, const QString &stamp);

} // namespace SysUsers
