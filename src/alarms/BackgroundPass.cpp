/*
 * Runs one background pass over the tasks: it starts or cancels tasks in auto start whose plan
 * begin has come, then writes end alarms for running tasks whose plan end has come. Each step
 * first reads its candidates in full, then tests them one by one with fresh queries. Statements go
 * through DbThread::call, where the stop request and the connection handle are checked before each
 * one. A failed query yields -1 or an empty text, which the tests mostly take as a reason to leave
 * the task for a later pass.
 */
#include "BackgroundPass.h"

#include "AlarmRows.h"
#include "DbThread.h"
#include "Dbsqlwork2unit.h"
#include "SqlText.h"
#include "SqlValue.h"
#include "TreePaths.h"

#include <mysql.h>

using SqlText::sql;

namespace {

// Characters per level in a task path: a 12-character path belongs to a sub-task whose parent has
// the first 6 characters as its path.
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

// Uses the length reported by the server library instead of searching for a terminator; NULL
// becomes a null QString, so callers that must tell NULL from empty text look at TRow::nulls.
QString cell(MYSQL_ROW row, unsigned long *len, unsigned i)
{
    return row[i] ? QString::fromUtf8(row[i], static_cast<qsizetype>(len[i])) : QString();
}

} // namespace

// The database is kept by reference and the busy flag as a plain pointer, so both must outlive the
// thread object. The flag is raised in Execute, not here.
TTicketShowThread::TTicketShowThread(TMySQLDB &db, BackgroundPass::TContext context, std::atomic<bool> *busy)
    : m_db(db), m_ctx(std::move(context)), m_busy(busy)
{
    setObjectName(QStringLiteral("TicketShowThread"));
}

void TTicketShowThread::run() { Execute(); }

// Without a stop flag the pass counts as not stopped.
bool TTicketShowThread::stopped() const { return m_ctx.stop && m_ctx.stop->load(); }

void TTicketShowThread::Execute()
{
    BusyGuard busy(m_busy);
    m_report = {};
    try {
        // The order matters: the second job queries the database after the first has finished, so
        // a task started in this pass can already get its end alarm.
        startOrCancelJob();
        endAlarmJob();
    } catch (...) {
        // An exhausted memory or the like ends this pass; the next one starts from the database again.
    }
}

// Returns the number of affected rows, or -1 when the pass is stopped, the connection is closed or
// the statement fails. Callers compare with 1, so 0 and -1 both mean that nothing was done.
long long TTicketShowThread::ExecSQL(const QString &text)
{
    const QByteArray s = text.toUtf8();
    long long changed = -1;
    // The stop request and the handle are read inside the job: a close of the connection is a job of the same
    // thread, so no statement of the pass can follow it.
    DbThread::call([&] {
        MYSQL *h = m_db.Handle;
        if (stopped() || !h)
            return;
        if (mysql_real_query(h, s.constData(), static_cast<unsigned long>(s.size())) != 0)
            return;
        // A result set, if the statement produced one, must be fetched and freed before the
        // connection accepts the next statement.
        if (MYSQL_RES *res = mysql_store_result(h))
            mysql_free_result(res);
        const my_ulonglong n = mysql_affected_rows(h);
        // The client library reports an error as the largest unsigned value, which is turned into
        // a signed -1 here.
        changed = n == static_cast<my_ulonglong>(-1) ? -1 : static_cast<long long>(n);
    });
    return changed;
}

// Returns true once the result was read, even with no rows; false leaves rows empty. Each row gets
// exactly the requested number of cells: if 5 are asked for and the result has 3 fields, the last
// 2 are empty and marked NULL, so callers may index without checking.
bool TTicketShowThread::Select(const QString &text, int columns, std::vector<TRow> &rows)
{
    rows.clear();
    const QByteArray s = text.toUtf8();
    bool ok = false;
    DbThread::call([&] {
        MYSQL *h = m_db.Handle;
        if (stopped() || !h)
            return;
        if (mysql_real_query(h, s.constData(), static_cast<unsigned long>(s.size())) != 0)
            return;
        MYSQL_RES *res = mysql_store_result(h);
        if (!res)
            return;
        const unsigned n = std::min<unsigned>(mysql_num_fields(res), static_cast<unsigned>(columns));
        rows.reserve(static_cast<size_t>(mysql_num_rows(res)));
        while (MYSQL_ROW row = mysql_fetch_row(res)) {
            // The lengths belong to the row fetched last, so they are read again for each row.
            unsigned long *len = mysql_fetch_lengths(res);
            TRow r;
            r.nulls.assign(static_cast<size_t>(columns), true);
            for (unsigned i = 0; i < static_cast<unsigned>(columns); ++i) {
                if (i < n && row[i]) {
                    r.cells << cell(row, len, i);
                    r.nulls[i] = false;
                } else {
                    r.cells << QString();
                }
            }
            rows.push_back(std::move(r));
        }
        mysql_free_result(res);
        ok = true;
    });
    return ok;
}

