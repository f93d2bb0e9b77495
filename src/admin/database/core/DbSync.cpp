#include "DbSync.h"

#include "DbArchive.h"
#include "DbThread.h"
#include "SqlText.h"
#include "SyncJournal.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <cstring>

namespace DbSync {

namespace {

using Connection = PrivateConnection;

constexpr int kSegment = 6;
constexpr int kMaxSegment = 99999;
constexpr int kFolderPathMax = 240; // 40 levels
constexpr int kObjectPathMax = 180; // 30 levels
constexpr int kFetchRows = 2000;
constexpr int kProgressEvery = 256;
// From this many rows on, a table copied back between two databases of the embedded server is copied there.
constexpr qint64 kCopiedOnServerRows = 10000;

QStringList split(const char *list) { return QString::fromLatin1(list).split(u','); }

const QStringList &folderColumns()
{
    static const QStringList c = split("OBJGR,TFID,TFPATH,TFTYPEID,TFNAME,TFCOMMENT,TFFILTER,TFPROTECTED,TFEXPANDED,"
                                       "TFLASTMODIFYED,TFDELETED,TFLEVEL,tfworkcalendar,tfstatusid");
    return c;
}

const QStringList &objectColumns()
{
    static const QStringList c =
        split("OBJGR,TFID,TSKID,TSKPATH,TSKTFPATH,TSKTYPEID,TSKPRIORITYID,TSKSTATUSID,TSKNAME,TSKCOMMENT,TSKRESULTID,"
              "TSKRESULT,TSKNEXTACTIONID,TSKNEXTACTION,TSKPDATEB,TSKPTIMEB,TSKFDATEB,TSKFTIMEB,TSKPDATEE,TSKPTIMEE,"
              "TSKFDATEE,TSKFTIMEE,TSKPDURATION,TSKFDURATION,TSKPCOST,TSKFCOST,TSKPROTECTED,TSKHASCHILDREN,"
              "TSKEXPANDED,TSKLASTMODIFYED,TSKDELETED,TSKLEVEL,TSKROOTPATH,tsklmuid,tskpdurunitsid,tskfdurunitsid,"
              "tskpdurunitsmul,tskfdurunitsmul");
    return c;
}

// Positions the tree merges set themselves.
constexpr int kFolderPath = 2, kFolderDeleted = 10, kFolderLevel = 11;
constexpr int kObjTfid = 1, kObjPath = 3, kObjTfPath = 4, kObjDeleted = 30, kObjLevel = 31, kObjRootPath = 32;
// Columns that tell a user or an alarm apart when two copies hold one key.
const std::vector<int> &identityColumns(const QString &table)
{
    static const std::vector<int> users{3};             // ULOGIN
    static const std::vector<int> alarms{5, 6, 7, 10};  // TAEVENT, TADATE, TATIME, TAMSG
    static const std::vector<int> none;
    if (table == QLatin1String("task_users"))
        return users;
    if (table == QLatin1String("task_alarms"))
        return alarms;
    return none;
}

QString ident(const QString &name) { return SqlText::identifier(name); }

struct Columns {
    QStringList names;
    std::vector<bool> quoted;
};

struct Cells {
    std::vector<QByteArray> v;
    std::vector<bool> null;
    const QByteArray &operator[](int i) const { return v[size_t(i)]; }
};

// A select read a chunk of rows at a time (mysql_use_result): the slave's rows are never all on the client.
class Reader {
public:
    Reader(Connection &c, const QString &sql) : m_rows(c, sql)
    {
        m_cols.names = m_rows.names();
        m_cols.quoted = m_rows.quoted();
    }
    bool ok() const { return m_rows.ok(); }
    QString error() const { return m_rows.error(); }
    const Columns &columns() const { return m_cols; }
    // The next chunk; an empty one at the end. False when the read failed.
    // The rows of the chunk before are written over in place: a cell's buffer is used again unless a copy of
    // it is still held.
    bool next(std::vector<Cells> &rows)
    {
        const size_t n = m_cols.quoted.size();
        size_t count = 0;
        m_rows.next(kFetchRows, [&](const RowRead::Row &r) {
            if (count == rows.size())
                rows.emplace_back();
            Cells &c = rows[count++];
            c.v.resize(n);
            c.null.resize(n);
            for (unsigned i = 0; i < n; ++i) {
                c.null[i] = r.null(i);
                QByteArray &v = c.v[i];
                if (c.null[i]) {
                    v = QByteArray();
                    continue;
                }
                const qsizetype length = qsizetype(r.lengths[i]);
                v.resize(length);
                if (length)
                    std::memcpy(v.data(), r.cells[i], size_t(length));
            }
            return true;
        });
        rows.resize(count);
        return ok();
    }

private:
    RowStream m_rows;
    Columns m_cols;
};

// Every row of a select; false when it failed.
bool readAll(Connection &c, const QString &sql, std::vector<Cells> &rows, QString &error)
{
    Reader r(c, sql);
    rows.clear();
    std::vector<Cells> chunk;
    do {
        if (!r.next(chunk)) {
            error = r.error();
            return false;
        }
        for (Cells &x : chunk)
            rows.push_back(std::move(x));
    } while (!chunk.empty());
    if (!r.ok()) {
        error = r.error();
        return false;
    }
    return true;
}

QByteArray literal(const Cells &row, int i, const Columns &cols)
{
    QByteArray out;
    DbArchive::appendValue(out, row[i].constData(), static_cast<unsigned long>(row[i].size()), row.null[size_t(i)],
                           cols.quoted[size_t(i)]);
    return out;
}

QByteArray quotedText(const QString &s)
{
    const QByteArray b = s.toUtf8();
    QByteArray out("'");
    DbArchive::appendEscaped(out, b.constData(), b.size());
    out.append('\'');
    return out;
}

QByteArray joinKey(const Cells &row, int from, int count)
{
    QByteArray k;
    for (int i = from; i < from + count; ++i) {
        if (i > from)
            k.append('\x1f');
        k.append(row[i]);
    }
    return k;
}

// A stamp of the program's form: yyyymmddhhmmss.
bool stampForm(const QByteArray &s)
{
    if (s.size() != 14)
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}
// Stamps of the program's form compare as times (byte by byte); one of any other form is older than every
// stamp of the form, as a missing one is.
bool older(const QByteArray &a, const QByteArray &b)
{
    const bool fa = stampForm(a), fb = stampForm(b);
    if (fa != fb)
        return fb;
    return a < b;
}

struct MasterRow {
    QByteArray stamp;
    QByteArray path;   // trees
    QByteArray counter; // plain entries with a counter
    QByteArray identity;
    bool deleted = false;
};

// LOCK TABLES ... WRITE on a connection; UNLOCK TABLES on every way out.
class Lock {
public:
    explicit Lock(Connection &c) : m_c(c) {}
    ~Lock() { release(); }
    // qualified: tables of another database of the server, named with it.
    bool take(const QStringList &tables, int waitSeconds, const QStringList &qualified = {})
    {
        QStringList names, parts;
        for (const QString &t : tables)
            names << ident(t);
        names << qualified;
        for (const QString &n : std::as_const(names))
            parts << n + QStringLiteral(" WRITE");
        m_c.exec(QStringLiteral("SET SESSION lock_wait_timeout=") + QString::number(waitSeconds));
        // What was written to the tables before the run goes to disk and the tables are closed, so that a kill
        // during the run meets only the run's own writes, never a table still open with older ones. A server
        // that refuses (no RELOAD right) is a network one, which the end of this process does not stop.
        m_c.exec(QStringLiteral("FLUSH TABLES ") + names.join(u','));
        m_held = m_c.exec(QStringLiteral("LOCK TABLES ") + parts.join(u','));
        return m_held;
    }
    void release()
    {
        if (m_held)
            m_c.exec(QStringLiteral("UNLOCK TABLES"));
        m_held = false;
    }

private:
    Connection &m_c;
    bool m_held = false;
};

struct Merge {
    Connection &master, &slave;
    const Progress &progress;
    const Hooks &hooks;
    QByteArray base; // the stamp of the last run of both copies; empty when not known
    QStringList settingsColumns;
    Counters n;
    Result result;
    // A limited run: the rows the user may write; back: the merge of phase 2, into the slave.
    const UserLimits *limits = nullptr;
    bool back = false;

