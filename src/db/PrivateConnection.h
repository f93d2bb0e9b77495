#pragma once
// A private connection of its own, beside the main one: its statements are never traced and a failure only
// answers false with the server's text. Its calls run on the database thread, or on a database thread of its
// own (a lane) when it was opened with one.
#include "RowRead.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace DbThread {
class Lane;
}

class PrivateConnection {
public:
    struct Params {
        QString host, user, password, database;
        unsigned port = 0; // 0: the default port of network connections
    };

    PrivateConnection();
    ~PrivateConnection();
    PrivateConnection(const PrivateConnection &) = delete;
    PrivateConnection &operator=(const PrivateConnection &) = delete;

    // Connects and, when the database is not empty, selects it. ownThread: for work beside the database
    // thread's, the connection's calls run on a database thread of its own.
    bool open(const Params &p, bool ownThread = false);
    void close();
    // Runs fn where the connection's calls run and waits; post queues it there and returns at once.
    void call(const std::function<void()> &fn);
    void post(std::function<void()> fn);
    bool onThread() const;
    bool isOpen() const { return m_h != nullptr; }
    MYSQL *handle() const { return m_h; }
    const Params &params() const { return m_params; }

    bool exec(const QString &sql);
    bool execBytes(const QByteArray &sql);
    // As execBytes, on the calling thread, which is the connection's own (inside call or post); the server's
    // text goes to error, not to lastError().
    bool execHere(const QByteArray &sql, QString *error) const;
    // -1 when the statement fails or gives no row or NULL.
    qint64 queryInt(const QString &sql);
    // The first column of the first row; ok tells whether there was one.
    QString queryString(const QString &sql, bool *ok = nullptr);
    // One column (the first by default) of every row; false when the statement failed.
    bool queryColumn(const QString &sql, QStringList &out, int column = 0);
    QString lastError() const { return m_error; }

private:
    MYSQL *m_h = nullptr;
    Params m_params;
    QString m_error;
    std::unique_ptr<DbThread::Lane> m_lane;
};

// A select read a chunk of rows at a time (mysql_use_result) on the connection's thread, each row handed where
// the client library keeps it: the rows are never all on the client.
class RowStream {
public:
    RowStream(PrivateConnection &c, const QString &sql);
    ~RowStream();
    RowStream(const RowStream &) = delete;
    RowStream &operator=(const RowStream &) = delete;

    bool ok() const { return !m_failed; }
    QString error() const { return m_error; }
    const QStringList &names() const { return m_names; }
    // Per column: RowRead::isQuotedType of its field type.
    const std::vector<bool> &quoted() const { return m_quoted; }
    bool atEnd() const { return m_res == nullptr; }
    // Hands up to max rows in turn to row; false when the read failed or row answered false.
    bool next(int max, const RowRead::RowFn &row);

private:
    PrivateConnection &m_c;
    MYSQL_RES *m_res = nullptr;
    bool m_failed = false;
    QString m_error;
    QStringList m_names;
    std::vector<bool> m_quoted;
};
