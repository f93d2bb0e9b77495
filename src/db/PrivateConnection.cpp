/*
 * Opens a MySQL connection and sends its calls to one thread: its own lane when open made one, the
 * shared database thread otherwise. The query methods run their SQL there through RowRead and
 * wait; queryInt builds on queryString, and that on queryColumn. RowStream fetches an unbuffered
 * result on the same thread. Until that result is read to its end or freed, the connection can
 * take no other statement, and the stream must be destroyed before the connection it refers to.
 */
#include "PrivateConnection.h"

#include "ClientConnect.h"
#include "DbThread.h"
#include "RowRead.h"

#include <mysql.h>

PrivateConnection::PrivateConnection() = default;
PrivateConnection::~PrivateConnection() { close(); }

bool PrivateConnection::open(const Params &p, bool ownThread)
{
    // The old handle is closed while its own lane still exists, before m_lane can be replaced.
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
        // Set only after the database was selected, so that isOpen() stays false when either step
        // fails.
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
    // The lane goes last, because the mysql_close above still runs on it.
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
    return RowRead::exec(m_h, sql, error) >= 0;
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
    call([&] { ok = RowRead::column(m_h, s, out, &m_error, column); });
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
    // Text that is no whole number gives -1 as well: "42" gives 42, "4.5" gives -1. A stored -1
    // therefore looks like a failure.
    return ok && num ? v : -1;
}

RowStream::RowStream(PrivateConnection &c, const QString &sql) : m_c(c)
{
    const QByteArray s = sql.toUtf8();
    MYSQL *h = c.handle();
    c.call([&] {
        if (!h || mysql_real_query(h, s.constData(), static_cast<unsigned long>(s.size())) != 0 ||
            !(m_res = mysql_use_result(h))) {
            m_failed = true;
            m_error = h ? QString::fromUtf8(mysql_error(h)) : QStringLiteral("no connection");
            return;
        }
        const unsigned n = mysql_num_fields(m_res);
        for (unsigned i = 0; i < n; ++i) {
            // Copied now, so that names() and quoted() stay usable after next has freed the
            // result.
            const MYSQL_FIELD *f = mysql_fetch_field_direct(m_res, i);
            m_names << QString::fromUtf8(f->name);
            m_quoted.push_back(RowRead::isQuotedType(f->type));
        }
    });
}

RowStream::~RowStream()
{
    if (m_res) {
        MYSQL_RES *r = m_res;
        // Freeing an unfinished result first reads its remaining rows off the connection, so it
        // has to run on the connection's thread and can take long after an early stop.
        m_c.call([r] { mysql_free_result(r); });
    }
}

bool RowStream::next(int max, const RowRead::RowFn &row)
{
    if (!m_res)
        return ok();
    MYSQL *h = m_c.handle();
    bool stopped = false;
    m_c.call([&] {
        RowRead::Row r;
        r.columns = unsigned(m_quoted.size());
        for (int k = 0; k < max; ++k) {
            MYSQL_ROW cells = mysql_fetch_row(m_res);
            if (!cells) {
                // A null row means either the end or a broken read; the error number tells which.
                // Both free the result, so atEnd() is true after a failure too and ok() must be
                // asked as well.
                if (mysql_errno(h) != 0) {
                    m_failed = true;
                    m_error = QString::fromUtf8(mysql_error(h));
                }
                mysql_free_result(m_res);
                m_res = nullptr;
                return;
            }
            r.cells = cells;
            r.lengths = mysql_fetch_lengths(m_res);
            // The refused row is already consumed: when the third row is refused, a further next
            // starts with the fourth. m_failed stays false, so ok() tells a stop from a failed
            // read.
            if (!row(r)) {
                stopped = true;
                return;
            }
        }
    });
    return ok() && !stopped;
}
