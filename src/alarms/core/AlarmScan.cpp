/*
 * Picks one user's due alarms from task_alarms and turns them into ticker text. dueCount and
 * dueLines share the where-clause built by announceCondition, so both choose rows by the same
 * rule, and dueLines passes the cells of each row to tickerLine. Nothing is kept between calls:
 * the caller supplies the moment, and count and lines can differ if it or the rows change in
 * between.
 */
#include "AlarmScan.h"

#include "DateText.h"
#include "DbSession.h"
#include "SqlText.h"
#include "TickerText.h"
#include "WorkTime.h"

using SqlText::sql;

namespace AlarmScan {

QString announceCondition(int uid, const QDateTime &now)
{
    const QString today = DateToSQLText(now.date());
    // An earlier date is due whatever its time; today's alarms are due up to and including now: at
    // 09:30:00 one set for 09:30:00 matches, one for 09:30:01 does not. A row with a NULL tadate
    // never matches.
    return sql(u"grid=0 and uid=%1 and taaction=0 and tadeleted=0 and (taviewed IS NULL or taviewed=0) and "
               u"tastatus=0 and (tadate<%2 or (tadate=%2 and tatime<=%3))",
               {uid, today, now.time().toString(QStringLiteral("HH:mm:ss"))});
}

int dueCount(DbSession &db, int uid, const QDateTime &now)
{
    return db.QueryInt(QStringLiteral("select count(taid) from task_alarms where ") + announceCondition(uid, now));
}

QString tickerLine(int objgr, const QString &tskid, int taid, const QString &date, bool dateNull, const QString &time,
                   bool timeNull, const QString &message)
{
    // A field as long as the locale's longest date, so that no date is cut.
    const int length = TickerText::dateFieldLength();
    QString dateField = QString(length, QLatin1Char(' '));
    if (!dateNull) {
        const std::optional<TDateTime> d = WorkTime::readSQLDate(date);
        // Blanks are added before the cut, so a short date is filled up to length and an
        // unreadable one becomes all blanks, keeping the time in its place.
        dateField = ((d ? DateToDisplayText(*d) : QString()) + QString(length, QLatin1Char(' '))).left(length);
    }
    // Cuts the seconds, so 09:30:00 gives 09:30.
    const QString timeField = timeNull ? QString(5, QLatin1Char(' ')) : time.left(5);
    return QString::number(objgr) + tskid + QString::number(taid) + QLatin1Char('-') + dateField + timeField + message;
}

QStringList dueLines(DbSession &db, int uid, const QDateTime &now, bool *ok)
{
    QStringList lines;
    TMySQLQuery q(db.DBConnection);
    q.SQL << QStringLiteral("select objgr, tskid, taid, tadate, tatime, tamsg from task_alarms where ") +
                 announceCondition(uid, now);
    // ok lets the caller tell a failed read from a user without due alarms, as both return an
    // empty list.
    const bool opened = db.DBConnection && db.OpenQuery(q) && q.HasResult;
    if (ok)
        *ok = opened;
    if (!opened)
        return lines;
    for (; !q.Eof; q.Next()) {
        const TMySQLQuery::TMySQLField &d = q.FieldByName(QStringLiteral("tadate"));
        const bool dateNull = d.IsNull();
        const QString date = dateNull ? QString() : d.AsString();
        const TMySQLQuery::TMySQLField &t = q.FieldByName(QStringLiteral("tatime"));
        const bool timeNull = t.IsNull();
        const QString time = timeNull ? QString() : t.AsString();
        lines << tickerLine(q.FieldByName(QStringLiteral("objgr")).AsInteger(),
                            q.FieldByName(QStringLiteral("tskid")).AsString(),
                            q.FieldByName(QStringLiteral("taid")).AsInteger(), date, dateNull, time, timeNull,
                            q.FieldByName(QStringLiteral("tamsg")).AsString());
    }
    return lines;
}

} // namespace AlarmScan