// Gives -1 for a failed query, no row or NULL. The callers ask for counts, which are not negative,
// so -1 stands apart as unknown.
int TTicketShowThread::QueryInt(const QString &text)
{
    std::vector<TRow> rows;
    if (!Select(text, 1, rows) || rows.empty() || rows.front().nulls[0])
        return -1;
    return SqlValue::leadingInt32(rows.front().cells[0]);
}

// A failed query, no row and NULL all come back as an empty text; decide then lets the task wait.
QString TTicketShowThread::QueryString(const QString &text)
{
    std::vector<TRow> rows;
    if (!Select(text, 1, rows) || rows.empty())
        return QString();
    return rows.front().cells[0];
}

// Stamps and alarm times lie ten seconds before the clock. At 00:00:04 the result is 23:59:54 of
// the previous day, so date and time must be taken from the same returned value.
QDateTime TTicketShowThread::passMoment() const
{
    const QDateTime now = m_ctx.clock ? m_ctx.clock() : QDateTime::currentDateTime();
    return now.addSecs(-10);
}

// Day and time come from one reading of the clock, so they fit together at midnight. Unlike
// passMoment, nothing is subtracted.
QString TTicketShowThread::today(QString *now) const
{
    const QDateTime t = m_ctx.clock ? m_ctx.clock() : QDateTime::currentDateTime();
    *now = t.time().toString(QStringLiteral("HH:mm:ss"));
    return t.date().toString(QStringLiteral("yyyy-MM-dd"));
}

