/*
 * Turns rows of task_alarms into structures for display and works out the moment a snooze leads
 * to. Date and time cells pass through readMoment, which gives a defined value for NULL and zero
 * dates. The state of an alarm is decided twice by the same rule, in C++ by stateOf for an
 * object's card and in SQL by pageStatement for the page lists, so a change to one must be made in
 * the other. The caller passes in the current moment, which keeps the rows of one reading
 * consistent with each other. Writing is left to AlarmRows.
 */
#include "AlarmLists.h"

#include "DateText.h"
#include "DbSession.h"
#include "LocaleProvider.h"
#include "SqlText.h"
#include "Tmysqlqueryunit.h"

namespace AlarmLists {

using SqlText::raw;
using SqlText::sql;

namespace {

// Stands for "no date" or "no time". Its date part also carries times of day, so callers of
// readMoment take just the half they asked for.
const QDateTime &zeroMoment()
{
    static const QDateTime z(QDate(1899, 12, 30), QTime(0, 0));
    return z;
}

QDateTime readField(const TMySQLQuery::TMySQLField &f) { return readMoment(f.AsString(), f.IsNull()); }

// Column indexes of a query by name, looked up once for a walk over many rows.
struct Columns {
    TMySQLQuery &q;
    int of(const char *name) const { return int(q.FieldNames.indexOf(QLatin1String(name))); }
};

// Field is one cursor shared by the whole query, and setting Index redirects it. The value is
// therefore fetched at once and returned, not kept as a reference to Field.
QString cell(TMySQLQuery &q, int column)
{
    q.Field.Index = column;
    return q.Field.AsString();
}
bool isNull(TMySQLQuery &q, int column)
{
    q.Field.Index = column;
    return q.Field.IsNull();
}
int number(TMySQLQuery &q, int column)
{
    q.Field.Index = column;
    return q.Field.AsInteger();
}

// Both an empty text and the zero date count as not set.
bool dateSet(const QString &d) { return !d.isEmpty() && d != QLatin1String("0000-00-00"); }

} // namespace

QDateTime readMoment(const QString &text, bool null)
{
    if (null || text == QLatin1String("0000-00-00"))
        return zeroMoment();
    // The length tells the two kinds apart: "2024-05-01" has ten characters and becomes that day
    // at midnight, while "08:30:15" has eight and becomes 08:30:15 on the zero date.
    if (text.size() == 10)
        return QDateTime(QDate(text.mid(0, 4).toInt(), text.mid(5, 2).toInt(), text.mid(8, 2).toInt()), QTime(0, 0));
    // Missing parts read as 0, so "08:30" gives 08:30:00 and an empty text gives midnight.
    return QDateTime(zeroMoment().date(), QTime(text.mid(0, 2).toInt(), text.mid(3, 2).toInt(), text.mid(6, 2).toInt()));
}

// Comparing texts works because both forms have a fixed width with the largest unit first. The
// precision is one second and equality counts as due: at 10:00:00 an alarm set for 10:00:00 today
// is Due, one for 10:00:01 is Later.
State stateOf(int status, const QDate &date, const QTime &time, const QDateTime &now)
{
    if (status == 1)
        return State::Off;
    const QString d = DateToSQLText(date);
    const QString today = DateToSQLText(now.date());
    const QString t = time.toString(QStringLiteral("HH:mm:ss"));
    const QString nowTime = now.time().toString(QStringLiteral("HH:mm:ss"));
    return d > today || (d == today && t > nowTime) ? State::Later : State::Due;
}

QString momentText(const QDate &date, const QTime &time)
{
    return LocaleProvider::formatShortDate(date) + QStringLiteral(", ") + time.toString(QStringLiteral("HH:mm"));
}

// Date and time are tested separately: "2024-05-01" with "08:30:00" gives the short date and ",
// 08:30", an unset date with that time gives "-, 08:30", and two unset values give "-".
QString planText(const QString &date, const QString &time)
{
    QString s = dateSet(date) ? LocaleProvider::formatShortDate(readMoment(date, false).date()) : QStringLiteral("-");
    if (!time.isEmpty())
        s += QStringLiteral(", ") + readMoment(time, false).time().toString(QStringLiteral("HH:mm"));
    return s;
}

int stateImage(State s)
{
    switch (s) {
    case State::Off: return imgOff;
    case State::Later: return imgLater;
    case State::Due: break;
    }
    return imgDue;
}

std::vector<TObjectAlarm> objectAlarms(DbSession &db, int objgr, const QString &tskid, const QDateTime &now)
{
    std::vector<TObjectAlarm> out;
    TMySQLQuery q(db.DBConnection);
    // Rows marked as deleted are left out. Sorting by tastatus puts 0, switched on, before 1,
    // switched off.
    q.SQL << sql(u"select uid,taid,taevent,tadate,tatime,taaction,tastatus,tamsg,taviewed from task_alarms where "
                 u"objgr=%1 and tskid=%2 and tadeleted=0 order by tastatus,tadate,tatime",
                 {objgr, tskid});
    db.OpenQuery(q);
    for (; !q.Eof; q.Next()) {
        TObjectAlarm a;
        a.uid = q.FieldByName(QStringLiteral("uid")).AsInteger();
        a.taid = q.FieldByName(QStringLiteral("taid")).AsInteger();
        a.event = q.FieldByName(QStringLiteral("taevent")).AsInteger();
        a.action = q.FieldByName(QStringLiteral("taaction")).AsInteger();
        a.status = q.FieldByName(QStringLiteral("tastatus")).AsInteger();
        a.viewed = q.FieldByName(QStringLiteral("taviewed")).AsInteger() == 1;
        a.date = readField(q.FieldByName(QStringLiteral("tadate"))).date();
        a.time = readField(q.FieldByName(QStringLiteral("tatime"))).time();
        a.message = q.FieldByName(QStringLiteral("tamsg")).AsString();
        // Needs status, date and time filled in above; the same now serves the whole list.
        a.state = stateOf(a.status, a.date, a.time, now);
        out.push_back(std::move(a));
    }
    q.Close();
    return out;
}

// The four output pointers must be valid. They are written only when the row is found, so on false
// the caller's values are unchanged.
bool readAlarm(DbSession &db, const AlarmRows::Key &key, int *uid, QDate *date, QTime *time, QString *message)
{
    TMySQLQuery q(db.DBConnection);
    q.SQL << sql(u"select uid,tadate,tatime,tamsg from task_alarms where objgr=%1 and taid=%2 and tskid=%3",
                 {key.objgr, key.number, key.tskid});
    db.OpenQuery(q);
    if (q.Eof)
        return false;
    *uid = q.FieldByName(QStringLiteral("uid")).AsInteger();
    *date = readField(q.FieldByName(QStringLiteral("tadate"))).date();
    *time = readField(q.FieldByName(QStringLiteral("tatime"))).time();
    *message = q.FieldByName(QStringLiteral("tamsg")).AsString();
    q.Close();
    return true;
}

QString pageStatement(int kind, int uid, const QDateTime &now)
{
    const QString today = DateToSQLText(now.date());
    const QString time = now.time().toString(QStringLiteral("HH:mm:ss"));
    QString condition, order;
    switch (kind) {
    case alPending:
        // Strictly after now, the exact complement of the due condition below, so a switched-on
        // alarm with a date and time cannot appear in both lists. At 10:00:00 an alarm for that
        // second is due, not pending.
        condition = sql(u" and tastatus=0 and (tadate>%1 or (tadate=%1 and tatime>%2))", {today, time});
        order = QStringLiteral("tadate,tatime");
        break;
    case alOff:
        condition = QStringLiteral(" and tastatus=1");
        order = QStringLiteral("tadate desc,tatime desc");
        break;
    // Any kind other than pending and off is treated as the due list.
    default:
        condition = sql(u" and tastatus=0 and (tadate<%1 or (tadate=%1 and tatime<=%2))", {today, time});
        order = QStringLiteral("taviewed,tadate desc,tatime desc");
        break;
    }
    // task_types is joined twice, as tt with typegroup 2 for the object's type and as ts with
    // typegroup 4 for its status. The condition and the order are finished SQL, so they go in
    // through raw instead of as values.
    return sql(u"select tsk.objgr objgr, tsk.tfid tfid, tsk.tskid tskid, tskpath, tskname, tt.typeiconc tttypeiconc, "
               u"ts.typeiconc tstypeiconc, tfname, taid, taevent, tadate, tatime, tastatus, tamsg,tskpdateb,tskptimeb,"
               u"tskpdatee,tskptimee,taviewed from task_alarms ta, task_tasks tsk, task_types tt, task_types ts, "
               u"task_folders tf where ta.objgr=tsk.objgr and ta.tskid=tsk.tskid and tsk.objgr=tt.objgr and "
               u"tsk.objgr=ts.objgr and tt.typegroup=2 and ts.typegroup=4 and tsk.tsktypeid=tt.typeid and "
               u"tsk.tskstatusid=ts.typeid and tf.objgr=tsk.objgr and tf.tfid=tsk.tfid and taaction=0 and "
               u"tadeleted=0 and ta.grid=0 and ta.uid=%1%2 order by %3",
               {uid, raw(condition), raw(order)});
}

std::vector<TPageAlarm> pageAlarms(DbSession &db, int kind, int uid, const QDateTime &now, bool *ok)
{
    std::vector<TPageAlarm> out;
    TMySQLQuery q(db.DBConnection);
    q.SQL << pageStatement(kind, uid, now);
    db.OpenQuery(q);
    // Set before the early return, so the caller can tell an empty list from a failed statement.
    if (ok)
        *ok = q.HasResult;
    if (q.Eof)
        return out;
    // The names are resolved once here, and the loop then reads by index. The names must match the
    // column names and aliases in pageStatement.
    const Columns c{q};
    const int objgr = c.of("objgr"), tfid = c.of("tfid"), tskid = c.of("tskid"), tskpath = c.of("tskpath"),
              tskname = c.of("tskname"), ttIcon = c.of("tttypeiconc"), tsIcon = c.of("tstypeiconc"),
              tfname = c.of("tfname"), taid = c.of("taid"), taevent = c.of("taevent"), tadate = c.of("tadate"),
              tatime = c.of("tatime"), tastatus = c.of("tastatus"), tamsg = c.of("tamsg"), pdb = c.of("tskpdateb"),
              ptb = c.of("tskptimeb"), pde = c.of("tskpdatee"), pte = c.of("tskptimee"), viewed = c.of("taviewed");
    out.reserve(size_t(q.RecordCount));
    for (; !q.Eof; q.Next()) {
        TPageAlarm a;
        a.objgr = number(q, objgr);
        a.tfid = cell(q, tfid);
        a.tskid = cell(q, tskid);
        a.tskpath = cell(q, tskpath);
        a.tskname = cell(q, tskname);
        // A NULL icon becomes -1, which keeps it apart from image number 0.
        a.typeIcon = isNull(q, ttIcon) ? -1 : number(q, ttIcon);
        a.statusIcon = isNull(q, tsIcon) ? -1 : number(q, tsIcon);
        a.tfname = cell(q, tfname);
        a.taid = number(q, taid);
        a.event = number(q, taevent);
        a.date = readMoment(cell(q, tadate), isNull(q, tadate)).date();
        a.time = readMoment(cell(q, tatime), isNull(q, tatime)).time();
        a.status = number(q, tastatus);
        a.message = cell(q, tamsg);
        a.pdateb = cell(q, pdb);
        a.ptimeb = cell(q, ptb);
        a.pdatee = cell(q, pde);
        a.ptimee = cell(q, pte);
        a.viewed = isNull(q, viewed) ? -1 : number(q, viewed);
        out.push_back(std::move(a));
    }
    q.Close();
    return out;
}

// With kind alPending, an alarm at 23:50:40 on 31 December and 20 minutes, the base is 23:50:00
// and the result 00:10:00 on 1 January. On the due list the base is now, with its seconds kept.
QDateTime snoozedMoment(DbSession &db, const AlarmRows::Key &key, int kind, int minutes, const QDateTime &now)
{
    QDateTime base = now;
    if (kind != alDue) {
        TMySQLQuery q(db.DBConnection);
        q.SQL << sql(u"select tadate, tatime from task_alarms where objgr=%1 and taid=%2 and tskid=%3",
                     {key.objgr, key.number, key.tskid});
        db.OpenQuery(q);
        if (!q.Eof) {
            const QDate d = readField(q.FieldByName(QStringLiteral("tadate"))).date();
            const QTime t = readField(q.FieldByName(QStringLiteral("tatime"))).time();
            base = QDateTime(d, QTime(t.hour(), t.minute()));
        }
        q.Close();
    }
    // Widened before multiplying, so a large number of minutes cannot overflow an int.
    return base.addSecs(qint64(minutes) * 60);
}

// The row is read for its old moment before moveTo overwrites it. moveTo leaves tastatus alone, so
// an alarm that was switched off stays off at its new moment.
bool snooze(DbSession &db, const AlarmRows::Key &key, int kind, int minutes, const QDateTime &now,
            const QString &stamp)
{
    return AlarmRows::moveTo(db, key, snoozedMoment(db, key, kind, minutes, now), stamp);
}

} // namespace AlarmLists
