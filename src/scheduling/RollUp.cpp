#include "RollUp.h"

#include "BuiltinIds.h"
#include "DbSession.h"
#include "SqlText.h"
#include "Tmysqlqueryunit.h"

#include <QDateTime>
#include <cmath>
#include <optional>

namespace RollUp {

namespace {

constexpr int kSegment = 6;
const BuiltinIds::GroupStatuses &kTaskStatuses = BuiltinIds::kGroupStatuses[0];

using SqlText::sql;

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

// The direct children of an ancestor; status restricts them further (program-made SQL); t prefixes the columns.
QString children(int objgr, const QString &tfid, const Ancestor &a, const QString &status = QString(),
                 const QString &t = QString())
{
    return sql(u"%1objgr=%2 and %1tfid=%3 and %1tskpath like %4 and %1tsklevel=%5 and %1tskdeleted=0%6",
               {SqlText::raw(t), objgr, tfid, a.path + u'%', a.level + 1, SqlText::raw(status)});
}
QString statusIn(std::initializer_list<const char *> ids, const QString &t = QString())
{
    QStringList quoted;
    for (const char *id : ids)
        quoted << SqlText::quoted(QLatin1String(id));
    return QStringLiteral(" and %1tskstatusid in (%2)").arg(t, quoted.join(u','));
}
// Children the dates count: every status but postponed and cancelled (a NULL status fails both).
QString counted(const QString &tfid, const Ancestor &a)
{
    return children(0, tfid, a,
                    sql(u" and tskstatusid<>%1 and tskstatusid<>%2", {kTaskStatuses.postponed, kTaskStatuses.cancelled}));
}
// Working children: done, execution and the two start statuses.
QString working(const QString &tfid, const Ancestor &a, const QString &t = QString())
{
    return children(0, tfid, a,
                    statusIn({kTaskStatuses.done, kTaskStatuses.execution, BuiltinIds::kStatusAutoBegin,
                              BuiltinIds::kStatusHandBegin}, t),
                    t);
}
// Active children: execution and the two start statuses.
QString active(const QString &tfid, const Ancestor &a, const QString &t = QString())
{
    return children(0, tfid, a,
                    statusIn({kTaskStatuses.execution, BuiltinIds::kStatusAutoBegin, BuiltinIds::kStatusHandBegin}, t), t);
}
// The key of an ancestor's own row.
QString own(int objgr, const QString &tfid, const Ancestor &a, const QString &t = QString())
{
    return sql(u"%1objgr=%2 and %1tfid=%3 and %1tskpath=%4 and %1tskdeleted=0", {SqlText::raw(t), objgr, tfid, a.path});
}

// Numbers compare as the statements write them, so a sum that the column cannot hold to the last digit
// does not read as a change at every call.
bool same(double a, double b) { return SqlText::number(a) == SqlText::number(b); }

SqlText::Arg textOrNull(const QString &v) { return v.isEmpty() ? SqlText::raw(QStringLiteral("NULL")) : SqlText::Arg(v); }

// The first row of a select, its columns by name; nullopt when the select yields no row or fails.
struct Row {
    std::unique_ptr<TMySQLQuery> q;
    QString text(const char *name) const { return q->FieldByName(QLatin1String(name)).AsString(); }
    double number(const char *name) const { return q->FieldByName(QLatin1String(name)).AsFloat(); }
    bool null(const char *name) const { return q->FieldByName(QLatin1String(name)).IsNull(); }
};
std::optional<Row> firstRow(DbSession &db, const QString &statement)
{
    Row r{std::make_unique<TMySQLQuery>(db.DBConnection)};
    r.q->SQL << statement;
    db.OpenQuery(*r.q);
    if (r.q->Eof)
        return std::nullopt;
    return r;
}

struct DateColumns {
    const char *date, *time;
    bool begin;  // earliest of the children; else latest, emptied by a child without one
    bool plan;   // the walk stops at the first ancestor it leaves unchanged
};

bool rollUpDates(DbSession &db, const TSettings &s, const QString &tfid, const QString &tskpath, const DateColumns &c)
{
    if (s.objgr != 0)
        return false;
    const QString stamp = stampNow();
    const QString d = QLatin1String(c.date), t = QLatin1String(c.time);
    bool wrote = false;
    walk(tskpath, [&](const Ancestor &a) {
        int without = 0;
        if (!c.begin)
            without = db.QueryInt(sql(u"select count(tskid) from task_tasks where %1 and %2 is null",
                                      {SqlText::raw(counted(tfid, a)), SqlText::raw(d)}));
        const auto row = firstRow(db, sql(u"select tskid, %1 as d, %2 as t from task_tasks where %3",
                                          {SqlText::raw(d), SqlText::raw(t), SqlText::raw(own(0, tfid, a))}));
        if (!row)
            return false; // no row to recompute: the walk writes nothing in its place
        const QString id = row->text("tskid"), storedD = row->text("d"), storedT = row->text("t");
        QString newD, newT;
        if (without >= 1) {
            if (storedD.isEmpty())
                return !c.plan;
        } else {
            const QString agg = QLatin1String(c.begin ? "min" : "max");
            newD = db.QueryString(sql(u"select %1(%2) from task_tasks where %3",
                                      {SqlText::raw(agg), SqlText::raw(d), SqlText::raw(counted(tfid, a))}));
            if (!newD.isEmpty())
                newT = db.QueryString(sql(u"select %1(%2) from task_tasks where %3 and %4=%5",
                                          {SqlText::raw(agg), SqlText::raw(t), SqlText::raw(counted(tfid, a)),
                                           SqlText::raw(d), newD}));
            if (storedD == newD && storedT == newT)
                return !c.plan;
        }
        db.ExecSQL(sql(u"update task_tasks set %1=%2, %3=%4, tsklastmodifyed=%5, tsklmuid=%6 where objgr=0 and "
                       u"tfid=%7 and tskid=%8 and tskdeleted=0",
                       {SqlText::raw(d), textOrNull(newD), SqlText::raw(t), textOrNull(newT), stamp, s.uid, tfid, id}));
        wrote = true;
        return true;
    });
    return wrote;
}

// The update of an ancestor's own row (the set part is program-made).
void writeOwn(DbSession &db, const TSettings &s, int objgr, const QString &tfid, const Ancestor &a,
              const QString &set, const QString &stamp)
{
    db.ExecSQL(sql(u"update task_tasks set %1, tsklastmodifyed=%2, tsklmuid=%3 where %4",
                   {SqlText::raw(set), stamp, s.uid, SqlText::raw(own(objgr, tfid, a))}));
}

bool rollUpCost(DbSession &db, const TSettings &s, const QString &tfid, const QString &tskpath, const char *column)
{
    if (!s.costRollUp || s.objgr < 0 || s.objgr > 4)
        return false;
    const QString stamp = stampNow();
    const QString col = QLatin1String(column);
    const int g = s.objgr;
    bool wrote = false;
    walk(tskpath, [&](const Ancestor &a) {
        const auto row = firstRow(db, sql(u"select %1 as c from task_tasks where %2",
                                          {SqlText::raw(col), SqlText::raw(own(g, tfid, a))}));
        if (!row)
            return false;
        const double mine = row->number("c");
        const QString set = g == 0 ? working(tfid, a) : children(g, tfid, a);
        const double sum = db.QueryFloat(sql(u"select sum(%1) from task_tasks where %2", {SqlText::raw(col), SqlText::raw(set)}));
        if (!same(mine, sum)) {
            writeOwn(db, s, g, tfid, a, sql(u"%1=%2", {SqlText::raw(col), sum}), stamp);
            wrote = true;
        }
        return true;
    });
    return wrote;
}

} // namespace

QString stampNow()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
}

