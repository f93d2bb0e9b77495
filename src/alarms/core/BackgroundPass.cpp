#include "BackgroundPass.h"
#include "RecordIds.h"

#include "AlarmRows.h"
#include "ColumnLimit.h"
#include "DateText.h"
#include "DbThread.h"
#include "RepairLines.h"
#include "RepairNotice.h"
#include "RowRead.h"
#include "Dbsqlwork2unit.h"
#include "SqlText.h"
#include "SqlValue.h"
#include "TreePaths.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <algorithm>

using SqlText::sql;

namespace {

constexpr int kSegment = 6;

// Sets the flag for the life of the object and clears it on every way out.
struct BusyGuard {
    std::atomic<bool> *flag;
    explicit BusyGuard(std::atomic<bool> *f) : flag(f)
    {
        if (flag)
            flag->store(true);
    }
    ~BusyGuard()
    {
        if (flag)
            flag->store(false);
    }
};

} // namespace

TTicketShowThread::TTicketShowThread(TMySQLDB &db, BackgroundPass::TContext context, std::atomic<bool> *busy)
    : m_db(db), m_ctx(std::move(context)), m_busy(busy)
{
    setObjectName(QStringLiteral("TicketShowThread"));
}

void TTicketShowThread::run() { Execute(); }

namespace {
constexpr int kLockWaitSeconds = 1;
} // namespace

bool TTicketShowThread::stopped() const { return m_ctx.stop && m_ctx.stop->load(); }

void TTicketShowThread::Execute()
{
    BusyGuard busy(m_busy);
    m_report = {};
    // The pass shares the program's database thread: a statement of it that waited for a table the program's
    // own connection has locked would hold that thread, and the program could never send the statement that
    // unlocks. So it waits a moment at most, fails, and the next pass tries again.
    send(QStringLiteral("set session lock_wait_timeout=%1").arg(kLockWaitSeconds), true);
    try {
        startOrCancelJob(); // the end-alarm job follows under the same lock
    } catch (...) {
        // An exhausted memory or the like ends this pass; the next one starts from the database again.
    }
}

long long TTicketShowThread::ExecSQL(const QString &text) { return send(text, false); }

long long TTicketShowThread::send(const QString &text, bool evenStopped)
{
    const QByteArray s = text.toUtf8();
    long long changed = -1;
    // The stop request and the handle are read inside the job: a close of the connection is a job of the same
    // thread, so no statement of the pass can follow it.
    DbThread::call([&] {
        if ((stopped() && !evenStopped) || !m_db.Handle)
            return;
        changed = RowRead::exec(m_db.Handle, s);
    });
    return changed;
}

bool TTicketShowThread::Select(const QString &text, int columns, std::vector<TRow> &rows)
{
    rows.clear();
    const QByteArray s = text.toUtf8();
    bool ok = false;
    DbThread::call([&] {
        if (stopped() || !m_db.Handle)
            return;
        const RowRead::Result res = RowRead::select(m_db.Handle, s);
        if (!res)
            return;
        const unsigned n = std::min<unsigned>(res.columns(), static_cast<unsigned>(columns));
        rows.reserve(res.rows());
        res.each([&](const RowRead::Row &row) {
            TRow r;
            r.nulls.assign(static_cast<size_t>(columns), true);
            for (unsigned i = 0; i < static_cast<unsigned>(columns); ++i) {
                r.cells << (i < n ? row.text(i) : QString());
                r.nulls[i] = i >= n || row.null(i);
            }
            rows.push_back(std::move(r));
            return true;
        });
        ok = true;
    });
    return ok;
}

bool TTicketShowThread::Column(const QString &text, QStringList &out)
{
    out.clear();
    const QByteArray s = text.toUtf8();
    bool ok = false;
    DbThread::call([&] { ok = !stopped() && m_db.Handle && RowRead::column(m_db.Handle, s, out); });
    return ok;
}

int TTicketShowThread::QueryInt(const QString &text)
{
    std::vector<TRow> rows;
    if (!Select(text, 1, rows) || rows.empty() || rows.front().nulls[0])
        return -1;
    return SqlValue::leadingInt32(rows.front().cells[0]);
}

