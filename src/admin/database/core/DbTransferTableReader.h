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
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DbTransfer::detail {

// A "select * from" of one table read in chunks on the connection's thread.
class TableReader {
public:
    TableReader(PrivateConnection &c, const QString &table) : m_rows(c, "select * from " + ident(table)) {}
    bool ok() const { return m_rows.ok(); }
    QString error() const { return m_rows.error(); }
    const QStringList &names() const { return m_rows.names(); }
    // Up to kFetchRows rows, each as "(v1,v2,...)" handed to row; false when the read failed.
    template <class F> bool next(F &&row, bool &done)
    {
        const std::vector<bool> &quoted = m_rows.quoted();
        const bool ok = m_rows.next(kFetchRows, [&](const RowRead::Row &r) {
            m_tuple.clear();
            m_tuple.append('(');
            for (unsigned i = 0; i < quoted.size(); ++i) {
                if (i)
                    m_tuple.append(',');
                DbArchive::appendValue(m_tuple, r.cells[i], r.lengths[i], r.null(i), quoted[i]);
            }
            m_tuple.append(')');
            return bool(row(m_tuple));
        });
        done = m_rows.atEnd();
        return ok;
    }

private:
    RowStream m_rows;
    QByteArray m_tuple;
};

} // namespace DbTransfer::detail