    // Whether a limited run may write the row; a refused row is counted in the result and left as it is.
    bool allowed(const MergeEntry &e, const Cells &row, bool isNew, const QByteArray &parentTfid = QByteArray())
    {
        if (!limits)
            return true;
        if (aheadOfRun(row.null[size_t(e.stampPos)] ? QByteArray() : row[e.stampPos])) {
            ++result.refusedRows[e.table];
            ++result.refusedStamps;
            return false;
        }
        if (limits->mayWrite(e.table, e.columns, row.v, isNew, parentTfid))
            return true;
        ++result.refusedRows[e.table];
        return false;
    }
    // A row of a limited run stamped later than the run itself: it would win every later run.
    bool aheadOfRun(const QByteArray &stamp) const { return limits && stampForm(stamp) && older(runStamp, stamp); }
    // A run's check before its first write: every step as in the run, no statement written.
    bool dryRun = false;
    // The journal of the run's writes is kept beside the master's tables (from the run's record on).
    bool journaled = false;
    // The new folders placed so far, by group: tfid -> the master path (a check's folders, never written, are
    // known to its object steps so).
    QHash<int, QHash<QByteArray, QByteArray>> placedFolders;
    QHash<int, QSet<QByteArray>> placedDeleted; // of those, the ones placed under a deleted folder
    // The primary keys of the journaled tables, for an undo under the locks.
    SyncJournal::Keys keys;

    bool changedSinceBase(const QByteArray &stamp) const { return base.isEmpty() || base < stamp; }
    // A row of the slave that the master lacks, stamped no later than the last run: the master had it then (the
    // run made the slave its copy) and removed it since, as a pack removes deleted rows. The delete is kept: the
    // row is not written, and counted.
    bool removedFromMaster(const QByteArray &stamp)
    {
        if (keepAllDeletes) {
            ++result.keptDeletes;
            return true;
        }
        if (base.isEmpty() || changedSinceBase(stamp))
            return false;
        ++result.keptDeletes;
        return true;
    }
    // The folders (by group) and objects (group, folder and id) of the slave the run left so: what lies in them
    // is left too.
    QHash<int, QSet<QByteArray>> goneFolders;
    // The record of the last run was lost and the administrator chose to keep the master's deletes: every row
    // of the slave that the master lacks is left out.
    bool keepAllDeletes = false;
    QSet<QByteArray> goneObjects;

    bool fail(Error e, const QString &table, const QString &detail)
    {
        result.error = e;
        result.table = table;
        result.detail = detail;
        return false;
    }

    bool write(const QString &table, const QByteArray &sql)
    {
        if (dryRun) {
            planned('w', table, sql);
            return true;
        }
        if (hooks.writeFails && hooks.writeFails(table))
            return fail(Error::Stopped, table, QStringLiteral("write stopped"));
        if (!master.execBytes(sql))
            return fail(Error::Server, table, master.lastError());
        return true;
    }

    // The journal's copy of a row before the write that replaces it, or of a row an insert adds.
    bool keepOld(const QString &table, const QByteArray &condition)
    {
        if (dryRun)
            planned('o', table, condition);
        if (dryRun || !journaled || master.execBytes(SyncJournal::keepOld(table, condition)))
            return true;
        return fail(Error::Server, table, master.lastError());
    }
    bool keepNew(const QString &table, const QByteArray &insert)
    {
        if (dryRun)
            planned('n', table, insert);
        if (dryRun || !journaled || master.execBytes(SyncJournal::keepNew(table, insert)))
            return true;
        return fail(Error::Server, table, master.lastError());
    }
    // The write of an insert, its copy kept first.
    bool insert(const QString &table, const QByteArray &sql) { return keepNew(table, sql) && write(table, sql); }

    void tableStart(int entry, qint64 rows)
    {
        n.entry = back ? copyIndex(mergeList()[size_t(entry)].table) : entry;
        n.tableRows = rows;
        n.tableDone = n.tableUpdated = n.tableAdded = 0;
        if (progress.tableStart)
            progress.tableStart(n);
    }
    void rowDone()
    {
        ++n.tableDone;
        ++n.done;
        if (progress.rows && (n.tableDone % kProgressEvery == 0 || n.tableDone == n.tableRows))
            progress.rows(n);
    }
    void updated()
    {
        ++n.tableUpdated;
        ++n.updated;
    }
    void added()
    {
        ++n.tableAdded;
        ++n.added;
    }

    static QByteArray insertSql(const QString &table, const Columns &cols, const std::vector<QByteArray> &values)
    {
        QByteArray sql = "insert into " + table.toUtf8() + " (" + cols.names.join(u',').toUtf8() + ") VALUES (";
        for (size_t i = 0; i < values.size(); ++i) {
            if (i)
                sql.append(',');
            sql.append(values[i]);
        }
        sql.append(')');
        return sql;
    }
    // One UPDATE of every column but the key and those in keep. The key of every merged table is its primary
    // key: named, the row is found by it at once, where the server would weigh every other key of the table
    // first (that costs more than the write itself).
    static QByteArray updateSql(const QString &table, const Columns &cols, const std::vector<QByteArray> &values,
                                int keyCount, const QByteArray &keyCondition, const QSet<int> &keep = {})
    {
        QByteArray sql = "update " + table.toUtf8() + " force index (primary) set ";
        bool first = true;
        for (int i = keyCount; i < cols.names.size(); ++i) {
            if (keep.contains(i))
                continue;
            if (!first)
                sql.append(',');
            first = false;
            sql.append(cols.names[i].toUtf8() + '=' + values[size_t(i)]);
        }
        sql.append(" where " + keyCondition);
        return sql;
    }
    static QByteArray keyCondition(const Columns &cols, const std::vector<QByteArray> &values, int keyCount)
    {
        QByteArray c;
        for (int i = 0; i < keyCount; ++i) {
            if (i)
                c.append(" and ");
            c.append(cols.names[i].toUtf8() + '=' + values[size_t(i)]);
        }
        return c;
    }
    static std::vector<QByteArray> literals(const Cells &row, const Columns &cols)
    {
        std::vector<QByteArray> out;
        out.reserve(row.v.size());
        for (int i = 0; i < int(row.v.size()); ++i)
            out.push_back(literal(row, i, cols));
        return out;
    }
    static QByteArray identityOf(const Cells &row, const std::vector<int> &positions)
    {
        QByteArray k;
        for (int p : positions) {
            k.append(row.null[size_t(p)] ? QByteArray("\x01N") : row[p]);
            k.append('\x1f');
        }
        return k;
    }

    // The users both copies hold under one number with different logins, both changed since the last run.
    bool checkUsers()
    {
        const MergeEntry &e = mergeList().front();
        const QString sql = QStringLiteral("select ") + e.columns.join(u',') + QStringLiteral(" from task_users");
        std::vector<Cells> m, s;
        QString error;
        if (!readAll(master, sql, m, error) || !readAll(slave, sql, s, error))
            return fail(Error::Server, e.table, error);
        QHash<QByteArray, const Cells *> byKey;
        for (const Cells &r : m)
            byKey.insert(joinKey(r, 0, e.keyCount), &r);
        for (const Cells &r : s) {
            const Cells *o = byKey.value(joinKey(r, 0, e.keyCount));
            if (o && changedSinceBase((*o)[e.stampPos]) && changedSinceBase(r[e.stampPos]) &&
                identityOf(*o, identityColumns(e.table)) != identityOf(r, identityColumns(e.table)))
                result.userConflicts << QString::fromUtf8(r[1]) + QStringLiteral(": ") + QString::fromUtf8((*o)[3]) +
                                            QStringLiteral(" / ") + QString::fromUtf8(r[3]);
        }
        if (!result.userConflicts.isEmpty())
            return fail(Error::UserConflict, e.table, result.userConflicts.join(QStringLiteral(", ")));
        return true;
    }

