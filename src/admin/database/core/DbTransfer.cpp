#include "DbTransfer.h"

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

namespace {

// Rows are sent in statements of about this size.
constexpr qsizetype kBatchBytes = 1 << 20;
constexpr int kBatchRows = 2000;
// From this many rows on a table is staged without its keys (the rebuild that puts them back costs a fixed
// time that a smaller table does not win back).
constexpr qint64 kKeylessRows = 10000;
// Rows fetched from a source between two progress reports.
constexpr int kFetchRows = 2000;
// An import unpacks members ahead of their staging while less than this much text waits.
constexpr qsizetype kAheadBytes = qsizetype(64) << 20;
// An export writes its rows in pieces of about this size.
constexpr qsizetype kWriteBytes = 4 << 20;
// The deflate level of the members: row statements pack well at the fastest level already (a quarter larger
// than at the library's own level, in less than half the time).
constexpr int kPackLevel = 1;

// The names of the table rebuild, so that the check after an unclean stop puts right what a cut-off run left.
QString stageName(const QString &t) { return t + QLatin1String(TableCheck::kNewSuffix); }
QString oldName(const QString &t) { return t + QLatin1String(TableCheck::kOldSuffix); }
QString ident(const QString &t) { return SqlText::identifier(t); }

// "insert into <staging copy of table> (<cols>) values ".
QByteArray stageInsertHead(const QString &table, const QStringList &cols)
{
    QByteArray head = "insert into " + ident(stageName(table)).toUtf8() + " (";
    for (int i = 0; i < cols.size(); ++i) {
        if (i)
            head.append(',');
        head.append(ident(cols[i]).toUtf8());
    }
    head.append(") values ");
    return head;
}

Result fault(Error e, const QString &table = QString(), const QString &detail = QString(), int line = 0)
{
    Result r;
    r.error = e;
    r.table = table;
    r.detail = detail;
    r.line = line;
    // The strict session refuses a text longer than its column (the server's own message names it).
    if (e == Error::Server && detail.contains(QLatin1String("Data too long for column")))
        r.error = Error::TooLong;
    return r;
}

// How a large table is staged without its keys: the ALTER clauses that take them, and the engine's log, off
// an empty copy of its definition, and those that put both back.
struct KeylessPlan {
    QString strip, restore;
    QString own; // the body of the table's own definition
};

// From the table's SHOW CREATE TABLE text: false when a line is neither a column nor a primary, unique or
// plain key, or when there is nothing to take off.
bool keylessPlan(const QString &definition, KeylessPlan &plan)
{
    const QStringList lines = definition.split(u'\n');
    if (lines.size() < 3)
        return false;
    QStringList strip, restore;
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(u','))
            line.chop(1);
        if (line.startsWith(QLatin1String("  `")))
            continue;
        if (line.startsWith(QLatin1String("  PRIMARY KEY ("))) {
            strip << QStringLiteral("DROP PRIMARY KEY");
        } else if (line.startsWith(QLatin1String("  UNIQUE KEY `")) || line.startsWith(QLatin1String("  KEY `"))) {
            // The name in backticks, a backtick in it doubled.
            const qsizetype open = line.indexOf(u'`');
            qsizetype close = open + 1;
            for (;; ++close) {
                if (close >= line.size())
                    return false;
                if (line[close] != u'`')
                    continue;
                if (close + 1 < line.size() && line[close + 1] == u'`') {
                    ++close;
                    continue;
                }
                break;
            }
            strip << QStringLiteral("DROP KEY ") + line.mid(open, close - open + 1);
        } else {
            return false;
        }
        restore << QStringLiteral("ADD ") + line.trimmed();
    }
    const QString &options = lines.last();
    if (options.contains(QLatin1String("ENGINE=Aria")) && !options.contains(QLatin1String("TRANSACTIONAL="))) {
        strip << QStringLiteral("TRANSACTIONAL=0");
        restore << QStringLiteral("TRANSACTIONAL=DEFAULT");
    }
    if (strip.isEmpty())
        return false;
    plan.strip = strip.join(QLatin1String(", "));
    plan.restore = restore.join(QLatin1String(", "));
    return true;
}

// A definition without its first line (the table's name) and its AUTO_INCREMENT counter, for comparing a
// staging copy with its table.
QString definitionBody(const QString &definition)
{
    static const QRegularExpression counter(QStringLiteral(" AUTO_INCREMENT=\\d+"));
    const qsizetype nl = definition.indexOf(u'\n');
    return nl < 0 ? QString() : definition.mid(nl).remove(counter);
}

// The staging copies of the tables of one connection, swapped in together. Rows go in statements of many
// rows each, sent to the database thread without waiting, so that the next statement is built meanwhile;
// before another one goes, the one before must have gone in.
class Stager {
public:
    explicit Stager(Connection &c) : m_c(c), m_sent(std::make_shared<Sent>()), m_prepared(std::make_shared<Prepared>()) {}
    ~Stager()
    {
        discard();
        closeStatements();
    }

