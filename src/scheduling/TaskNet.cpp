/*
 * Recalculates plan begins and ends when a task moves, and carries the change along its followers,
 * down into subtasks and up to parents. recalcTskNet starts a run; calcTskPDE works out an end,
 * calling recalcTskNet again for subtasks, and recalcFollowerTsk recurses through the tasks that
 * come after. Nested calls share one row store, so each sees the dates written by the calls before
 * it, and the database is written when the outermost call ends. They also share one current
 * calendar, which switches with the folder being calculated. A step the calendar refuses, a cycle
 * or too many visits stops that branch and is noted in the report.
 */
#include "TaskNet.h"

#include "BuiltinIds.h"
#include "DbSession.h"
#include "SqlText.h"
#include "TaskStore.h"
#include "WorkCalendar.h"

#include <cmath>

namespace TaskNet {

namespace {

// Characters in one path level: "00001." is six, so cutting six from the end gives the parent's
// path.
constexpr int kSegment = 6;
using SqlText::sql;

QString key(const TTask &t) { return t.tfid + u'/' + t.tskid; }

// True for paths of equal length under one parent: "00001.00002." and "00001.00003." both leave
// "00001.". Two top-level paths leave an empty prefix and count as siblings too. Folders are not
// compared.
bool siblings(const QString &a, const QString &b)
{
    return a.size() == b.size() && a.size() >= kSegment && a.left(a.size() - kSegment) == b.left(b.size() - kSegment);
}

TDateTime dayOf(TDateTime d) { return TDateTime(d.datePart()); }

// A snapshot: later writes to the row do not reach the TTask, so its statusId stays the status
// from before the recalculation. Missing hours become 0 and a NULL status an empty one.
TTask taskOf(const TaskStore::TRow &r)
{
    return {r.tfid, r.tskid, r.path, r.ph.value_or(0), r.hasChildren, r.statusNull ? QString() : r.status};
}
std::vector<TTask> tasksOf(const std::vector<TaskStore::TRow *> &rows)
{
    std::vector<TTask> out;
    out.reserve(rows.size());
    for (const TaskStore::TRow *r : rows)
        out.push_back(taskOf(*r));
    return out;
}


} // namespace

TFolderCalendars::TFolderCalendars(DbSession &db, CalendarResolve::Cache cache, TWorkCalendar &holder)
    : m_db(db), m_cache(cache), m_holder(holder)
{
}

const TWorkCalendar &TFolderCalendars::makeCurrent(const QString &tfid)
{
    // False means the folder is already the cached one, so the parsed calendar still fits; it is
    // then parsed only if it has no hours per day yet. The returned reference is the shared
    // holder, which the next call for another folder changes.
    if (CalendarResolve::loadTFWorkCalendar(m_db, m_cache, m_holder.DefaultCalendar, tfid)) {
        m_holder.CalendarText = m_cache.calendar;
        m_holder.ParseCalendar();
    } else if (m_holder.HoursPerDay < 1) {
        m_holder.ParseCalendar();
    }
    return m_holder;
}

// Year first with padded fields, so these texts sort in date order; calcTskPDE compares them as
// strings.
QString sqlDate(TDateTime d)
{
    return d.date().toString(QStringLiteral("yyyy-MM-dd"));
}

QStringList taskNames(DbSession &db, const QStringList &keys)
{
    QStringList names;
    for (const QString &k : keys) {
        // Splits at the first slash only, so a tskid that holds a slash stays whole.
        const QString tfid = k.section(u'/', 0, 0), tskid = k.section(u'/', 1);
        const QString name = db.QueryString(
            sql(u"select tskname from task_tasks where objgr=0 and tfid=%1 and tskid=%2", {tfid, tskid}));
        names << (name.isEmpty() ? tskid : name);
    }
    return names;
}

// Keeps a task on the chain of calls while one of its recalculations runs.
struct TRun::ChainGuard {
    TRun &run;
    bool entered;
    QString k;
    // enter() has already put the task on the chain when it answers true; a refused guard must
    // leave the chain alone, since the entry there belongs to an outer call.
    ChainGuard(TRun &r, const TTask &t) : run(r), entered(r.enter(t)), k(key(t)) {}
    ~ChainGuard()
    {
        if (entered) {
            run.m_chain.removeLast();
            run.m_onChain.remove(k);
        }
    }
};

// The rows of an outermost call: read when it starts, written back when it ends.
struct TRun::StoreScope {
    TRun &run;
    StoreScope(TRun &r, const TTask &t) : run(r)
    {
        // Only the outermost call loads the rows; nested calls raise the depth and work on the
        // same store.
        if (run.m_depth++ == 0) {
            run.m_store = std::make_unique<TaskStore::TStore>(run.m_db, 0, false);
            run.m_store->setStepBound(run.maxVisits);
            run.m_store->loadNet(t.tfid, t.tskid, t.path, t.hasChildren);
        }
    }
    ~StoreScope()
    {
        if (--run.m_depth == 0) {
            // Runs on early returns as well, so changes made before a refused step are still
            // written.
            run.m_store->flush(RollUp::stampNow(), run.m_settings.uid);
            if (run.m_store->cutShort())
                run.m_report.cutShort = true;
            run.m_statements += run.m_store->statements();
            run.m_store.reset();
        }
    }
};

TRun::TRun(DbSession &db, const RollUp::TSettings &settings, TCalendars &calendars, TDateTime today)
    : m_db(db), m_settings(settings), m_calendars(calendars), m_today(today.datePart())
{
}

TRun::~TRun() = default;

bool TRun::enter(const TTask &task)
{
    const QString k = key(task);
    if (m_onChain.contains(k)) {
        // Keeps the first cycle found, closed by the repeated task: chain A, B, C meeting B again
        // gives B, C, B.
        if (m_report.cycle.isEmpty())
            m_report.cycle = m_chain.mid(m_chain.indexOf(k)) << k;
        return false;
    }
    // Counts entries over the run and is not lowered when a task leaves the chain, so it limits
    // total work and not just depth.
    if (++m_visits > maxVisits) {
        m_report.cutShort = true;
        return false;
    }
    m_chain << k;
    m_onChain.insert(k);
    return true;
}

void TRun::refuse(WorkTime::Outcome outcome, const QString &tfid)
{
    // The first refusal is kept; later ones do not replace it.
    if (m_report.refusal == WorkTime::Outcome::Done) {
        m_report.refusal = outcome;
        m_report.refusedTfid = tfid;
    }
}

// Adds zero hours in whichever calendar was made current last, so the caller's folder must have
// been selected before. A refusal is recorded under m_currentTfid.
std::optional<TDateTime> TRun::workDayOnOrAfter(TDateTime day)
{
    const WorkTime::Result r = WorkTime::addWorkHours(m_calendars.current(), day, 0);
    if (!r.ok()) {
        refuse(r.outcome, m_currentTfid);
        return std::nullopt;
    }
    return dayOf(r.date);
}

// Answers whether the new begin also sets the automatic begin status. It may drop alarms on the
// way, so it is more than a test.
bool TRun::statusRule(const TTask &task, TDateTime begin)
{
    if (task.statusId == QLatin1String(BuiltinIds::kStatusHandBegin))
        return true;
    if (task.statusId == QLatin1String(BuiltinIds::kGroupStatuses[0].execution) && begin.datePart() >= m_today) {
        m_store->dropAlarms(task.tskid, true);
        return true;
    }
    return false;
}

void TRun::endAlarmRule(const TTask &task, std::optional<TDateTime> begin, TDateTime end)
{
    if (task.statusId != QLatin1String(BuiltinIds::kGroupStatuses[0].execution) || end.datePart() < m_today)
        return;
    // A begin of today or later was already handled by statusRule. With today as day 10, begin 8
    // and end 12 go on to drop alarms here, while begin 11 and end 12 stop.
    if (begin && begin->datePart() >= m_today)
        return;
    m_store->dropAlarms(task.tskid, false);
}

void TRun::writeBegin(const TTask &task, TDateTime begin, bool autoBegin)
{
    TaskStore::TRow &r = m_store->row(task.tfid, task.tskid);
    r.dates[TaskStore::dPDateB] = sqlDate(begin);
    // The dirty bits tell the flush which columns changed; a new value without its bit would stay
    // in memory.
    r.dirty |= TaskStore::cPDateB;
    if (autoBegin) {
        r.status = QLatin1String(BuiltinIds::kStatusAutoBegin);
        r.statusNull = false;
        r.dirty |= TaskStore::cStatus;
    }
}

void TRun::writeEnd(const TTask &task, std::optional<TDateTime> end)
{
    TaskStore::TRow &r = m_store->row(task.tfid, task.tskid);
    r.dates[TaskStore::dPDateE] = end ? sqlDate(*end) : QString();
    r.dirty |= TaskStore::cPDateE;
}

std::vector<TTask> TRun::followers(const TTask &task)
{
    return tasksOf(m_store->followers(task.tfid, task.tskid));
}

// A task without subtasks ends its hours after begin in its folder's calendar. A parent first has
// its subtasks recalculated from begin, then takes their latest end. The result is returned, not
// written: the callers store it.
std::optional<TDateTime> TRun::calcTskPDE(const TTask &task, TDateTime begin)
{
    StoreScope scope(*this, task);
    begin = dayOf(begin);
    if (task.hasChildren != 1) {
        m_currentTfid = task.tfid;
        const WorkTime::Result r = WorkTime::addWorkHours(m_calendars.makeCurrent(task.tfid), begin, task.hours);
        if (!r.ok()) {
            refuse(r.outcome, task.tfid);
            return std::nullopt;
        }
        return dayOf(r.date);
    }
    if (!m_store->childrenKnown(task.tfid, task.path))
        m_store->ensureFamily(task.tfid, task.path + QStringLiteral("00001."));
    const std::vector<TaskStore::TRow *> subtasks = m_store->children(task.tfid, task.path);
    // Chosen and copied before any recalculation starts. Subtasks with predecessors are left out
    // because they are reached as followers.
    std::vector<TTask> free;
    for (const TaskStore::TRow *sub : subtasks)
        if (m_store->predecessors(sub->tfid, sub->tskid).empty())
            free.push_back(taskOf(*sub));
    for (const TTask &sub : free)
        recalcTskNet(sub, true, begin);
    // The latest plan end of the subtasks that are neither postponed nor cancelled.
    QString latest;
    for (const TaskStore::TRow *sub : m_store->children(task.tfid, task.path)) {
        // A subtask with a NULL status is left out as well.
        if (sub->statusNull || sub->status == QLatin1String(BuiltinIds::kGroupStatuses[0].postponed) ||
            sub->status == QLatin1String(BuiltinIds::kGroupStatuses[0].cancelled))
            continue;
        // An empty end is less than any date text, so subtasks without a plan end do not count.
        if (sub->dates[TaskStore::dPDateE] > latest)
            latest = sub->dates[TaskStore::dPDateE];
    }
    const auto end = WorkTime::readSQLDate(latest);
    if (!end)
        return std::nullopt;
    return workDayOnOrAfter(*end);
}

// With fromBegin, date is the new begin and the end follows from it; otherwise date is the new end
// and the begin stays. True means that tasks besides this one may have changed; false also covers
// a refused or repeated task.
bool TRun::recalcTskNet(const TTask &task, bool fromBegin, TDateTime date)
{
    StoreScope scope(*this, task);
    // Must come before the guard, which puts this task on the chain and would make it look like a
    // nested call.
    if (m_chain.isEmpty()) {
        // The run starts in the calendar of the task's folder.
        m_currentTfid = task.tfid;
        m_calendars.makeCurrent(task.tfid);
    }
    ChainGuard guard(*this, task);
    if (!guard.entered)
        return false;
    date = dayOf(date);
    const bool parent = task.hasChildren == 1;
    std::optional<TDateTime> end;
    if (fromBegin) {
        // A task without subtasks gets its end first: a refused step leaves the task as it was.
        if (!parent) {
            end = calcTskPDE(task, date);
            if (!end)
                return false;
        }
        writeBegin(task, date, statusRule(task, date));
        // A parent goes on without an end: writeEnd then clears its plan end and no followers are
        // moved.
        if (parent)
            end = calcTskPDE(task, date);
        if (end)
            endAlarmRule(task, date, *end);
    } else {
        end = workDayOnOrAfter(date);
        if (!end)
            return false;
        endAlarmRule(task, std::nullopt, *end);
    }
    writeEnd(task, end);
    bool hadFollowers = false;
    if (end) {
        // Followers start on the first working day after the end: in a Monday to Friday calendar,
        // an end on Friday gives Monday.
        if (const auto next = workDayOnOrAfter(TDateTime(end->Value + 1))) {
            const std::vector<TTask> list = followers(task);
            hadFollowers = !list.empty();
            for (const TTask &f : list)
                recalcFollowerTsk(f, *next);
        }
    }
    // For a parent the roll-up starts from a child's path, so that the parent itself is among the
    // levels above it.
    const QString from = parent ? task.path + QStringLiteral("00001.") : task.path;
    bool rolled = RollUp::rollUpPDB(*m_store, m_settings, task.tfid, from);
    // The call stands left of the || so that it runs even when the begin roll-up already answered
    // true.
    rolled = RollUp::rollUpPDE(*m_store, m_settings, task.tfid, from) || rolled;
    if (task.statusId == QLatin1String(BuiltinIds::kStatusHandBegin))
        rolled = RollUp::rollUpStartStatus(*m_store, m_settings, task.tfid, task.path) || rolled;
    return parent || hadFollowers || rolled;
}

void TRun::recalcFollowerTsk(const TTask &task, TDateTime begin)
{
    StoreScope scope(*this, task);
    ChainGuard guard(*this, task);
    if (!guard.entered)
        return;
    begin = dayOf(begin);
    bool beginRollUp = false;
    for (const TaskStore::TRow *pred : m_store->predecessors(task.tfid, task.tskid)) {
        const auto end = WorkTime::readSQLDate(pred->dates[TaskStore::dPDateE]);
        if (!end)
            return; // a predecessor without a plan end holds this follower and its chain
        const auto after = workDayOnOrAfter(TDateTime(end->Value + 1));
        if (!after)
            return;
        // The latest predecessor decides, and the begin passed in is the lower limit: passed day
        // 11, with predecessors ending on days 10 and 14, the task begins on day 15 if that is a
        // working day.
        if (after->Value > begin.Value)
            begin = *after;
        if (!siblings(pred->path, task.path))
            beginRollUp = true;
    }
    std::optional<TDateTime> end;
    if (task.hasChildren == 1) {
        writeBegin(task, begin, statusRule(task, begin));
        end = calcTskPDE(task, begin);
        writeEnd(task, end);
    } else {
        // The end comes first here, so a refused step returns with both dates unchanged; a parent
        // needs its begin written before its subtasks are recalculated.
        end = calcTskPDE(task, begin);
        if (!end)
            return;
        writeEnd(task, end);
        writeBegin(task, begin, statusRule(task, begin));
    }
    bool endRollUp = true;
    if (end) {
        endAlarmRule(task, begin, *end);
        if (const auto next = workDayOnOrAfter(TDateTime(end->Value + 1))) {
            const std::vector<TTask> list = followers(task);
            // The end roll-up is left to the followers only when there are some and all are
            // siblings, since they share the parent and end later. A last task, or one with a
            // follower elsewhere, rolls up itself.
            endRollUp = list.empty();
            for (const TTask &f : list)
                if (!siblings(f.path, task.path))
                    endRollUp = true;
            for (const TTask &f : list)
                recalcFollowerTsk(f, *next);
        }
    }
    if (beginRollUp)
        RollUp::rollUpPDB(*m_store, m_settings, task.tfid, task.path);
    if (endRollUp)
        RollUp::rollUpPDE(*m_store, m_settings, task.tfid, task.path);
    // Tests the status from before writeBegin, which may have replaced it in the row by now.
    if (task.statusId == QLatin1String(BuiltinIds::kStatusHandBegin))
        RollUp::rollUpStartStatus(*m_store, m_settings, task.tfid, task.path);
}

} // namespace TaskNet