QString TTicketShowThread::QueryString(const QString &text)
{
    std::vector<TRow> rows;
    if (!Select(text, 1, rows) || rows.empty())
        return QString();
    return rows.front().cells[0];
}

QDateTime TTicketShowThread::passMoment() const
{
    const QDateTime now = m_ctx.clock ? m_ctx.clock() : QDateTime::currentDateTime();
    return now.addSecs(-10);
}

QString TTicketShowThread::today(QString *now) const
{
    const QDateTime t = m_ctx.clock ? m_ctx.clock() : QDateTime::currentDateTime();
    *now = t.time().toString(QStringLiteral("HH:mm:ss"));
    return DateToSQLText(t.date());
}

std::vector<TTicketShowThread::TWorkLine> TTicketShowThread::workLines(const QString &text)
{
    // The rows are read in full and the result freed before any further statement.
    std::vector<TRow> rows;
    std::vector<TWorkLine> lines;
    if (!Select(text, 5, rows))
        return lines;
    lines.reserve(rows.size());
    for (const TRow &r : rows) {
        TWorkLine l;
        l.tfid = r.cells[0];
        l.tskid = r.cells[1];
        l.noDate = r.nulls[2];
        l.path = r.cells[3];
        l.caption = TreePaths::toOutlineNumber(l.path) + QLatin1Char(' ') + r.cells[4];
        lines.push_back(std::move(l));
    }
    return lines;
}

namespace {

constexpr int kBatch = 1000; // ids per statement
// Rows per writing statement: each one ends with a sync of the log. Its values stay under kValueChars characters
// (at most 6 MB of UTF-8, well inside the server's packet).
constexpr int kWriteBatch = 5000;
constexpr qsizetype kValueChars = 2 * 1024 * 1024;
constexpr int kRanges = 200; // path ranges per statement
// The record of the start-or-cancel writes under way: task_properties objgr 1000, objid kPassRecord, s2 the
// stamp they carry. Written before the first status changes and dropped once every alarm is in.
constexpr int kPassRecord = RecordIds::kBackgroundPass;
// Earlier versions kept the record in the row of the synchronisation's last run; such a row (s1 "pass") is
// taken as this record, and only such a row goes with it.
QString passRecord()
{
    return sql(u"objgr=1000 and (objid=%1 or (objid=%2 and s1='pass'))", {kPassRecord, RecordIds::kSyncLastRun});
}

QString key(const QString &tfid, const QString &tskid) { return tfid + QLatin1Char('/') + tskid; }

// The condition on column that picks the rows of ids: their list, up to a batch of them; beyond, every row, in one
// scan (the server turns a long list into a table of values and may read the whole table once per list). The
// callers look up only the rows of their ids.
QString ofIds(const QString &column, const std::vector<QString> &ids)
{
    if (ids.size() > size_t(kBatch))
        return QStringLiteral("true");
    return column + QStringLiteral(" in (") + SqlText::quotedList(QStringList(ids.begin(), ids.end())) + u')';
}

template <class T, class F> void inBatches(const std::vector<T> &items, F &&each, size_t batch = kBatch)
{
    for (size_t i = 0; i < items.size(); i += batch)
        each(std::vector<T>(items.begin() + i, items.begin() + std::min(items.size(), i + batch)));
}

} // namespace

// The writes of one pass at a time on a database: a named lock of the server, taken without waiting and let go
// on every way out (the server lets it go with a connection that ends). A second program's pass that finds it
// taken leaves its tasks to its next pass; no table is locked, so nothing that another connection of this
// program runs has to wait for the pass.
struct TTicketShowThread::PassLock {
    TTicketShowThread &pass;
    bool locked;
    explicit PassLock(TTicketShowThread &p)
        : pass(p), locked(p.QueryInt(QStringLiteral("select get_lock(concat('vantrel_pass.', database()), 0)")) == 1)
    {
    }
    ~PassLock()
    {
        if (locked)
            pass.send(QStringLiteral("do release_lock(concat('vantrel_pass.', database()))"), true);
    }
};