    bool columns(const QString &table, QSet<QString> &known)
    {
        QStringList names;
        if (!m_c.queryColumn(QStringLiteral("SHOW COLUMNS FROM ") + ident(table), names) || names.isEmpty())
            return false;
        known.clear();
        for (const QString &n : names)
            known.insert(n.toLower());
        return true;
    }
    // bulk: the staging table is filled alone, under its own write lock, so that the rows are committed once
    // and not after every statement; a caller that holds its own locks over the staging tables fills it as it
    // is. rows: the rows it is to get, -1 when not known.
    // keepKeys: a table filled by one statement keeps its keys, which the engine then builds in one sort.
    bool prepare(const QString &table, bool bulk = true, qint64 rows = -1, bool keepKeys = false)
    {
        const QString stage = ident(stageName(table));
        if (!m_c.exec(QStringLiteral("DROP TABLE IF EXISTS ") + stage))
            return false;
        if (!m_c.exec(QStringLiteral("CREATE TABLE ") + stage + QStringLiteral(" LIKE ") + ident(table)))
            return false;
        if (!m_staged.contains(table))
            m_staged << table;
        m_started.remove(table);
        if (!bulk)
            return true;
        if (!keepKeys && (rows < 0 || worthStripping(rows)) && !stripKeys(table))
            return false;
        if (!m_c.exec(QStringLiteral("LOCK TABLES ") + stage + QStringLiteral(" WRITE")))
            return false;
        m_locked = true;
        return true;
    }
    // A large table is filled without its keys and outside the engine's log, and gets both back in finish, in
    // one rebuild that sorts each key once, the unique ones too, which a fill would insert row by row. A small
    // one is filled as it is: its first statement goes in that way already.
    static bool worthStripping(qint64 rows) { return rows >= kKeylessRows; }
    bool stripKeys(const QString &table)
    {
        QString definition;
        KeylessPlan plan;
        if (!definitionOf(table, definition))
            return false;
        if (!keylessPlan(definition, plan))
            return true;
        plan.own = definitionBody(definition);
        if (!m_c.exec(QStringLiteral("ALTER TABLE ") + ident(stageName(table)) + u' ' + plan.strip))
            return false;
        m_plans.insert(table, plan);
        return true;
    }
    // After the last row of the table: every row in, the lock let go, the keys and the log back.
    bool finish(const QString &table)
    {
        if (!flush() || !closeStatements() || !unlock())
            return false;
        const auto plan = m_plans.constFind(table);
        if (plan == m_plans.cend())
            return true;
        if (!m_c.exec(QStringLiteral("ALTER TABLE ") + ident(stageName(table)) + u' ' + plan->restore))
            return false;
        // Only the table's own definition is swapped in.
        QString staged;
        if (!definitionOf(stageName(table), staged))
            return false;
        if (definitionBody(staged) != plan->own) {
            m_fault = QStringLiteral("the staging copy of ") + table + QStringLiteral(" differs from its definition");
            return false;
        }
        return true;
    }
    // Locks the staging copy of the table and, beside it, another table to read from; false when that is
    // refused, the staging copy then locked alone again (locked() tells).
    bool lockReading(const QString &table, const QString &readTable)
    {
        if (!unlock())
            return false;
        const QString stage = ident(stageName(table));
        m_locked = m_c.exec(QStringLiteral("LOCK TABLES ") + stage + QStringLiteral(" WRITE, ") + readTable +
                            QStringLiteral(" READ"));
        if (m_locked)
            return true;
        m_locked = m_c.exec(QStringLiteral("LOCK TABLES ") + stage + QStringLiteral(" WRITE"));
        return false;
    }
    bool locked() const { return m_locked; }
    bool unlock()
    {
        if (!m_locked)
            return true;
        m_locked = false;
        return m_c.exec(QStringLiteral("UNLOCK TABLES"));
    }
    void begin(const QString &table, const QStringList &cols)
    {
        m_table = table;
        m_cols = cols;
        m_batch.clear();
        m_rows = 0;
        m_byValues = false;
    }
    // Rows given by their values go in as the bound values of a prepared statement of many rows, so that no
    // value is pasted into a statement and the server parses none. The rows sent before must have gone in.
    bool beginValues(const QString &table, const QStringList &cols)
    {
        if (!closeStatements())
            return false;
        begin(table, cols);
        m_byValues = true;
        m_values.clear();
        // A statement binds at most 65535 values.
        m_rowLimit = std::max(1, std::min<int>(kBatchRows, 65535 / std::max<qsizetype>(1, cols.size())));
        m_prepared->head = stageInsertHead(table, cols);
        m_prepared->columns = int(cols.size());
        return true;
    }
    // Adds one row of the current column list; sends the rows when the statement is full.
    bool addValues(const DbArchive::RowValues &row)
    {
        const qsizetype base = m_values.bytes.size();
        m_values.bytes.append(row.bytes);
        for (const DbArchive::RowValues::Cell &c : row.cells)
            m_values.cells.push_back({base + c.offset, c.length, c.null, c.whole, c.value});
        ++m_values.rows;
        if (m_values.rows >= m_rowLimit || firstAlone())
            return send();
        if (m_values.bytes.size() < kBatchBytes)
            return true;
        // The first statement full by size sets the row count of the rest, so that one statement serves them;
        // a run of larger rows goes in earlier.
        if (!m_rowsFixed)
            m_rowLimit = m_values.rows;
        else if (m_values.bytes.size() < 4 * kBatchBytes)
            return true;
        return send();
    }
    // Adds one row of the current column list; sends the statement when it is full.
    bool add(const QByteArray &tuple)
    {
        if (m_rows)
            m_batch.append(',');
        m_batch.append(tuple);
        ++m_rows;
        return (m_batch.size() < kBatchBytes && m_rows < kBatchRows && !firstAlone()) || send();
    }
    // Sends the rows added so far and waits until every row sent is in.
    bool flush() { return send() && settle(); }
    // Whether the row just added is the first of a staging copy that keeps its keys, and goes in alone: the
    // engine takes a first statement of many rows into an empty table with its keys as a bulk load, and after
    // one more statement under the same lock the table's stored row count holds the first statement's rows
    // only (seen: 2,000 of 6,000 after the lock was let go).
    bool firstAlone() const
    {
        return (m_byValues ? m_values.rows : m_rows) == 1 && !m_plans.contains(m_table) && !m_started.contains(m_table);
    }
    // The prepared statements of the column list go, once the rows sent with them are in.
    bool closeStatements()
    {
        const bool ok = settle();
        if (!m_prepared->byRows.empty()) {
            auto prepared = m_prepared;
            m_c.call([prepared] { prepared->closeAll(); });
        }
        m_rowsFixed = false;
        return ok;
    }
    qint64 count(const QString &table)
    {
        return settle() ? m_c.queryInt(QStringLiteral("SELECT COUNT(*) FROM ") + ident(stageName(table))) : -1;
    }
    // One RENAME TABLE swaps every staged table in; the old ones are dropped afterwards. The staging copies are
    // flushed and closed first, so that the rename moves only whole tables on disk.
    bool swap()
    {
        QStringList olds, pairs, stages;
        for (const QString &t : m_staged) {
            stages << ident(stageName(t));
            olds << ident(oldName(t));
            pairs << ident(t) + QStringLiteral(" TO ") + ident(oldName(t)) << ident(stageName(t)) +
                         QStringLiteral(" TO ") + ident(t);
        }
        if (m_staged.isEmpty())
            return true;
        if (!settle() || !m_c.exec(QStringLiteral("DROP TABLE IF EXISTS ") + olds.join(u',')))
            return false;
        // Refused without the RELOAD right, on a network server only, which the end of this process leaves running.
        m_c.exec(QStringLiteral("FLUSH TABLES ") + stages.join(u','));
        StartTimes::mark("swap flushed");
        if (!m_c.exec(QStringLiteral("RENAME TABLE ") + pairs.join(u',')))
            return false;
        StartTimes::mark("swap renamed");
        m_staged.clear();
        m_c.exec(QStringLiteral("DROP TABLE IF EXISTS ") + olds.join(u','));
        return true;
    }
    void discard()
    {
        if (m_staged.isEmpty() || !m_c.isOpen())
            return;
        closeStatements();
        unlock();
        QStringList names;
        for (const QString &t : m_staged)
            names << ident(stageName(t));
        m_c.exec(QStringLiteral("DROP TABLE IF EXISTS ") + names.join(u','));
        m_staged.clear();
    }
    // A staging copy filled over another connection joins this one's, to be swapped in or dropped with them;
    // release gives one up without dropping it.
    void adopt(const QString &table)
    {
        if (!m_staged.contains(table))
            m_staged << table;
    }
    void release(const QString &table) { m_staged.removeAll(table); }
    QString error() const { return m_fault.isEmpty() ? m_c.lastError() : m_fault; }

private:
    // What became of the statement sent last; written on the database thread, read after it.
    struct Sent {
        bool ok = true;
        QString error;
    };
    // The prepared statements of the current column list by their row count; used on the database thread.
    struct Prepared {
        QByteArray head;
        int columns = 0;
        std::map<int, MYSQL_STMT *> byRows;
        void closeAll()
        {
            for (auto &s : byRows)
                mysql_stmt_close(s.second);
            byRows.clear();
        }
        // The statement of that many rows, prepared on first use; null with the server's text in error.
        MYSQL_STMT *statement(MYSQL *h, int rows, QString &error)
        {
            auto found = byRows.find(rows);
            if (found != byRows.end())
                return found->second;
            // Only a few row counts recur: the full statement and the last of a table.
            if (byRows.size() >= 4)
                closeAll();
            QByteArray sql = head;
            QByteArray tuple(qsizetype(columns) * 2 + 1, ',');
            tuple[0] = '(';
            for (int i = 0; i < columns; ++i)
                tuple[1 + 2 * i] = '?';
            tuple[tuple.size() - 1] = ')';
            sql.reserve(sql.size() + qsizetype(rows) * (tuple.size() + 1));
            for (int r = 0; r < rows; ++r) {
                if (r)
                    sql.append(',');
                sql.append(tuple);
            }
            MYSQL_STMT *st = mysql_stmt_init(h);
            if (!st) {
                error = QString::fromUtf8(mysql_error(h));
                return nullptr;
            }
            if (mysql_stmt_prepare(st, sql.constData(), static_cast<unsigned long>(sql.size())) != 0) {
                error = QString::fromUtf8(mysql_stmt_error(st));
                mysql_stmt_close(st);
                return nullptr;
            }
            byRows[rows] = st;
            return st;
        }
    };