    bool mergePlain(int entry, const MergeEntry &e)
    {
        const std::vector<int> &idCols = identityColumns(e.table);
        // The master's side, read whole before the table's first write.
        QStringList mcols = e.columns.mid(0, e.keyCount);
        mcols << e.columns[e.stampPos];
        const int mCounter = e.counterPos >= 0 ? int(mcols.size()) : -1;
        if (e.counterPos >= 0)
            mcols << e.columns[e.counterPos] << e.columns[e.deletedPos];
        const int mIdentity = int(mcols.size());
        for (int p : idCols)
            mcols << e.columns[p];
        std::vector<Cells> mrows;
        QString error;
        if (!readAll(master, QStringLiteral("select ") + mcols.join(u',') + QStringLiteral(" from ") + e.table, mrows,
                     error))
            return fail(Error::Server, e.table, error);
        QHash<QByteArray, MasterRow> masterRows;
        QHash<QByteArray, qint64> highest; // the counter's group -> its highest live value
        for (const Cells &r : mrows) {
            MasterRow m;
            m.stamp = r.null[size_t(e.keyCount)] ? QByteArray() : r[e.keyCount];
            if (mCounter >= 0) {
                m.counter = r[mCounter];
                m.deleted = r[mCounter + 1].toLongLong() != 0;
                if (!m.deleted) {
                    const QByteArray g = joinKey(r, 0, e.groupKeyCount);
                    highest[g] = std::max(highest.value(g, -1), r[mCounter].toLongLong());
                }
            }
            for (int i = 0; i < int(idCols.size()); ++i) {
                m.identity.append(r.null[size_t(mIdentity + i)] ? QByteArray("\x01N") : r[mIdentity + i]);
                m.identity.append('\x1f');
            }
            masterRows.insert(joinKey(r, 0, e.keyCount), m);
        }
        mrows.clear();

        tableStart(entry, slave.queryInt(DbArchive::countStatement(e.table)));
        Reader reader(slave, QStringLiteral("select ") + e.columns.join(u',') + QStringLiteral(" from ") + e.table +
                                 QStringLiteral(" order by ") + e.sortOrder);
        if (!reader.ok())
            return fail(Error::Server, e.table, reader.error());
        const Columns &cols = reader.columns();
        std::vector<Cells> chunk;
        while (reader.next(chunk) && !chunk.empty()) {
            for (const Cells &row : chunk) {
                const QByteArray key = joinKey(row, 0, e.keyCount);
                const QByteArray stamp = row.null[size_t(e.stampPos)] ? QByteArray() : row[e.stampPos];
                auto it = masterRows.constFind(key);
                bool asNew = it == masterRows.constEnd();
                bool replace = false;
                if (!asNew) {
                    const MasterRow &m = *it;
                    // Without the record of a last run nothing tells an edit from a second alarm: newer wins.
                    if (!idCols.empty() && !base.isEmpty() && changedSinceBase(m.stamp) && changedSinceBase(stamp) &&
                        m.identity != identityOf(row, idCols)) {
                        // Made in both copies under one number: the slave's is kept as a row of its own.
                        asNew = true;
                        result.alarmConflicts << QString::fromUtf8(key).replace(u'\x1f', u'/');
                    } else {
                        // A master row without a stamp is older than any stamped slave row.
                        replace = older(m.stamp, stamp);
                    }
                }
                if (it == masterRows.constEnd() && removedFromMaster(stamp)) {
                    rowDone();
                    continue;
                }
                if ((asNew || replace) && !allowed(e, row, asNew)) {
                    rowDone();
                    continue;
                }
                std::vector<QByteArray> values;
                if (asNew || replace)
                    values = literals(row, cols);
                if (replace) {
                    updated();
                    QSet<int> keep;
                    if (e.counterPos >= 0)
                        keep.insert(e.counterPos); // a changed row keeps its place in the master's order
                    const QByteArray condition = keyCondition(cols, values, e.keyCount);
                    if (!keepOld(e.table, condition) ||
                        !write(e.table, updateSql(e.table, cols, values, e.keyCount, condition, keep)))
                        return false;
                } else if (asNew) {
                    added();
                    QByteArray newKey = key;
                    if (e.counterPos >= 0) {
                        const QByteArray g = joinKey(row, 0, e.groupKeyCount);
                        qint64 next = highest.value(g, -1) + 1;
                        // The counter may be part of the key: never a number a row of the master holds.
                        auto keyWith = [&](qint64 v) {
                            Cells probe = row;
                            probe.v[size_t(e.counterPos)] = QByteArray::number(v);
                            return joinKey(probe, 0, e.keyCount);
                        };
                        if (e.counterPos < e.keyCount)
                            while (masterRows.contains(keyWith(next)))
                                ++next;
                        values[size_t(e.counterPos)] = QByteArray::number(next);
                        highest[g] = std::max(highest.value(g, -1), next);
                        if (e.counterPos < e.keyCount)
                            newKey = keyWith(next);
                    }
                    // A new user's settings first: a run cut off between the two leaves no user without them.
                    if (e.table == QLatin1String("task_users") && !addUserSettings(row[1]))
                        return false;
                    if (!insert(e.table, insertSql(e.table, cols, values)))
                        return false;
                    MasterRow m;
                    m.stamp = stamp;
                    masterRows.insert(newKey, m);
                }
                rowDone();
            }
        }
        if (!reader.ok())
            return fail(Error::Server, e.table, reader.error());
        return true;
    }

    // The default view settings of every object group for a new user, his code written in as a value (the
    // default rows themselves are not changed).
    bool addUserSettings(const QByteArray &uid)
    {
        const QByteArray code = QByteArray("0000" + uid).right(4);
        QStringList targets, values;
        for (const QString &c : settingsColumns) {
            targets << ident(c);
            values << (c.compare(QLatin1String("userid"), Qt::CaseInsensitive) == 0
                           ? QString::fromLatin1(quotedText(QString::fromLatin1(code)))
                           : ident(c));
        }
        const QString settings = QStringLiteral("task_settings");
        return keepOld(settings, "userid=" + quotedText(QString::fromLatin1(code))) &&
               insert(settings, ("insert ignore into task_settings (" + targets.join(u',') + ") select " +
                                 values.join(u',') + " from task_settings_default order by objgr")
                                    .toUtf8());
    }

    // A row of the master's tree: under its key, and its number as the highest child of its parent so far
    // (parents keyed by prefix and path).
    static void addMasterRow(QHash<QByteArray, MasterRow> &rows, QHash<QByteArray, int> &highest, const QByteArray &key,
                             const QByteArray &prefix, const QByteArray &path, const QByteArray &stamp)
    {
        MasterRow m;
        m.path = path;
        m.stamp = stamp;
        rows.insert(key, m);
        if (path.size() >= kSegment) {
            const QByteArray parent = prefix + path.left(path.size() - kSegment);
            highest[parent] = std::max(highest.value(parent), lastSegment(QString::fromLatin1(path)));
        }
    }
    // A tree row the master has: replaced at the master's place when the slave's is newer. placed gives the
    // row's values at a master path.
    template <class Placed>
    bool mergeKnown(const MergeEntry &e, const Columns &cols, const Cells &row, MasterRow &m, const QByteArray &stamp,
                    Placed &&placed)
    {
        if (older(m.stamp, stamp) && allowed(e, row, false)) {
            updated();
            const std::vector<QByteArray> values = placed(m.path);
            const QByteArray condition = keyCondition(cols, values, e.keyCount);
            if (!keepOld(e.table, condition) ||
                !write(e.table, updateSql(e.table, cols, values, e.keyCount, condition)))
                return false;
            m.stamp = stamp;
        }
        rowDone();
        return true;
    }
    // A new tree row written at its fresh path, then known as the master's.
    template <class Placed>
    bool addPlaced(const MergeEntry &e, const Columns &cols, Placed &&placed, QHash<QByteArray, MasterRow> &rows,
                   const QByteArray &key, const QByteArray &path, const QByteArray &stamp)
    {
        if (!insert(e.table, insertSql(e.table, cols, placed(path))))
            return false;
        MasterRow m;
        m.path = path;
        m.stamp = stamp;
        rows.insert(key, m);
        rowDone();
        return true;
    }

