#include "RollUp.h"

#include "BuiltinIds.h"
#include "DbSession.h"
#include "SqlText.h"
#include "SqlValue.h"
#include "TaskStore.h"

#include <QDateTime>
#include <cmath>
#include <optional>

namespace RollUp {

namespace {

constexpr int kSegment = 6;
const BuiltinIds::GroupStatuses &kTaskStatuses = BuiltinIds::kGroupStatuses[0];

using TaskStore::TRow;
using TaskStore::TStore;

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

bool isStatus(const TRow &r, const char *id) { return !r.statusNull && r.status == QLatin1String(id); }
// Children the dates count: every status but postponed and cancelled (a NULL status fails both).
bool counted(const TRow &r)
{
    return !r.statusNull && !isStatus(r, kTaskStatuses.postponed) && !isStatus(r, kTaskStatuses.cancelled);
}
// Working children: done, execution and the two start statuses.
bool working(const TRow &r)
{
    return isStatus(r, kTaskStatuses.done) || isStatus(r, kTaskStatuses.execution) ||
           isStatus(r, BuiltinIds::kStatusAutoBegin) || isStatus(r, BuiltinIds::kStatusHandBegin);
}
// Active children: execution and the two start statuses.
bool active(const TRow &r)
{
    return isStatus(r, kTaskStatuses.execution) || isStatus(r, BuiltinIds::kStatusAutoBegin) ||
           isStatus(r, BuiltinIds::kStatusHandBegin);
}

// Numbers compare as the statements write them, so a sum that the column cannot hold to the last digit
// does not read as a change at every call.
bool same(double a, double b) { return SqlText::number(a) == SqlText::number(b); }
// The value the column holds once the number is written.
double stored(double v) { return SqlValue::leadingFloat(SqlText::number(v).toLatin1()); }

// A sum over rows: 0 when no row has a value, as the aggregate reads.
template <class F> double sumOf(const std::vector<TRow *> &rows, F &&value)
{
    double sum = 0;
    for (const TRow *r : rows)
        if (const std::optional<double> v = value(*r))
            sum += *v;
    return sum;
}

// The walk over the store: the family read once, then step for each ancestor row while it answers true; a
// missing row ends the walk.
template <class F> void walkRows(TStore &store, const QString &tfid, const QString &tskpath, F &&step)
{
    store.ensureFamily(tfid, tskpath);
    walk(tskpath, [&](const Ancestor &a) {
        TRow *row = store.own(tfid, a.path);
        if (!row)
            return false; // no row to recompute: the walk writes nothing in its place
        return step(*row, store.children(tfid, a.path));
    });
}

struct DateColumns {
    int date, time;
    bool begin; // earliest of the children; else latest, emptied by a child without one
    bool plan;  // the walk stops at the first ancestor it leaves unchanged
};

bool rollUpDates(TStore &store, const TSettings &s, const QString &tfid, const QString &tskpath, const DateColumns &c)
{
    if (s.objgr != 0)
        return false;
    bool wrote = false;
    walkRows(store, tfid, tskpath, [&](TRow &row, const std::vector<TRow *> &children) {
        std::vector<const TRow *> kids;
        for (const TRow *k : children)
            if (counted(*k))
                kids.push_back(k);
        int without = 0;
        if (!c.begin)
            for (const TRow *k : kids)
                without += k->dates[c.date].isEmpty() ? 1 : 0;
        const QString storedD = row.dates[c.date], storedT = row.dates[c.time];
        QString newD, newT;
        if (without >= 1) {
            if (storedD.isEmpty())
                return !c.plan;
        } else {
            auto better = [&](const QString &v, const QString &best) {
                return !v.isEmpty() && (best.isEmpty() || (c.begin ? v < best : v > best));
            };
            for (const TRow *k : kids)
                if (better(k->dates[c.date], newD))
                    newD = k->dates[c.date];
            if (!newD.isEmpty())
                for (const TRow *k : kids)
                    if (k->dates[c.date] == newD && better(k->dates[c.time], newT))
                        newT = k->dates[c.time];
            if (storedD == newD && storedT == newT)
                return !c.plan;
        }
        row.dates[c.date] = newD;
        row.dates[c.time] = newT;
        row.dirty |= (1u << c.date) | (1u << c.time);
        row.stamped = true;
        wrote = true;
        return true;
    });
    return wrote;
}

bool rollUpCost(TStore &store, const TSettings &s, const QString &tfid, const QString &tskpath, bool plan)
{
    if (!s.costRollUp || s.objgr < 0 || s.objgr > 4)
        return false;
    bool wrote = false;
    walkRows(store, tfid, tskpath, [&](TRow &row, const std::vector<TRow *> &children) {
        std::vector<TRow *> kids;
        for (TRow *k : children)
            if (s.objgr != 0 || working(*k))
                kids.push_back(k);
        std::optional<double> &mine = plan ? row.pcost : row.fcost;
        const double sum = sumOf(kids, [&](const TRow &k) { return plan ? k.pcost : k.fcost; });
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
    walkRows(store, tfid, tskpath, [&](TRow &row, const std::vector<TRow *> &children) {
        // Its own hours count only with a live result, as the children's do.
        double hours = 0, weighted = 0;
        if (row.resultLive && row.pduration && row.pmul && row.ph) {
            hours = *row.ph;
            weighted = row.weighted().value_or(0);
        }
        std::vector<TRow *> kids;
        for (TRow *k : children)
            if (working(*k) && k->resultLive)
                kids.push_back(k);
        const double sum = sumOf(kids, [](const TRow &k) { return k.ph; });
        const double sumWeighted = sumOf(kids, [](const TRow &k) { return k.weighted(); });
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
    walkRows(store, tfid, tskpath, [&](TRow &row, const std::vector<TRow *> &children) {
        std::vector<TRow *> kids;
        for (TRow *k : children)
            if (working(*k))
                kids.push_back(k);
        const double sum = sumOf(kids, [](const TRow &k) { return k.fh; });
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
    walkRows(store, tfid, tskpath, [&](TRow &row, const std::vector<TRow *> &children) {
        int first = -1;
        for (const TRow *k : children)
            if (active(*k) && k->prioritySort >= 0 && (first < 0 || k->prioritySort < first))
                first = k->prioritySort;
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
    walkRows(store, tfid, tskpath, [&](TRow &row, const std::vector<TRow *> &) {
        if (!isStatus(row, BuiltinIds::kStatusHandBegin))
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

// One roll-up on rows of its own, written back at its end.
bool alone(DbSession &db, const TSettings &s, const QString &tfid, const QString &tskpath, StoreRollUp f,
           bool withPriority = false)
{
    TStore store(db, s.objgr, withPriority);
    const bool wrote = f(store, s, tfid, tskpath);
    if (wrote)
        store.flush(stampNow(), s.uid);
    return wrote;
}

} // namespace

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

#define VANTREL_ALONE(name, ...)                                                                                       \
    bool name(DbSession &db, const TSettings &s, const QString &tfid, const QString &p)                              \
    {                                                                                                                  \
        return alone(db, s, tfid, p, static_cast<StoreRollUp>(name) __VA_OPT__(, ) __VA_ARGS__);                     \
    }
VANTREL_ALONE(rollUpPDB)
VANTREL_ALONE(rollUpPDE)
VANTREL_ALONE(rollUpFDB)
VANTREL_ALONE(rollUpFDE)
VANTREL_ALONE(rollUpPDuration)
VANTREL_ALONE(rollUpFDuration)
VANTREL_ALONE(rollUpPCost)
VANTREL_ALONE(rollUpFCost)
VANTREL_ALONE(rollUpPriority, s.priorityRollUp)
VANTREL_ALONE(rollUpStartStatus)
VANTREL_ALONE(rollUpTskAncestors, s.priorityRollUp)
#undef VANTREL_ALONE

} // namespace RollUp