std::vector<TTicketShowThread::TWorkLine> TTicketShowThread::workLines(const QString &text)
{
    // The rows are read in full and the result freed before any further statement.
    std::vector<TRow> rows;
    std::vector<TWorkLine> lines;
    // Expects five columns in this order: folder id, task id, plan date, path, name. Both job
    // queries keep to it, with the begin or the end date in third place.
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

// A task planned for today at 14:00 becomes a candidate at 14:00:00, one without a time at any
// moment of its day. Tasks without a plan date are always read, and decide sorts out which of them
// may start.
void TTicketShowThread::startOrCancelJob()
{
    QString now;
    const QString day = today(&now);
    std::vector<TWorkLine> lines = workLines(
        sql(u"select tfid, tskid, tskpdateb, tskpath, tskname from task_tasks where objgr=0 and tskstatusid=%1 and "
            u"tskdeleted=0 and ((tskpdateb IS NULL) or (tskpdateb<%2) or (tskpdateb=%2 and (tskptimeb IS NULL or "
            u"tskptimeb<=%3)))",
            {m_ctx.autoBeginId, day, now}));
    // The count is stored and the callback called before the first decision, so both cover the
    // list as read, whatever happens to its tasks later.
    m_report.candidates = static_cast<int>(lines.size());
    if (m_ctx.candidatesRead)
        m_ctx.candidatesRead();
    // In list order; every test reads the database anew, so a parent started earlier lets its sub-tasks start.
    for (const TWorkLine &line : lines) {
        if (stopped())
            return;
        const int verdict = decide(line);
        if (verdict >= 0)
            StartOrCancelTsk(line.tfid, line.tskid, line.caption, verdict == 1);
    }
}

// Returns 1 to start, 0 to cancel and -1 to wait. The parent is tested first: a cancelled parent
// cancels the sub-task, and a parent in any state but execution makes it wait. The links to other
// tasks are looked at only after that.
int TTicketShowThread::decide(const TWorkLine &l)
{
    constexpr int kWait = -1, kCancel = 0, kStart = 1;
    if (l.path.size() > kSegment) {
        const QString status =
            QueryString(sql(u"select tskstatusid from task_tasks where objgr=0 and tfid=%1 and tskpath=%2 and "
                            u"tskdeleted=0",
                            {l.tfid, l.path.left(l.path.size() - kSegment)}));
        if (status == QLatin1String(BackgroundPass::kCancelled))
            return kCancel;
        if (status != QLatin1String(BackgroundPass::kExecution))
            return kWait;
    }
    // A count that fails is unknown: the task waits for the next pass.
    bool failed = false;
    // Wraps QueryInt so that one flag collects failures across several counts.
    auto count = [&](QStringView pattern, std::initializer_list<SqlText::Arg> args) {
        const int n = QueryInt(sql(pattern, args));
        if (n < 0)
            failed = true;
        return n;
    };
    const QString &tf = l.tfid, &tsk = l.tskid;
    auto all = [&] {
        return count(u"select count(ptskid) from task_plink where objgr=0 and tfid=%1 and tskid=%2 and pobjgr=0 and "
                     u"pldeleted=0",
                     {tf, tsk});
    };
    // Linked tasks in auto start, execution, postponed or hand start are still open; a single one
    // of them holds the task back.
    auto pending = [&] {
        return count(u"select count(ptskid) from task_plink tpl, task_tasks ttsk where tpl.objgr=0 and tpl.tfid=%1 and "
                     u"tpl.tskid=%2 and pobjgr=0 and ttsk.objgr=0 and ttsk.tfid=ptfid and ttsk.tskid=ptskid and "
                     u"(tskstatusid=%3 or tskstatusid=%4 or tskstatusid=%5 or tskstatusid=%6) and pldeleted=0",
                     {tf, tsk, m_ctx.autoBeginId, BackgroundPass::kExecution, BackgroundPass::kPostponed,
                      m_ctx.handBeginId});
    };
    // Counts links whose plresultstatus is set and differs from tsknextactionid; a link with NULL
    // there accepts any outcome.
    auto wrongResult = [&] {
        return count(u"select count(ptskid) from task_plink tpl, task_tasks ttsk where tpl.objgr=0 and tpl.tfid=%1 and "
                     u"tpl.tskid=%2 and pobjgr=0 and ttsk.objgr=0 and ttsk.tfid=ptfid and ttsk.tskid=ptskid and "
                     u"plresultstatus IS NOT NULL and plresultstatus<>tsknextactionid and pldeleted=0",
                     {tf, tsk});
    };
    auto cancelled = [&] {
        return count(u"select count(ptskid) from task_plink tpl, task_tasks ttsk where tpl.objgr=0 and tpl.tfid=%1 and "
                     u"tpl.tskid=%2 and pobjgr=0 and ttsk.objgr=0 and ttsk.tfid=ptfid and ttsk.tskid=ptskid and "
                     u"tskstatusid=%3 and pldeleted=0",
                     {tf, tsk, BackgroundPass::kCancelled});
    };
    // With a plan date, a task without predecessors starts. With three, all three cancelled cancel
    // it, while two cancelled and one finished as required let it start.
    if (!l.noDate) {
        const int p = pending();
        if (failed || p != 0)
            return kWait;
        const int w = wrongResult();
        // Tested before the comparison, since a failed count is -1 and would pass as no wrong
        // result.
        if (failed)
            return kWait;
        if (w > 0)
            return kCancel;
        const int a = all();
        // Skipped when there are no links. The check of failed below covers both this count and
        // the one before it.
        const int c = a > 0 ? cancelled() : 0;
        if (failed)
            return kWait;
        return a > 0 && a == c ? kCancel : kStart;
    }
    const int a = all();
    if (failed)
        return kWait;
    if (a == 0) // a sub-task whose parent runs starts; a top-level task without plan and predecessors stays
        return l.path.size() > kSegment ? kStart : kWait;
    const int p = pending();
    if (failed || p != 0)
        return kWait;
    const int w = wrongResult();
    if (failed)
        return kWait;
    if (w > 0)
        return kCancel;
    const int c = cancelled();
    if (failed)
        return kWait;
    // Here a is at least 1, so equality means that every linked task was cancelled.
    return c == a ? kCancel : kStart;
}

// Changes the status first and goes on only if exactly one row was affected; a failed update
// therefore writes no alarm and leaves the report as it is.
void TTicketShowThread::StartOrCancelTsk(const QString &tfid, const QString &tskid, const QString &caption, bool start)
{
    const QDateTime moment = passMoment();
    const QString stamp = moment.toString(QStringLiteral("yyyyMMddHHmmss"));
    // Only a task still in auto start changes: a second copy of the program, or a user, that changed it first
    // keeps its change, and the alarms are written once.
    const long long changed =
        ExecSQL(sql(u"update task_tasks set tskstatusid=%1, tsklastmodifyed=%2,tsklmuid=0 where objgr=0 and tfid=%3 "
                    u"and tskid=%4 and tskstatusid=%5",
                    {start ? BackgroundPass::kExecution : BackgroundPass::kCancelled, stamp, tfid, tskid,
                     m_ctx.autoBeginId}));
    if (changed != 1)
        return;
    if (start) {
        ++m_report.started;
    } else {
        ++m_report.cancelled;
        // Has to run before writeAlarms: it sets tastatus to 1 on all alarms the task has so far,
        // and the new cancel message, inserted with 0, would otherwise be caught as well.
        ExecSQL(sql(u"update task_alarms set tastatus=1, talastmodifyed=%1 where objgr=0 and tskid=%2", {stamp, tskid}));
    }
    writeAlarms(tfid, tskid, AlarmRows::aePlanBegin,
                (start ? QStringLiteral("Start :: ") : QStringLiteral("Cancel :: ")) + caption);
}

// Tests each running task whose plan end has come, or which has no plan end date, and skips it
// when a sub-task is still open or an end alarm exists already.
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
    for (const TWorkLine &l : lines) {
        if (stopped())
            return;
        // The pattern matches the task itself and everything below it at any depth; the queries
        // exclude the task by its exact path.
        const QString below = l.path + QLatin1Char('%');
        // Without an end date only a task with sub-tasks qualifies; a failed count is -1 and skips
        // the task too.
        if (l.noDate) {
            const int n = QueryInt(sql(u"select count(tskid) from task_tasks where objgr=0 and tskdeleted=0 and "
                                       u"tfid=%1 and tskpath <> %2 and tskpath like %3",
                                       {l.tfid, l.path, below}));
            if (n <= 0)
                continue;
        }
        const int pending =
            QueryInt(sql(u"select count(tskid) from task_tasks where objgr=0 and (tskstatusid=%1 or tskstatusid=%2 or "
                         u"tskstatusid=%3 or tskstatusid=%4) and tskdeleted=0 and tfid=%5 and tskpath <> %6 and "
                         u"tskpath like %7",
                         {m_ctx.autoBeginId, BackgroundPass::kExecution, BackgroundPass::kPostponed, m_ctx.handBeginId,
                          l.tfid, l.path, below}));
        // Both a real count and the -1 of a failed query skip the task, as does the test of
        // existing alarms below. No alarm is written on an unknown state.
        if (pending != 0)
            continue;
        const int live = QueryInt(
            sql(u"select count(taid) from task_alarms where objgr=0 and tskid=%1 and taevent=2 and tadeleted=0", {l.tskid}));
        if (live != 0)
            continue;
        AddTskEndAlarms(l.tfid, l.tskid, l.caption);
    }
}

