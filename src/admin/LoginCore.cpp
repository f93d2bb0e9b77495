#include "LoginCore.h"

#include "DbSession.h"
#include "Passwords.h"
#include "SqlText.h"

#include <QDateTime>

namespace LoginCore {

int findUser(DbSession &db, const QString &login, const QString &password)
{
    TMySQLQuery &q = *db.Query4;
    q.OpenSQL(QStringLiteral("SELECT uid, upwd FROM task_users WHERE grid=0 AND udeleted=0 AND ulogin=") +
              SqlText::quoted(login) + QStringLiteral(" ORDER BY uid"));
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
            db.ExecSQL(QStringLiteral("UPDATE task_users SET upwd=") + SqlText::quoted(h) +
                       QStringLiteral(", ulastmodifyed='") +
                       QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")) +
                       QStringLiteral("' WHERE grid=0 AND uid=") + QString::number(uid));
    }
    return uid;
}

QString userName(DbSession &db, int uid)
{
    return db.QueryString(QStringLiteral("SELECT uname FROM task_users WHERE grid=0 AND uid=") + QString::number(uid));
}

} // namespace LoginCore
