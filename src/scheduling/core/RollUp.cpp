#include "RollUp.h"

#include "BuiltinIds.h"
#include "DbSession.h"
#include "SqlText.h"
#include "SqlValue.h"
#include "TaskStore.h"
#include "Tmysqlqueryunit.h"

#include <QDateTime>
#include <QSet>
#include <map>
#include <cmath>
#include <optional>

namespace RollUp {

namespace {

constexpr int kSegment = 6;

using TaskStore::TRow;
using TaskStore::TStore;
using TaskStore::TSummary;

// One ancestor of the walk: its path and level.
struct Ancestor {
    QString path;
    int level = 0;
};

// Calls step for every ancestor of tskpath from the parent upwards while step answers true.
template <class F> void walk(const QString &tskpath, F &&step)
{
    QString path = tskpath.left(tskpath.size() - tskpath.size() % kSegment);
    for (path.chop(kSegment); path.size() >= kSegment; path.chop(kSegment))
        if (!step(Ancestor{path, int(path.size() / kSegment)}))
            return;
}

// Numbers compare as the statements write them, so a sum that the column cannot hold to the last digit
// does not read as a change at every call.
bool same(double a, double b) { return SqlText::number(a) == SqlText::number(b); }
// The value the column holds once the number is written.
double stored(double v) { return SqlValue::leadingFloat(SqlText::number(v).toLatin1()); }

// The walk over the store: the family read once, then step for each ancestor row while it answers true; a
// missing row ends the walk.
template <class F> void walkRows(TStore &store, const QString &tfid, const QString &tskpath, F &&step)
{
    store.ensureFamily(tfid, tskpath);
    if (store.readFailed())
        return; // nothing is recomputed from rows that are not the table's
    walk(tskpath, [&](const Ancestor &a) {
        TRow *row = store.own(tfid, a.path);
        if (!row)
            return false; // no row to recompute: the walk writes nothing in its place
        return step(*row, store.summary(tfid, a.path));
    });
}

struct DateColumns {
    int date, time;
    bool begin; // earliest of the children; else latest, emptied by a child without one
    bool plan;  // the walk stops at the first ancestor it leaves unchanged
};

// Recomputes one parent's dates of c from its children; true when they changed.
bool dateStep(TRow &row, const TSummary &kids, const DateColumns &c)
{
    const int pair = c.date == TaskStore::dPDateB ? 0 : c.date == TaskStore::dPDateE ? 1 : c.date == TaskStore::dFDateB ? 2 : 3;
    const QString storedD = row.dates[c.date], storedT = row.dates[c.time];
    QString newD, newT;
    if (!c.begin && kids.withoutDate[pair] >= 1) {
        if (storedD.isEmpty())
            return false;
    } else {
        newD = kids.date[pair];
        newT = kids.time[pair];
        if (storedD == newD && storedT == newT)
            return false;
    }
    row.dates[c.date] = newD;
    row.dates[c.time] = newT;
    row.dirty |= (1u << c.date) | (1u << c.time);
    row.stamped = true;
    return true;
}

bool rollUpDates(TStore &store, const TSettings &s, const QString &tfid, const QString &tskpath, const DateColumns &c)
{
    if (s.objgr != 0)
        return false;
    bool wrote = false;
    walkRows(store, tfid, tskpath, [&](TRow &row, const TSummary &kids) {
        const bool changed = dateStep(row, kids, c);
        wrote = changed || wrote;
        return changed || !c.plan;
    });
    return wrote;
}

bool rollUpCost(TStore &store, const TSettings &s, const QString &tfid, const QString &tskpath, bool plan)
{
    if (!s.costRollUp || s.objgr < 0 || s.objgr > 4)
        return false;
    bool wrote = false;
    walkRows(store, tfid, tskpath, [&](TRow &row, const TSummary &kids) {
        std::optional<double> &mine = plan ? row.pcost : row.fcost;
        const double sum = s.objgr != 0 ? (plan ? kids.pcostAll : kids.fcostAll) : (plan ? kids.pcost : kids.fcost);
        if (!same(mine.value_or(0), sum)) {
            mine = stored(sum);
            row.dirty |= plan ? TaskStore::cPCost : TaskStore::cFCost;
            row.stamped = true;
            wrote = true;
        }
        return true;
    });
    return wrote;
}

bool pDuration(TStore &store, const TSettings &s, const QString &tfid, const QString &tskpath)
{
    if (s.objgr != 0)
        return false;
    bool wrote = false;
    walkRows(store, tfid, tskpath, [&](TRow &row, const TSummary &kids) {
        // Its own hours count only with a live result, as the children's do.
        double hours = 0, weighted = 0;
        if (row.resultLive && row.pduration && row.pmul && row.ph) {
            hours = *row.ph;
            weighted = row.weighted().value_or(0);
        }
        const double sum = kids.ph;
        const double sumWeighted = kids.weighted;
        if (same(hours, sum) && same(weighted, sumWeighted))
            return true;
        int p = 0;
        if (sum > 0) {
            const double share = std::trunc(100.0 * sumWeighted / sum);
            p = share < 0 ? 0 : share > 100 ? 100 : int(share);
        }
        const QString result = s.progressResultIds ? (*s.progressResultIds)[p] : QString();
        // A percentage that its result entry cannot hold exactly leaves the weighted hours apart for good: the
        // row already holding what would be written is left alone.
        if (row.pduration && same(*row.pduration, sum) && row.pmul && *row.pmul == 1 && row.punits &&
            *row.punits == 1 && row.resultId == result)
            return true;
        row.pduration = stored(sum);
        row.pmul = 1;
        row.punits = 1;
        row.resultId = result;
        row.ph = *row.pduration;
        row.resultLive = store.resultLive(result, row.resultK);
        row.dirty |= TaskStore::cPDuration;
        row.stamped = true;
        wrote = true;
        return true;
    });
    return wrote;
}

bool fDuration(TStore &store, const TSettings &s, const QString &tfid, const QString &tskpath)
{
    if (s.objgr != 0)
        return false;
    bool wrote = false;
    walkRows(store, tfid, tskpath, [&](TRow &row, const TSummary &kids) {
        const double sum = kids.fh;
        if (!same(row.fh.value_or(0), sum)) {
            row.fh = stored(sum);
            row.dirty |= TaskStore::cFDuration;
            row.stamped = true;
            wrote = true;
        }
        return true;
    });
    return wrote;
}

bool priority(TStore &store, const TSettings &s, const QString &tfid, const QString &tskpath)
{
    if (s.objgr != 0 || !s.priorityRollUp)
        return false;
    bool wrote = false;
    walkRows(store, tfid, tskpath, [&](TRow &row, const TSummary &kids) {
        const int first = kids.priority;
        if (row.prioritySort == first || first < 0 || first > 99 || !s.priorityIds)
            return true;
        const QString id = (*s.priorityIds)[first];
        if (id.isEmpty() || id == row.priorityId)
            return true;
        row.priorityId = id;
        row.prioritySort = store.prioritySort(id);
        row.dirty |= TaskStore::cPriority;
        row.stamped = true;
        wrote = true;
        return true;
    });
    return wrote;
}

bool startStatus(TStore &store, const TSettings &s, const QString &tfid, const QString &tskpath)
{
    if (s.objgr != 0)
        return false;
    bool wrote = false;
    walkRows(store, tfid, tskpath, [&](TRow &row, const TSummary &) {
        if (row.statusNull || row.status != QLatin1String(BuiltinIds::kStatusHandBegin))
            return false;
        row.status = QLatin1String(BuiltinIds::kStatusAutoBegin);
        row.statusNull = false;
        row.dirty |= TaskStore::cStatus;
        row.stamped = true;
        wrote = true;
        return true;
    });
    return wrote;
}

using StoreRollUp = bool (*)(TStore &, const TSettings &, const QString &, const QString &);

void tellFailed(const TSettings &s)
{
    if (s.failed)
        *s.failed = true;
}

// One roll-up on rows of its own, written back at its end; the children's aggregate holds the parts it reads.
bool lockedAlone(DbSession &db, const TSettings &s, const QString &tfid, const QString &tskpath, StoreRollUp f,
                 unsigned parts, bool withPriority = false)
{
    TStore store(db, s.objgr, withPriority);
    store.useSummaries(parts);
    const bool wrote = f(store, s, tfid, tskpath);
    if (store.readFailed() || (wrote && !store.flush(stampNow(), s.uid))) {
        tellFailed(s);
        return false;
    }
    return wrote;
}

// The database's roll-up lock for the life of the object: a named lock of the server, waited for up to a minute.
class RollUpLock {
public:
    explicit RollUpLock(DbSession &db) : m_db(db)
    {
        m_held = m_db.QueryInt(QStringLiteral("select get_lock(left(concat('vantrel.rollup.', database()), 64), 60)")) == 1;
    }
    ~RollUpLock()
    {
        try {
            if (m_held && m_db.DBConnected)
                m_db.QueryInt(QStringLiteral("select release_lock(left(concat('vantrel.rollup.', database()), 64))"));
        } catch (...) {
            // A connection lost meanwhile has released the lock with it.
        }
    }
    RollUpLock(const RollUpLock &) = delete;
    RollUpLock &operator=(const RollUpLock &) = delete;
    explicit operator bool() const { return m_held; }

private:
    DbSession &m_db;
    bool m_held = false;
};

// The same under the roll-up lock, from the first read to the last write.
bool alone(DbSession &db, const TSettings &s, const QString &tfid, const QString &tskpath, StoreRollUp f,
           unsigned parts, bool withPriority = false)
{
    RollUpLock lock(db);
    if (!lock) {
        tellFailed(s);
        return false;
    }
    return lockedAlone(db, s, tfid, tskpath, f, parts, withPriority);
}

// The folder and path of the object now; false when it is not there or could not be read (*failed).
bool placeOf(DbSession &db, int objgr, const QString &tskid, QString &tfid, QString &path, bool *failed)
{
    TMySQLQuery q(db.DBConnection);
    q.SQL << SqlText::sql(u"select tfid, tskpath from task_tasks where objgr=%1 and tskid=%2", {objgr, tskid});
    db.OpenQuery(q);
    if (!q.HasResult) {
        *failed = true;
        return false;
    }
    if (q.Eof)
        return false;
    tfid = q.FieldByName("tfid").AsString();
    path = q.FieldByName("tskpath").AsString();
    return true;
}

// A roll-up under the roll-up lock on the ancestors of the object tskid where the table holds it: its place read
// under the lock and again after each walk, since a level write of another member takes no roll-up lock.
bool objectAlone(DbSession &db, const TSettings &s, const QString &tskid, StoreRollUp f, unsigned parts,
                 bool withPriority = false)
{
    if (tskid.isEmpty())
        return false;
    RollUpLock lock(db);
    if (!lock) {
        tellFailed(s);
        return false;
    }
    QString tfid, path;
    bool failed = false;
    if (!placeOf(db, s.objgr, tskid, tfid, path, &failed)) {
        if (failed)
            tellFailed(s);
        return false;
    }
    bool wrote = false;
    TSettings own = s;
    own.failed = &failed;
    for (int round = 0; round < 3; ++round) {
        wrote = lockedAlone(db, own, tfid, path, f, parts, withPriority) || wrote;
        QString tfidNow, pathNow;
        if (failed || !placeOf(db, s.objgr, tskid, tfidNow, pathNow, &failed) || (tfidNow == tfid && pathNow == path))
            break;
        tfid = tfidNow;
        path = pathNow;
    }
    if (failed)
        tellFailed(s);
    return wrote;
}

} // namespace

bool rollUpObjectAncestors(DbSession &db, const TSettings &s, const QString &tskid)
{
    return objectAlone(db, s, tskid, static_cast<StoreRollUp>(rollUpTskAncestors), TStore::sAllParts,
                       s.priorityRollUp);
}

namespace {

QString parentOf(const QString &path)
{
    const qsizetype whole = path.size() - path.size() % kSegment;
    return whole > kSegment ? path.left(whole - kSegment) : QString();
}

// The plan dates of the parents given and, where they change, of their ancestors, deepest first.
bool walkPlanDates(TStore &store, const TSettings &s, const QString &tfid, const QSet<QString> &parents)
{
    bool wrote = false;
    for (const DateColumns c : {DateColumns{TaskStore::dPDateB, TaskStore::dPTimeB, true, true},
                                DateColumns{TaskStore::dPDateE, TaskStore::dPTimeE, false, true}}) {
        // Parents to recompute by level, deepest first.
        std::map<int, QSet<QString>, std::greater<int>> todo;
        for (const QString &p : parents)
            todo[int(p.size() / kSegment)].insert(p);
        while (!todo.empty()) {
            const auto level = todo.begin();
            const QSet<QString> paths = level->second;
            todo.erase(level);
            for (const QString &p : paths) {
                TRow *row = store.own(tfid, p);
                if (!row || !dateStep(*row, store.summary(tfid, p), c))
                    continue; // a missing or unchanged parent ends the walk there
                wrote = true;
                if (const QString up = parentOf(p); !up.isEmpty())
                    todo[int(up.size() / kSegment)].insert(up);
            }
        }
    }
    if (store.readFailed() || (wrote && !store.flush(stampNow(), s.uid))) {
        tellFailed(s);
        return false;
    }
    return wrote;
}

} // namespace

bool rollUpSubtreePlanDates(DbSession &db, const TSettings &s, const QString &tfid, const QString &tskpath,
                            const QStringList &leaves)
{
    if (s.objgr != 0 || leaves.isEmpty())
        return false;
    TStore store(db, s.objgr, false);
    store.ensureSubtree(tfid, tskpath);
    QSet<QString> parents;
    for (const QString &leaf : leaves)
        if (const QString p = parentOf(leaf); !p.isEmpty())
            parents.insert(p);
    return walkPlanDates(store, s, tfid, parents);
}

bool rollUpShiftedSubtree(DbSession &db, const TSettings &s, const QString &tfid, const QString &tskpath,
                          const std::vector<TShiftedRow> &rows)
{
    if (s.objgr != 0 || rows.empty())
        return false;
    // A tree whose levels and paths disagree, or a parent that is no row of its own: the rows are read again.
    const auto readAgain = [&] {
        TMySQLQuery q(db.DBConnection);
        q.SQL << SqlText::sql(u"select tskpath from task_tasks where objgr=%1 and tfid=%2 and tskpath like %3 and "
                              u"tskhaschildren=0 and tskdeleted=0",
                              {s.objgr, tfid, tskpath + u'%'});
        db.OpenQuery(q);
        QStringList leaves;
        for (; !q.Eof; q.Next())
            leaves << q.FieldByName("tskpath").AsString();
        return rollUpSubtreePlanDates(db, s, tfid, tskpath, leaves);
    };
    TStore store(db, s.objgr, false);
    store.ensureFamily(tfid, tskpath);
    // The ancestors of the subtree came with their children, the subtree's own row among them.
    QSet<QString> family;
    for (QString a = parentOf(tskpath); !a.isEmpty(); a = parentOf(a))
        family.insert(a);
    QSet<QString> parents;
    for (const TShiftedRow &r : rows) {
        if (r.leaf && !r.sameParent)
            return readAgain();
        TRow row;
        row.tfid = tfid;
        row.tskid = r.tskid;
        row.path = r.path;
        row.level = r.level;
        row.status = row.origStatus = r.status;
        row.statusNull = row.origStatusNull = r.statusNull;
        row.dates[TaskStore::dPDateB] = row.origDates[TaskStore::dPDateB] = r.pdateb;
        row.dates[TaskStore::dPTimeB] = row.origDates[TaskStore::dPTimeB] = r.ptimeb;
        row.dates[TaskStore::dPDateE] = row.origDates[TaskStore::dPDateE] = r.pdatee;
        row.dates[TaskStore::dPTimeE] = row.origDates[TaskStore::dPTimeE] = r.ptimee;
        row.hasChildren = r.leaf ? 0 : 1;
        if (!r.leaf) {
            store.adopt(std::move(row));
            continue;
        }
        if (r.parent.isEmpty())
            continue;
        parents.insert(r.parent);
        if (!family.contains(r.parent))
            store.addToSummary(tfid, r.parent, row, r.count);
    }
    // Every path the walk may pass inside the subtree is a row here, unless the table has no live row there.
    QSet<QString> missing;
    for (const QString &p : parents)
        for (QString a = p; a.size() >= tskpath.size(); a = parentOf(a))
            if (!store.own(tfid, a))
                missing.insert(a);
    if (!missing.isEmpty() &&
        db.QueryInt(SqlText::sql(u"select count(*) from task_tasks where objgr=%1 and tfid=%2 and tskdeleted=0 and "
                                 u"tskpath in (%3)",
                                 {s.objgr, tfid, SqlText::raw(SqlText::quotedList(missing.values()))})) != 0)
        return readAgain();
    return walkPlanDates(store, s, tfid, parents);
}

QString stampNow()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
}