    bool mergeFolders(int entry, const MergeEntry &e)
    {
        const QByteArray g = QByteArray::number(e.objgr);
        std::vector<Cells> mrows;
        QString error;
        if (!readAll(master,
                     QStringLiteral("select tfid,tfpath,tflastmodifyed,tfdeleted from task_folders where objgr=") +
                         QString::number(e.objgr),
                     mrows, error))
            return fail(Error::Server, e.table, error);
        QHash<QByteArray, MasterRow> masterRows; // tfid
        QHash<QByteArray, int> highest;          // parent path -> highest child number
        for (const Cells &r : mrows) {
            addMasterRow(masterRows, highest, r[0], QByteArray(), r[1], r[2]);
            masterRows[r[0]].deleted = r[3].toInt() != 0;
        }
        QSet<QByteArray> &gone = goneFolders[e.objgr];
        mrows.clear();
        tableStart(entry, slave.queryInt(QStringLiteral("select count(OBJGR) from task_folders where objgr=") +
                                         QString::number(e.objgr)));
        Reader reader(slave, QStringLiteral("select ") + e.columns.join(u',') + QStringLiteral(" from ") + e.table +
                                 QStringLiteral(" where objgr=") + QString::number(e.objgr) +
                                 QStringLiteral(" order by ") + e.sortOrder);
        if (!reader.ok())
            return fail(Error::Server, e.table, reader.error());
        const Columns &cols = reader.columns();
        QHash<QByteArray, QByteArray> slaveIdByPath; // the first slave folder at each path
        std::vector<Cells> chunk;
        while (reader.next(chunk) && !chunk.empty()) {
            for (const Cells &row : chunk) {
                const QByteArray tfid = row[1];
                const QByteArray path = row[kFolderPath];
                const QByteArray stamp = row.null[size_t(e.stampPos)] ? QByteArray() : row[e.stampPos];
                if (!slaveIdByPath.contains(path))
                    slaveIdByPath.insert(path, tfid);
                // A folder the master deleted, or under one, stays deleted whatever the slave did with it.
                bool keepDeleted = false;
                auto placed = [&](const QByteArray &masterPath) {
                    std::vector<QByteArray> values = literals(row, cols);
                    values[kFolderPath] = quotedText(QString::fromLatin1(masterPath));
                    values[kFolderLevel] = QByteArray::number(masterPath.size() / kSegment);
                    if (keepDeleted)
                        values[kFolderDeleted] = "1";
                    return values;
                };
                auto it = masterRows.find(tfid);
                if (it != masterRows.end()) {
                    keepDeleted = it->deleted;
                    if (!mergeKnown(e, cols, row, *it, stamp, placed))
                        return false;
                    continue;
                }
                const QByteArray parentId =
                    path.size() > kSegment ? slaveIdByPath.value(path.left(path.size() - kSegment)) : QByteArray();
                const bool underGone = !parentId.isEmpty() && gone.contains(parentId);
                if (underGone || removedFromMaster(stamp)) {
                    if (underGone)
                        ++result.keptDeletes;
                    gone.insert(tfid);
                    rowDone();
                    continue;
                }
                if (!allowed(e, row, true, parentId)) {
                    rowDone();
                    continue;
                }
                const auto parent = parentId.isEmpty() ? masterRows.end() : masterRows.find(parentId);
                // A deleted folder whose parent is gone has nothing to bring either.
                if ((parent == masterRows.end() || parent->path.isEmpty()) && row[kFolderDeleted] != "0") {
                    ++result.keptDeletes;
                    gone.insert(tfid);
                    rowDone();
                    continue;
                }
                added();
                if (parent == masterRows.end() || parent->path.isEmpty())
                    return fail(Error::Unplaced, e.table,
                                QStringLiteral("folder ") + QString::fromLatin1(g + '/' + tfid) +
                                    QStringLiteral(" at ") + QString::fromLatin1(path));
                const QByteArray parentPath = parent->path;
                keepDeleted = parent->deleted;
                const QString fresh = childPath(QString::fromLatin1(parentPath), highest.value(parentPath));
                if (fresh.isEmpty() || fresh.size() > kFolderPathMax)
                    return fail(Error::LevelFull, e.table, QStringLiteral("under ") + QString::fromLatin1(parentPath));
                if (!addPlaced(e, cols, placed, masterRows, tfid, fresh.toLatin1(), stamp))
                    return false;
                masterRows[tfid].deleted = keepDeleted;
                placedFolders[e.objgr].insert(tfid, fresh.toLatin1());
                if (keepDeleted)
                    placedDeleted[e.objgr].insert(tfid);
                highest[parentPath] = lastSegment(fresh);
            }
        }
        if (!reader.ok())
            return fail(Error::Server, e.table, reader.error());
        return true;
    }

    bool mergeObjects(int entry, const MergeEntry &e)
    {
        const QString g = QString::number(e.objgr);
        std::vector<Cells> rows;
        QString error;
        if (!readAll(master, QStringLiteral("select tfid,tfpath,tfdeleted from task_folders where objgr=") + g, rows,
                     error))
            return fail(Error::Server, e.table, error);
        QHash<QByteArray, QByteArray> folderPath;
        QSet<QByteArray> folderDeleted = placedDeleted.value(e.objgr);
        for (const Cells &r : rows) {
            folderPath.insert(r[0], r[1]);
            if (r[2].toInt() != 0)
                folderDeleted.insert(r[0]);
        }
        // The folders this run placed (written already, or only planned by a check).
        const QHash<QByteArray, QByteArray> planned = placedFolders.value(e.objgr);
        for (auto it = planned.cbegin(); it != planned.cend(); ++it)
            folderPath.insert(it.key(), it.value());
        const QSet<QByteArray> gone = goneFolders.value(e.objgr);
        if (!readAll(master, QStringLiteral("select tfid,tskid,tskpath,tsklastmodifyed from task_tasks where objgr=") + g,
                     rows, error))
            return fail(Error::Server, e.table, error);
        QHash<QByteArray, MasterRow> masterRows; // tfid + tskid
        QHash<QByteArray, int> highest;          // tfid + parent path -> highest child number
        for (const Cells &r : rows)
            addMasterRow(masterRows, highest, r[0] + '\x1f' + r[1], r[0] + '\x1f', r[2], r[3]);
        rows.clear();
        tableStart(entry, slave.queryInt(QStringLiteral("select count(OBJGR) from task_tasks where objgr=") + g));
        Reader reader(slave, QStringLiteral("select ") + e.columns.join(u',') + QStringLiteral(" from ") + e.table +
                                 QStringLiteral(" where objgr=") + g + QStringLiteral(" order by tfid,") + e.sortOrder);
        if (!reader.ok())
            return fail(Error::Server, e.table, reader.error());
        const Columns &cols = reader.columns();
        QByteArray currentFolder;
        QHash<QByteArray, QByteArray> slaveIdByPath; // of the current folder
        std::vector<Cells> chunk;
        while (reader.next(chunk) && !chunk.empty()) {
            for (const Cells &row : chunk) {
                const QByteArray tfid = row[kObjTfid];
                const QByteArray tskid = row[2];
                const QByteArray path = row[kObjPath];
                const QByteArray stamp = row.null[size_t(e.stampPos)] ? QByteArray() : row[e.stampPos];
                if (tfid != currentFolder) {
                    currentFolder = tfid;
                    slaveIdByPath.clear();
                }
                if (!slaveIdByPath.contains(path))
                    slaveIdByPath.insert(path, tskid);
                const QByteArray key = tfid + '\x1f' + tskid;
                auto it = masterRows.find(key);
                // The objects of a folder the run left for the master's delete go with it, and so do the ones the
                // master removed itself, wherever they lie.
                if (it == masterRows.end() && (gone.contains(tfid) || removedFromMaster(stamp))) {
                    if (gone.contains(tfid))
                        ++result.keptDeletes;
                    goneObjects.insert(g.toLatin1() + '\x1f' + key);
                    rowDone();
                    continue;
                }
                // A row the user may not write is left before its folder is looked for: the folder may be one
                // the run did not write either.
                // A new object only under an id of the program's form that no other folder of the group holds in
                // either copy: the card, the notes and the durations find an object by group and id.
                const bool twin = limits && it == masterRows.end() && limits->foreignObjectId(g.toInt(), tfid, tskid);
                const bool ahead = aheadOfRun(stamp);
                if (limits && (twin || ahead || !limits->mayWrite(e.table, e.columns, row.v, it == masterRows.end())) &&
                    (it == masterRows.end() || older(it->stamp, stamp))) {
                    ++result.refusedRows[e.table];
                    result.refusedIds += twin ? 1 : 0;
                    result.refusedStamps += ahead && !twin ? 1 : 0;
                    rowDone();
                    continue;
                }
                const auto folder = folderPath.constFind(tfid);
                // A deleted object whose folder is gone has nothing to bring (a folder deleted between a pack's
                // rebuild of the objects and of the folders goes one pack before its objects).
                if (folder == folderPath.constEnd() && it == masterRows.end() && row[kObjDeleted] != "0") {
                    ++result.keptDeletes;
                    goneObjects.insert(g.toLatin1() + '\x1f' + key);
                    rowDone();
                    continue;
                }
                if (folder == folderPath.constEnd())
                    return fail(Error::Unplaced, e.table,
                                QStringLiteral("object ") + g + u'/' + QString::fromLatin1(tskid) +
                                    QStringLiteral(" in the missing folder ") + QString::fromLatin1(tfid));
                // In a folder the master deleted, an object stays deleted, as that delete left the folder's objects.
                const bool keepDeleted = folderDeleted.contains(tfid);
                auto placed = [&](const QByteArray &masterPath) {
                    std::vector<QByteArray> values = literals(row, cols);
                    if (keepDeleted)
                        values[kObjDeleted] = "1";
                    values[kObjTfid] = quotedText(QString::fromLatin1(tfid));
                    values[kObjPath] = quotedText(QString::fromLatin1(masterPath));
                    values[kObjTfPath] = quotedText(QString::fromLatin1(*folder));
                    values[kObjLevel] = QByteArray::number(masterPath.size() / kSegment);
                    values[kObjRootPath] =
                        quotedText(u'.' + QString::fromLatin1(masterPath.left(masterPath.size() - kSegment)));
                    return values;
                };
                if (it != masterRows.end()) {
                    if (!mergeKnown(e, cols, row, *it, stamp, placed))
                        return false;
                    continue;
                }
                QByteArray parentPath;
                if (path.size() > kSegment) {
                    const QByteArray parentId = slaveIdByPath.value(path.left(path.size() - kSegment));
                    if (!parentId.isEmpty()) {
                        parentPath = masterRows.value(tfid + '\x1f' + parentId).path;
                        if (parentPath.isEmpty() && goneObjects.contains(g.toLatin1() + '\x1f' + tfid + '\x1f' + parentId)) {
                            ++result.keptDeletes;
                            goneObjects.insert(g.toLatin1() + '\x1f' + key);
                            rowDone();
                            continue;
                        }
                        if (parentPath.isEmpty())
                            return fail(Error::Unplaced, e.table,
                                        QStringLiteral("object ") + g + u'/' + QString::fromLatin1(tskid) +
                                            QStringLiteral(" at ") + QString::fromLatin1(path));
                    }
                }
                added();
                const QByteArray level = tfid + '\x1f' + parentPath;
                const QString fresh = childPath(QString::fromLatin1(parentPath), highest.value(level));
                if (fresh.isEmpty() || fresh.size() > kObjectPathMax)
                    return fail(Error::LevelFull, e.table,
                                QStringLiteral("folder ") + QString::fromLatin1(tfid) + QStringLiteral(" under ") +
                                    QString::fromLatin1(parentPath));
                if (!addPlaced(e, cols, placed, masterRows, key, fresh.toLatin1(), stamp))
                    return false;
                highest[level] = lastSegment(fresh);
            }
        }
        if (!reader.ok())
            return fail(Error::Server, e.table, reader.error());
        // The master's own live objects in folders deleted now (by the slave's newer delete) go with them, as a
        // folder's delete takes its objects. A limited run writes only the rows it merged.
        if (limits)
            return true;
        const QByteArray inDeleted = "objgr=" + g.toLatin1() +
                                     " and tskdeleted=0 and tfid in (select tfid from task_folders where objgr=" +
                                     g.toLatin1() + " and tfdeleted<>0)";
        return keepOld(e.table, inDeleted) && write(e.table, "update task_tasks set tskdeleted=1 where " + inDeleted);
    }