void TTicketShowThread::startOrCancelJob()
{
    QString now;
    const QString day = today(&now);
    std::vector<TWorkLine> lines = workLines(
        sql(u"select tfid, tskid, tskpdateb, tskpath, tskname from task_tasks where objgr=0 and tskstatusid=%1 and "
            u"tskdeleted=0 and ((tskpdateb IS NULL) or (tskpdateb<%2) or (tskpdateb=%2 and (tskptimeb IS NULL or "
            u"tskptimeb<=%3)))",
            {m_ctx.autoBeginId, day, now}));
    m_report.candidates = static_cast<int>(lines.size());
    if (m_ctx.candidatesRead)
        m_ctx.candidatesRead();
    if (stopped())
        return;
    const PassLock lock(*this);
    if (!lock.locked)
        return;
    repairInterrupted();
    std::vector<TMove> moves;
    if (!decideAll(lines, moves) || moves.empty() || stopped()) {
        endAlarmJob();
        return;
    }
    writeMoves(moves, passMoment());
    endAlarmJob();
}

// The decisions of the pass over the rows as they are now, read in a few statements. The work lines are taken in
// list order, and a decision sees the statuses that the decisions before it set, as if each had been written
// before the next line was looked at: a parent started earlier lets its sub-tasks start in the same pass.
bool TTicketShowThread::decideAll(const std::vector<TWorkLine> &lines, std::vector<TMove> &moves)
{
    struct TaskState {
        QString status, nextAction;
        bool statusNull = true, nextNull = true;
    };
    QSet<QString> live;                        // candidates still in auto start
    QHash<QString, QString> parentOf;          // tfid/parent path -> key of its first live row
    QHash<QString, TaskState> rowsOf;            // key -> its row (parents and predecessors)
    struct Link {
        QString pred, result;
        bool resultNull = true;
    };
    QHash<QString, std::vector<Link>> linksOf; // candidate key -> its predecessor links
    bool ok = true;
    QSet<QString> lineKeys;
    QHash<QString, QStringList> parentPaths;   // tfid -> parent paths
    for (const TWorkLine &l : lines) {
        lineKeys.insert(key(l.tfid, l.tskid));
        if (l.path.size() > kSegment)
            parentPaths[l.tfid] << l.path.left(l.path.size() - kSegment);
    }
    // The tasks still in auto start and the predecessor links, each in one scan (as the read of the work lines): a
    // lookup per line costs the server more.
    std::vector<TRow> rows;
    ok = Select(sql(u"select tfid, tskid from task_tasks where objgr=0 and tskstatusid=%1 and tskdeleted=0",
                    {m_ctx.autoBeginId}),
                2, rows);
    for (const TRow &r : rows)
        if (const QString k = key(r.cells[0], r.cells[1]); lineKeys.contains(k))
            live.insert(k);
    ok = ok && Select(QStringLiteral("select tfid, tskid, ptfid, ptskid, plresultstatus from task_plink where objgr=0 and "
                                     "pobjgr=0 and pldeleted=0"),
                      5, rows);
    for (const TRow &r : rows)
        if (const QString k = key(r.cells[0], r.cells[1]); live.contains(k))
            linksOf[k].push_back({key(r.cells[2], r.cells[3]), r.cells[4], r.nulls[4]});
    if (!ok)
        return false;
    auto readRows = [&](const QString &statement, bool byPath) {
        if (!Select(statement, 6, rows))
            return false;
        for (const TRow &r : rows) {
            const QString k = key(r.cells[0], r.cells[1]);
            rowsOf.insert(k, {r.cells[2], r.cells[3], r.nulls[2], r.nulls[3]});
            if (byPath && !parentOf.contains(key(r.cells[0], r.cells[4])))
                parentOf.insert(key(r.cells[0], r.cells[4]), k);
        }
        return true;
    };
    for (auto it = parentPaths.cbegin(); ok && it != parentPaths.cend(); ++it) {
        QStringList paths = it.value();
        paths.removeDuplicates();
        for (qsizetype i = 0; ok && i < paths.size(); i += kBatch)
            ok = readRows(sql(u"select tfid, tskid, tskstatusid, tsknextactionid, tskpath, 0 from task_tasks where "
                              u"objgr=0 and tfid=%1 and tskdeleted=0 and tskpath in (%2)",
                              {it.key(), SqlText::raw(SqlText::quotedList(paths.mid(i, kBatch)))}),
                         true);
    }
    QSet<QString> predIds;
    for (const auto &links : std::as_const(linksOf))
        for (const Link &l : links)
            predIds.insert(l.pred.section(QLatin1Char('/'), 1));
    const std::vector<QString> preds(predIds.begin(), predIds.end());
    inBatches(preds, [&](const std::vector<QString> &batch) {
        ok = ok && readRows(sql(u"select tfid, tskid, tskstatusid, tsknextactionid, tskpath, 0 from task_tasks where "
                                u"objgr=0 and tskid in (%1)",
                                {SqlText::raw(SqlText::quotedList(QStringList(batch.begin(), batch.end())))}),
                            false);
    });
    if (!ok)
        return false;
    QHash<QString, QString> decided; // key -> status this pass gave it
    auto statusOf = [&](const QString &k, const TaskState &row, bool &isNull) {
        const auto it = decided.constFind(k);
        isNull = it == decided.cend() && row.statusNull;
        return it != decided.cend() ? *it : row.status;
    };
    const QString exec = QLatin1String(BackgroundPass::kExecution), cancelled = QLatin1String(BackgroundPass::kCancelled),
                  postponed = QLatin1String(BackgroundPass::kPostponed);
    for (const TWorkLine &l : lines) {
        const QString k = key(l.tfid, l.tskid);
        if (!live.contains(k) || decided.contains(k))
            continue; // changed meanwhile, or a line seen twice
        constexpr int kWait = -1, kCancel = 0, kStart = 1;
        int verdict = kWait;
        bool go = true;
        if (l.path.size() > kSegment) {
            const QString parent = parentOf.value(key(l.tfid, l.path.left(l.path.size() - kSegment)));
            bool isNull = true;
            const QString status =
                parent.isEmpty() ? QString() : statusOf(parent, rowsOf.value(parent), isNull);
            if (!isNull && status == cancelled) {
                verdict = kCancel;
                go = false;
            } else if (isNull || status != exec) {
                continue;
            }
        }
        if (go) {
            int all = 0, pending = 0, wrong = 0, gone = 0;
            for (const Link &link : linksOf.value(k)) {
                ++all;
                const auto found = rowsOf.constFind(link.pred);
                if (found != rowsOf.cend()) {
                    const TaskState &row = *found;
                    bool isNull = true;
                    const QString status = statusOf(link.pred, row, isNull);
                    if (!isNull && (status == m_ctx.autoBeginId || status == exec || status == postponed ||
                                    status == m_ctx.handBeginId))
                        ++pending;
                    if (!link.resultNull && !row.nextNull && link.result != row.nextAction)
                        ++wrong;
                    if (!isNull && status == cancelled)
                        ++gone;
                }
            }
            if (!l.noDate)
                verdict = pending != 0 ? kWait : wrong > 0 ? kCancel : all > 0 && all == gone ? kCancel : kStart;
            else if (all == 0) // a sub-task whose parent runs starts; a top-level task without plan and predecessors stays
                verdict = l.path.size() > kSegment ? kStart : kWait;
            else
                verdict = pending != 0 ? kWait : wrong > 0 ? kCancel : gone == all ? kCancel : kStart;
        }
        if (verdict == kWait)
            continue;
        decided.insert(k, verdict == kStart ? exec : cancelled);
        moves.push_back({l, verdict == kStart});
    }
    return true;
}