bool rollUpPDB(DbSession &db, const TSettings &s, const QString &tfid, const QString &tskpath)
{
    return rollUpDates(db, s, tfid, tskpath, {"tskpdateb", "tskptimeb", true, true});
}
bool rollUpPDE(DbSession &db, const TSettings &s, const QString &tfid, const QString &tskpath)
{
    return rollUpDates(db, s, tfid, tskpath, {"tskpdatee", "tskptimee", false, true});
}
bool rollUpFDB(DbSession &db, const TSettings &s, const QString &tfid, const QString &tskpath)
{
    return rollUpDates(db, s, tfid, tskpath, {"tskfdateb", "tskftimeb", true, false});
}
bool rollUpFDE(DbSession &db, const TSettings &s, const QString &tfid, const QString &tskpath)
{
    return rollUpDates(db, s, tfid, tskpath, {"tskfdatee", "tskftimee", false, false});
}

bool rollUpPDuration(DbSession &db, const TSettings &s, const QString &tfid, const QString &tskpath)
{
    if (s.objgr != 0)
        return false;
    const QString stamp = stampNow();
    bool wrote = false;
    walk(tskpath, [&](const Ancestor &a) {
        const auto row = firstRow(
            db, sql(u"select tt.tskpduration as v, tt.tskpdurunitsmul as m, tt.tskpdurunitsid as u, tt.tskresultid as r, "
                    u"ty.typeid as ti, ty.typedblkoef as k from task_tasks tt left join task_types ty on ty.objgr=0 and "
                    u"ty.typegroup=5 and ty.typeid=tt.tskresultid and ty.typedeleted=0 where %1",
                    {SqlText::raw(own(0, tfid, a, QStringLiteral("tt.")))}));
        if (!row)
            return false;
        // Its own hours count only with a live result, as the children's do.
        double hours = 0, weighted = 0;
        if (!row->null("ti") && !row->null("v") && !row->null("m")) {
            hours = row->number("v") * row->number("m");
            weighted = row->null("k") ? 0 : hours * row->number("k");
        }
        double sum = 0, sumWeighted = 0;
        db.QueryTwoFloats(sql(u"select sum(tt.tskpduration*tt.tskpdurunitsmul), "
                              u"sum(tt.tskpduration*tt.tskpdurunitsmul*ty.typedblkoef) from task_tasks tt, task_types ty "
                              u"where %1 and ty.objgr=0 and ty.typegroup=5 and ty.typeid=tt.tskresultid and ty.typedeleted=0",
                              {SqlText::raw(working(tfid, a, QStringLiteral("tt.")))}),
                          sum, sumWeighted);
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
        if (!row->null("v") && same(row->number("v"), sum) && !row->null("m") && row->number("m") == 1 &&
            !row->null("u") && row->text("u") == QLatin1String("1") && row->text("r") == result)
            return true;
        writeOwn(db, s, 0, tfid, a,
                 sql(u"tskpduration=%1, tskpdurunitsmul=1, tskpdurunitsid=1, tskresultid=%2", {sum, result}), stamp);
        wrote = true;
        return true;
    });
    return wrote;
}