    // The rows of a phase, the tables left out not counted.
    qint64 countAll(Connection &c, int phase, const QStringList &leftOut)
    {
        qint64 total = 0;
        for (const QString &s : countStatements(phase)) {
            bool out = false;
            for (const QString &t : leftOut)
                out = out || s.endsWith(u' ' + t);
            if (!out)
                total += std::max<qint64>(0, c.queryInt(s));
        }
        return total;
    }
    // The run's own stamp: no row of a limited run is written stamped later.
    QByteArray runStamp;

    // The writes a check's step decided, in their order, each with the row it was decided at and the table's
    // counts then: the run's step writes them as they are instead of reading both copies again.
    struct PlannedWrite {
        char kind; // 'o': keepOld, 'n': keepNew, 'w': write
        QString table;
        QByteArray sql;
        qint64 row, tableUpdated, tableAdded;
    };
    struct Plan {
        qint64 tableRows = 0, tableDone = 0, tableUpdated = 0, tableAdded = 0;
        std::vector<PlannedWrite> writes;
        qint64 keptDeletes = 0, refusedIds = 0, refusedStamps = 0;
        QStringList alarmConflicts;
        QMap<QString, qint64> refusedRows;
    };
    Plan *plan = nullptr;
    qint64 planBytes = 0;
    // Beyond this the run's steps decide again rather than hold the plan.
    static constexpr qint64 kPlanBytesMax = qint64(256) << 20;
    void planned(char kind, const QString &table, const QByteArray &sql)
    {
        if (!plan)
            return;
        planBytes += sql.size() + qint64(sizeof(PlannedWrite));
        if (planBytes > kPlanBytesMax) {
            plan->writes.clear();
            plan = nullptr;
            return;
        }
        plan->writes.push_back({kind, table, sql, n.tableDone, n.tableUpdated, n.tableAdded});
    }
};

bool isStamp(const QString &s)
{
    static const QRegularExpression re(QStringLiteral("^[0-9]{14}$"));
    return re.match(s).hasMatch();
}

bool writeBase(Connection &c, const QString &stamp, const QString &table = QStringLiteral("task_properties"))
{
    // The stamp also in s3 of the run's record (its s1 and s2 are the run under way, s3 no step clears), so
    // that one row lost still leaves it known.
    const QString t = ident(table), v = QString::fromLatin1(quotedText(stamp));
    return c.exec(QStringLiteral("replace into ") + t + QStringLiteral(" (objgr,objid,s1,s2,s3) values (1000,") +
                  QString::number(kLastRunRecord) + u',' + v + QStringLiteral(",NULL,NULL)")) &&
           c.exec(QStringLiteral("insert into ") + t + QStringLiteral(" (objgr,objid,s1,s2,s3) values (1000,") +
                  QString::number(RecordIds::kSyncRun) + QStringLiteral(",NULL,NULL,") + v +
                  QStringLiteral(") on duplicate key update s3=") + v);
}

} // namespace

namespace {

// The newest stamp of the rows of the merged tables, no later than now (a row stamped ahead of the clock does not
// count); empty when there is none. ok false when a read failed.
QString newestStamp(Connection &c, bool &ok)
{
    ok = true;
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    QString newest;
    QSet<QString> read;
    for (const MergeEntry &e : mergeList()) {
        const QString column = e.columns.value(e.stampPos);
        if (column.isEmpty() || read.contains(e.table + u'.' + column))
            continue;
        read.insert(e.table + u'.' + column);
        const QString v = c.queryString(QStringLiteral("select max(") + ident(column) + QStringLiteral(") from ") +
                                            ident(e.table) + QStringLiteral(" where ") + ident(column) +
                                            QStringLiteral("<=") + QString::fromLatin1(quotedText(now)),
                                        &ok);
        if (!ok)
            return QString();
        if (isStamp(v) && v > newest)
            newest = v;
    }
    return newest;
}

} // namespace

bool recordCopy(Connection &master, Connection &copy)
{
    const LastRun base = readLastRun(master);
    if (!base.stamp.isEmpty() || base.lost)
        return true;
    // The copy is the master as its newest row stood.
    bool ok = false;
    const QString newest = newestStamp(master, ok);
    if (!ok)
        return false;
    if (newest.isEmpty())
        return true;
    return writeBase(master, newest) && writeBase(copy, newest);
}

LastRun readLastRun(Connection &c)
{
    LastRun r;
    QStringList record, kept, run;
    const QString of = QStringLiteral(" from task_properties where objgr=1000 and objid=");
    c.queryColumn(QStringLiteral("select s1") + of + QString::number(kLastRunRecord), record);
    c.queryColumn(QStringLiteral("select coalesce(s3,'')") + of + QString::number(RecordIds::kSyncRun), kept);
    if (!record.isEmpty() && isStamp(record.front()))
        r.stamp = record.front();
    else if (!kept.isEmpty() && isStamp(kept.front()))
        r.stamp = kept.front();
    else
        r.lost = !record.isEmpty();
    return r;
}

const std::vector<MergeEntry> &mergeList()
{
    static const std::vector<MergeEntry> list = [] {
        std::vector<MergeEntry> l;
        auto plain = [&](int caption, const char *table, const char *columns, const char *sort, int keys,
                         const char *types, int stamp, int counter = -1, int group = -1, int deleted = -1) {
            MergeEntry e;
            e.captionLine = caption;
            e.table = QString::fromLatin1(table);
            e.columns = split(columns);
            e.sortOrder = QString::fromLatin1(sort);
            e.keyCount = keys;
            e.keyTypes = QString::fromLatin1(types);
            e.stampPos = stamp;
            e.counterPos = counter;
            e.groupKeyCount = group;
            e.deletedPos = deleted;
            l.push_back(e);
        };
        plain(2375, "task_users", "GRID,UID,UNAME,ULOGIN,UPWD,ULASTMODIFYED,UDELETED", "grid,uid", 2, "ii", 5);
        plain(1612, "task_ulink", "OBJGR,TFID,TSKID,GRID,UID,ULLASTMODIFYED,ULDELETED", "objgr,tfid,tskid", 5, "issii",
              5);
        plain(2373, "task_types",
              "OBJGR,TYPEGROUP,TYPEID,TYPENAME,TYPEICONC,TYPEICONO,TYPEPROTECTED,TYPELASTMODIFYED,TYPEDELETED,"
              "TYPESORTORDER,pottypeid,typeexecpath,typevaltype,typevaldefaut,typevalerrmsg,typevalrowsrc,"
              "typevalformat,typevalflags,typevalrules,typedblkoef",
              "objgr,typegroup,typesortorder", 3, "iis", 7, 9, 2, 8);
        plain(1613, "task_tupermission", "OBJGR,TFID,TSKID,GRID,UID,BV,BC,BD,BE,BP,TULASTMODIFYED,TUDELETED",
              "objgr,tfid,tskid", 5, "issii", 10);
        plain(2367, "task_plink", "OBJGR,TFID,TSKID,POBJGR,PTFID,PTSKID,PLLASTMODIFYED,PLDELETED,plresultstatus",
              "objgr,tfid,tskid", 6, "ississ", 6);
        plain(2366, "task_notes", "OBJGR,TSKID,TSKNOTES,TSKNOTELASTMODIFYED,tsknotetext", "objgr", 2, "is", 3);
        plain(2365, "task_fupermission", "OBJGR,TFID,GRID,UID,BV,BC,BD,BE,BP,FULASTMODIFYED,FUDELETED", "objgr,tfid", 4,
              "isii", 9);
        plain(1614, "task_attributes",
              "OBJGR,TSKID,ATTRGROUP,ATTRID,attrname,ATTRTYPEID,ATTRLASTMODIFYED,ATTRDELETED,ATTRSORTORDER,attrcomment",
              "objgr,tskid,attrgroup,attrsortorder", 4, "isis", 6, 8, 3, 7);
        plain(2362, "task_alarms",
              "OBJGR,TSKID,GRID,UID,TAID,TAEVENT,TADATE,TATIME,TAACTION,TASTATUS,TAMSG,TALASTMODIFYED,TADELETED,taviewed",
              "objgr,tskid,taevent", 5, "isiii", 11, 4, 2, 12);
        static const int folderCaptions[] = {1615, 1616, 1617, 1618, 1619};
        static const int objectCaptions[] = {8, 18, 24, 32, 28};
        // The folder and the object entries, one per object group.
        auto tree = [&](Kind kind, const int *captions, const char *table, const QStringList &columns,
                        const char *sort, int keys, const char *types, int stamp) {
            for (int g = 0; g < 5; ++g) {
                MergeEntry e;
                e.captionLine = captions[g];
                e.table = QString::fromLatin1(table);
                e.kind = kind;
                e.objgr = g;
                e.columns = columns;
                e.sortOrder = QString::fromLatin1(sort);
                e.keyCount = keys;
                e.keyTypes = QString::fromLatin1(types);
                e.stampPos = stamp;
                l.push_back(e);
            }
        };
        tree(Kind::Folders, folderCaptions, "task_folders", folderColumns(), "objgr,tfpath", 2, "is", 9);
        tree(Kind::Objects, objectCaptions, "task_tasks", objectColumns(), "tskpath", 3, "iss", 29);
        return l;
    }();
    return list;
}

const std::vector<CopyEntry> &copyList()
{
    static const std::vector<CopyEntry> list = {
        {2375, QStringLiteral("task_users")},        {2370, QStringLiteral("task_settings_default")},
        {2374, QStringLiteral("task_ulink")},        {2373, QStringLiteral("task_types")},
        {2372, QStringLiteral("task_tupermission")}, {2367, QStringLiteral("task_plink")},
        {2366, QStringLiteral("task_notes")},        {2365, QStringLiteral("task_fupermission")},
        {2363, QStringLiteral("task_attributes")},   {2362, QStringLiteral("task_alarms")},
        {2364, QStringLiteral("task_folders")},      {2371, QStringLiteral("task_tasks")},
    };
    return list;
}

QStringList countStatements(int phase)
{
    QStringList s = {QStringLiteral("select count(grid) from task_users")};
    for (const char *t : {"task_ulink", "task_types", "task_tupermission", "task_plink", "task_notes",
                          "task_fupermission", "task_attributes", "task_alarms", "task_tasks", "task_folders"})
        s << QStringLiteral("select count(OBJGR) from ") + QLatin1String(t);
    if (phase == 2)
        s << QStringLiteral("select count(OBJGR) from task_settings_default");
    return s;
}

QString childPath(const QString &parentPath, int highest)
{
    if (highest < 0 || highest >= kMaxSegment)
        return QString();
    return parentPath + QStringLiteral("%1.").arg(highest + 1, 5, 10, QLatin1Char('0'));
}

int lastSegment(const QString &path)
{
    if (path.size() < kSegment || !path.endsWith(u'.'))
        return 0;
    return path.mid(path.size() - kSegment, 5).toInt();
}

QStringList masterLockTables()
{
    QStringList t;
    for (const CopyEntry &e : copyList())
        t << e.table;
    t << QStringLiteral("task_settings") << QStringLiteral("task_properties");
    return t;
}

QStringList slaveLockTables(const QStringList &copied)
{
    QStringList t;
    for (const QString &table : copied)
        t << table << DbTransfer::TableCopy::stagingName(table);
    t << QStringLiteral("task_properties") << DbTransfer::TableCopy::stagingName(QStringLiteral("task_properties"));
    // The tables left out stay locked too: nothing else writes the slave while it is being replaced.
    for (const CopyEntry &e : copyList())
        if (!copied.contains(e.table))
            t << e.table;
    return t;
}

int copyIndex(const QString &table)
{
    for (int i = 0; i < int(copyList().size()); ++i)
        if (copyList()[size_t(i)].table == table)
            return i;
    return 0;
}

int entryOf(Kind kind, int objgr)
{
    for (int i = 0; i < int(mergeList().size()); ++i)
        if (mergeList()[size_t(i)].kind == kind && mergeList()[size_t(i)].objgr == objgr)
            return i;
    return -1;
}

QString Result::describe() const
{
    static const char *const names[] = {"none",           "same database", "databases busy",
                                        "user conflict",  "server error",  "parent not found",
                                        "level full",     "copy back failed", "stopped",
                                        "record of the last run lost"};
    QString s = QString::fromLatin1(names[static_cast<int>(error)]);
    if (!table.isEmpty())
        s += QStringLiteral(" in ") + table;
    if (!detail.isEmpty())
        s += QStringLiteral(": ") + detail;
    return s;
}

struct Run::Impl {
    Impl(Connection &m, Connection &s, const QString &st, const Progress &p, const Hooks &h, const Options &o)
        : merge{m, s, progress, hooks, {}, {}, {}, {}, nullptr, false, false, false, {}, {}, {}, {}, {}}, stamp(st), progress(p), hooks(h), options(o), copy(s),
          masterLock(m), slaveLock(s)
    {
        merge.runStamp = st.toLatin1();
    }
    Merge merge;
    bool slaveTaken = false, slaveMarked = false;
    QString stamp;
    Progress progress;
    Hooks hooks;
    Options options;
    // Destroyed in reverse: the locks go before the staging copies are dropped.
    DbTransfer::TableCopy copy;
    Lock masterLock, slaveLock;
    QStringList copyTables;
    bool begun = false;
    bool journalMade = false;
    // The check's plans by entry, and what its folder steps left for the object steps; empty when the run's
    // steps read both copies again (a plan too large to keep, or steps taken out of their order).
    std::vector<Merge::Plan> plans;
    QHash<int, QSet<QByteArray>> checkGone, checkPlacedDeleted;
    QHash<int, QHash<QByteArray, QByteArray>> checkPlaced;
    int replayed = -1;
    // Every step of phase 1 run without writing, with the state the run has at its first write: a row that
    // cannot be placed, a full level or a failed read refuses the run before anything is written. The writes
    // each step decided are kept, and the run's steps then write them without deciding again.
    bool checkBeforeWrites()
    {
        static const Progress none;
        Merge check{merge.master, merge.slave, none, hooks, merge.base, merge.settingsColumns, {}, {}, merge.limits, false, false, false, {}, {}, {}, {}, {}};
        check.dryRun = true;
        check.runStamp = merge.runStamp;
        // The check decides as the run would: its writes are the ones the run's steps then make.
        check.keepAllDeletes = merge.keepAllDeletes;
        const QStringList leftOut = merge.result.leftOut;
        plans.assign(mergeList().size(), {});
        for (int i = 0; i < int(mergeList().size()); ++i) {
            const MergeEntry &e = mergeList()[size_t(i)];
            if (leftOut.contains(e.table))
                continue;
            Merge::Plan &plan = plans[size_t(i)];
            check.plan = check.planBytes <= Merge::kPlanBytesMax ? &plan : nullptr;
            const qint64 kept = check.result.keptDeletes, ids = check.result.refusedIds,
                         stamps = check.result.refusedStamps;
            const qsizetype alarms = check.result.alarmConflicts.size();
            const QMap<QString, qint64> refused = check.result.refusedRows;
            const bool ok = e.kind == Kind::Plain     ? check.mergePlain(i, e)
                            : e.kind == Kind::Folders ? check.mergeFolders(i, e)
                                                      : check.mergeObjects(i, e);
            if (!ok) {
                plans.clear();
                return merge.fail(check.result.error, check.result.table, check.result.detail);
            }
            plan.tableRows = check.n.tableRows;
            plan.tableDone = check.n.tableDone;
            plan.tableUpdated = check.n.tableUpdated;
            plan.tableAdded = check.n.tableAdded;
            plan.keptDeletes = check.result.keptDeletes - kept;
            plan.refusedIds = check.result.refusedIds - ids;
            plan.refusedStamps = check.result.refusedStamps - stamps;
            plan.alarmConflicts = check.result.alarmConflicts.mid(alarms);
            for (auto it = check.result.refusedRows.cbegin(); it != check.result.refusedRows.cend(); ++it)
                if (const qint64 more = it.value() - refused.value(it.key()); more > 0)
                    plan.refusedRows[it.key()] = more;
        }
        check.plan = nullptr;
        if (check.planBytes > Merge::kPlanBytesMax) {
            plans.clear();
            return true;
        }
        checkGone = std::move(check.goneFolders);
        checkPlaced = std::move(check.placedFolders);
        checkPlacedDeleted = std::move(check.placedDeleted);
        return true;
    }

