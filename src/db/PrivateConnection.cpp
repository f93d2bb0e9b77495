#include "PrivateConnection.h"

#include "ClientConnect.h"
#include "DbThread.h"

#include <mysql.h>

PrivateConnection::PrivateConnection() = default;
PrivateConnection::~PrivateConnection() { close(); }

bool PrivateConnection::open(const Params &p, bool ownThread)
{
    close();
    m_params = p;
    if (ownThread)
        m_lane = std::make_unique<DbThread::Lane>();
    const unsigned port = p.port ? p.port : ClientConnect::defaultPort();
    const QByteArray db = p.database.toUtf8();
    call([&] {
        MYSQL *h = ClientConnect::openHere(p.host, p.user, p.password, port);
        if (!h) {
            m_error = QStringLiteral("cannot connect");
            return;
        }
        if (!db.isEmpty() && mysql_select_db(h, db.constData()) != 0) {
            m_error = QString::fromUtf8(mysql_error(h));
            mysql_close(h);
            return;
        }
        m_h = h;
    });
    return m_h != nullptr;
}

void PrivateConnection::close()
{
    if (m_h) {
        MYSQL *h = m_h;
        call([h] { mysql_close(h); });
        m_h = nullptr;
    }
    m_lane.reset();
}

void PrivateConnection::call(const std::function<void()> &fn)
{
    if (m_lane)
        m_lane->call(fn);
    else
        DbThread::call(fn);
}

void PrivateConnection::post(std::function<void()> fn)
{
    if (m_lane)
        m_lane->post(std::move(fn));
    else
        DbThread::post(std::move(fn));
}

bool PrivateConnection::onThread() const { return m_lane ? m_lane->onThread() : DbThread::onDbThread(); }

bool PrivateConnection::execHere(const QByteArray &sql, QString *error) const
{
    if (!m_h) {
        if (error)
            *error = QStringLiteral("no connection");
        return false;
    }
    if (mysql_real_query(m_h, sql.constData(), static_cast<unsigned long>(sql.size())) == 0) {
        if (MYSQL_RES *res = mysql_store_result(m_h))
            mysql_free_result(res);
        if (mysql_errno(m_h) == 0)
            return true;
    }
    if (error)
        *error = QString::fromUtf8(mysql_error(m_h));
    return false;
}

bool PrivateConnection::execBytes(const QByteArray &sql)
{
    if (!m_h)
        return false;
    bool ok = false;
    call([&] { ok = execHere(sql, &m_error); });
    return ok;
}

bool PrivateConnection::exec(const QString &sql) { return execBytes(sql.toUtf8()); }

bool PrivateConnection::queryColumn(const QString &sql, QStringList &out, int column)
{
    out.clear();
    if (!m_h)
        return false;
    const QByteArray s = sql.toUtf8();
    bool ok = false;
    call([&] {
        if (mysql_real_query(m_h, s.constData(), static_cast<unsigned long>(s.size())) != 0) {
            m_error = QString::fromUtf8(mysql_error(m_h));
            return;
        }
        MYSQL_RES *res = mysql_store_result(m_h);
        if (!res) {
            m_error = QString::fromUtf8(mysql_error(m_h));
            return;
        }
        const unsigned c = unsigned(column);
        if (c >= mysql_num_fields(res)) {
            mysql_free_result(res);
            m_error = QStringLiteral("no column ") + QString::number(column);
            return;
        }
        while (MYSQL_ROW r = mysql_fetch_row(res)) {
            const unsigned long *len = mysql_fetch_lengths(res);
            out << (r[c] ? QString::fromUtf8(r[c], static_cast<qsizetype>(len[c])) : QString());
        }
        mysql_free_result(res);
        ok = true;
    });
    return ok;
}

QString PrivateConnection::queryString(const QString &sql, bool *ok)
{
    QStringList col;
    const bool got = queryColumn(sql, col) && !col.isEmpty();
    if (ok)
        *ok = got;
    return got ? col.first() : QString();
}

qint64 PrivateConnection::queryInt(const QString &sql)
{
    bool ok = false;
    const QString s = queryString(sql, &ok);
    bool num = false;
    const qint64 v = s.toLongLong(&num);
    return ok && num ? v : -1;
}