// Writes the statuses, the switch-off of a cancelled task's alarms and the alarm rows of the moves; the record
// lets the next pass write the alarms of tasks whose status went in before a stop or a kill.
void TTicketShowThread::writeMoves(const std::vector<TMove> &moves, const QDateTime &moment)
{
    const QString stamp = moment.toString(QStringLiteral("yyyyMMddHHmmss"));
    if (ExecSQL(sql(u"replace into task_properties (objgr,objid,s1,s2,s3) values (1000,%1,'pass',%2,NULL)",
                    {kPassRecord, stamp})) < 0)
        return;
    bool ok = true;
    QSet<QString> moved; // the tasks these statements changed
    for (const bool start : {true, false}) {
        // By folder, so that each statement reads its rows by key.
        QMap<QString, std::vector<QString>> some;
        for (const TMove &m : moves)
            if (m.start == start)
                some[m.line.tfid].push_back(m.line.tskid);
        for (auto it = some.cbegin(); it != some.cend(); ++it)
            inBatches(it.value(), [&](const std::vector<QString> &batch) {
                const QString in = SqlText::quotedList(QStringList(batch.begin(), batch.end()));
                const QString status = QLatin1String(start ? BackgroundPass::kExecution : BackgroundPass::kCancelled);
                // Only a task still in auto start changes: a user, or a second program, that changed it first
                // keeps its change, and the alarms are written once.
                const long long n =
                    ExecSQL(sql(u"update task_tasks set tskstatusid=%1, tsklastmodifyed=%2,tsklmuid=0 where objgr=0 and "
                                u"tfid=%3 and tskid in (%4) and tskstatusid=%5",
                                {status, stamp, it.key(), SqlText::raw(in), m_ctx.autoBeginId}));
                if (n < 0) {
                    ok = false;
                    return;
                }
                // Every id of the batch changed, or those that carry this pass's change now.
                QStringList changed;
                if (n == qsizetype(batch.size())) {
                    changed = QStringList(batch.begin(), batch.end());
                } else {
                    if (!Column(sql(u"select tskid from task_tasks where objgr=0 and tfid=%1 and tskid in (%2) and "
                                    u"tskstatusid=%3 and tsklastmodifyed=%4 and tsklmuid=0",
                                    {it.key(), SqlText::raw(in), status, stamp}),
                                changed)) {
                        ok = false;
                        return;
                    }
                }
                (start ? m_report.started : m_report.cancelled) += int(n);
                for (const QString &id : std::as_const(changed))
                    moved.insert(key(it.key(), id));
                if (!start && !changed.isEmpty())
                    ok = ExecSQL(sql(u"update task_alarms set tastatus=1, talastmodifyed=%1 where objgr=0 and tskid in "
                                     u"(%2)",
                                     {stamp, SqlText::raw(SqlText::quotedList(changed))})) >= 0 &&
                         ok;
            }, kWriteBatch);
    }
    std::vector<TAlarmTask> alarmed;
    for (const TMove &m : moves)
        if (moved.contains(key(m.line.tfid, m.line.tskid)))
            alarmed.push_back({m.line.tfid, m.line.tskid,
                           (m.start ? QStringLiteral("Start :: ") : QStringLiteral("Cancel :: ")) + m.line.caption});
    if (ok && writeAlarmRows(alarmed, AlarmRows::aePlanBegin, moment, false))
        ExecSQL(QStringLiteral("delete from task_properties where ") + passRecord());
}