    // The step of one entry: the check's plan written when the steps come in their order, else decided again.
    bool step(int entry, const MergeEntry &e)
    {
        bool inOrder = !plans.empty() && entry > replayed;
        for (int k = replayed + 1; inOrder && k < entry; ++k)
            inOrder = merge.result.leftOut.contains(mergeList()[size_t(k)].table);
        if (!inOrder) {
            plans.clear();
            return e.kind == Kind::Plain     ? merge.mergePlain(entry, e)
                   : e.kind == Kind::Folders ? merge.mergeFolders(entry, e)
                                             : merge.mergeObjects(entry, e);
        }
        replayed = entry;
        return replay(entry, e, plans[size_t(entry)]);
    }

    // The plan's writes with the progress and the counts the decided step gives.
    bool replay(int entry, const MergeEntry &e, const Merge::Plan &plan)
    {
        Counters &n = merge.n;
        merge.tableStart(entry, plan.tableRows);
        const qint64 start = n.done;
        qint64 reached = 0;
        // The next row at which the decided step tells the progress, after row t.
        auto nextPoint = [&](qint64 t) {
            qint64 next = (t / kProgressEvery + 1) * kProgressEvery;
            if (plan.tableRows > t && plan.tableRows < next)
                next = plan.tableRows;
            return next;
        };
        // The rows done up to row, telling the progress at each point the decided step tells it.
        auto reach = [&](qint64 row) {
            for (qint64 t = reached;;) {
                const qint64 next = nextPoint(t);
                if (next > row)
                    break;
                n.tableDone = t = next;
                n.done = start + t;
                if (progress.rows)
                    progress.rows(n);
            }
            reached = std::max(reached, row);
            n.tableDone = reached;
            n.done = start + reached;
        };
        auto countTo = [&](qint64 updated, qint64 added) {
            n.updated += updated - n.tableUpdated;
            n.added += added - n.tableAdded;
            n.tableUpdated = updated;
            n.tableAdded = added;
        };
        // The writes between two points of the progress go to the master's thread in one call, each as its
        // own statement in the plan's order: the progress is told between the calls, on the caller's thread.
        for (size_t i = 0; i < plan.writes.size();) {
            reach(plan.writes[i].row);
            const qint64 told = nextPoint(reached);
            bool ok = true;
            merge.master.call([&] {
                do {
                    const Merge::PlannedWrite &w = plan.writes[i];
                    reached = std::max(reached, w.row);
                    countTo(w.tableUpdated, w.tableAdded);
                    ok = w.kind == 'o'   ? merge.keepOld(w.table, w.sql)
                         : w.kind == 'n' ? merge.keepNew(w.table, w.sql)
                                         : merge.write(w.table, w.sql);
                    ++i;
                } while (ok && i < plan.writes.size() && plan.writes[i].row < told);
            });
            n.tableDone = reached;
            n.done = start + reached;
            if (!ok)
                return false;
        }
        reach(plan.tableDone);
        countTo(plan.tableUpdated, plan.tableAdded);
        merge.result.keptDeletes += plan.keptDeletes;
        merge.result.refusedIds += plan.refusedIds;
        merge.result.refusedStamps += plan.refusedStamps;
        merge.result.alarmConflicts += plan.alarmConflicts;
        for (auto it = plan.refusedRows.cbegin(); it != plan.refusedRows.cend(); ++it)
            merge.result.refusedRows[it.key()] += it.value();
        // What a step of the folders leaves for the group's objects, should those be decided again.
        if (e.kind == Kind::Folders) {
            merge.goneFolders[e.objgr] = checkGone.value(e.objgr);
            merge.placedFolders[e.objgr] = checkPlaced.value(e.objgr);
            merge.placedDeleted[e.objgr] = checkPlacedDeleted.value(e.objgr);
        }
        return true;
    }
};

Run::Run(Connection &master, Connection &slave, const QString &stamp, const Progress &progress, const Hooks &hooks,
         const Options &options)
    : d(std::make_unique<Impl>(master, slave, stamp, progress, hooks, options))
{
}

Run::~Run()
{
    // A run left before its merge was kept (its steps not all taken) is undone under its locks.
    Connection &master = d->merge.master, &slave = d->merge.slave;
    const bool made = d->journalMade, marked = d->slaveMarked, taken = d->slaveTaken;
    if (d->merge.journaled)
        SyncJournal::undo(master, d->merge.keys);
    d.reset();
    // Ended by its own steps: whole or undone, its staging copies gone with it.
    if (marked)
        SyncJournal::unmarkSlave(slave);
    if (taken)
        SyncJournal::releaseSlave(slave);
    // The journal goes once the record is gone; otherwise the repair at the next start needs it.
    if (made && !SyncJournal::open(master))
        SyncJournal::drop(master);
}

const Result &Run::result() const { return d->merge.result; }

QStringList Run::leftOut() const
{
    if (d->options.limits)
        return UserLimits::tablesLeftOut();
    if (!d->options.keepUsersAndRights)
        return {};
    return {QStringLiteral("task_users"), QStringLiteral("task_tupermission"), QStringLiteral("task_fupermission")};
}

bool Run::leavesOut(int entry) const { return leftOut().contains(mergeList()[size_t(entry)].table); }

bool Run::begin()
{
    Merge &run = d->merge;
    Connection &master = run.master, &slave = run.slave;
    run.result.leftOut = leftOut();
    run.limits = d->options.limits;
    if (DbTransfer::sameDatabase(master, slave))
        return run.fail(Error::SameDatabase, QString(), QString());
    // Nothing before the locks waits longer for another user's locks than the locks themselves do.
    master.exec(QStringLiteral("SET SESSION lock_wait_timeout=") + QString::number(d->hooks.lockWaitSeconds));
    // A run cut off earlier is made whole first, and the result tells how.
    const SyncJournal::CutRun earlier = SyncJournal::repair(master, d->hooks.lockWaitSeconds);
    if (earlier.failed)
        return run.fail(Error::Busy, QString(), master.lastError());
    if (earlier.found) {
        run.result.earlierRun = earlier.stamp;
        run.result.earlierSlave = earlier.slave;
        run.result.earlierCompleted = earlier.completed;
    }
    // Read and made before the locks: a locked session can neither list columns of other tables nor create tables.
    if (!master.queryColumn(QStringLiteral("SHOW COLUMNS FROM task_settings_default"), run.settingsColumns) ||
        run.settingsColumns.isEmpty())
        return run.fail(Error::Server, QStringLiteral("task_settings_default"), master.lastError());
    // A limited run merges both ways and copies nothing back: no staging copies.
    if (!run.limits) {
        for (const CopyEntry &e : copyList())
            if (!run.result.leftOut.contains(e.table))
                d->copyTables << e.table;
        // The slave's own task_properties is staged too, so that the record of the run comes in with the tables.
        if (const DbTransfer::Result p = d->copy.prepare(d->copyTables, {QStringLiteral("task_properties")}); !p.ok())
            return run.fail(Error::Server, p.table, p.detail);
    }
    QString error;
    if (!SyncJournal::readKeys(master, run.keys, error) || !SyncJournal::prepare(master, error))
        return run.fail(error.contains(QLatin1String("Lock wait timeout")) ? Error::Busy : Error::Server, QString(),
                        error);
    d->journalMade = true;
    // Two databases of the embedded server: the master's connection copies its large tables into the slave's
    // staging copies on the server, and holds those copies locked in place of the slave's connection.
    QStringList slaveTables = run.limits ? masterLockTables() : slaveLockTables(d->copyTables), onServer;
    if (!run.limits && master.params().host.isEmpty() && slave.params().host.isEmpty()) {
        QHash<QString, QStringList> keys;
        for (const QString &t : std::as_const(d->copyTables))
            if (run.keys.contains(t) && master.queryInt(DbArchive::countStatement(t)) >= kCopiedOnServerRows) {
                keys.insert(t, run.keys.value(t));
                onServer << d->copy.qualifiedStagingName(t);
                slaveTables.removeAll(DbTransfer::TableCopy::stagingName(t));
            }
        d->copy.setCopiedOnServer(keys);
    }
    if (!d->masterLock.take(masterLockTables() + SyncJournal::journalTables(), d->hooks.lockWaitSeconds, onServer))
        return run.fail(Error::Busy, QString(), master.lastError());
    if (!d->slaveLock.take(slaveTables, d->hooks.lockWaitSeconds))
        return run.fail(Error::Busy, QString(), slave.lastError());
    const LastRun baseMaster = readLastRun(master), baseSlave = readLastRun(slave);
    if (!baseMaster.stamp.isEmpty() && baseMaster.stamp == baseSlave.stamp) {
        run.base = baseMaster.stamp.toLatin1();
    } else if (baseMaster.lost && !baseSlave.stamp.isEmpty()) {
        // The master's record went (an earlier version's background pass wrote over it): the slave's is the
        // last run of the two.
        run.base = baseSlave.stamp.toLatin1();
    } else if (baseMaster.lost || baseSlave.lost || (baseMaster.stamp.isEmpty() && !baseSlave.stamp.isEmpty())) {
        // Rows the master removed since the last run can no longer be told from new rows of the slave (a slave
        // that holds a record whose master holds none: the master's was lost, or the slave's is of another).
        if (d->options.lostRecord == LostRecord::Refuse)
            return run.fail(Error::RecordLost, QStringLiteral("task_properties"), QString());
        run.keepAllDeletes = d->options.lostRecord == LostRecord::KeepDeletes;
    }
    if (!run.result.leftOut.contains(QLatin1String("task_users")) && !run.checkUsers())
        return false;
    if (!d->checkBeforeWrites())
        return false;
    // The record of the run before its first write: a run cut off from here on is made whole at the next start.
    // One run at a time on a slave; on one server the slave names its master, so that a start on either finds a
    // run cut off.
    const bool oneServer = master.params().host == slave.params().host && master.params().port == slave.params().port;
    if (oneServer && !(d->slaveTaken = SyncJournal::takeSlave(slave)))
        return run.fail(Error::Busy, QString(), slave.lastError());
    if (!SyncJournal::start(master, d->stamp, slave.params().database))
        return run.fail(Error::Server, QStringLiteral("task_properties"), master.lastError());
    run.journaled = true;
    d->slaveMarked = oneServer && SyncJournal::markSlave(slave, d->stamp, master.params().database);
    run.n.phase = 1;
    run.n.total = run.countAll(slave, 1, run.result.leftOut);
    if (d->progress.total)
        d->progress.total(run.n);
    d->begun = true;
    return true;
}

bool Run::mergeEntry(int entry)
{
    switch (mergeList()[size_t(entry)].kind) {
    case Kind::Plain: return mergeTable(entry);
    case Kind::Folders: return mergeFolders(entry);
    case Kind::Objects: return mergeTasks(entry);
    }
    return false;
}

namespace {
// The merge of one entry of a begun run, its counts kept in the result.
template <class F> bool mergeStep(Merge &run, bool begun, bool leftOut, F &&step)
{
    if (!begun || !run.result.ok())
        return false;
    if (leftOut)
        return true;
    const bool ok = step();
    run.result.updated = run.n.updated;
    run.result.added = run.n.added;
    // A failed merge keeps nothing: what it wrote is undone from the journal at once.
    if (!ok && run.journaled) {
        run.journaled = false;
        run.result.undone = SyncJournal::undo(run.master, run.keys);
        if (run.result.undone)
            run.result.updated = run.result.added = 0;
    }
    return ok;
}
} // namespace

bool Run::mergeTable(int entry)
{
    const MergeEntry &e = mergeList()[size_t(entry)];
    return mergeStep(d->merge, d->begun && e.kind == Kind::Plain, leavesOut(entry),
                     [&] { return d->step(entry, e); });
}

bool Run::mergeFolders(int entry)
{
    const MergeEntry &e = mergeList()[size_t(entry)];
    return mergeStep(d->merge, d->begun && e.kind == Kind::Folders, leavesOut(entry),
                     [&] { return d->step(entry, e); });
}

bool Run::mergeTasks(int entry)
{
    const MergeEntry &e = mergeList()[size_t(entry)];
    return mergeStep(d->merge, d->begun && e.kind == Kind::Objects, leavesOut(entry),
                     [&] { return d->step(entry, e); });
}

bool Run::copyBack()
{
    Merge &run = d->merge;
    Result &r = run.result;
    if (!d->begun || !r.ok())
        return false;
    // The merge is whole: it is kept from here on, whatever becomes of the copy back, and the record of the run
    // goes (a run cut off before this is undone at the next start or run).
    if (run.journaled && !SyncJournal::finish(run.master))
        return run.fail(Error::Server, QStringLiteral("task_properties"), run.master.lastError());
    run.journaled = false;
    const Progress &progress = d->progress;
    if (progress.phaseDone)
        progress.phaseDone(run.n);
    if (run.limits)
        return mergeBack();

    // Phase 2: the master's tables staged in the slave, swapped in once the slave's locks are gone.
    Counters c2;
    c2.phase = 2;
    c2.updated = run.n.updated;
    c2.added = run.n.added;
    DbTransfer::Progress p2;
    p2.total = [&](qint64 total) {
        c2.total = total;
        if (progress.total)
            progress.total(c2);
    };
    p2.tableStart = [&](int table, qint64 rows) {
        c2.entry = copyIndex(d->copyTables.value(table));
        c2.tableRows = std::max<qint64>(0, rows);
        c2.tableDone = 0;
        if (progress.tableStart)
            progress.tableStart(c2);
    };
    p2.rows = [&](int, qint64 done) {
        c2.done += done - c2.tableDone;
        c2.tableDone = done;
        if (progress.rows)
            progress.rows(c2);
    };
    auto copyFailed = [&](const DbTransfer::Result &f) {
        r.error = Error::CopyBack;
        r.table = f.table;
        r.detail = f.describe();
        return false;
    };
    if (const DbTransfer::Result f = d->copy.fill(run.master, p2, d->hooks.copy); !f.ok())
        return copyFailed(f);
    // The record of the run: in the slave's staged copy, swapped in with its tables; in the master under its
    // lock, so that it is kept together with the merge. The slave now holds every row the master wrote before
    // the locks, also those stamped after the run's stamp (written while the run waited for its locks): the
    // record is the newest of them, so that the next run takes none of them for a new row of the slave.
    bool read = false;
    const QString newest = newestStamp(run.master, read);
    const QString base = read && newest > d->stamp ? newest : d->stamp;
    if (!writeBase(run.slave, base, DbTransfer::TableCopy::stagingName(QStringLiteral("task_properties"))))
        return copyFailed(DbTransfer::Result{DbTransfer::Error::Server, QStringLiteral("task_properties"), 0,
                                             run.slave.lastError(), 0});
    writeBase(run.master, base);
    // The master's merge is kept for good before the slave changes: a run cut off after this leaves the master
    // merged and the slave as it was, never the slave ahead of the master.
    d->masterLock.release();
    d->slaveLock.release();
    if (const DbTransfer::Result f = d->copy.swap({}, d->hooks.copy); !f.ok())
        return copyFailed(f);
    r.copied = c2.done;
    if (progress.phaseDone)
        progress.phaseDone(c2);
    return true;
}

bool Run::mergeBack()
{
    Merge &run = d->merge;
    Result &r = run.result;
    // The master's allowed changes into the slave by the same merge, with the same limits.
    Merge back{run.slave, run.master, d->progress, d->hooks, run.base, run.settingsColumns, {}, {}};
    back.limits = run.limits;
    back.runStamp = run.runStamp;
    back.back = true;
    back.n.phase = 2;
    back.n.total = back.countAll(run.master, 1, r.leftOut);
    if (d->progress.total)
        d->progress.total(back.n);
    bool ok = true;
    for (int i = 0; ok && i < int(mergeList().size()); ++i) {
        const MergeEntry &e = mergeList()[size_t(i)];
        if (r.leftOut.contains(e.table))
            continue;
        ok = e.kind == Kind::Plain     ? back.mergePlain(i, e)
             : e.kind == Kind::Folders ? back.mergeFolders(i, e)
                                       : back.mergeObjects(i, e);
    }
    for (auto it = back.result.refusedRows.cbegin(); it != back.result.refusedRows.cend(); ++it)
        r.refusedRows[it.key()] += it.value();
    r.refusedIds += back.result.refusedIds;
    r.refusedStamps += back.result.refusedStamps;
    d->masterLock.release();
    d->slaveLock.release();
    if (!ok) {
        r.error = Error::CopyBack;
        r.table = back.result.table;
        r.detail = back.result.describe();
        return false;
    }
    r.copied = back.n.updated + back.n.added;
    if (d->progress.phaseDone)
        d->progress.phaseDone(back.n);
    return true;
}

Result synchronize(Connection &master, Connection &slave, const QString &stamp, const Progress &progress,
                   const Hooks &hooks, const Options &options)
{
    Run run(master, slave, stamp, progress, hooks, options);
    if (run.begin()) {
        bool ok = true;
        for (int i = 0; ok && i < int(mergeList().size()); ++i)
            ok = run.mergeEntry(i);
        if (ok)
            run.copyBack();
    }
    return run.result();
}

} // namespace DbSync