    bool definitionOf(const QString &table, QString &definition)
    {
        QStringList texts;
        if (!m_c.queryColumn(QStringLiteral("SHOW CREATE TABLE ") + ident(table), texts, 1) || texts.isEmpty())
            return false;
        definition = texts.first();
        return true;
    }
    // The statement of the rows added so far goes to the database thread once the one before it is in.
    bool send()
    {
        if (m_byValues)
            return sendValues();
        if (!m_rows)
            return true;
        m_started.insert(m_table);
        QByteArray sql = stageInsertHead(m_table, m_cols);
        sql.append(m_batch);
        m_batch.clear();
        m_rows = 0;
        MYSQL *h = settledHandle();
        if (!h)
            return false;
        auto run = [h, sent = m_sent, sql = std::move(sql)] {
            if (mysql_real_query(h, sql.constData(), static_cast<unsigned long>(sql.size())) == 0) {
                if (MYSQL_RES *res = mysql_store_result(h))
                    mysql_free_result(res);
                if (mysql_errno(h) == 0)
                    return;
            }
            sent->ok = false;
            sent->error = QString::fromUtf8(mysql_error(h));
        };
        if (m_c.onThread()) {
            run();
            return settle();
        }
        m_inFlight = true;
        m_c.post(run);
        return true;
    }
    bool sendValues()
    {
        if (!m_values.rows)
            return true;
        m_started.insert(m_table);
        if (m_values.rows == m_rowLimit)
            m_rowsFixed = true;
        MYSQL *h = settledHandle();
        if (!h)
            return false;
        auto run = [h, sent = m_sent, prepared = m_prepared, batch = std::move(m_values)] {
            MYSQL_STMT *st = prepared->statement(h, batch.rows, sent->error);
            if (!st) {
                sent->ok = false;
                return;
            }
            std::vector<MYSQL_BIND> binds(batch.cells.size());
            std::memset(binds.data(), 0, binds.size() * sizeof(MYSQL_BIND));
            const char *data = batch.bytes.constData();
            for (size_t i = 0; i < binds.size(); ++i) {
                const DbArchive::RowValues::Cell &c = batch.cells[i];
                if (c.null) {
                    binds[i].buffer_type = MYSQL_TYPE_NULL;
                    continue;
                }
                // A whole number goes as the value the server reads from its text, without a conversion.
                if (c.whole) {
                    binds[i].buffer_type = MYSQL_TYPE_LONGLONG;
                    binds[i].buffer = const_cast<qint64 *>(&c.value);
                    continue;
                }
                binds[i].buffer_type = MYSQL_TYPE_STRING;
                binds[i].buffer = const_cast<char *>(data + c.offset);
                binds[i].buffer_length = static_cast<unsigned long>(c.length);
            }
            if (mysql_stmt_bind_param(st, binds.data()) == 0 && mysql_stmt_execute(st) == 0)
                return;
            sent->ok = false;
            sent->error = QString::fromUtf8(mysql_stmt_error(st));
        };
        m_values = DbArchive::RowValues();
        if (m_c.onThread()) {
            run();
            return settle();
        }
        m_inFlight = true;
        m_c.post(std::move(run));
        return true;
    }
    // Waits for the statement sent last; false, with the server's text, when a statement sent was refused.
    // The connection once the statement before has ended; null, with the fault, when either fails.
    MYSQL *settledHandle()
    {
        if (!settle())
            return nullptr;
        MYSQL *h = m_c.handle();
        if (!h)
            m_fault = QStringLiteral("no connection");
        return h;
    }
    bool settle()
    {
        if (m_inFlight) {
            m_c.call([] {});
            m_inFlight = false;
        }
        if (m_sent->ok)
            return true;
        m_fault = m_sent->error;
        return false;
    }

    Connection &m_c;
    QStringList m_staged;
    QHash<QString, KeylessPlan> m_plans;
    QSet<QString> m_started; // tables that got rows
    bool m_locked = false;
    QString m_table;
    QStringList m_cols;
    QByteArray m_batch;
    int m_rows = 0;
    bool m_byValues = false;
    DbArchive::RowValues m_values;
    int m_rowLimit = kBatchRows;
    bool m_rowsFixed = false;
    std::shared_ptr<Sent> m_sent;
    std::shared_ptr<Prepared> m_prepared;
    bool m_inFlight = false;
    QString m_fault;
};


// The rows of one table sent to an embedded server by one LOAD DATA that reads a pipe in the server's file
// folder, written here as they are read: one statement into the empty staging copy, which the engine fills
// without logging each row and whose keys it builds in one sort at the end, the rows never written to a file.
class PipeLoad {
public:
    // The file folder of an embedded target; empty for a network server or when statements may read no file.
    static QString folderOf(Connection &c)
    {
        if (!c.params().host.isEmpty())
            return QString();
        bool ok = false;
        const QString folder = c.queryString(QStringLiteral("SELECT @@secure_file_priv"), &ok);
        if (!ok || folder.isEmpty() || !QFileInfo(folder).isDir())
            return QString();
        // One process opens the data folder: a pipe of another process was left by a run that did not stop.
        QDir dir(folder);
        const QString own = QStringLiteral("load-") + QString::number(qint64(::getpid())) + u'-';
        for (const QFileInfo &f : dir.entryInfoList({QStringLiteral("load-*.pipe")}, QDir::System | QDir::Hidden))
            if (!f.fileName().startsWith(own) && !f.isFile() && !f.isDir() && !f.isSymLink())
                QFile::remove(f.filePath());
        return dir.absolutePath() + u'/';
    }

    PipeLoad() : m_state(std::make_shared<State>()) {}
    ~PipeLoad() { end(); }
    PipeLoad(const PipeLoad &) = delete;
    PipeLoad &operator=(const PipeLoad &) = delete;

