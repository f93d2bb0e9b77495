#include "LoginCore.h"

#include "ClientConnect.h"
#include "DbSession.h"
#include "LoginRows.h"
#include "Passwords.h"
#include "RowRead.h"
#include "SchemaUpgrade.h"
#include "SqlText.h"
#include "StartTimes.h"
#include "SysUsers.h"

#include <QDateTime>
#include <chrono>
#include <future>
#include <optional>
#include <vector>

namespace LoginCore {

namespace {

// A stored password of a candidate row; null never matches.
using Candidate = LoginRows::Row;

QString candidatesSql(const QString &login)
{
    return SqlText::sql(u"SELECT uid, ulogin, upwd FROM task_users WHERE grid=0 AND udeleted=0 AND ulogin=%1 "
                        u"ORDER BY uid",
                        {login});
}

bool readCandidates(DbSession &db, const QString &login, std::vector<Candidate> &out)
{
    TMySQLQuery &q = *db.Query4;
    q.OpenSQL(candidatesSql(login));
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
    return LoginRows::same(a, b);
}

// The answer of a check begun ahead: the matching row, and the new hash that replaces its stored value when
// that is a legacy plain password or a hash weaker than a new one.
struct Match {
    int index = -1;
    QString hash;
};

Match matchAndRehash(const std::vector<Candidate> &rows, const QString &password)
{
    Match m;
    m.index = firstMatch(rows, password);
    if (m.index >= 0 && Passwords::needsRehash(rows[size_t(m.index)].stored))
        m.hash = Passwords::hash(password);
    return m;
}

// The same rows read on the calling thread over a plain connection handle; false when the statement failed.
bool readCandidatesHere(ClientConnect::HereConnection &c, const QString &login, std::vector<Candidate> &out)
{
    const RowRead::Result r = RowRead::select(c.handle(), candidatesSql(login).toUtf8());
    if (!r || r.columns() != 3)
        return false;
    out.clear();
    r.each([&](const RowRead::Row &row) {
        Candidate c;
        c.uid = row.null(0) ? 0 : row.bytes(0).toByteArray().toInt();
        c.login = row.text(1);
        c.null = row.null(2);
        c.stored = row.text(2);
        out.push_back(c);
        return true;
    });
    return true;
}

struct Ahead {
    QString login, password;
    std::vector<Candidate> rows;
    std::shared_future<Match> match;
    // The administrator's token for his stored login and this password, made once the check has matched his row
    // (empty when another row or none matched), so that it does not slow the check down.
    QString tokenLogin;
    std::shared_future<QString> token;
};
std::optional<Ahead> g_ahead;
// A check begun on the database thread, until the window's thread takes it.
std::optional<Ahead> g_early;
// A check begun before the server's start from rows known then, until the rows read from the database keep it.
std::optional<Ahead> g_before;
// Checks begun ahead whose rows turned out to differ: they run to their end here, so that nobody waits for them.
std::vector<Ahead> g_retired;

void retire(std::optional<Ahead> &a)
{
    if (!a)
        return;
    std::erase_if(g_retired, [](const Ahead &r) {
        return r.match.wait_for(std::chrono::seconds(0)) == std::future_status::ready &&
               (!r.token.valid() || r.token.wait_for(std::chrono::seconds(0)) == std::future_status::ready);
    });
    g_retired.push_back(std::move(*a));
    a.reset();
}

// The check of these rows, begun on worker threads.
void begin(Ahead &a, const QString &login, const QString &password)
{
    a.login = login;
    a.password = password;
    a.match = std::async(std::launch::async, [rows = a.rows, password] { return matchAndRehash(rows, password); }).share();
    for (size_t i = 0; i < a.rows.size(); ++i) {
        const Candidate &c = a.rows[i];
        if (c.uid == 0 && !c.null) {
            a.tokenLogin = c.login;
            a.token = std::async(std::launch::async, [match = a.match, index = int(i), login = c.login, password] {
                          return match.get().index == index ? Passwords::adminTokenDigest(login, password) : QString();
                      }).share();
            break;
        }
    }
}

// The rows that the last findUser read for its login, with the new hash it stored.
struct LastRead {
    QString login;
    std::vector<Candidate> rows;
};
std::optional<LastRead> g_lastRead;

} // namespace

bool checkAhead(DbSession &db, const QString &login, const QString &password)
{
    Ahead a;
    const bool read = readCandidates(db, login, a.rows);
    // A check already begun for the same login, password and stored rows goes on.
    if (read && g_ahead && g_ahead->login == login && g_ahead->password == password && sameStored(g_ahead->rows, a.rows))
        return true;
    g_ahead.reset();
    if (!read || a.rows.empty())
        return false;
    begin(a, login, password);
    StartTimes::mark("password check begun");
    g_ahead = std::move(a);
    return false;
}

void checkAheadEarly(const QString &dbName, const QString &dbUser, const QString &dbPassword, const QString &login,
                     const QString &password)
{
    g_early.reset();
    if (login.isEmpty() || password.isEmpty())
        return;
    ClientConnect::HereConnection h(QString(), dbUser, dbPassword);
    if (!h)
        return;
    Ahead a;
    const bool read = h.selectDb(dbName) && readCandidatesHere(h, login, a.rows);
    h.close();
    if (!read)
        return;
    // The check begun before the server's start goes on when the database holds the rows it was begun from.
    if (g_before && g_before->login == login && g_before->password == password && sameStored(g_before->rows, a.rows)) {
        g_early = std::move(g_before);
        g_before.reset();
        StartTimes::mark("password check begun before the server's start kept");
        return;
    }
    retire(g_before);
    if (a.rows.empty())
        return;
    begin(a, login, password);
    StartTimes::mark("password check begun after the server's start");
    g_early = std::move(a);
}

void checkAheadBefore(const std::vector<LoginRows::Row> &rows, const QString &login, const QString &password)
{
    retire(g_before);
    if (login.isEmpty() || password.isEmpty() || rows.empty())
        return;
    Ahead a;
    a.rows = rows;
    begin(a, login, password);
    StartTimes::mark("password check begun before the server's start");
    g_before = std::move(a);
}

bool takeEarlyCheck()
{
    // A check begun before the server's start that no read of the rows has kept or dropped yet (the tables
    // were checked first) is compared with the rows by the login as any other.
    std::optional<Ahead> &taken = g_early ? g_early : g_before;
    if (!taken)
        return false;
    g_ahead = std::move(taken);
    taken.reset();
    return true;
}

bool keepRowsCache(const QString &file, const QString &dbName, const QString &login)
{
    if (!g_lastRead || g_lastRead->login != login || g_lastRead->rows.empty())
        return false;
    // A copy of the same rows stays as it is.
    if (const auto kept = LoginRows::readCache(file, dbName, login); kept && LoginRows::same(*kept, g_lastRead->rows))
        return true;
    return LoginRows::writeCache(file, dbName, login, g_lastRead->rows);
}

namespace {
// The token that a check begun ahead made for these two values, else one made now.
QString tokenOf(const Ahead *ahead, const QString &login, const QString &password)
{
    if (ahead && ahead->token.valid() && ahead->tokenLogin == login && ahead->password == password)
        if (QString made = ahead->token.get(); !made.isEmpty())
            return made;
    return Passwords::adminTokenDigest(login, password);
}
} // namespace

QString adminTokenDigest(const QString &login, const QString &password)
{
    return tokenOf(g_ahead ? &*g_ahead : nullptr, login, password);
}

namespace {
// The administrator's token of a login whose check begun ahead had matched before his token was made: it is
// compared with the stored one, and stored, once it is there.
struct PendingToken {
    const DbSession *db = nullptr;
    QString dbName;
    std::shared_future<QString> token;
};
std::optional<PendingToken> g_pendingToken;

// Stores the token when it differs from the stored one; true when the stored token is this one now.
bool keepToken(DbSession &db, const QString &token)
{
    if (token.isEmpty())
        return false;
    if (db.QueryString(QStringLiteral("SELECT s1 FROM task_properties WHERE objgr=1000 AND objid=2")) == token)
        return true;
    return SchemaUpgrade::storeAdminToken(db, token);
}
} // namespace

bool settleAdminToken(DbSession &db, QString &token, bool wait)
{
    if (!g_pendingToken)
        return true;
    // A token of another database, or of a session since replaced, is dropped unread.
    if (g_pendingToken->db != &db || g_pendingToken->dbName != db.DBName) {
        g_pendingToken.reset();
        return true;
    }
    if (!wait && g_pendingToken->token.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return false;
    const QString made = g_pendingToken->token.get();
    g_pendingToken.reset();
    if (keepToken(db, made))
        token = made;
    return true;
}

int findUser(DbSession &db, const QString &login, const QString &password)
{
    std::vector<Candidate> rows;
    const bool read = readCandidates(db, login, rows);
    std::optional<Ahead> ahead = std::move(g_ahead);
    g_ahead.reset();
    g_lastRead.reset();
    if (!read)
        return QueryFailed;
    const bool takeAhead =
        ahead && ahead->login == login && ahead->password == password && sameStored(ahead->rows, rows);
    const Match match = takeAhead ? ahead->match.get() : matchAndRehash(rows, password);
    const int uid = match.index >= 0 ? rows[size_t(match.index)].uid : -1;
    const QString storedLogin = match.index >= 0 ? rows[size_t(match.index)].login : QString();
    if (uid >= 0 && !match.hash.isEmpty() &&
        SysUsers::writeCredentials(db, uid, QString(), match.hash,
                                   QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"))))
        rows[size_t(match.index)].stored = match.hash;
    g_lastRead = LastRead{login, rows};
    // The administrator's token follows his plain password, known only here, and his login as stored (the
    // typed one matches it whatever its letter case or trailing blanks).
    // A token still being made on its worker is kept the moment it is there (settleAdminToken), so the login
    // does not wait for it.
    g_pendingToken.reset();
    if (uid == 0) {
        if (takeAhead && ahead->token.valid() && ahead->tokenLogin == storedLogin &&
            ahead->token.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            g_pendingToken = PendingToken{&db, db.DBName, ahead->token};
        else
            keepToken(db, tokenOf(takeAhead ? &*ahead : nullptr, storedLogin, password));
    }
    return uid;
}

QString userName(DbSession &db, int uid)
{
    return db.QueryString(SqlText::sql(u"SELECT uname FROM task_users WHERE grid=0 AND uid=%1", {uid}));
}

} // namespace LoginCore
