#pragma once
// The staging engine of the database transfer: the staging copies of a connection's tables, filled in
// statements of many rows and swapped in together, and the steps every transfer shares.
// Inside the database transfer only: not for other callers.
#include "DbTransfer.h"
#include "PreparedInsert.h"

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
inline QString stageName(const QString &t) { return t + QLatin1String(TableCheck::kNewSuffix); }
inline QString oldName(const QString &t) { return t + QLatin1String(TableCheck::kOldSuffix); }
inline QString ident(const QString &t) { return SqlText::identifier(t); }

// "insert into <staging copy of table> (<cols>) values ".
inline QByteArray stageInsertHead(const QString &table, const QStringList &cols)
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

inline Result fault(Error e, const QString &table = QString(), const QString &detail = QString(), int line = 0)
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
inline bool keylessPlan(const QString &definition, KeylessPlan &plan)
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
inline QString definitionBody(const QString &definition)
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
    explicit Stager(PrivateConnection &c) : m_c(c), m_sent(std::make_shared<Sent>()), m_prepared(std::make_shared<PreparedInsert>()) {}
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
        // Into the embedded server a table keeps its keys and its log: putting them back is a rebuild of the
        // table in place, and such a rebuild killed midway was seen to leave a log the engine's recovery refuses.
        if (m_c.params().host.isEmpty())
            return true;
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
    // Into the embedded server a large staging copy is filled with its keys that may hold a value twice turned
    // off (the unique ones are kept as each row goes in), and finish builds them in one sort of each. Neither
    // rebuilds the table nor turns its log off; the first row still goes in alone.
    bool disableKeys(const QString &table)
    {
        if (!m_c.exec(QStringLiteral("ALTER TABLE ") + ident(stageName(table)) + QStringLiteral(" DISABLE KEYS")))
            return false;
        m_disabled.insert(table);
        return true;
    }
    // After the last row of the table: every row in, the lock let go, the keys and the log back.
    bool finish(const QString &table)
    {
        if (!flush() || !closeStatements() || !unlock())
            return false;
        if (m_disabled.remove(table) &&
            !m_c.exec(QStringLiteral("ALTER TABLE ") + ident(stageName(table)) + QStringLiteral(" ENABLE KEYS")))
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
        if (!m_prepared->empty()) {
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
        if (!settledOpen())
            return false;
        auto run = [c = &m_c, sent = m_sent, sql = std::move(sql)] {
            if (!c->execHere(sql, &sent->error))
                sent->ok = false;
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
        if (!settledOpen())
            return false;
        auto run = [c = &m_c, sent = m_sent, prepared = m_prepared, batch = std::move(m_values)] {
            if (!prepared->run(*c, batch.rows, batch.cells, batch.bytes.constData(), sent->error))
                sent->ok = false;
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
    // Whether the statement before has ended and the connection is open; false, with the fault, when not.
    bool settledOpen()
    {
        if (!settle())
            return false;
        if (!m_c.isOpen()) {
            m_fault = QStringLiteral("no connection");
            return false;
        }
        return true;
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

    PrivateConnection &m_c;
    QStringList m_staged;
    QHash<QString, KeylessPlan> m_plans;
    QSet<QString> m_disabled; // staged with their keys that are not unique turned off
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
    // The prepared statements of the current column list; used on the connection's thread.
    std::shared_ptr<PreparedInsert> m_prepared;
    bool m_inFlight = false;
    QString m_fault;
};


// The member file: the row count on its first line, then the rows file, which is removed.
inline bool writeMemberFile(const QString &file, qint64 rows, const QString &rowsFile)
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

inline qint64 totalCount(PrivateConnection &db)
{
    qint64 total = 0;
    for (const QString &t : DbArchive::tables())
        total += db.queryInt(DbArchive::countStatement(t));
    return total;
}

// A table flushed into its staging copy: its rows counted against those sent, then the test hook asked.
inline Result tableStaged(Stager &stager, const QString &t, qint64 done, const FailHook &fail)
{
    const qint64 staged = stager.count(t);
    if (staged != done)
        return fault(Error::CountMismatch, t, QString::number(staged) + QStringLiteral(" of ") + QString::number(done));
    if (fail && fail(Step::TableStaged, t))
        return fault(Error::Stopped, t);
    return Result();
}

// Every table staged: they are swapped in together.
inline Result swapStaged(Stager &stager, qint64 records, const Progress &progress, const FailHook &fail)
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

} // namespace DbTransfer::detail