bool rollUpPDB(TStore &st, const TSettings &s, const QString &tfid, const QString &p)
{
    return rollUpDates(st, s, tfid, p, {TaskStore::dPDateB, TaskStore::dPTimeB, true, true});
}
bool rollUpPDE(TStore &st, const TSettings &s, const QString &tfid, const QString &p)
{
    return rollUpDates(st, s, tfid, p, {TaskStore::dPDateE, TaskStore::dPTimeE, false, true});
}
bool rollUpFDB(TStore &st, const TSettings &s, const QString &tfid, const QString &p)
{
    return rollUpDates(st, s, tfid, p, {TaskStore::dFDateB, TaskStore::dFTimeB, true, false});
}
bool rollUpFDE(TStore &st, const TSettings &s, const QString &tfid, const QString &p)
{
    return rollUpDates(st, s, tfid, p, {TaskStore::dFDateE, TaskStore::dFTimeE, false, false});
}
bool rollUpPDuration(TStore &st, const TSettings &s, const QString &tfid, const QString &p) { return pDuration(st, s, tfid, p); }
bool rollUpFDuration(TStore &st, const TSettings &s, const QString &tfid, const QString &p) { return fDuration(st, s, tfid, p); }
bool rollUpPCost(TStore &st, const TSettings &s, const QString &tfid, const QString &p) { return rollUpCost(st, s, tfid, p, true); }
bool rollUpFCost(TStore &st, const TSettings &s, const QString &tfid, const QString &p) { return rollUpCost(st, s, tfid, p, false); }
bool rollUpPriority(TStore &st, const TSettings &s, const QString &tfid, const QString &p) { return priority(st, s, tfid, p); }
bool rollUpStartStatus(TStore &st, const TSettings &s, const QString &tfid, const QString &p) { return startStatus(st, s, tfid, p); }

