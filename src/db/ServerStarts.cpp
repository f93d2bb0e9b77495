#include "ServerStarts.h"

#include "DbSession.h"
#include "ProgramDir.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <mutex>

namespace ServerStarts {

namespace {
std::mutex g_mutex;
// One line a server: "<host>\t<port>\t<database>\t<server start>\t<connection id>" for a start,
// "<host>\t<port>\t*\tstopped" for a stopped statement.
QString fileName() { return ProgramDir::file(QStringLiteral("vantrel.servers")); }

QStringList readLines()
{
    QFile f(fileName());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

void writeLines(const QStringList &lines)
{
    QSaveFile f(fileName());
    if (f.open(QIODevice::WriteOnly) && f.write((lines.join(u'\n') + u'\n').toUtf8()) >= 0)
        f.commit();
}

QString key(const QString &host, unsigned port) { return host + u'\t' + QString::number(port) + u'\t'; }

// Seconds since the epoch at which the server started; 0 when it cannot be read.
qint64 serverStart(DbSession &db)
{
    return db.QueryString(QStringLiteral("SELECT UNIX_TIMESTAMP() - VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS "
                                         "WHERE VARIABLE_NAME = 'UPTIME'"))
        .toLongLong();
}
// A server's start read twice may differ by a second (its uptime counts whole seconds).
constexpr qint64 kSameStart = 1;
} // namespace

void markStopped(const QString &host, unsigned port)
{
    std::lock_guard lock(g_mutex);
    QStringList lines = readLines();
    const QString line = key(host, port) + QStringLiteral("*\tstopped");
    if (!lines.contains(line)) {
        lines << line;
        writeLines(lines);
    }
}

Check atStart(DbSession &db, const QString &host, unsigned port, const QString &database)
{
    Check c;
    const qint64 started = serverStart(db);
    // Connection ids only grow while the server runs: a smaller one than the last start's means a restart, also
    // one within the second of the start time's jitter.
    const qint64 connection = db.QueryString(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
    {
        std::lock_guard lock(g_mutex);
        QStringList lines = readLines();
        const QString server = key(host, port), own = server + database + u'\t';
        c.restarted = true;
        QStringList kept;
        for (const QString &l : lines) {
            if (l == server + QStringLiteral("*\tstopped")) {
                c.stopped = true;
                continue;
            }
            if (l.startsWith(own)) {
                const QStringList before = l.mid(own.size()).split(u'\t');
                const qint64 start = before.value(0).toLongLong(), id = before.value(1).toLongLong();
                c.restarted = started <= 0 || start <= 0 || qAbs(started - start) > kSameStart || connection < id;
                continue;
            }
            kept << l;
        }
        if (started > 0)
            kept << own + QString::number(started) + u'\t' + QString::number(connection);
        writeLines(kept);
    }
    if (c.stopped || c.restarted)
        c.result = TableCheck::checkDatabase(db, database, c.stopped ? TableCheck::Depth::Whole : TableCheck::Depth::Quick);
    else
        c.result.leftovers = TableCheck::mendLeftovers(db, database, &c.result.namedBack);
    return c;
}

} // namespace ServerStarts
