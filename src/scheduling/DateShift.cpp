#include "DateShift.h"

#include "DbSession.h"
#include "SqlText.h"
#include "Tmysqlqueryunit.h"
#include "WorkTime.h"

#include <optional>
#include <vector>

namespace DateShift {

using SqlText::sql;

namespace {

struct Leaf {
    QString id, begin, end, path;
};
struct Alarm {
    int grid = 0, uid = 0, taid = 0;
    QString date;
};

QString dateValue(const std::optional<TDateTime> &d)
{
    return d ? SqlText::quoted(d->date().toString(QStringLiteral("yyyy-MM-dd"))) : QStringLiteral("NULL");
}

std::optional<TDateTime> parsed(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    try {
        return WorkTime::parseSQLDate(text);
    } catch (const EConvertError &) {
        return std::nullopt;
    }
}

} // namespace

TDateTime moveByWorkDays(const TWorkCalendar &cal, TDateTime d, int n, bool *ok)
{
    const WorkTime::Result r = n >= 0 ? WorkTime::addWorkHours(cal, d, double(n + 1) * cal.HoursPerDay)
                                      : WorkTime::subWorkHours(cal, d, double(1 - n) * cal.HoursPerDay);
    if (ok)
        *ok = r.ok();
    return r.date;
}

namespace {

Result shiftLeaves(DbSession &db, const TWorkCalendar &cal, int objgr, const QString &tfid, const QString &tskpath,
                   int workDays, int uid, const QString &stamp, QStringList &written)
{
    Result result;
    std::vector<Leaf> leaves;
    {
        TMySQLQuery q(db.DBConnection);
        q.SQL << sql(u"select tskid, tskpdateb, tskpdatee, tskpath from task_tasks where objgr=%1 and tfid=%2 and "
                     u"tskpath like %3 and tskhaschildren=0 and tskdeleted=0 order by tskpath",
                     {objgr, tfid, tskpath + u'%'});
        db.OpenQuery(q);
        for (; !q.Eof; q.Next())
            leaves.push_back({q.FieldByName("tskid").AsString(), q.FieldByName("tskpdateb").AsString(),
                              q.FieldByName("tskpdatee").AsString(), q.FieldByName("tskpath").AsString()});
    }
    for (const Leaf &leaf : leaves) {
        const std::optional<TDateTime> b = parsed(leaf.begin), e = parsed(leaf.end);
        std::optional<TDateTime> nb, ne;
        bool ok = true;
        if (b) {
            nb = moveByWorkDays(cal, *b, workDays, &ok);
            if (ok && e)
                ne = moveByWorkDays(cal, *nb, WorkTime::countWorkDays(cal, *b, *e), &ok);
        } else if (e) {
            ne = TDateTime(e->Value + workDays);
        }
        if (!ok) {
            result.refused = true;
            return result;
        }
        // A leaf left as it was keeps its alarms where they are.
        if (!db.Exec(sql(u"update task_tasks set tskpdateb=%1, tskpdatee=%2, tsklastmodifyed=%3, tsklmuid=%4 "
                         u"where objgr=%5 and tfid=%6 and tskid=%7",
                         {SqlText::raw(dateValue(nb)), SqlText::raw(dateValue(ne)), stamp, uid, objgr, tfid, leaf.id})))
            continue;
        ++result.leaves;
        written << leaf.path;
        // Alarms keep their distance from the plan begin; without one there is nothing to measure it from.
        if (!b)
            continue;
        std::vector<Alarm> alarms;
        {
            TMySQLQuery q(db.DBConnection);
            q.SQL << sql(u"select grid, uid, taid, tadate from task_alarms where objgr=%1 and tskid=%2 and tadeleted=0",
                         {objgr, leaf.id});
            db.OpenQuery(q);
            for (; !q.Eof; q.Next())
                alarms.push_back({q.FieldByName("grid").AsInteger(), q.FieldByName("uid").AsInteger(),
                                  q.FieldByName("taid").AsInteger(), q.FieldByName("tadate").AsString()});
        }
        for (const Alarm &a : alarms) {
            const std::optional<TDateTime> d = parsed(a.date);
            if (!d)
                continue;
            const TDateTime nd = moveByWorkDays(cal, *nb, WorkTime::countWorkDays(cal, *b, *d), &ok);
            if (!ok) {
                result.refused = true;
                return result;
            }
            db.ExecSQL(sql(u"update task_alarms set tadate=%1, talastmodifyed=%2 where objgr=%3 and tskid=%4 and "
                           u"grid=%5 and uid=%6 and taid=%7",
                           {SqlText::raw(dateValue(nd)), stamp, objgr, leaf.id, a.grid, a.uid, a.taid}));
        }
    }
    return result;
}

} // namespace

Result shiftSubtree(DbSession &db, const TWorkCalendar &cal, int objgr, const QString &tfid, const QString &tskpath,
                    int workDays, int uid, const QString &stamp, const std::function<void(const QStringList &)> &rollUp)
{
    QStringList written;
    const Result result = shiftLeaves(db, cal, objgr, tfid, tskpath, workDays, uid, stamp, written);
    // One roll-up for the whole shift, also of the leaves written before a refusal.
    if (rollUp && !written.isEmpty())
        rollUp(written);
    return result;
}

} // namespace DateShift