void TTicketShowThread::AddTskEndAlarms(const QString &tfid, const QString &tskid, const QString &caption)
{
    // Counts tasks, not rows: a task with three recipients adds 1 here and up to 3 to
    // alarmsWritten.
    ++m_report.endAlarmed;
    writeAlarms(tfid, tskid, AlarmRows::aePlanEnd, QStringLiteral("End :: ") + caption);
}

// Writes one alarm row for each recipient, all with the same date, time and stamp from a single
// moment.
void TTicketShowThread::writeAlarms(const QString &tfid, const QString &tskid, int event, const QString &message)
{
    const QDateTime moment = passMoment();
    const QString stamp = moment.toString(QStringLiteral("yyyyMMddHHmmss"));
    const QString date = moment.date().toString(QStringLiteral("yyyy-MM-dd"));
    const QString time = moment.time().toString(QStringLiteral("HH:mm:ss"));
    std::vector<int> uids;
    const int performers = QueryInt(sql(u"select count(ptskid) from task_plink where objgr=0 and tfid=%1 and "
                                         u"tskid=%2 and pobjgr=3 and pldeleted=0",
                                         {tfid, tskid}));
    // With no link of group 3 the alarm is written once with uid 0. Any other answer, including
    // the -1 of a failed count, leads to the user query, and if that gives no rows nothing is
    // written.
    if (performers == 0) {
        uids.push_back(0);
    } else {
        std::vector<TRow> rows;
        // Grouping by uid gives a user who is reached through several links only one alarm.
        Select(sql(u"select uid from task_plink tpl, task_ulink tul where tpl.objgr=0 and tpl.tfid=%1 and "
                   u"tpl.tskid=%2 and tpl.pobjgr=3 and tul.objgr=3 and ptfid=tul.tfid and ptskid=tul.tskid and "
                   u"pldeleted=0 and uldeleted=0 and grid=%3 group by uid",
                   {tfid, tskid, m_ctx.grid}),
               1, rows);
        for (const TRow &r : rows)
            if (!r.nulls[0])
                uids.push_back(SqlValue::leadingInt32(r.cells[0]));
    }
    for (int uid : uids) {
        // The number is 1 + the task's highest (any user, deleted rows too), taken by the insert itself, so
        // that an alarm written at the same moment by another connection never gets the same number.
        const long long written = ExecSQL(
            sql(u"insert into task_alarms (objgr,tskid,grid,uid,taid,taevent,tadate,tatime,taaction,tastatus,tamsg,"
                u"talastmodifyed,tadeleted) select 0, %1, %2, %3, coalesce(max(taid)+1, 0), %4, %5, %6, 0, 0, %7, %8, 0 "
                u"from task_alarms where objgr=0 and tskid=%1",
                {tskid, m_ctx.grid, uid, event, date, time, message, stamp}));
        // Only a confirmed insert is counted; a failed one is passed over and the loop goes on
        // with the next user.
        if (written == 1)
            ++m_report.alarmsWritten;
    }
}
