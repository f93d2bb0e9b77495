#include "TaskNet.h"

#include "BuiltinIds.h"
#include "DbSession.h"
#include "SqlText.h"
#include "Tmysqlqueryunit.h"
#include "WorkCalendar.h"

#include <cmath>

namespace TaskNet {

namespace {

constexpr int kSegment = 6;
using SqlText::sql;

QString key(const TTask &t) { return t.tfid + u'/' + t.tskid; }

bool siblings(const QString &a, const QString &b)
{
    return a.size() == b.size() && a.size() >= kSegment && a.left(a.size() - kSegment) == b.left(b.size() - kSegment);
}

TDateTime dayOf(TDateTime d) { return TDateTime(d.datePart()); }

// Tasks of a select with the columns tfid, tskid, tskpath, h, tskhaschildren, tskstatusid; all rows read first.
std::vector<TTask> readTasks(DbSession &db, const QString &statement)
{
    std::vector<TTask> out;
    TMySQLQuery q(db.DBConnection);
    q.SQL << statement;
    db.OpenQuery(q);
    for (; !q.Eof; q.Next()) {
        TTask t;
        t.tfid = q.FieldByName(QStringLiteral("tfid")).AsString();
        t.tskid = q.FieldByName(QStringLiteral("tskid")).AsString();
        t.path = q.FieldByName(QStringLiteral("tskpath")).AsString();
        t.hours = q.FieldByName(QStringLiteral("h")).AsFloat();
        t.hasChildren = q.FieldByName(QStringLiteral("tskhaschildren")).AsInteger();
        t.statusId = q.FieldByName(QStringLiteral("tskstatusid")).AsString();
        out.push_back(t);
    }
    q.Close();
    return out;
}

std::optional<TDateTime> parseDate(const QString &text)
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

TFolderCalendars::TFolderCalendars(DbSession &db, CalendarResolve::Cache cache, TWorkCalendar &holder)
    : m_db(db), m_cache(cache), m_holder(holder)
{
}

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
    return d.date().toString(QStringLiteral("yyyy-MM-dd"));
}

QStringList taskNames(DbSession &db, const QStringList &keys)
{
    QStringList names;
    for (const QString &k : keys) {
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
    ChainGuard(TRun &r, const TTask &t) : run(r), entered(r.enter(t)), k(key(t)) {}
    ~ChainGuard()
    {
        if (entered) {
            run.m_chain.removeLast();
            run.m_onChain.remove(k);
        }
    }
};

TRun::TRun(DbSession &db, const RollUp::TSettings &settings, TCalendars &calendars, TDateTime today)
    : m_db(db), m_settings(settings), m_calendars(calendars), m_today(today.datePart())
{
}

bool TRun::enter(const TTask &task)
{
    const QString k = key(task);
    if (m_onChain.contains(k)) {
        if (m_report.cycle.isEmpty())
            m_report.cycle = m_chain.mid(m_chain.indexOf(k)) << k;
        return false;
    }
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
    if (m_report.refusal == WorkTime::Outcome::Done) {
        m_report.refusal = outcome;
        m_report.refusedTfid = tfid;
    }
}

std::optional<TDateTime> TRun::workDayOnOrAfter(TDateTime day)
{
    const WorkTime::Result r = WorkTime::addWorkHours(m_calendars.current(), day, 0);
    if (!r.ok()) {
        refuse(r.outcome, m_currentTfid);
        return std::nullopt;
    }
    return dayOf(r.date);
}

QString TRun::statusText(const TTask &task, TDateTime begin)
{
    const QString auto_ = sql(u", tskstatusid=%1", {BuiltinIds::kStatusAutoBegin});
    if (task.statusId == QLatin1String(BuiltinIds::kStatusHandBegin))
        return auto_;
    if (task.statusId == QLatin1String(BuiltinIds::kGroupStatuses[0].execution) && begin.datePart() >= m_today) {
        m_db.ExecSQL(sql(u"update task_alarms set tadeleted=1 where objgr=0 and tskid=%1 and (taevent=2 or taevent=1) "
                         u"and tadeleted=0",
                         {task.tskid}));
        return auto_;
    }
    return QString();
}

void TRun::endAlarmRule(const TTask &task, std::optional<TDateTime> begin, TDateTime end)
{
    if (task.statusId != QLatin1String(BuiltinIds::kGroupStatuses[0].execution) || end.datePart() < m_today)
        return;
    if (begin && begin->datePart() >= m_today)
        return;
    m_db.ExecSQL(sql(u"update task_alarms set tadeleted=1 where objgr=0 and tskid=%1 and taevent=2 and tadeleted=0",
                     {task.tskid}));
}

std::vector<TTask> TRun::followers(const TTask &task)
{
    return readTasks(
        m_db, sql(u"select tpl.tfid,tpl.tskid,tskpath,tskpduration*tskpdurunitsmul as h,tskhaschildren,tskstatusid "
                  u"from task_plink tpl, task_tasks ttsk where tpl.pobjgr=0 and tpl.ptfid=%1 and tpl.ptskid=%2 and "
                  u"tpl.objgr=0 and ttsk.objgr=tpl.objgr and ttsk.tfid=tpl.tfid and ttsk.tskid=tpl.tskid and "
                  u"pldeleted=0 and tskdeleted=0 order by ttsk.tskpath",
                  {task.tfid, task.tskid}));
}

std::optional<TDateTime> TRun::calcTskPDE(const TTask &task, TDateTime begin)
{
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
    const int level = int(task.path.size() / kSegment) + 1;
    const QString below = sql(u"objgr=0 and tfid=%1 and tskpath like %2 and tsklevel=%3 and tskdeleted=0",
                              {task.tfid, task.path + u'%', level});
    std::vector<TTask> subtasks = readTasks(
        m_db, sql(u"select tfid,tskid,tskpath,tskpduration*tskpdurunitsmul as h,tskhaschildren,tskstatusid from "
                  u"task_tasks where %1 order by tskpath",
                  {SqlText::raw(below)}));
    std::vector<TTask> free;
    for (const TTask &sub : subtasks) {
        const int links = m_db.QueryInt(
            sql(u"select count(ptskid) from task_plink tpl, task_tasks tt where tpl.objgr=0 and tpl.tfid=%1 and "
                u"tpl.tskid=%2 and pobjgr=0 and tt.objgr=0 and tt.tfid=ptfid and tt.tskid=ptskid and pldeleted=0 and "
                u"tskdeleted=0",
                {sub.tfid, sub.tskid}));
        if (links == 0)
            free.push_back(sub);
    }
    for (const TTask &sub : free)
        recalcTskNet(sub, true, begin);
    const QString latest = m_db.QueryString(
        sql(u"select max(tskpdatee) from task_tasks where %1 and tskstatusid<>%2 and tskstatusid<>%3",
            {SqlText::raw(below), BuiltinIds::kGroupStatuses[0].postponed, BuiltinIds::kGroupStatuses[0].cancelled}));
    const auto end = parseDate(latest);
    if (!end)
        return std::nullopt;
    return workDayOnOrAfter(*end);
}

bool TRun::recalcTskNet(const TTask &task, bool fromBegin, TDateTime date)
{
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
        const QString status = statusText(task, date);
        m_db.ExecSQL(sql(u"update task_tasks set tskpdateb=%1%2 where objgr=0 and tskid=%3",
                         {sqlDate(date), SqlText::raw(status), task.tskid}));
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
    m_db.ExecSQL(sql(u"update task_tasks set tskpdatee=%1 where objgr=0 and tskid=%2",
                     {end ? SqlText::Arg(sqlDate(*end)) : SqlText::raw(QStringLiteral("NULL")), task.tskid}));
    bool hadFollowers = false;
    if (end) {
        if (const auto next = workDayOnOrAfter(TDateTime(end->Value + 1))) {
            const std::vector<TTask> list = followers(task);
            hadFollowers = !list.empty();
            for (const TTask &f : list)
                recalcFollowerTsk(f, *next);
        }
    }
    const QString from = parent ? task.path + QStringLiteral("00001.") : task.path;
    bool rolled = RollUp::rollUpPDB(m_db, m_settings, task.tfid, from);
    rolled = RollUp::rollUpPDE(m_db, m_settings, task.tfid, from) || rolled;
    if (task.statusId == QLatin1String(BuiltinIds::kStatusHandBegin))
        rolled = RollUp::rollUpStartStatus(m_db, m_settings, task.tfid, task.path) || rolled;
    return parent || hadFollowers || rolled;
}

void TRun::recalcFollowerTsk(const TTask &task, TDateTime begin)
{
    ChainGuard guard(*this, task);
    if (!guard.entered)
        return;
    begin = dayOf(begin);
    bool beginRollUp = false;
    {
        TMySQLQuery q(m_db.DBConnection);
        q.SQL << sql(u"select tt.tskpdatee as e, tt.tskpath as p from task_plink tpl, task_tasks tt where tpl.objgr=0 "
                     u"and tpl.tfid=%1 and tpl.tskid=%2 and tpl.pobjgr=0 and tpl.pldeleted=0 and tt.objgr=0 and "
                     u"tt.tfid=tpl.ptfid and tt.tskid=tpl.ptskid and tt.tskdeleted=0 order by tt.tskpath",
                     {task.tfid, task.tskid});
        m_db.OpenQuery(q);
        std::vector<std::pair<QString, QString>> preds;
        for (; !q.Eof; q.Next())
            preds.emplace_back(q.FieldByName(QStringLiteral("e")).AsString(), q.FieldByName(QStringLiteral("p")).AsString());
        q.Close();
        for (const auto &[endText, path] : preds) {
            const auto end = parseDate(endText);
            if (!end)
                return; // a predecessor without a plan end holds this follower and its chain
            const auto after = workDayOnOrAfter(TDateTime(end->Value + 1));
            if (!after)
                return;
            if (after->Value > begin.Value)
                begin = *after;
            if (!siblings(path, task.path))
                beginRollUp = true;
        }
    }
    std::optional<TDateTime> end;
    if (task.hasChildren == 1) {
        const QString status = statusText(task, begin);
        m_db.ExecSQL(sql(u"update task_tasks set tskpdateb=%1%2 where objgr=0 and tskid=%3",
                         {sqlDate(begin), SqlText::raw(status), task.tskid}));
        end = calcTskPDE(task, begin);
        m_db.ExecSQL(sql(u"update task_tasks set tskpdatee=%1 where objgr=0 and tskid=%2",
                         {end ? SqlText::Arg(sqlDate(*end)) : SqlText::raw(QStringLiteral("NULL")), task.tskid}));
    } else {
        end = calcTskPDE(task, begin);
        if (!end)
            return;
        const QString status = statusText(task, begin);
        m_db.ExecSQL(sql(u"update task_tasks set tskpdatee=%1, tskpdateb=%2%3 where objgr=0 and tskid=%4",
                         {sqlDate(*end), sqlDate(begin), SqlText::raw(status), task.tskid}));
    }
    bool endRollUp = true;
    if (end) {
        endAlarmRule(task, begin, *end);
        if (const auto next = workDayOnOrAfter(TDateTime(end->Value + 1))) {
            const std::vector<TTask> list = followers(task);
            endRollUp = list.empty();
            for (const TTask &f : list)
                if (!siblings(f.path, task.path))
                    endRollUp = true;
            for (const TTask &f : list)
                recalcFollowerTsk(f, *next);
        }
    }
    if (beginRollUp)
        RollUp::rollUpPDB(m_db, m_settings, task.tfid, task.path);
    if (endRollUp)
        RollUp::rollUpPDE(m_db, m_settings, task.tfid, task.path);
    if (task.statusId == QLatin1String(BuiltinIds::kStatusHandBegin))
        RollUp::rollUpStartStatus(m_db, m_settings, task.tfid, task.path);
}

} // namespace TaskNet