// A start-or-cancel cut short after statuses went in: the tasks it moved (its stamp, user 0, in execution or
// cancelled, unchanged since) get the alarm rows they lack.
void TTicketShowThread::repairInterrupted()
{
    std::vector<TRow> rows;
    if (!Select(QStringLiteral("select s2 from task_properties where ") + passRecord() + QStringLiteral(" order by objid"), 1, rows) ||
        rows.empty())
        return;
    const QString stamp = rows.front().cells[0];
    const QDateTime moment = QDateTime::fromString(stamp, QStringLiteral("yyyyMMddHHmmss"));
    if (!moment.isValid()) {
        ExecSQL(QStringLiteral("delete from task_properties where ") + passRecord());
        return;
    }
    if (!Select(sql(u"select tfid, tskid, tskstatusid, tskpath, tskname from task_tasks where objgr=0 and tsklmuid=0 "
                    u"and tsklastmodifyed=%1 and tskdeleted=0 and tskstatusid in (%2,%3)",
                    {stamp, BackgroundPass::kExecution, BackgroundPass::kCancelled}),
                5, rows))
        return;
    std::vector<TAlarmTask> tasks;
    QStringList cancelledIds;
    for (const TRow &r : rows) {
        const bool start = r.cells[2] == QLatin1String(BackgroundPass::kExecution);
        tasks.push_back({r.cells[0], r.cells[1],
                         (start ? QStringLiteral("Start :: ") : QStringLiteral("Cancel :: ")) +
                             TreePaths::toOutlineNumber(r.cells[3]) + QLatin1Char(' ') + r.cells[4]});
        if (!start)
            cancelledIds << r.cells[1];
    }
    for (qsizetype i = 0; i < cancelledIds.size(); i += kBatch)
        ExecSQL(sql(u"update task_alarms set tastatus=1, talastmodifyed=%1 where objgr=0 and tskid in (%2) and "
                    u"not (taevent=1 and tadate=%3 and tatime=%4 and tamsg like 'Cancel :: %')",
                    {stamp, SqlText::raw(SqlText::quotedList(cancelledIds.mid(i, kBatch))),
                     DateToSQLText(moment.date()),
                     moment.time().toString(QStringLiteral("HH:mm:ss"))}));
    if (writeAlarmRows(tasks, AlarmRows::aePlanBegin, moment, true) &&
        ExecSQL(QStringLiteral("delete from task_properties where ") + passRecord()) >= 0 && !tasks.empty())
        RepairNotice::add(RepairLines::kAlarmPass, true);
}