    // Makes the pipe and starts the statement, which waits for it on the database thread.
    bool start(Connection &c, const QString &folder, const QString &table, const QStringList &cols)
    {
        static std::atomic<int> serial{0};
        m_path = folder + QStringLiteral("load-") + QString::number(qint64(::getpid())) + u'-' +
                 QString::number(++serial) + QStringLiteral(".pipe");
        const QByteArray path = QFile::encodeName(m_path);
        ::unlink(path.constData());
        if (::mkfifo(path.constData(), 0600) != 0) {
            m_error = QStringLiteral("cannot make ") + m_path;
            return false;
        }
        QStringList names;
        for (const QString &col : cols)
            names << ident(col);
        QByteArray sql = (QStringLiteral("LOAD DATA INFILE ") + SqlText::quoted(m_path) + QStringLiteral(" INTO TABLE ") +
                          ident(stageName(table)) +
                          QStringLiteral(" CHARACTER SET utf8mb4 FIELDS TERMINATED BY '\\t' ENCLOSED BY '' ESCAPED BY "
                                         "'\\\\' LINES TERMINATED BY '\\n' STARTING BY '' (") +
                          names.join(u',') + u')')
                             .toUtf8();
        MYSQL *h = c.handle();
        if (!h) {
            m_error = QStringLiteral("no connection");
            return false;
        }
        m_c = &c;
        m_running = true;
        c.post([h, state = m_state, sql = std::move(sql)] {
            if (mysql_real_query(h, sql.constData(), static_cast<unsigned long>(sql.size())) != 0)
                state->error = QString::fromUtf8(mysql_error(h));
            else
                state->ok = true;
            state->done = true;
        });
        // The pipe opens once the statement reads it; a statement refused before that never does.
        for (;;) {
            m_fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (m_fd >= 0)
                break;
            if (errno != ENXIO || m_state->done) {
                wait();
                m_error = m_state->error.isEmpty() ? QStringLiteral("the server did not read ") + m_path : m_state->error;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        m_opened = true;
        ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
        m_buffer.reserve(kPipeBytes + (1 << 16));
        return true;
    }
    // One row of the column list as a line: fields by tabs, NULL as \N, a whole number as its value.
    bool add(const DbArchive::RowValues &row)
    {
        const char *data = row.bytes.constData();
        for (size_t i = 0; i < row.cells.size(); ++i) {
            const DbArchive::RowValues::Cell &c = row.cells[i];
            if (i)
                m_buffer.append('\t');
            if (c.null)
                m_buffer.append("\\N", 2);
            else if (c.whole)
                m_buffer.append(QByteArray::number(c.value));
            else
                appendField(data + c.offset, c.length);
        }
        m_buffer.append('\n');
        return m_buffer.size() < kPipeBytes || send();
    }
    // Every row written, the pipe closed, the statement's end awaited; false with the server's text.
    bool finish()
    {
        const bool sent = send();
        wait();
        if (m_error.isEmpty() && !(sent && m_state->ok))
            m_error = m_state->error.isEmpty() ? QStringLiteral("the rows did not reach the server") : m_state->error;
        return sent && m_state->ok;
    }
    // Ends a load that is not finished: the statement gets the rows written so far, which are never swapped in.
    void end()
    {
        wait();
        if (!m_path.isEmpty())
            ::unlink(QFile::encodeName(m_path).constData());
        m_path.clear();
    }
    QString error() const { return m_error; }

private:
    struct State {
        std::atomic<bool> done{false};
        bool ok = false;
        QString error;
    };
    static constexpr qsizetype kPipeBytes = 1 << 20;

    void appendField(const char *p, qsizetype n)
    {
        const char *run = p, *end = p + n;
        for (; p < end; ++p) {
            char esc;
            switch (*p) {
            case '\\': esc = '\\'; break;
            case '\t': esc = 't'; break;
            case '\n': esc = 'n'; break;
            case '\0': esc = '0'; break;
            default: continue;
            }
            m_buffer.append(run, p - run);
            m_buffer.append('\\');
            m_buffer.append(esc);
            run = p + 1;
        }
        m_buffer.append(run, end - run);
    }
    // The buffer into the pipe. The server ends its read early only on a fault, which finish reports; the
    // broken pipe is not let end the process.
    bool send()
    {
        if (m_fd < 0)
            return false;
        sigset_t pipe, before;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, &before);
        const char *p = m_buffer.constData();
        qsizetype left = m_buffer.size();
        bool ok = true;
        while (left > 0) {
            const ssize_t n = ::write(m_fd, p, size_t(left));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                ok = false;
                break;
            }
            p += n;
            left -= n;
        }
        if (!ok) {
            const timespec none{0, 0};
            while (sigtimedwait(&pipe, nullptr, &none) == SIGPIPE) {
            }
            ::close(m_fd);
            m_fd = -1;
        }
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        m_buffer.clear();
        return ok;
    }
    void wait()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
        if (!m_running)
            return;
        // A statement that has not opened the pipe yet is let read an empty one.
        if (!m_opened)
            while (!m_state->done) {
                const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0)
                    ::close(fd);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        m_c->call([] {});
        m_running = false;
    }

    std::shared_ptr<State> m_state;
    Connection *m_c = nullptr;
    QString m_path, m_error;
    int m_fd = -1;
    bool m_running = false, m_opened = false;
    QByteArray m_buffer;
};

// A "select * from" of one table read in chunks on the database thread.
class TableReader {
public:
    TableReader(Connection &c, const QString &table) : m_c(c)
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
    Connection &m_c;
    MYSQL_RES *m_res = nullptr;
    bool m_done = false;
    QString m_error;
    QStringList m_names;
    std::vector<bool> m_quoted;
    QByteArray m_tuple;
};

// The member file: the row count on its first line, then the rows file, which is removed.
bool writeMemberFile(const QString &file, qint64 rows, const QString &rowsFile)
{
    QFile member(file), from(rowsFile);
    if (!member.open(QIODevice::WriteOnly) || !from.open(QIODevice::ReadOnly))
        return false;
    const QByteArray count = QByteArray::number(rows) + "\r\n";
    if (member.write(count) != count.size())
        return false;
    QByteArray piece;
    while (!(piece = from.read(kWriteBytes)).isEmpty())
        if (member.write(piece) != piece.size())
            return false;
    if (from.error() != QFileDevice::NoError || !member.flush())
        return false;
    from.close();
    from.remove();
    return true;
}

qint64 totalCount(Connection &db)
{
    qint64 total = 0;
    for (const QString &t : DbArchive::tables())
        total += db.queryInt(DbArchive::countStatement(t));
    return total;
}

// A table flushed into its staging copy: its rows counted against those sent, then the test hook asked.
Result tableStaged(Stager &stager, const QString &t, qint64 done, const FailHook &fail)
{
    const qint64 staged = stager.count(t);
    if (staged != done)
        return fault(Error::CountMismatch, t, QString::number(staged) + QStringLiteral(" of ") + QString::number(done));
    if (fail && fail(Step::TableStaged, t))
        return fault(Error::Stopped, t);
    return Result();
}

// Every table staged: they are swapped in together.
Result swapStaged(Stager &stager, qint64 records, const Progress &progress, const FailHook &fail)
{
    if (fail && fail(Step::BeforeSwap, QString()))
        return fault(Error::Stopped);
    if (!stager.swap())
        return fault(Error::Server, QString(), stager.error());
    if (progress.finished)
        progress.finished();
    Result r;
    r.records = records;
    return r;
}

// One table's work run through the caller's step: the work's own failure, else Stopped when the step did not
// run it or stopped the run.
template <class F> Result tableStep(const Progress &progress, int table, F &&body)
{
    Result r;
    bool ran = false;
    const std::function<bool()> work = [&] {
        ran = true;
        r = body();
        return r.ok();
    };
    const bool ok = progress.step ? progress.step(table, work) : work();
    if (!r.ok())
        return r;
    if (!ok || !ran)
        return fault(Error::Stopped, DbArchive::tables().value(table));
    return r;
}

} // namespace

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
                                        "text too long for its column", "row count differs", "write failed", "same database", "stopped"};
    QString s = QString::fromLatin1(names[static_cast<int>(error)]);
    if (!table.isEmpty())
        s += QStringLiteral(" in ") + table;
    if (line > 0)
        s += QStringLiteral(" line ") + QString::number(line);
    if (!detail.isEmpty())
        s += QStringLiteral(": ") + detail;
    return s;
}

DbArchive::Header headerOf(Connection &db)
{
    DbArchive::Header h;
    h.formatTag = DbArchive::formatTag();
    h.adminToken = db.queryString(QStringLiteral("select s1 from task_properties where objgr=1000 and objid=2"));
    h.dbUid = db.queryString(QStringLiteral("select s2 from task_properties where objgr=1000 and objid=0"));
    h.dbVersion = DbArchive::versionFromText(
        db.queryString(QStringLiteral("select s1 from task_properties where objgr=1000 and objid=1")));
    return h;
}

