#include "DbTransfer.h"
#include "DbTransferStaging.h"

#include "ClientConnect.h"
#include "DbThread.h"
#include "NewDatabase.h"
#include "SqlText.h"
#include "StartTimes.h"
#include "TableCheck.h"
#include "ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mysql.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DbTransfer {

using namespace detail;

Connection::Connection() = default;
Connection::~Connection() { close(); }

bool Connection::open(const Params &p, bool ownThread)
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

void Connection::close()
{
    if (m_h) {
        MYSQL *h = m_h;
        call([h] { mysql_close(h); });
        m_h = nullptr;
    }
    m_lane.reset();
}

void Connection::call(const std::function<void()> &fn)
{
    if (m_lane)
        m_lane->call(fn);
    else
        DbThread::call(fn);
}

void Connection::post(std::function<void()> fn)
{
    if (m_lane)
        m_lane->post(std::move(fn));
    else
        DbThread::post(std::move(fn));
}

bool Connection::onThread() const { return m_lane ? m_lane->onThread() : DbThread::onDbThread(); }

bool Connection::execBytes(const QByteArray &sql)
{
    if (!m_h)
        return false;
    bool ok = false;
    call([&] {
        if (mysql_real_query(m_h, sql.constData(), static_cast<unsigned long>(sql.size())) != 0) {
            m_error = QString::fromUtf8(mysql_error(m_h));
            return;
        }
        if (MYSQL_RES *res = mysql_store_result(m_h))
            mysql_free_result(res);
        ok = mysql_errno(m_h) == 0;
        if (!ok)
            m_error = QString::fromUtf8(mysql_error(m_h));
    });
    return ok;
}

bool Connection::exec(const QString &sql) { return execBytes(sql.toUtf8()); }

bool Connection::queryColumn(const QString &sql, QStringList &out, int column)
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

QString Connection::queryString(const QString &sql, bool *ok)
{
    QStringList col;
    const bool got = queryColumn(sql, col) && !col.isEmpty();
    if (ok)
        *ok = got;
    return got ? col.first() : QString();
}

qint64 Connection::queryInt(const QString &sql)
{
    bool ok = false;
    const QString s = queryString(sql, &ok);
    bool num = false;
    const qint64 v = s.toLongLong(&num);
    return ok && num ? v : -1;
}

QString Result::describe() const
{
    static const char *const names[] = {"none",          "no file",      "not an archive", "refused",
                                        "missing member", "bad statement", "truncated member", "server error",
                                        "text too long for its column", "row count differs", "write failed", "same database", "stopped",
                                        "disk full"};
    QString s = QString::fromLatin1(names[static_cast<int>(error)]);
    if (!table.isEmpty())
        s += QStringLiteral(" in ") + table;
    if (line > 0)
        s += QStringLiteral(" line ") + QString::number(line);
    if (!detail.isEmpty())
        s += QStringLiteral(": ") + detail;
    return s;
}

} // namespace DbTransfer