void TTicketShowThread::StartOrCancelTsk(const QString &tfid, const QString &tskid, const QString &caption, bool start)
{
    TWorkLine l;
    l.tfid = tfid;
    l.tskid = tskid;
    l.caption = caption;
    writeMoves({TMove{l, start}}, passMoment());
}

void TTicketShowThread::endAlarmJob()
{
    if (stopped())
        return;
    QString now;
    const QString day = today(&now);
    std::vector<TWorkLine> lines = workLines(
        sql(u"select tfid, tskid, tskpdatee, tskpath, tskname from task_tasks where objgr=0 and tskstatusid=%1 and "
            u"tskdeleted=0 and ((tskpdatee IS NULL) or (tskpdatee<%2) or (tskpdatee=%2 and (tskptimee IS NULL or "
            u"tskptimee<=%3)))",
            {BackgroundPass::kExecution, day, now}));
    m_report.endCandidates = static_cast<int>(lines.size());
    if (lines.empty())
        return;
    // The live rows below the candidates, by folder, and the candidates that have a live end alarm.
    QHash<QString, std::vector<std::pair<QString, bool>>> below; // tfid -> (path, pending), in path order
    QHash<QString, QStringList> pathsOf;
    std::vector<QString> ids;
    for (const TWorkLine &l : lines) {
        pathsOf[l.tfid] << l.path;
        ids.push_back(l.tskid);
    }
    std::vector<TRow> rows;
    bool ok = true;
    for (auto it = pathsOf.cbegin(); ok && it != pathsOf.cend(); ++it) {
        QStringList paths = it.value();
        paths.removeDuplicates();
        auto &list = below[it.key()];
        auto read = [&](const QString &where) {
            ok = Select(sql(u"select tskpath, tskstatusid in (%1,%2,%3,%4) from task_tasks where objgr=0 and "
                            u"tskdeleted=0 and tfid=%5 and %6",
                            {m_ctx.autoBeginId, BackgroundPass::kExecution, BackgroundPass::kPostponed,
                             m_ctx.handBeginId, it.key(), SqlText::raw(where)}),
                        2, rows);
            for (const TRow &r : rows)
                list.emplace_back(r.cells[0], r.cells[1] == QLatin1String("1"));
        };
        // Beyond one statement of ranges the folder is read whole, in one scan: the rows outside the ranges are
        // never looked at below.
        if (paths.size() > kRanges) {
            read(QStringLiteral("tskpath is not null"));
            continue;
        }
        QStringList ranges;
        for (const QString &p : std::as_const(paths))
            ranges << sql(u"tskpath like %1", {p + QLatin1Char('%')});
        read(QLatin1Char('(') + ranges.join(QStringLiteral(" or ")) + QLatin1Char(')'));
    }
    if (!ok)
        return;
    for (auto &list : below) {
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
    }
    QStringList alarmedIds;
    ok = Column(sql(u"select tskid from task_alarms where objgr=0 and taevent=2 and tadeleted=0 and %1 group by tskid",
                    {SqlText::raw(ofIds(QStringLiteral("tskid"), ids))}),
                alarmedIds);
    QSet<QString> alarmed(alarmedIds.begin(), alarmedIds.end());
    if (!ok)
        return;
    std::vector<TAlarmTask> tasks;
    for (const TWorkLine &l : lines) {
        const auto &list = below[l.tfid];
        int descendants = 0, pending = 0;
        for (auto it = std::lower_bound(list.begin(), list.end(), std::pair<QString, bool>(l.path, false));
             it != list.end() && it->first.startsWith(l.path); ++it)
            if (it->first != l.path) {
                ++descendants;
                pending += it->second ? 1 : 0;
            }
        if ((l.noDate && descendants == 0) || pending != 0 || alarmed.contains(l.tskid))
            continue;
        alarmed.insert(l.tskid);
        ++m_report.endAlarmed;
        tasks.push_back({l.tfid, l.tskid, QStringLiteral("End :: ") + l.caption});
    }
    if (!stopped())
        writeAlarmRows(tasks, AlarmRows::aePlanEnd, passMoment(), false);
}

