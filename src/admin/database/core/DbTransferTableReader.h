#pragma once
// A table of a source connection read in chunks, for the export and the copy between databases.
// Inside the database transfer only: not for other callers.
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

namespace DbTransfer::detail {

// A "select * from" of one table read in chunks on the database thread.
class TableReader {
public:
    TableReader(PrivateConnection &c, const QString &table) : m_c(c)
    {
        const QByteArray sql = ("select * from " + ident(table)).toUtf8();
        MYSQL *h = c.handle();
        m_c.call([&] {
            if (!h || mysql_real_query(h, sql.constData(), static_cast<unsigned long>(sql.size())) != 0) {
                m_error = h ? QString::fromUtf8(mysql_error(h)) : QStringLiteral("no connection");
                return;
            }
            m_res = mysql_use_result(h);
            if (!m_res) {
                m_error = QString::fromUtf8(mysql_error(h));
                return;
            }
            const unsigned n = mysql_num_fields(m_res);
            for (unsigned i = 0; i < n; ++i) {
                const MYSQL_FIELD *f = mysql_fetch_field_direct(m_res, i);
                m_names << QString::fromUtf8(f->name);
                m_quoted.push_back(DbArchive::isQuotedType(f->type));
            }
        });
    }
    ~TableReader()
    {
        if (m_res) {
            MYSQL_RES *r = m_res;
            m_c.call([r] { mysql_free_result(r); });
        }
    }
    bool ok() const { return m_res != nullptr || m_done; }
    QString error() const { return m_error; }
    const QStringList &names() const { return m_names; }
    // Up to kFetchRows rows, each as "(v1,v2,...)" handed to row; false when the read failed.
    template <class F> bool next(F &&row, bool &done)
    {
        bool ok = true;
        MYSQL *h = m_c.handle();
        m_c.call([&] {
            for (int k = 0; k < kFetchRows; ++k) {
                MYSQL_ROW r = mysql_fetch_row(m_res);
                if (!r) {
                    if (mysql_errno(h) != 0) {
                        m_error = QString::fromUtf8(mysql_error(h));
                        ok = false;
                    }
                    m_done = true;
                    mysql_free_result(m_res);
                    m_res = nullptr;
                    return;
                }
                const unsigned long *len = mysql_fetch_lengths(m_res);
                m_tuple.clear();
                m_tuple.append('(');
                for (size_t i = 0; i < m_quoted.size(); ++i) {
                    if (i)
                        m_tuple.append(',');
                    DbArchive::appendValue(m_tuple, r[i], len[i], r[i] == nullptr, m_quoted[i]);
                }
                m_tuple.append(')');
                if (!row(m_tuple)) {
                    ok = false;
                    return;
                }
            }
        });
        done = m_done;
        return ok;
    }

private:
    PrivateConnection &m_c;
    MYSQL_RES *m_res = nullptr;
    bool m_done = false;
    QString m_error;
    QStringList m_names;
    std::vector<bool> m_quoted;
    QByteArray m_tuple;
};

} // namespace DbTransfer::detail