bool rollUpTskAncestors(TStore &st, const TSettings &s, const QString &tfid, const QString &p)
{
    if (s.objgr != 0)
        return false;
    bool wrote = false;
    for (StoreRollUp f : {static_cast<StoreRollUp>(rollUpPDB), static_cast<StoreRollUp>(rollUpPDE),
                          static_cast<StoreRollUp>(rollUpFDB), static_cast<StoreRollUp>(rollUpFDE),
                          static_cast<StoreRollUp>(rollUpPDuration), static_cast<StoreRollUp>(rollUpFDuration),
                          static_cast<StoreRollUp>(rollUpPCost), static_cast<StoreRollUp>(rollUpFCost),
                          static_cast<StoreRollUp>(rollUpPriority)})
        wrote = f(st, s, tfid, p) || wrote;
    return wrote;
}

#define VANTREL_ALONE(name, parts, ...)                                                                                \
    bool name(DbSession &db, const TSettings &s, const QString &tfid, const QString &p)                              \
    {                                                                                                                  \
        return alone(db, s, tfid, p, static_cast<StoreRollUp>(name), parts __VA_OPT__(, ) __VA_ARGS__);               \
    }                                                                                                                  \
    bool name##Of(DbSession &db, const TSettings &s, const QString &tskid)                                            \
    {                                                                                                                  \
        return objectAlone(db, s, tskid, static_cast<StoreRollUp>(name), parts __VA_OPT__(, ) __VA_ARGS__);            \
    }
VANTREL_ALONE(rollUpPDB, TStore::sPlanBegin)
VANTREL_ALONE(rollUpPDE, TStore::sPlanEnd)
VANTREL_ALONE(rollUpFDB, TStore::sFactBegin)
VANTREL_ALONE(rollUpFDE, TStore::sFactEnd)
VANTREL_ALONE(rollUpPDuration, TStore::sPlanHours)
VANTREL_ALONE(rollUpFDuration, TStore::sFactHours)
VANTREL_ALONE(rollUpPCost, TStore::sPlanCost)
VANTREL_ALONE(rollUpFCost, TStore::sFactCost)
VANTREL_ALONE(rollUpPriority, TStore::sPriority, s.priorityRollUp)
VANTREL_ALONE(rollUpStartStatus, 0u)
VANTREL_ALONE(rollUpTskAncestors, TStore::sAllParts, s.priorityRollUp)
#undef VANTREL_ALONE

} // namespace RollUp