void TTicketShowThread::AddTskEndAlarms(const QString &tfid, const QString &tskid, const QString &caption)
{
    ++m_report.endAlarmed;
    writeAlarmRows({{tfid, tskid, QStringLiteral("End :: ") + caption}}, AlarmRows::aePlanEnd, passMoment(), false);
}

// The alarm rows of the tasks for the performers' users (user 0 when a task has no performer), a few statements
// for all. onlyMissing leaves out an addressee that has the row already (same kind, moment and text kind).
bool TTicketShowThread::writeAlarmRows(const std::vector<TAlarmTask> &tasks, int event, const QDateTime &moment,
                                       bool onlyMissing)
{
    if (tasks.empty())
        return true;
    const QString stamp = moment.toString(QStringLiteral("yyyyMMddHHmmss"));
    const QString date = DateToSQLText(moment.date());
    const QString time = moment.time().toString(QStringLiteral("HH:mm:ss"));
    QHash<QString, int> performers; // key -> performer links
    QHash<QString, std::vector<int>> users;
    QHash<QString, int> top; // tskid -> largest taid
    QSet<QString> present;   // tskid/uid/text kind of rows already there
    std::vector<QString> ids;
    for (const TAlarmTask &t : tasks)
        ids.push_back(t.tskid);
    std::vector<TRow> rows;
    bool ok = true;
    const QString ofTasks = ofIds(QStringLiteral("tskid"), ids);
    ok = ok && Select(sql(u"select tfid, tskid, count(ptskid) from task_plink where objgr=0 and %1 and "
                          u"pobjgr=3 and pldeleted=0 group by tfid, tskid",
                          {SqlText::raw(ofTasks)}),
                      3, rows);
    for (const TRow &r : rows)
        performers.insert(key(r.cells[0], r.cells[1]), SqlValue::leadingInt32(r.cells[2]));
    ok = ok && Select(sql(u"select task_plink.tfid, task_plink.tskid, task_ulink.uid from task_plink, task_ulink "
                          u"where task_plink.objgr=0 and %1 and task_plink.pobjgr=3 and "
                          u"task_ulink.objgr=3 and task_plink.ptfid=task_ulink.tfid and "
                          u"task_plink.ptskid=task_ulink.tskid and task_plink.pldeleted=0 and task_ulink.uldeleted=0 "
                          u"and task_ulink.grid=%2 group by task_plink.tfid, task_plink.tskid, task_ulink.uid",
                          {SqlText::raw(ofIds(QStringLiteral("task_plink.tskid"), ids)), m_ctx.grid}),
                      3, rows);
    for (const TRow &r : rows)
        if (!r.nulls[2])
            users[key(r.cells[0], r.cells[1])].push_back(SqlValue::leadingInt32(r.cells[2]));
    ok = ok && Select(sql(u"select tskid, max(taid) from task_alarms where objgr=0 and %1 group by tskid",
                          {SqlText::raw(ofTasks)}),
                      2, rows);
    for (const TRow &r : rows)
        if (!r.nulls[1])
            top.insert(r.cells[0], SqlValue::leadingInt32(r.cells[1]));
    if (onlyMissing) {
        ok = ok && Select(sql(u"select tskid, uid, left(tamsg, 3) from task_alarms where objgr=0 and %1 "
                              u"and taevent=%2 and tadate=%3 and tatime=%4 and grid=%5",
                              {SqlText::raw(ofTasks), event, date, time, m_ctx.grid}),
                          3, rows);
        for (const TRow &r : rows)
            present.insert(r.cells[0] + u'/' + r.cells[1] + u'/' + r.cells[2]);
    }
    if (!ok)
        return false;
    // A message is a caption and a stored name: cut to what its column holds, at a whole character.
    const ColumnLimit::Limit msgLimit =
        ColumnLimit::parse(QueryString(ColumnLimit::describe(QStringLiteral("task_alarms"), QStringLiteral("tamsg"))));
    static const QString head = QStringLiteral("insert into task_alarms (objgr,tskid,grid,uid,taid,taevent,tadate,"
                                               "tatime,taaction,tastatus,tamsg,talastmodifyed,tadeleted) values ");
    QStringList values;
    int written = 0;
    qsizetype chars = 0;
    auto flush = [&] {
        chars = 0;
        if (values.isEmpty())
            return;
        const long long n = ExecSQL(head + values.join(u','));
        if (n >= 0) {
            m_report.alarmsWritten += int(n);
            values.clear();
            return;
        }
        // The server keeps the rows before a refused row of a statement and loses those after it: each row
        // again on its own, a row already kept found by its key.
        for (const QString &v : std::as_const(values)) {
            if (stopped()) {
                ok = false;
                break;
            }
            const QByteArray one = (head + v).toUtf8();
            long long alone = -1;
            QString error;
            DbThread::call([&] {
                if (!stopped() && m_db.Handle)
                    alone = RowRead::exec(m_db.Handle, one, &error);
            });
            // A duplicate key: the refused statement kept this row.
            if (alone > 0 || (alone < 0 && error.startsWith(QLatin1String("Duplicate entry")))) {
                ++m_report.alarmsWritten;
                continue;
            }
            ok = false;
            ++m_report.alarmsRefused;
        }
        values.clear();
    };
    for (const TAlarmTask &t : tasks) {
        const QString k = key(t.tfid, t.tskid);
        std::vector<int> to;
        if (performers.value(k) == 0)
            to.push_back(0);
        else
            to = users.value(k);
        int &taid = top.insert(t.tskid, top.value(t.tskid, -1)).value();
        QString message = t.message;
        ColumnLimit::cut(message, msgLimit);
        for (int uid : to) {
            if (onlyMissing && present.contains(t.tskid + u'/' + QString::number(uid) + u'/' + t.message.left(3)))
                continue;
            values << sql(u"(0,%1,%2,%3,%4,%5,%6,%7,0,0,%8,%9,0)",
                          {t.tskid, m_ctx.grid, uid, ++taid, event, date, time, message, stamp});
            chars += values.last().size() + 1;
            if (++written % kWriteBatch == 0 || chars > kValueChars)
                flush();
        }
    }
    flush();
    return ok;
}
