#include "LoginCore.h"

#include "DbSession.h"
#include "Passwords.h"
#include "SchemaUpgrade.h"
#include "SqlText.h"

#include <QDateTime>
#include <future>
#include <optional>
#include <vector>

namespace LoginCore {

namespace {

// A stored password of a candidate row; null never matches.
struct Candidate {
    int uid = -1;
    QString login, stored;
    bool null = true;
};

bool readCandidates(DbSession &db, const QString &login, std::vector<Candidate> &out)
{
    TMySQLQuery &q = *db.Query4;
    q.OpenSQL(SqlText::sql(u"SELECT uid, ulogin, upwd FROM task_users WHERE grid=0 AND udeleted=0 AND ulogin=%1 "
                           u"ORDER BY uid",
                           {login}));
    if (!q.HasResult) {
        q.Close();
        return false;
    }
    out.clear();
    for (; !q.Eof; q.Next()) {
        // FieldByName answers the query's one field object: each value is read before the next is named.
        Candidate c;
        c.stored = q.FieldByName(QStringLiteral("upwd")).AsString();
        c.null = q.FieldByName(QStringLiteral("upwd")).IsNull();
        c.uid = q.FieldByName(QStringLiteral("uid")).AsInteger();
        c.login = q.FieldByName(QStringLiteral("ulogin")).AsString();
        out.push_back(c);
    }
    q.Close();
    return true;
}

// The index of the first candidate whose password matches; -1 when none.
int firstMatch(const std::vector<Candidate> &rows, const QString &password)
{
    for (size_t i = 0; i < rows.size(); ++i)
        if (!rows[i].null && Passwords::verify(rows[i].stored, password))
            return int(i);
    return -1;
}

bool sameStored(const std::vector<Candidate> &a, const std::vector<Candidate> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].uid != b[i].uid || a[i].null != b[i].null || a[i].stored != b[i].stored || a[i].login != b[i].login)
            return false;
    return true;
}

struct Ahead {
    QString login, password;
    std::vector<Candidate> rows;
    std::future<int> match;
};
std::optional<Ahead> g_ahead;

} // namespace

void checkAhead(DbSession &db, const QString &login, const QString &password)
{
    g_ahead.reset();
    Ahead a;
    if (!readCandidates(db, login, a.rows) || a.rows.empty())
        return;
    a.login = login;
    a.password = password;
    a.match = std::async(std::launch::async, [rows = a.rows, password] { return firstMatch(rows, password); });
    g_ahead = std::move(a);
}

int findUser(DbSession &db, const QString &login, const QString &password)
{
    std::vector<Candidate> rows;
    const bool read = readCandidates(db, login, rows);
    std::optional<Ahead> ahead = std::move(g_ahead);
    g_ahead.reset();
    if (!read)
        return QueryFailed;
    int match = -1;
    if (ahead && ahead->login == login && ahead->password == password && sameStored(ahead->rows, rows))
        match = ahead->match.get();
    else
        match = firstMatch(rows, password);
    const int uid = match >= 0 ? rows[size_t(match)].uid : -1;
    const QString stored = match >= 0 ? rows[size_t(match)].stored : QString();
    const QString storedLogin = match >= 0 ? rows[size_t(match)].login : QString();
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
