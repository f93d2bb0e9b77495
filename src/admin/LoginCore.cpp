#include "LoginCore.h"

#include "DbSession.h"
#include "Passwords.h"
#include "SchemaUpgrade.h"
#include "SqlText.h"

#include <QDateTime>

namespace LoginCore {

int findUser(DbSession &db, const QString &login, const QString &password)
{
    TMySQLQuery &q = *db.Query4;
    q.OpenSQL(SqlText::sql(u"SELECT uid, ulogin, upwd FROM task_users WHERE grid=0 AND udeleted=0 AND ulogin=%1 "
                           u"ORDER BY uid",
                           {login}));
    if (!q.HasResult) {
        q.Close();
        return QueryFailed;
    }
    int uid = -1;
    QString stored, storedLogin;
    while (!q.Eof) {
        // A row without a password (NULL) matches no password, as the comparison in SQL never did.
        const TMySQLQuery::TMySQLField &pwd = q.FieldByName(QStringLiteral("upwd"));
        stored = pwd.AsString();
        if (!pwd.IsNull() && Passwords::verify(stored, password)) {
            uid = q.FieldByName(QStringLiteral("uid")).AsInteger();
            storedLogin = q.FieldByName(QStringLiteral("ulogin")).AsString();
            break;
        }
        q.Next();
    }
    q.Close();
    if (uid >= 0 && !Passwords::isHash(stored)) {
        const QString h = Passwords::hash(password);
        if (!h.isEmpty())
            db.ExecSQL(SqlText::sql(u"UPDATE task_users SET upwd=%1, ulastmodifyed=%2 WHERE grid=0 AND uid=%3",
                                    {h, QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")), uid}));
    }
    // The administrator's token follows his plain password, known only here, and his login as stored (the
    // typed one matches it whatever its letter case or trailing blanks).
    if (uid == 0) {
        const QString token = Passwords::adminTokenDigest(storedLogin, password);
        if (!token.isEmpty() &&
            db.QueryString(QStringLiteral("SELECT s1 FROM task_properties WHERE objgr=1000 AND objid=2")) != token)
            SchemaUpgrade::storeAdminToken(db, token);
    }
    return uid;
}

QString userName(DbSession &db, int uid)
{
    return db.QueryString(SqlText::sql(u"SELECT uname FROM task_users WHERE grid=0 AND uid=%1", {uid}));
}

} // namespace LoginCore
