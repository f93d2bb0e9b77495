/*
 * Reschedules plan dates through a network of tasks: a new begin or end of one task moves its
 * subtasks, then its followers, then the dates of its ancestors. A public call opens a StoreScope,
 * which loads the rows, and pushes a first Frame that run() drives stage by stage; a stage that
 * needs another task's result hands back a new Frame and resumes when that one ends. Answers pass
 * through m_netAnswer and m_endAnswer, so a waiting frame reads them as soon as it resumes. Steps
 * change rows in the shared store, and the database gets them when the outermost scope closes.
 */
#include "TaskNet.h"

#include "BuiltinIds.h"
#include "DateText.h"
#include "DbSession.h"
#include "SqlText.h"
#include "TaskStore.h"
#include "WorkCalendar.h"

#include <cmath>
#include <deque>

namespace TaskNet {

namespace {

// Length of one path level with its dot, as in "00001."; the sibling test cuts paths by it.
constexpr int kSegment = 6;
using SqlText::sql;

QString key(const TTask &t)
{
    QString k;
    k.reserve(t.tfid.size() + 1 + t.tskid.size());
    return k.append(t.tfid).append(u'/').append(t.tskid);
}

// Paths of one parent differ in their last level alone: "00001.00002." and "00001.00007." share
// "00001.". Two level 1 paths count as siblings too, with an empty common part. The size test
// comes first because first() must not get a negative length.
bool siblings(const QString &a, const QString &b)
{
    return a.size() == b.size() && a.size() >= kSegment &&
           QStringView(a).first(a.size() - kSegment) == QStringView(b).first(b.size() - kSegment);
}

TDateTime dayOf(TDateTime d) { return TDateTime(d.datePart()); }

// Copies the values a step works with, so a frame keeps the status its task had when the copy was
// made, even after the row's status is changed. A null status becomes an empty text.
TTask taskOf(const TaskStore::TRow &r)
{
    return {r.tfid, r.tskid, r.path, r.ph.value_or(0), r.hasChildren, r.statusNull ? QString() : r.status};
}


} // namespace

TFolderCalendars::TFolderCalendars(DbSession &db, CalendarResolve::Cache cache, TWorkCalendar &holder)
    : m_db(db), m_cache(cache), m_holder(holder)
{
}

// Every folder shares the one holder, so the returned reference shows another calendar after the
// next call. The text is parsed again only when the load answers true, or when the holder has no
// usable hours per day yet.
const TWorkCalendar &TFolderCalendars::makeCurrent(const QString &tfid)
{
    if (CalendarResolve::loadTFWorkCalendar(m_db, m_cache, m_holder.DefaultCalendar, tfid)) {
        m_holder.CalendarText = m_cache.calendar;
        m_holder.ParseCalendar();
    } else if (m_holder.HoursPerDay < 1) {
        m_holder.ParseCalendar();
    }
    return m_holder;
}

QString sqlDate(TDateTime d)
{
    return DateToSQLText(d.date());
}

QStringList taskNames(DbSession &db, const QStringList &keys)
{
    QStringList names;
    for (const QString &k : keys) {
        // Splits at the first slash, as key() joins them; a tskid that holds a slash itself stays
        // whole.
        const QString tfid = k.section(u'/', 0, 0), tskid = k.section(u'/', 1);
        const QString name = db.QueryString(
            sql(u"select tskname from task_tasks where objgr=0 and tfid=%1 and tskid=%2", {tfid, tskid}));
        // A task without a name, or not found, appears under its id, so the answer keeps the
        // length and order of keys.
        names << (name.isEmpty() ? tskid : name);
    }
    return names;
}

// One pending recalculation of the work list: a task's network (from its begin or end), a task's plan end,
// or a follower. stage is where it goes on when the step it waits for has answered.
struct TRun::Frame {
    enum Kind { Net, End, Follower } kind;
    TTask task;
    TDateTime date; // the new begin or end (Net), the begin (End, Follower)
    bool fromBegin = true;
    int stage = 0;
    bool entered = false;
    // Empty while not computed, and also when a task with subtasks turns out to have no end.
    std::optional<TDateTime> end;
    // Runs parallel to rows: next indexes both, so they must be filled together and in the same
    // order.
    std::vector<TTask> list; // followers, or the free subtasks of End
    std::vector<TaskStore::TRow *> rows; // their rows
    size_t next = 0;
    TDateTime after; // the first working day after the end
    // hadFollowers feeds the answer of a Net frame; the other two decide which roll-ups a Follower
    // frame runs at its end.
    bool hadFollowers = false, beginRollUp = false, endRollUp = true;
    TaskStore::TRow *row = nullptr; // the task's row, once looked up
    int chainMark = -1;             // the row number marked on the chain; -1 for the key
};

// The rows of an outermost call: read when it starts, written back when it ends.
struct TRun::StoreScope {
    TRun &run;
    StoreScope(TRun &r, const TTask &t) : run(r)
    {
        // The depth count lets a nested call work on the rows already open; only the outermost one
        // loads and flushes.
        if (run.m_depth++ == 0) {
            run.m_store = std::make_unique<TaskStore::TStore>(run.m_db, 0, false);
            run.m_store->setStepBound(run.maxVisits);
            run.m_store->planDatesOnly();
            if (run.recordedWrite)
                run.m_store->setRecorded();
            run.m_store->loadNet(t.tfid, t.tskid, t.path, t.hasChildren);
        }
    }
    ~StoreScope()
    {
        if (--run.m_depth == 0) {
            // The flush comes first, so the flags and the statement count below include what it
            // did; reset() then destroys the store they are read from. As this runs when the
            // public method returns, its report is complete only after the call.
            run.m_store->flush(RollUp::stampNow(), run.m_settings.uid);
            if (run.m_store->cutShort())
                run.m_report.cutShort = true;
            if (run.m_store->readFailed())
                run.m_report.readFailed = true;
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

// Looks the row up without asking for one to be made, so the answer may be null; a null is not
// remembered and the next call searches again.
TaskStore::TRow *TRun::rowOf(Frame &f)
{
    if (!f.row)
        f.row = m_store->find(f.task.tfid, f.task.tskid);
    return f.row;
}

TaskStore::TRow &TRun::writableRow(Frame &f)
{
    if (!f.row)
        f.row = &m_store->row(f.task.tfid, f.task.tskid);
    return *f.row;
}

bool TRun::enter(Frame &f)
{
    // A task is on the chain by its row's number, or by its key while it has no row.
    const TaskStore::TRow *r = rowOf(f);
    // Zero stands in when there is no row and is never used as an index then, since each use below
    // is guarded by r.
    const size_t id = r ? size_t(r->id) : 0;
    // At least doubles the table so that rising row numbers do not resize it each time: with 100
    // entries, number 100 gives 200 and number 500 gives 501.
    if (r && id >= m_onChainRows.size())
        m_onChainRows.resize(std::max(id + 1, 2 * m_onChainRows.size()));
    // Both marks are tested because a task that entered by its key may have received a row since.
    // The key is built only when some task is on the chain by key, which saves the text in the
    // usual case.
    if ((r && m_onChainRows[id]) || (!m_onChain.isEmpty() && m_onChain.contains(key(f.task)))) {
        // Only the first cycle is kept. It runs from the task's earlier place on the chain to the
        // end and closes with the task again: a chain A, B, C that reaches B reports B, C, B.
        if (m_report.cycle.isEmpty()) {
            const QString k = key(f.task);
            auto from = m_chain.begin();
            while (from != m_chain.end() && key(**from) != k)
                ++from;
            for (; from != m_chain.end(); ++from)
                m_report.cycle << key(**from);
            m_report.cycle << k;
        }
        return false;
    }
    // With a bound of 1000 the 1001st entry is refused. A refused frame has not been put on the
    // chain, and run() must not call leave() for it.
    if (++m_visits > maxVisits) {
        m_report.cutShort = true;
        return false;
    }
    // Points into the frame on the work list. That holds because adding or removing at the end of
    // a deque leaves its other elements in place; a vector would move them.
    m_chain.push_back(&f.task);
    if (r) {
        m_onChainRows[id] = 1;
        f.chainMark = int(id);
    } else {
        m_onChain.insert(key(f.task));
    }
    return true;
}

// Goes by chainMark and not by the row, because a frame that entered by key can get a row before
// it ends and would then clear the wrong mark.
void TRun::leave(Frame &f)
{
    // Frames end in the reverse order of their entry: the last task of the chain is the frame's.
    if (f.chainMark >= 0)
        m_onChainRows[size_t(f.chainMark)] = 0;
    else
        m_onChain.remove(key(f.task));
    m_chain.pop_back();
}

void TRun::refuse(WorkTime::Outcome outcome, const QString &tfid)
{
    // The first refusal wins; later ones, often met further along the same chain, do not replace
    // its folder.
    if (m_report.refusal == WorkTime::Outcome::Done) {
        m_report.refusal = outcome;
        m_report.refusedTfid = tfid;
    }
}

// Adds zero work hours to land on a working day, in whichever calendar was made current last. It
// does not switch folders itself, so a caller depends on an earlier makeCurrent, and a refusal
// names m_currentTfid.
std::optional<TDateTime> TRun::workDayOnOrAfter(TDateTime day)
{
    const WorkTime::Result r = WorkTime::addWorkHours(m_calendars.current(), day, 0);
    if (!r.ok()) {
        refuse(r.outcome, m_currentTfid);
        return std::nullopt;
    }
    return dayOf(r.date);
}

// Tells whether writing this begin also sets the automatic begin status. A task in execution
// qualifies only when it begins today or later, and then loses alarms as a side effect, so call
// this once for each begin written.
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
    // A begin of today or later was already handled by statusRule. With today the 10th, a begin on
    // the 8th and an end on the 12th go on to the drop below, while a begin on the 11th stops
    // here.
    if (begin && begin->datePart() >= m_today)
        return;
    m_store->dropAlarms(task.tskid, false);
}

void TRun::writeBegin(Frame &f, TDateTime begin, bool autoBegin)
{
    TaskStore::TRow &r = writableRow(f);
    r.dates[TaskStore::dPDateB] = sqlDate(begin);
    // The flag marks the column as changed for the flush; a value set without it would be a change
    // the store is not told of.
    r.dirty |= TaskStore::cPDateB;
    if (autoBegin) {
        r.status = QLatin1String(BuiltinIds::kStatusAutoBegin);
        r.statusNull = false;
        r.dirty |= TaskStore::cStatus;
    }
}

// An absent end clears the stored date, which also happens to a task whose subtasks give no end.
void TRun::writeEnd(Frame &f, std::optional<TDateTime> end)
{
    TaskStore::TRow &r = writableRow(f);
    r.dates[TaskStore::dPDateE] = end ? sqlDate(*end) : QString();
    r.dirty |= TaskStore::cPDateE;
}

void TRun::followers(Frame &f)
{
    TaskStore::TRow *r = rowOf(f);
    // The row pointers are kept in the frame while other frames run, so they have to stay valid
    // until this frame ends.
    f.rows = r ? m_store->followers(*r) : m_store->followers(f.task.tfid, f.task.tskid);
    f.list.clear();
    f.list.reserve(f.rows.size());
    for (const TaskStore::TRow *n : f.rows)
        f.list.push_back(taskOf(*n));
}

std::optional<TDateTime> TRun::leafEnd(const TTask &task, TDateTime begin)
{
    // Set together with makeCurrent so that a later refusal from workDayOnOrAfter names the folder
    // whose calendar it used.
    m_currentTfid = task.tfid;
    const WorkTime::Result r = WorkTime::addWorkHours(m_calendars.makeCurrent(task.tfid), begin, task.hours);
    if (!r.ok()) {
        refuse(r.outcome, task.tfid);
        return std::nullopt;
    }
    return dayOf(r.date);
}

// Writes nothing to the task itself. For a task with subtasks, though, these are rescheduled from
// begin and their new dates are written.
std::optional<TDateTime> TRun::calcTskPDE(const TTask &task, TDateTime begin)
{
    StoreScope scope(*this, task);
    Frame f{Frame::End, task, begin};
    run(std::move(f));
    return m_endAnswer;
}

bool TRun::recalcTskNet(const TTask &task, bool fromBegin, TDateTime date)
{
    StoreScope scope(*this, task);
    Frame f{Frame::Net, task, date};
    f.fromBegin = fromBegin;
    run(std::move(f));
    return m_netAnswer;
}

void TRun::recalcFollowerTsk(const TTask &task, TDateTime begin)
{
    StoreScope scope(*this, task);
    run(Frame{Frame::Follower, task, begin});
}

// The work list: the last frame runs until it waits for a step of its own (pushed after it) or ends (its answer
// goes to the frame below). A chain of any length takes list entries, not the call stack; the list grows by
// blocks, so a long chain never moves the frames it holds.
void TRun::run(Frame first)
{
    std::deque<Frame> stack;
    stack.push_back(std::move(first));
    while (!stack.empty()) {
        std::optional<Frame> call;
        const bool done = step(stack.back(), call);
        // A requested step goes on top before done is looked at; the frame below continues at the
        // stage it set. Without a request or an end, the loop simply runs the next stage of the
        // same frame.
        if (call) {
            stack.push_back(std::move(*call));
            continue;
        }
        if (done) {
            // Must come before the pop, since the chain points at the task inside this frame.
            if (stack.back().entered)
                leave(stack.back());
            stack.pop_back();
        }
    }
}

bool TRun::step(Frame &f, std::optional<Frame> &call)
{
    switch (f.kind) {
    case Frame::Net:
        return netStep(f, call);
    case Frame::End:
        return endStep(f, call);
    case Frame::Follower:
        return followerStep(f, call);
    }
    return true;
}

// A task's new plan begin (fromBegin) or end; the answer in m_netAnswer.
bool TRun::netStep(Frame &f, std::optional<Frame> &call)
{
    const TTask &task = f.task;
    const bool parent = task.hasChildren == 1;
    switch (f.stage) {
    case 0:
        // A change of the end asks for a working day without going through leafEnd, so the
        // calendar has to be set here.
        if (m_chain.empty()) {
            // The run starts in the calendar of the task's folder.
            m_currentTfid = task.tfid;
            m_calendars.makeCurrent(task.tfid);
        }
        f.entered = enter(f);
        m_netAnswer = false;
        if (!f.entered)
            return true;
        f.date = dayOf(f.date);
        if (f.fromBegin) {
            // A task without subtasks gets its end first: a refused step leaves the task as it was.
            if (!parent) {
                f.end = leafEnd(task, f.date);
                if (!f.end)
                    return true;
            }
            writeBegin(f, f.date, statusRule(task, f.date));
            if (parent) {
                f.stage = 1;
                // End frames do not enter the chain: their task is already on it through this
                // frame and would be taken for a cycle.
                call = Frame{Frame::End, task, f.date};
                call->row = f.row;
                return false;
            }
            endAlarmRule(task, f.date, *f.end);
        } else {
            f.end = workDayOnOrAfter(f.date);
            if (!f.end)
                return true;
            endAlarmRule(task, std::nullopt, *f.end);
        }
        f.stage = 2;
        return false;
    case 1:
        f.end = m_endAnswer;
        if (f.end)
            endAlarmRule(task, f.date, *f.end);
        f.stage = 2;
        return false;
    case 2:
        // Written before the followers start, because each of them reads its predecessors' ends
        // from the rows.
        writeEnd(f, f.end);
        // Preset for the cases with no end or no next working day: these skip the followers but
        // still run the roll-ups.
        f.stage = 4;
        if (f.end) {
            // Followers begin on the first working day after the end: with weekends off, an end on
            // Friday gives Monday.
            if (const auto next = workDayOnOrAfter(TDateTime(f.end->Value + 1))) {
                f.after = *next;
                followers(f);
                f.hadFollowers = !f.list.empty();
                f.stage = 3;
            }
        }
        return false;
    case 3:
        if (f.next < f.list.size()) {
            call = Frame{Frame::Follower, f.list[f.next], f.after};
            call->row = f.rows[f.next++];
            return false;
        }
        f.stage = 4;
        return false;
    default: {
        // The roll-up starts at the parent of the path it gets, so "00003." becomes "00003.00001."
        // to have the task itself recomputed from its subtasks.
        const QString from = parent ? task.path + QStringLiteral("00001.") : task.path;
        bool rolled = RollUp::rollUpPDB(*m_store, m_settings, task.tfid, from);
        // The call stands left of the || so that it runs even when the begin roll-up already
        // answered true.
        rolled = RollUp::rollUpPDE(*m_store, m_settings, task.tfid, from) || rolled;
        // Tests the status copied into the frame; the row itself may hold the automatic status by
        // now.
        if (task.statusId == QLatin1String(BuiltinIds::kStatusHandBegin))
            rolled = RollUp::rollUpStartStatus(*m_store, m_settings, task.tfid, task.path) || rolled;
        m_netAnswer = parent || f.hadFollowers || rolled;
        return true;
    }
    }
}

// The plan end of a task beginning on the frame's date; with subtasks they are scheduled first. The answer in
// m_endAnswer.
bool TRun::endStep(Frame &f, std::optional<Frame> &call)
{
    const TTask &task = f.task;
    switch (f.stage) {
    case 0:
        f.date = dayOf(f.date);
        if (task.hasChildren != 1) {
            m_endAnswer = leafEnd(task, f.date);
            return true;
        }
        if (!m_store->childrenKnown(task.tfid, task.path))
            m_store->ensureFamily(task.tfid, task.path + QStringLiteral("00001."));
        // Starts only subtasks without predecessors; the others move as followers. Of A, B after
        // A, and D alone, this lists A and D.
        for (TaskStore::TRow *sub : m_store->children(task.tfid, task.path))
            if (m_store->predecessors(*sub).empty()) {
                f.list.push_back(taskOf(*sub));
                f.rows.push_back(sub);
            }
        f.stage = 1;
        return false;
    default: {
        if (f.next < f.list.size()) {
            Frame sub{Frame::Net, f.list[f.next], f.date};
            sub.row = f.rows[f.next++];
            call = std::move(sub);
            return false;
        }
        // The latest plan end of the subtasks that are neither postponed nor cancelled.
        QString latest;
        // Reads the children again after the subtasks have run, so the comparison sees their new
        // ends. Dates are compared as text, and an empty one never exceeds latest.
        for (const TaskStore::TRow *sub : m_store->children(task.tfid, task.path)) {
            if (sub->statusNull || sub->status == QLatin1String(BuiltinIds::kGroupStatuses[0].postponed) ||
                sub->status == QLatin1String(BuiltinIds::kGroupStatuses[0].cancelled))
                continue;
            if (sub->dates[TaskStore::dPDateE] > latest)
                latest = sub->dates[TaskStore::dPDateE];
        }
        const auto end = WorkTime::readSQLDate(latest);
        m_endAnswer = end ? workDayOnOrAfter(*end) : std::nullopt;
        return true;
    }
    }
}

// Moves a follower from the proposed begin, then its own followers.
bool TRun::followerStep(Frame &f, std::optional<Frame> &call)
{
    const TTask &task = f.task;
    switch (f.stage) {
    case 0: {
        f.entered = enter(f);
        if (!f.entered)
            return true;
        f.date = dayOf(f.date);
        TaskStore::TRow *self = rowOf(f);
        // The begin only moves later, never before the proposed day: proposed the 5th, with
        // predecessors whose next working days are the 4th and the 7th, it becomes the 7th.
        for (const TaskStore::TRow *pred :
             self ? m_store->predecessors(*self) : m_store->predecessors(task.tfid, task.tskid)) {
            const auto end = WorkTime::readSQLDate(pred->dates[TaskStore::dPDateE]);
            if (!end)
                return true; // a predecessor without a plan end holds this follower and its chain
            const auto after = workDayOnOrAfter(TDateTime(end->Value + 1));
            if (!after)
                return true;
            if (after->Value > f.date.Value)
                f.date = *after;
            if (!siblings(pred->path, task.path))
                f.beginRollUp = true;
        }
        if (task.hasChildren == 1) {
            writeBegin(f, f.date, statusRule(task, f.date));
            f.stage = 1;
            call = Frame{Frame::End, task, f.date};
            call->row = f.row;
            return false;
        }
        // Computed before either date is written, so a refusal leaves the row untouched.
        f.end = leafEnd(task, f.date);
        if (!f.end)
            return true;
        writeEnd(f, f.end);
        writeBegin(f, f.date, statusRule(task, f.date));
        f.stage = 2;
        return false;
    }
    case 1:
        f.end = m_endAnswer;
        writeEnd(f, f.end);
        f.stage = 2;
        return false;
    case 2:
        f.stage = 4;
        if (f.end) {
            endAlarmRule(task, f.date, *f.end);
            if (const auto next = workDayOnOrAfter(TDateTime(f.end->Value + 1))) {
                f.after = *next;
                followers(f);
                // When all followers are siblings, the end of the shared parent is left to their
                // frames. A follower under another parent, or none at all, makes this frame roll
                // up the end itself.
                f.endRollUp = f.list.empty();
                for (const TTask &n : f.list)
                    if (!siblings(n.path, task.path))
                        f.endRollUp = true;
                f.stage = 3;
            }
        }
        return false;
    case 3:
        if (f.next < f.list.size()) {
            call = Frame{Frame::Follower, f.list[f.next], f.after};
            call->row = f.rows[f.next++];
            return false;
        }
        f.stage = 4;
        return false;
    default:
        // Runs after the followers have finished, so the ancestors are computed from the moved
        // rows. The path is passed as it stands: the task's own dates are already written and only
        // its ancestors are recomputed.
        if (f.beginRollUp)
            RollUp::rollUpPDB(*m_store, m_settings, task.tfid, task.path);
        if (f.endRollUp)
            RollUp::rollUpPDE(*m_store, m_settings, task.tfid, task.path);
        if (task.statusId == QLatin1String(BuiltinIds::kStatusHandBegin))
            RollUp::rollUpStartStatus(*m_store, m_settings, task.tfid, task.path);
        return true;
    }
}

} // namespace TaskNet
