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
    q.OpenSQL(SqlText::sql(u"SELECT uid, upwd FROM task_users WHERE grid=0 AND udeleted=0 AND ulogin=%1 ORDER BY uid",
                           {login}));
    int uid = -1;
    QString stored;
    while (!q.Eof) {
        stored = q.FieldByName(QStringLiteral("upwd")).AsString();
        if (Passwords::verify(stored, password)) {
            uid = q.FieldByName(QStringLiteral("uid")).AsInteger();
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
    // The administrator's token follows his plain password, known only here.
    if (uid == 0) {
        const QString token = Passwords::adminTokenDigest(login, password);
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
