/*
 * Reads and changes the users of group 0 in task_users, along with the rows of other tables that
 * belong to a uid: settings, alarms, links and permissions. Each function works through the
 * DbSession it is given and keeps nothing between calls; the writing ones take their time stamp
 * from the caller. add and setLogin hold table locks from their check of a login to the write that
 * relies on it. remove only marks rows as deleted, except for the settings, which it really
 * deletes.
 */
#include "SysUsers.h"

#include "ColumnLimit.h"

#include "DbHooks.h"
#include "DbSession.h"
#include "Passwords.h"
#include "QuietQuery.h"
#include "SqlText.h"
#include "TableLock.h"
#include "Tmysqlqueryunit.h"

namespace SysUsers {

using SqlText::raw;
using SqlText::sql;

QList<User> list(DbSession &db)
{
    QList<User> out;
    TMySQLQuery q(db.DBConnection);
    // A removed user keeps his row with udeleted=1, so he has to be filtered out here.
    q.SQL << QStringLiteral("select uid, ulogin, uname from task_users where grid=0 and udeleted=0 order by uid");
    db.OpenQuery(q);
    for (; !q.Eof; q.Next())
        out.append({q.FieldByName(QStringLiteral("uid")).AsInteger(), q.FieldByName(QStringLiteral("ulogin")).AsString(),
                    q.FieldByName(QStringLiteral("uname")).AsString()});
    return out;
}

// The key of a user's settings rows: 7 gives "0007" and 123 gives "0123". Only the last four
// digits are kept, so codes are distinct for uids up to 9999. add and remove must build it alike.
QString settingsCode(int uid) { return (QStringLiteral("0000") + QString::number(uid)).right(4); }

bool rename(DbSession &db, int uid, const QString &name, const QString &stamp)
{
    if (!ColumnLimit::fitsColumn(db, QStringLiteral("task_users"), QStringLiteral("uname"), name))
        return false;
    return db.Exec(sql(u"update task_users set uname=%1, ulastmodifyed=%2 where grid=0 and uid=%3", {name, stamp, uid}));
}

// An empty login leaves ulogin as it is. Unlike setLogin, this does not look whether another row
// holds the login, so the caller must have settled that.
bool writeCredentials(DbSession &db, int uid, const QString &login, const QString &hash, const QString &stamp)
{
    // Passwords::hash returns an empty text when it fails. Stored, that would be a plain value
    // that an empty password matches.
    if (hash.isEmpty())
        return false;
    const QString statement =
        login.isEmpty()
            ? sql(u"update task_users set upwd=%1, ulastmodifyed=%2 where grid=0 and uid=%3", {hash, stamp, uid})
            : sql(u"update task_users set ulogin=%1, upwd=%2, ulastmodifyed=%3 where grid=0 and uid=%4",
                  {login, hash, stamp, uid});
    QStringList held;
    bool ok = false;
    {
        // Holds back the trace entries of this one statement. The inner block ends the capture
        // before the loop below passes them on, so they do not land in held again.
        const DbHooks::TraceHere here([&held](const QString &t) { held << t; });
        ok = db.Exec(statement);
    }
    // The entries of a failure go on with the hash, and the password column's value, left out.
    const QString quotedHash = SqlText::quoted(hash);
    // Each entry is copied because replace edits in place. The hash is replaced both in its quoted
    // form and bare.
    for (QString t : std::as_const(held))
        DbHooks::trace(t.replace(quotedHash, QStringLiteral("'...'")).replace(hash, QStringLiteral("...")));
    return ok;
}

bool setPassword(DbSession &db, int uid, const QString &password, const QString &stamp)
{
    // If hashing fails, writeCredentials gets an empty hash and returns false, and the old
    // password stays.
    return writeCredentials(db, uid, QString(), Passwords::hash(password), stamp);
}

LoginChange setLogin(DbSession &db, int uid, const QString &login, const QString &stamp)
{
    if (!ColumnLimit::fitsColumn(db, QStringLiteral("task_users"), QStringLiteral("ulogin"), login))
        return LoginChange::Failed;
    // Taken before the count, so that no other session can claim the login between the count and
    // the update.
    TableLock lock(db, {QStringLiteral("task_users")});
    if (!lock)
        return LoginChange::Failed;
    // There is no condition on udeleted or uid: a removed user's login still counts as taken, and
    // so does the one this user already has.
    const int taken = db.QueryInt(sql(u"select count(uid) from task_users where grid=0 and ulogin=%1", {login}));
    // A negative count is treated as a failed query and must not pass for a free login.
    if (taken < 0)
        return LoginChange::Failed;
    if (taken > 0)
        return LoginChange::Taken;
    return db.Exec(sql(u"update task_users set ulogin=%1, ulastmodifyed=%2 where grid=0 and uid=%3", {login, stamp, uid}))
               ? LoginChange::Written
               : LoginChange::Failed;
}

namespace {
// The column names of the default settings rows; empty when they cannot be read.
QStringList settingsColumns(DbSession &db)
{
    std::vector<QStringList> rows;
    if (!QuietQuery::select(db.DBConnection, QStringLiteral("SHOW COLUMNS FROM task_settings_default"), &rows))
        return {};
    QStringList names;
    for (const QStringList &r : rows) {
        // The names become part of add's statement, so one that is no plain identifier refuses the
        // whole list; leaving it out would copy incomplete settings rows.
        if (r.isEmpty() || !SqlText::isIdentifier(r.first()))
            return {};
        names << r.first();
    }
    return names;
}
} // namespace

Added add(DbSession &db, const QString &nameStem, const QString &passwordStem, const QString &stamp)
{
    // uid is filled in only after both inserts have succeeded. Number, login and name are set
    // earlier and prove nothing about success.
    Added a;
    // Read before the lock: the column list of the settings rows.
    const QStringList columns = settingsColumns(db);
    if (columns.isEmpty())
        return a;
    // These are the tables used below; the highest uid and the free login found must still hold
    // when the row is inserted.
    TableLock lock(db, {QStringLiteral("task_users"), QStringLiteral("task_settings"),
                        QStringLiteral("task_settings_default")});
    if (!lock)
        return a;
    // Removed users count as well, so the uid of a row marked deleted is not given out again. A
    // highest uid of 12 gives 13, and a negative result gives 0.
    const int top = db.QueryInt(QStringLiteral("select max(uid) from task_users where grid=0"));
    const int uid = top < 0 ? 0 : top + 1;
    // Starts at the uid but may move past it: if uid 13 finds newuser13 held, the login becomes
    // newuser14 while the uid stays 13.
    int n = uid;
    // Bounded: each round skips one login that a row holds.
    for (int guard = 0; guard < 100000; ++guard, ++n)
        if (db.QueryInt(sql(u"select count(uid) from task_users where grid=0 and ulogin=%1",
                            {QStringLiteral("newuser") + QString::number(n)})) == 0)
            break;
    const QString number = QString::number(n);
    a.number = n;
    a.login = QStringLiteral("newuser") + number;
    a.name = nameStem + QStringLiteral(" (") + number + u')';
    const QString code = settingsCode(uid);
    // The first password is the stem followed by the login's number, not the uid, and only its
    // hash is stored.
    if (!db.Exec(sql(u"insert into task_users (grid,uid,uname,ulogin,upwd,ulastmodifyed,udeleted) values "
                     u"(0,%1,%2,%3,%4,%5,0)",
                     {uid, a.name, a.login, Passwords::hash(passwordStem + number), stamp})))
        return a;
    // Two parallel lists: each column is copied from the default rows, except userid, which gets
    // the new user's code. For uid 13 the select yields the text 0013 there.
    QStringList targets, values;
    for (const QString &c : columns) {
        targets << SqlText::identifier(c);
        values << (c.compare(QLatin1String("userid"), Qt::CaseInsensitive) == 0 ? SqlText::quoted(code)
                                                                               : SqlText::identifier(c));
    }
    // The lists go in raw, since quoting them as values would turn column names into texts; their
    // parts were quoted one by one above.
    if (!db.Exec(sql(u"insert into task_settings (%1) select %2 from task_settings_default order by objgr",
                     {raw(targets.join(u',')), raw(values.join(u','))}))) {
        // No user without his settings rows.
        db.Exec(sql(u"delete from task_users where grid=0 and uid=%1", {uid}));
        return a;
    }
    a.uid = uid;
    return a;
}

Links links(DbSession &db, int uid)
{
    Links l;
    auto count = [&](const char *pattern) {
        // A negative result counts as 0, so it cannot show up as a link.
        return qMax(0, db.QueryInt(sql(QString::fromLatin1(pattern), {uid})));
    };
    l.alarms = count("select count(tskid) from task_alarms where tadeleted=0 and grid=0 and uid=%1");
    l.userLinks = count("select count(tskid) from task_ulink where uldeleted=0 and grid=0 and uid=%1");
    l.folderRights = count("select count(tfid) from task_fupermission where fudeleted=0 and grid=0 and uid=%1");
    l.objectRights = count("select count(tskid) from task_tupermission where tudeleted=0 and grid=0 and uid=%1");
    return l;
}

// Names the kinds that occur, in fixed order and without their numbers: 2 alarms and 1 folder
// right give opening, "alarms, folderRights" in the caller's wording, and closing. An empty text
// means there is nothing to ask.
QString linksQuestion(const Links &l, const QString &opening, const QString &alarms, const QString &userLinks,
                      const QString &folderRights, const QString &objectRights, const QString &closing)
{
    if (!l.any())
        return QString();
    QStringList kinds;
    if (l.alarms > 0)
        kinds << alarms;
    if (l.userLinks > 0)
        kinds << userLinks;
    if (l.folderRights > 0)
        kinds << folderRights;
    if (l.objectRights > 0)
        kinds << objectRights;
    return opening + kinds.join(QStringLiteral(", ")) + closing;
}

bool remove(DbSession &db, int uid, const QString &stamp)
{
    // Uid 0, which add gives to the first user, cannot be removed.
    if (uid <= 0)
        return false;
    bool ok = db.Exec(sql(u"update task_users set udeleted=1, ulastmodifyed=%1 where grid=0 and uid=%2", {stamp, uid}));
    // Exec stands left of && so that each statement runs even after an earlier one failed. False
    // therefore means that at least one failed, while the others may have taken effect.
    ok = db.Exec(sql(u"update task_alarms set tadeleted=1, talastmodifyed=%1 where grid=0 and uid=%2", {stamp, uid})) && ok;
    ok = db.Exec(sql(u"update task_fupermission set fudeleted=1, fulastmodifyed=%1 where grid=0 and uid=%2",
                     {stamp, uid})) && ok;
    ok = db.Exec(sql(u"update task_tupermission set tudeleted=1, tulastmodifyed=%1 where grid=0 and uid=%2",
                     {stamp, uid})) && ok;
    ok = db.Exec(sql(u"update task_ulink set uldeleted=1, ullastmodifyed=%1 where grid=0 and uid=%2", {stamp, uid})) && ok;
    // Settings rows are keyed by the four-digit code and a text group, not by the numbers used in
    // the other tables.
    ok = db.Exec(sql(u"delete from task_settings where grid='0000' and userid=%1", {settingsCode(uid)})) && ok;
    return ok;
}

} // namespace SysUsers