Result exportArchive(Connection &source, const QString &path, const Progress &progress)
{
    QTemporaryDir work;
    if (!work.isValid())
        return fault(Error::WriteFailed, QString(), QStringLiteral("no temporary folder"));
    const QString part = path + QStringLiteral(".part");
    QFile::remove(part);
    ZipArchive zip;
    if (!zip.open(part, ZipArchive::Create))
        return fault(Error::WriteFailed, QString(), zip.errorString());
    if (progress.total)
        progress.total(totalCount(source));
    const QStringList &tables = DbArchive::tables();
    qint64 written = 0;
    for (int i = 0; i < tables.size(); ++i) {
        const Result packed = tableStep(progress, i, [&]() -> Result {
            const QString &t = tables[i];
            if (progress.tableStart)
                progress.tableStart(i, source.queryInt(DbArchive::countStatement(t)));
            TableReader reader(source, t);
            if (!reader.ok())
                return fault(Error::Server, t, reader.error());
            const QByteArray head = "insert into " + t.toUtf8() + " (" + reader.names().join(u',').toUtf8() + ") VALUES ";
            // The rows go to a file of their own as they come; the member is its count line and those rows.
            const QString rowsFile = work.filePath(DbArchive::memberName(t) + QStringLiteral(".rows"));
            QFile out(rowsFile);
            if (!out.open(QIODevice::WriteOnly))
                return fault(Error::WriteFailed, t, out.errorString());
            QByteArray body;
            body.reserve(kWriteBytes + (1 << 16));
            bool writeFailed = false;
            qint64 rows = 0;
            bool done = false;
            while (!done) {
                const bool ok = reader.next(
                    [&](const QByteArray &tuple) {
                        body.append(head);
                        body.append(tuple);
                        body.append("\r\n");
                        ++rows;
                        if (body.size() < kWriteBytes)
                            return true;
                        writeFailed = out.write(body) != body.size();
                        body.clear();
                        return !writeFailed;
                    },
                    done);
                if (writeFailed)
                    return fault(Error::WriteFailed, t, out.errorString());
                if (!ok)
                    return fault(Error::Server, t, reader.error());
                if (progress.rows)
                    progress.rows(i, rows);
            }
            if (out.write(body) != body.size() || !out.flush())
                return fault(Error::WriteFailed, t, out.errorString());
            out.close();
            body = QByteArray();
            if (progress.packing)
                progress.packing(i);
            const QString file = work.filePath(DbArchive::memberName(t));
            if (!writeMemberFile(file, rows, rowsFile))
                return fault(Error::WriteFailed, t, QStringLiteral("cannot write ") + file);
            if (!zip.addFile(DbArchive::memberName(t), file, kPackLevel))
                return fault(Error::WriteFailed, t, zip.errorString());
            written += rows;
            return Result();
        });
        if (!packed.ok())
            return packed;
    }
    if (progress.finished)
        progress.finished();
    DbArchive::Header h = headerOf(source);
    h.recordCount = written;
    if (!zip.add(DbArchive::headerMember(), DbArchive::headerText(h)))
        return fault(Error::WriteFailed, DbArchive::headerMember(), zip.errorString());
    if (!zip.close()) {
        QFile::remove(part);
        return fault(Error::WriteFailed, QString(), zip.errorString());
    }
    // The archive holds the users' password hashes: for its owner only.
    QFile::setPermissions(part, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(part);
        return fault(Error::WriteFailed, QString(), QStringLiteral("cannot rename the new file"));
    }
    Result r;
    r.records = written;
    return r;
}