bool rollUpFDuration(DbSession &db, const TSettings &s, const QString &tfid, const QString &tskpath)
{
    if (s.objgr != 0)
        return false;
    const QString stamp = stampNow();
    bool wrote = false;
    walk(tskpath, [&](const Ancestor &a) {
        const auto row = firstRow(db, sql(u"select tskfduration*tskfdurunitsmul as h from task_tasks where %1",
                                          {SqlText::raw(own(0, tfid, a))}));
        if (!row)
            return false;
        const double hours = row->number("h");
        const double sum = db.QueryFloat(sql(u"select sum(tskfduration*tskfdurunitsmul) from task_tasks where %1",
                                             {SqlText::raw(working(tfid, a))}));
        if (!same(hours, sum)) {
            writeOwn(db, s, 0, tfid, a, sql(u"tskfduration=%1, tskfdurunitsmul=1, tskfdurunitsid=1", {sum}), stamp);
            wrote = true;
        }
        return true;
    });
    return wrote;
}

bool rollUpPCost(DbSession &db, const TSettings &s, const QString &tfid, const QString &tskpath)
{
    return rollUpCost(db, s, tfid, tskpath, "tskpcost");
}

bool rollUpFCost(DbSession &db, const TSettings &s, const QString &tfid, const QString &tskpath)
{
    return rollUpCost(db, s, tfid, tskpath, "tskfcost");
}

bool rollUpPriority(DbSession &db, const TSettings &s, const QString &tfid, const QString &tskpath)
{
    if (s.objgr != 0 || !s.priorityRollUp)
        return false;
    const QString stamp = stampNow();
    bool wrote = false;
    walk(tskpath, [&](const Ancestor &a) {
        const auto row = firstRow(db, sql(u"select tt.tskpriorityid as p, ty.typesortorder as o from task_tasks tt "
                                          u"left join task_types ty on ty.objgr=0 and ty.typeid=tt.tskpriorityid where %1",
                                          {SqlText::raw(own(0, tfid, a, QStringLiteral("tt.")))}));
        if (!row)
            return false;
        const int mine = row->null("o") ? -1 : int(row->number("o"));
        const int first = db.QueryInt(sql(u"select min(ty.typesortorder) from task_tasks tt, task_types ty where %1 and "
                                          u"ty.objgr=0 and ty.typeid=tt.tskpriorityid",
                                          {SqlText::raw(active(tfid, a, QStringLiteral("tt.")))}));
        if (mine == first || first < 0 || first > 99 || !s.priorityIds)
            return true;
        const QString id = (*s.priorityIds)[first];
        if (id.isEmpty() || id == row->text("p"))
            return true;
        writeOwn(db, s, 0, tfid, a, sql(u"tskpriorityid=%1", {id}), stamp);
        wrote = true;
        return true;
    });
    return wrote;
}

bool rollUpStartStatus(DbSession &db, const TSettings &s, const QString &tfid, const QString &tskpath)
{
    if (s.objgr != 0)
        return false;
    const QString stamp = stampNow();
    bool wrote = false;
    walk(tskpath, [&](const Ancestor &a) {
        const QString status = db.QueryString(sql(u"select tskstatusid from task_tasks where %1", {SqlText::raw(own(0, tfid, a))}));
        if (status != QLatin1String(BuiltinIds::kStatusHandBegin))
            return false;
        writeOwn(db, s, 0, tfid, a, sql(u"tskstatusid=%1", {BuiltinIds::kStatusAutoBegin}), stamp);
        wrote = true;
        return true;
    });
    return wrote;
}

bool rollUpTskAncestors(DbSession &db, const TSettings &s, const QString &tfid, const QString &tskpath)
{
    if (s.objgr != 0)
        return false;
    bool wrote = false;
    for (auto *f : {rollUpPDB, rollUpPDE, rollUpFDB, rollUpFDE, rollUpPDuration, rollUpFDuration, rollUpPCost,
                    rollUpFCost, rollUpPriority})
        wrote = f(db, s, tfid, tskpath) || wrote;
    return wrote;
}

} // namespace RollUp