namespace {

// One member unpacked and split into its statements, which point into its text.
struct MemberText {
    bool read = false, split = false;
    QString error;
    QByteArray utf8;
    qint64 rows = 0;
    std::vector<DbArchive::Statement> statements;
};

MemberText readMember(const ZipArchive &zip, const QString &member)
{
    MemberText m;
    QByteArray raw;
    if (!zip.read(member, raw)) {
        m.error = zip.errorString();
        return m;
    }
    m.read = true;
    m.utf8 = DbArchive::memberUtf8(raw);
    raw = QByteArray();
    m.split = DbArchive::splitMember(m.utf8, m.rows, m.statements, true);
    return m;
}

// The members unpacked and split in order on a thread of their own, ahead of their staging, while less than
// kAheadBytes of text waits (and always the next one).
class MemberQueue {
public:
    MemberQueue(const ZipArchive &zip, const QStringList &members)
        : m_thread([this, &zip, members] { run(zip, members); })
    {
    }
    ~MemberQueue()
    {
        {
            std::lock_guard<std::mutex> l(m_mutex);
            m_stop = true;
        }
        m_cv.notify_all();
        m_thread.join();
    }
    MemberText take()
    {
        std::unique_lock<std::mutex> l(m_mutex);
        m_cv.wait(l, [this] { return !m_ready.empty(); });
        MemberText m = std::move(m_ready.front());
        m_ready.pop_front();
        m_bytes -= m.utf8.size();
        m_cv.notify_all();
        return m;
    }

private:
    void run(const ZipArchive &zip, const QStringList &members)
    {
        for (const QString &member : members) {
            {
                std::unique_lock<std::mutex> l(m_mutex);
                m_cv.wait(l, [this] { return m_stop || m_ready.empty() || m_bytes < kAheadBytes; });
                if (m_stop)
                    return;
            }
            MemberText m = readMember(zip, member);
            const bool read = m.read;
            {
                std::lock_guard<std::mutex> l(m_mutex);
                m_bytes += m.utf8.size();
                m_ready.push_back(std::move(m));
            }
            m_cv.notify_all();
            if (!read)
                return;
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<MemberText> m_ready;
    qsizetype m_bytes = 0;
    bool m_stop = false;
    std::thread m_thread; // last: it starts once the rest is there
};


// How a large member went by one load.
enum class LoadEnd {
    Loaded,         // every row in the staging copy, still locked
    ColumnsChanged, // the column list changed partway: the rows are to go by statements
    Failed,         // the fault in failure
};

// The rows of a large member of one column list into the staging copy, by one LOAD DATA over c. rows is told
// the rows sent at every kFetchRows; its false stops the load (Stopped).
LoadEnd loadMember(Connection &c, Stager &stager, const QString &folder, const QString &t, const MemberText &text,
                   const QSet<QString> &known, const std::function<bool(qint64)> &rows, Result &failure)
{
    const QString member = DbArchive::memberName(t);
    if (!stager.prepare(t, true, text.rows, true)) {
        failure = fault(Error::Server, t, stager.error());
        return LoadEnd::Failed;
    }
    DbArchive::RowParser parser(t, known);
    DbArchive::RowValues row;
    PipeLoad load;
    qint64 done = 0;
    for (const DbArchive::Statement &st : text.statements) {
        row.clear();
        if (parser.parse(st.text, row) != DbArchive::RowError::None) {
            failure = fault(Error::BadStatement, member, QString(), st.line);
            return LoadEnd::Failed;
        }
        if (done == 0 && !load.start(c, folder, t, parser.columns())) {
            failure = fault(Error::Server, t, load.error());
            return LoadEnd::Failed;
        }
        if (done > 0 && parser.columnsChanged()) {
            load.end();
            return LoadEnd::ColumnsChanged;
        }
        if (!load.add(row)) {
            load.finish();
            failure = fault(Error::Server, t, load.error());
            return LoadEnd::Failed;
        }
        if (++done % kFetchRows == 0 && rows && !rows(done)) {
            failure = fault(Error::Stopped, t);
            return LoadEnd::Failed;
        }
    }
    if (!load.finish()) {
        failure = fault(Error::Server, t, load.error());
        return LoadEnd::Failed;
    }
    return LoadEnd::Loaded;
}

// The checks of a member as read that come before its rows: false with the fault.
bool memberReadable(const QString &t, const MemberText &text, Result &failure)
{
    const QString member = DbArchive::memberName(t);
    if (!text.read)
        failure = fault(Error::MissingMember, member, text.error);
    else if (!text.split)
        failure = fault(Error::BadStatement, member, QString(), 1);
    else if (text.rows > 0 && qint64(text.statements.size()) != text.rows)
        failure = fault(Error::Truncated, member,
                        QString::number(text.statements.size()) + QStringLiteral(" of ") + QString::number(text.rows));
    else
        return true;
    return false;
}

// A readable member into the staging copy of its table over c: a large member of one column list by one load
// from the file folder (when there is one), else, or at a second column list, row statement by row statement.
// rows is told the rows sent at every kFetchRows (its false stops the run); done: the rows staged.
Result stageMember(Connection &c, Stager &stager, const QString &folder, const QString &t, const MemberText &text,
                   const std::function<bool(qint64)> &rows, qint64 &done)
{
    const QString member = DbArchive::memberName(t);
    const qint64 n = text.rows;
    done = 0;
    QSet<QString> known;
    if (!stager.columns(t, known))
        return fault(Error::Server, t, stager.error());
    bool loaded = false;
    if (!folder.isEmpty() && Stager::worthStripping(n)) {
        Result failure;
        switch (loadMember(c, stager, folder, t, text, known, rows, failure)) {
        case LoadEnd::Loaded:
            loaded = true;
            done = n;
            break;
        case LoadEnd::ColumnsChanged:
            if (!stager.unlock())
                return fault(Error::Server, t, stager.error());
            break;
        case LoadEnd::Failed:
            return failure;
        }
    }
    if (!loaded && !stager.prepare(t, true, n))
        return fault(Error::Server, t, stager.error());
    DbArchive::RowParser parser(t, known);
    DbArchive::RowValues row;
    for (size_t k = 0; !loaded && k < text.statements.size(); ++k) {
        const DbArchive::Statement &st = text.statements[k];
        row.clear();
        if (parser.parse(st.text, row) != DbArchive::RowError::None)
            return fault(Error::BadStatement, member, QString(), st.line);
        if (parser.columnsChanged() || done == 0) {
            if (!stager.flush() || !stager.beginValues(t, parser.columns()))
                return fault(Error::Server, t, stager.error());
        }
        if (!stager.addValues(row))
            return fault(Error::Server, t, stager.error());
        if (++done % kFetchRows == 0 && rows && !rows(done))
            return fault(Error::Stopped, t);
    }
    if (!stager.finish(t))
        return fault(Error::Server, t, stager.error());
    return Result();
}

// The CPU time of the calling thread, in seconds.
double threadCpu()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// A trace line "import <table> <what>" when VANTREL_TRACE is set.
void traceTable(const QString &t, const char *what)
{
    if (StartTimes::enabled())
        StartTimes::mark((QByteArrayLiteral("import ") + t.toUtf8() + ' ' + what).constData());
}

int g_importLanes = -1;

// The members read, and the large ones loaded, side by side: each of a few threads takes the next member in
// table order from a handle of its own on the archive and loads a large one into its staging copy over a
// connection of its own; any other member (and one whose column list changes) is handed over as read, for the
// import to stage over the target's connection. The import takes the tables in order and reports their
// progress itself. A staging copy loaded here is the import's once taken, dropped here otherwise.
class SideLoads {
public:
    // order: the tables in the order they are taken up.
    SideLoads(Connection &target, const QString &path, const QString &folder, std::vector<int> order, int threads)
        : m_target(target), m_path(path), m_folder(folder), m_order(std::move(order)),
          m_slots(size_t(DbArchive::tables().size()))
    {
        for (int k = 0; k < threads; ++k)
            m_threads.emplace_back([this] { run(); });
    }
    ~SideLoads() { end(); }

    // Stops the loads not yet done, waits for every thread and drops the staging copies not taken.
    void end()
    {
        {
            std::lock_guard<std::mutex> l(m_mutex);
            m_stop = true;
        }
        m_cv.notify_all();
        for (std::thread &t : m_threads)
            t.join();
        m_threads.clear();
        QStringList names;
        for (const QString &t : m_untaken)
            names << ident(stageName(t));
        if (!names.isEmpty())
            m_target.exec(QStringLiteral("DROP TABLE IF EXISTS ") + names.join(u','));
        m_untaken.clear();
    }

    // The member of table i as read, when it is not staged here (it cannot be read, or no connection
    // opened); else, once its row count is known, rowCount is told it, rows every kFetchRows rows sent, and the
    // staging's end: its fault, or a staging copy of done rows that is the caller's from here on (staged).
    Result follow(int i, MemberText &text, bool &staged, qint64 &done, const std::function<void(qint64)> &rowCount,
                  const std::function<void(qint64)> &rows)
    {
        Slot &s = m_slots[size_t(i)];
        staged = false;
        std::unique_lock<std::mutex> l(m_mutex);
        m_cv.wait(l, [&] { return s.announced || s.finished; });
        if (s.announced) {
            const qint64 n = s.rows;
            l.unlock();
            rowCount(n);
            l.lock();
            qint64 told = 0;
            for (;;) {
                m_cv.wait(l, [&] { return s.finished || s.done >= told + kFetchRows; });
                const qint64 done = s.done;
                const bool finished = s.finished;
                l.unlock();
                for (; told + kFetchRows <= done; told += kFetchRows)
                    rows(told + kFetchRows);
                l.lock();
                if (finished)
                    break;
            }
        }
        if (s.staged) {
            m_untaken.removeAll(DbArchive::tables()[i]);
            staged = true;
            done = s.done;
            return s.result;
        }
        text = std::move(s.text);
        return s.result;
    }

private:
    struct Slot {
        bool announced = false; // staging here, rows known
        bool finished = false;
        bool staged = false;
        qint64 rows = 0, done = 0;
        Result result;
        MemberText text;
    };

    void run()
    {
        ZipArchive zip;
        const bool opened = zip.open(m_path, ZipArchive::ReadOnly);
        Connection c;
        bool tried = false;
        const QStringList &tables = DbArchive::tables();
        for (;;) {
            const size_t next = size_t(m_next.fetch_add(1));
            if (next >= m_order.size() || stopped())
                return;
            const int i = m_order[next];
            const QString &t = tables[i];
            Slot &s = m_slots[size_t(i)];
            traceTable(t, "read begun");
            MemberText text;
            if (opened)
                text = readMember(zip, DbArchive::memberName(t));
            else
                text.error = zip.errorString();
            traceTable(t, "read");
            Result failure;
            if (memberReadable(t, text, failure) && !tried) {
                tried = true;
                c.open(m_target.params(), true);
            }
            if (!failure.ok() || !c.isOpen()) {
                publish(s, [&] { s.text = std::move(text); });
                continue;
            }
            publish(s, [&] {
                s.announced = true;
                s.rows = text.rows;
                s.finished = false;
            });
            Result r;
            bool staged = false;
            double laneCpu = 0;
            const bool timed = StartTimes::enabled();
            if (timed)
                c.call([&] { laneCpu = threadCpu(); });
            const double ownCpu = timed ? threadCpu() : 0;
            qint64 done = 0;
            {
                Stager stager(c);
                const auto rows = [&](qint64 sent) {
                    publish(s, [&] { s.done = sent; });
                    return !stopped();
                };
                r = stageMember(c, stager, m_folder, t, text, rows, done);
                traceTable(t, "filled");
                // Written out here, so that the flush before the swap finds little to write.
                if (r.ok() && !c.exec(QStringLiteral("FLUSH TABLES ") + ident(stageName(t))))
                    r = fault(Error::Server, t, c.lastError());
                if (r.ok()) {
                    stager.release(t);
                    staged = true;
                    std::lock_guard<std::mutex> l(m_mutex);
                    m_untaken << t;
                }
            } // a staging copy not staged whole is dropped here, before the end is told
            text = MemberText();
            if (timed) {
                double after = 0;
                c.call([&] { after = threadCpu(); });
                const QByteArray cpu = " cpu parse " + QByteArray::number(threadCpu() - ownCpu, 'f', 2) + " server " +
                                       QByteArray::number(after - laneCpu, 'f', 2);
                traceTable(t, ((staged ? "staged" : "not staged") + cpu).constData());
            }
            publish(s, [&] {
                s.finished = true;
                s.result = r;
                s.staged = staged;
                s.done = done;
            });
        }
    }
    template <class F> void publish(Slot &s, F &&change)
    {
        {
            std::lock_guard<std::mutex> l(m_mutex);
            change();
            if (!s.announced)
                s.finished = true;
        }
        m_cv.notify_all();
    }
    bool stopped()
    {
        std::lock_guard<std::mutex> l(m_mutex);
        return m_stop;
    }

    Connection &m_target;
    const QString m_path, m_folder;
    const std::vector<int> m_order;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<Slot> m_slots;
    QStringList m_untaken;
    std::atomic<int> m_next{0};
    bool m_stop = false;
    std::vector<std::thread> m_threads; // last: they start once the rest is there
};
} // namespace

bool readHeader(const QString &path, DbArchive::Header &header)
{
    if (!QFileInfo(path).isFile())
        return false;
    ZipArchive zip;
    QByteArray bytes;
    if (!zip.open(path, ZipArchive::ReadOnly) || !zip.read(DbArchive::headerMember(), bytes, 1 << 20))
        return false;
    return DbArchive::parseHeader(bytes, header);
}

Result importArchive(Connection &target, const QString &path,
                     const std::function<bool(const DbArchive::Header &)> &accept, const Progress &progress,
                     const FailHook &fail)
{
    if (!QFileInfo(path).isFile())
        return fault(Error::NoFile);
    ZipArchive zip;
    if (!zip.open(path, ZipArchive::ReadOnly))
        return fault(Error::NotArchive, QString(), zip.errorString());
    DbArchive::Header header;
    QByteArray bytes;
    if (!zip.read(DbArchive::headerMember(), bytes, 1 << 20) || !DbArchive::parseHeader(bytes, header))
        return fault(Error::NotArchive, DbArchive::headerMember());
    if (accept && !accept(header))
        return fault(Error::Refused);
    if (progress.total)
        progress.total(header.recordCount);
    traceTable(QString(), "begun");
    const QStringList &tables = DbArchive::tables();
    Stager stager(target);
    const QString loadFolder = PipeLoad::folderOf(target);
    // Into an embedded server the members are read and staged side by side; otherwise they are read ahead in
    // order on one thread and staged here, and only that thread reads the archive from here on. Three side
    // connections were seen as quick as four (the largest member's load is the longest), with less work lost to
    // their contention in the server.
    const int lanes = loadFolder.isEmpty() ? 0
                      : g_importLanes >= 0 ? g_importLanes
                                           : std::clamp(int(std::thread::hardware_concurrency()) / 2, 1, 3);
    std::unique_ptr<MemberQueue> queue;
    std::unique_ptr<SideLoads> side;
    if (lanes > 0) {
        // The largest members first, so that the longest load starts at once and the others share the rest.
        std::vector<int> order(size_t(tables.size()));
        std::vector<qint64> sizes;
        for (int i = 0; i < tables.size(); ++i) {
            order[size_t(i)] = i;
            sizes.push_back(zip.size(DbArchive::memberName(tables[i])));
        }
        std::stable_sort(order.begin(), order.end(), [&](int x, int y) { return sizes[size_t(x)] > sizes[size_t(y)]; });
        side = std::make_unique<SideLoads>(target, path, loadFolder, std::move(order), lanes);
    } else {
        QStringList members;
        for (const QString &t : tables)
            members << DbArchive::memberName(t);
        queue = std::make_unique<MemberQueue>(zip, members);
    }
    qint64 records = 0;
    for (int i = 0; i < tables.size(); ++i) {
        const Result unpacked = tableStep(progress, i, [&]() -> Result {
            const QString &t = tables[i];
            const auto rowsSent = [&](qint64 done) {
                if (progress.rows)
                    progress.rows(i, done);
                return true;
            };
            // The staging copy filled: its rows counted and taken into the run.
            const auto staged = [&](qint64 done) {
                if (progress.rows)
                    progress.rows(i, done);
                if (Result f = tableStaged(stager, t, done, fail); !f.ok())
                    return f;
                records += done;
                return Result();
            };
            if (progress.packing)
                progress.packing(i);
            MemberText text;
            if (side) {
                // A member staged beside this thread: its row count told once known, its rows as they go in.
                bool taken = false;
                qint64 done = 0;
                const Result r = side->follow(
                    i, text, taken, done,
                    [&](qint64 n) {
                        if (progress.tableStart)
                            progress.tableStart(i, n);
                    },
                    rowsSent);
                if (!r.ok())
                    return r;
                if (taken) {
                    stager.adopt(t);
                    traceTable(t, "taken");
                    return staged(done);
                }
            } else {
                text = queue->take();
            }
            if (progress.tableStart && text.read && text.split)
                progress.tableStart(i, text.rows);
            Result failure;
            if (!memberReadable(t, text, failure))
                return failure;
            qint64 done = 0;
            if (Result r = stageMember(target, stager, loadFolder, t, text, rowsSent, done); !r.ok())
                return r;
            text = MemberText();
            traceTable(t, "staged here");
            return staged(done);
        });
        if (!unpacked.ok())
            return unpacked;
    }
    // The side connections go before the swap.
    side.reset();
    traceTable(QString(), "swap begun");
    const Result swapped = swapStaged(stager, records, progress, fail);
    traceTable(QString(), "swapped");
    return swapped;
}

void setImportLanes(int lanes) { g_importLanes = lanes; }

bool sameDatabase(Connection &a, Connection &b)
{
    static const QString id = QStringLiteral("select concat(@@hostname,'|',@@port,'|',@@datadir,'|',ifnull(database(),''))");
    bool okA = false, okB = false;
    const QString ia = a.queryString(id, &okA);
    const QString ib = b.queryString(id, &okB);
    // A connection that cannot say counts as the same: nothing is overwritten on a guess.
    return !okA || !okB || ia == ib;
}

namespace {

// Fills the staging copy of one table from the source's rows and checks it. expected: the source's count.
Result stageRows(Stager &stager, Connection &source, int index, const QString &t, const QSet<QString> &known,
                 const Progress &progress, const FailHook &fail, qint64 &done)
{
    TableReader reader(source, t);
    if (!reader.ok())
        return fault(Error::Server, t, reader.error());
    for (const QString &c : reader.names())
        if (!known.contains(c.toLower()))
            return fault(Error::Server, t, QStringLiteral("no column ") + c + QStringLiteral(" in the target"));
    stager.begin(t, reader.names());
    done = 0;
    bool finished = false;
    while (!finished) {
        // The batch is sent between two chunks: the source's result is read on the same thread.
        std::vector<QByteArray> chunk;
        if (!reader.next(
                [&](const QByteArray &tuple) {
                    chunk.push_back(tuple);
                    return true;
                },
                finished))
            return fault(Error::Server, t, reader.error());
        for (const QByteArray &tuple : chunk)
            if (!stager.add(tuple))
                return fault(Error::Server, t, stager.error());
        done += qint64(chunk.size());
        if (progress.rows)
            progress.rows(index, done);
    }
    if (!stager.finish(t))
        return fault(Error::Server, t, stager.error());
    return tableStaged(stager, t, done, fail);
}

// The same on the server itself, when source and target are databases of one server: one INSERT ... SELECT
// from the source's table, the rows never passing the client. False in ran when the target's session may not
// read the source (the caller then copies the rows through the client).
Result stageOnServer(Stager &stager, Connection &source, Connection &target, int index, const QString &t,
                     const QSet<QString> &known, qint64 expected, const Progress &progress, const FailHook &fail,
                     qint64 &done, bool &ran)
{
    ran = false;
    QStringList names, extras;
    if (!source.queryColumn(QStringLiteral("SHOW COLUMNS FROM ") + ident(t), names) || names.isEmpty() ||
        !source.queryColumn(QStringLiteral("SHOW COLUMNS FROM ") + ident(t), extras, 5) || extras.size() != names.size())
        return fault(Error::Server, t, source.lastError());
    QStringList cols;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString &c = names[i];
        // A generated column is computed by the target itself: a value given for it is refused.
        if (extras[i].contains(QLatin1String("GENERATED"), Qt::CaseInsensitive))
            continue;
        if (!known.contains(c.toLower()))
            return fault(Error::Server, t, QStringLiteral("no column ") + c + QStringLiteral(" in the target"));
        cols << ident(c);
    }
    const QString list = cols.join(u',');
    const QString from = ident(source.params().database) + u'.' + ident(t);
    if (!stager.lockReading(t, from))
        return stager.locked() ? Result() : fault(Error::Server, t, stager.error());
    ran = true;
    if (!target.exec(QStringLiteral("INSERT INTO ") + ident(stageName(t)) + QStringLiteral(" (") + list +
                     QStringLiteral(") SELECT ") + list + QStringLiteral(" FROM ") + from))
        return fault(Error::Server, t, target.lastError());
    done = std::max<qint64>(0, expected);
    if (progress.rows)
        progress.rows(index, done);
    if (!stager.finish(t))
        return fault(Error::Server, t, stager.error());
    return tableStaged(stager, t, done, fail);
}

// Whether two open connections reach one server.
bool sameServer(Connection &a, Connection &b)
{
    static const QString id = QStringLiteral("select concat(@@hostname,'|',@@port,'|',@@datadir)");
    bool okA = false, okB = false;
    const QString ia = a.queryString(id, &okA), ib = b.queryString(id, &okB);
    return okA && okB && ia == ib && !a.params().database.isEmpty();
}

} // namespace

Result copyDatabase(Connection &source, Connection &target, const Progress &progress, const FailHook &fail)
{
    if (sameDatabase(source, target))
        return fault(Error::SameDatabase);
    if (progress.total)
        progress.total(totalCount(source));
    bool onServer = sameServer(source, target);
    Stager stager(target);
    const QStringList &tables = DbArchive::tables();
    qint64 records = 0;
    for (int i = 0; i < tables.size(); ++i) {
        const Result copied = tableStep(progress, i, [&]() -> Result {
            const QString &t = tables[i];
            const qint64 expected = source.queryInt(DbArchive::countStatement(t));
            if (progress.tableStart)
                progress.tableStart(i, expected);
            QSet<QString> known;
            // A copy on the server is one statement into the empty staging copy, which keeps its keys.
            if (!stager.columns(t, known) || !stager.prepare(t, true, expected, onServer))
                return fault(Error::Server, t, stager.error());
            qint64 done = 0;
            bool ran = false;
            if (onServer) {
                if (Result f = stageOnServer(stager, source, target, i, t, known, expected, progress, fail, done, ran);
                    !f.ok())
                    return f;
                // The source refused to the target's session: the rows go through the client from here on, into a
                // staging copy made for them.
                onServer = ran;
                if (!ran && (!stager.unlock() || !stager.prepare(t, true, expected)))
                    return fault(Error::Server, t, stager.error());
            }
            if (!ran)
                if (Result f = stageRows(stager, source, i, t, known, progress, fail, done); !f.ok())
                    return f;
            records += done;
            return Result();
        });
        if (!copied.ok())
            return copied;
    }
    return swapStaged(stager, records, progress, fail);
}

struct TableCopy::Impl {
    explicit Impl(Connection &c) : target(c), stager(c) {}
    Connection &target;
    Stager stager;
    QStringList tables, own;
    std::vector<QSet<QString>> known;
    qint64 records = 0;
};

TableCopy::TableCopy(Connection &target) : d(std::make_unique<Impl>(target)) {}
TableCopy::~TableCopy() = default;

QString TableCopy::stagingName(const QString &table) { return stageName(table); }

Result TableCopy::prepare(const QStringList &tables, const QStringList &own)
{
    d->tables = tables;
    d->own = own;
    d->known.assign(size_t(tables.size()), {});
    for (int i = 0; i < tables.size(); ++i)
        if (!d->stager.columns(tables[i], d->known[size_t(i)]) || !d->stager.prepare(tables[i], false))
            return fault(Error::Server, tables[i], d->stager.error());
    for (const QString &t : own)
        if (!d->stager.prepare(t, false))
            return fault(Error::Server, t, d->stager.error());
    return Result();
}

Result TableCopy::fill(Connection &source, const Progress &progress, const FailHook &fail)
{
    if (progress.total) {
        qint64 total = 0;
        for (const QString &t : d->tables)
            total += source.queryInt(DbArchive::countStatement(t));
        progress.total(total);
    }
    d->records = 0;
    for (int i = 0; i < d->tables.size(); ++i) {
        const QString &t = d->tables[i];
        const qint64 expected = source.queryInt(DbArchive::countStatement(t));
        if (progress.tableStart)
            progress.tableStart(i, expected);
        if (Stager::worthStripping(expected) && !d->stager.stripKeys(t))
            return fault(Error::Server, t, d->stager.error());
        qint64 done = 0;
        if (Result f = stageRows(d->stager, source, i, t, d->known[size_t(i)], progress, fail, done); !f.ok())
            return f;
        d->records += done;
    }
    // The target's own tables: a copy of their rows, which the caller may then change.
    for (const QString &t : d->own)
        if (!d->target.exec(QStringLiteral("INSERT INTO ") + ident(stageName(t)) + QStringLiteral(" SELECT * FROM ") +
                            ident(t)))
            return fault(Error::Server, t, d->target.lastError());
    return Result();
}

Result TableCopy::swap(const Progress &progress, const FailHook &fail)
{
    return swapStaged(d->stager, d->records, progress, fail);
}

bool isValidNewName(const QString &typed)
{
    if (typed.isEmpty())
        return false;
    for (QChar c : typed)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            return false;
    return true;
}

QString newDatabaseName(const QString &typed)
{
    static const QString stem = QStringLiteral("vantrel");
    // A name typed with the stem already gets it once.
    if (typed.startsWith(stem) && typed.size() > stem.size())
        return typed;
    return stem + typed;
}

CreateResult createDatabase(Connection &server, const QString &typed, const QString &packageFolder,
                            const Progress &progress, const CreateSteps &steps)
{
    CreateResult r;
    if (!isValidNewName(typed)) {
        r.error = CreateError::BadName;
        return r;
    }
    r.dbName = newDatabaseName(typed);
    QStringList names;
    if (!server.queryColumn(QStringLiteral("SHOW DATABASES"), names) || names.isEmpty()) {
        r.error = CreateError::NoServer;
        r.detail = server.lastError();
        return r;
    }
    for (const QString &n : names)
        if (n.compare(r.dbName, Qt::CaseInsensitive) == 0) {
            r.error = CreateError::Exists;
            return r;
        }
    // Without IF NOT EXISTS: a database that appeared meanwhile makes the statement fail.
    if (!server.exec(QStringLiteral("CREATE DATABASE ") + ident(r.dbName) +
                     QStringLiteral(" DEFAULT CHARACTER SET utf8mb4"))) {
        r.error = CreateError::Exists;
        r.detail = server.lastError();
        return r;
    }
    auto dropNew = [&] { server.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + ident(r.dbName)); };
    Params p = server.params();
    p.database = r.dbName;
    Connection db;
    ZipArchive tsf;
    QByteArray script;
    if (!db.open(p)) {
        r.error = CreateError::Package;
        r.detail = db.lastError();
        dropNew();
        return r;
    }
    const std::function<bool()> tables = [&] {
        if (!tsf.open(packageFolder + QStringLiteral("db.tsf"), ZipArchive::ReadOnly) ||
            !tsf.read(QStringLiteral("db.sql"), script)) {
            r.detail = QStringLiteral("db.tsf: ") + tsf.errorString();
            return false;
        }
        for (const QString &st : NewDatabase::schemaStatements(script))
            if (!db.exec(st)) {
                r.detail = db.lastError();
                return false;
            }
        return true;
    };
    if (!(steps.tables ? steps.tables(tables) : tables())) {
        r.error = CreateError::Package;
        db.close();
        dropNew();
        return r;
    }
    const QString archive = packageFolder + QStringLiteral("db.dbz");
    r.import = steps.import ? steps.import(db, archive) : importArchive(db, archive, {}, progress);
    db.close();
    if (!r.import.ok()) {
        r.error = CreateError::Import;
        dropNew();
    }
    return r;
}

bool dropDatabase(Connection &server, const QString &dbName, Connection *current, QString *error)
{
    auto refuse = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!dbName.startsWith(QLatin1String("vantrel")) || !SqlText::isIdentifier(dbName))
        return refuse(QStringLiteral("not a database of the program: ") + dbName);
    if (current) {
        Params p = server.params();
        p.database = dbName;
        Connection probe;
        if (probe.open(p) && sameDatabase(probe, *current))
            return refuse(QStringLiteral("the current database"));
    }
    if (!server.exec(QStringLiteral("DROP DATABASE ") + ident(dbName)))
        return refuse(server.lastError());
    return true;
}

} // namespace DbTransfer
