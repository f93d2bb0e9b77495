/*
 * Holds the write side of task_alarms: adding, changing, switching, deleting and copying alarms.
 * Changes to a single alarm go through the local update, which finds the row by objgr, taid and
 * tskid and sets the stamp in the same statement. Deleting sets tadeleted and keeps the row, so
 * readers have to filter on it. add numbers alarms per object under a table lock, while the copy
 * functions just build SQL text for the caller to run.
 */
#include "AlarmRows.h"

#include "DateText.h"
#include "DbSession.h"
#include "DbThread.h"
#include "SqlText.h"
#include "TableLock.h"
#include "Tmysqlqueryunit.h"

namespace AlarmRows {

using SqlText::raw;
using SqlText::sql;

namespace {

// An invalid date becomes an empty text, while an invalid time in timeText becomes midnight.
QString dateText(const QDate &d) { return d.isValid() ? DateToSQLText(d) : QString(); }
QString timeText(const QTime &t) { return (t.isValid() ? t : QTime(0, 0)).toString(QStringLiteral("HH:mm:ss")); }

// One alarm's columns changed with the stamp.
bool update(DbSession &db, const Key &key, const QString &assignments, const QString &stamp)
{
    // The assignments are ready SQL and go in raw, so callers must build any values in them with
    // sql first. The key's tfid plays no part in finding the row.
    return db.Exec(sql(u"update task_alarms set %1, talastmodifyed=%2 where objgr=%3 and taid=%4 and tskid=%5",
                       {raw(assignments), stamp, key.objgr, key.number, key.tskid}));
}

} // namespace

// Reads back what makeKey wrote: two ids of 20 characters, then objgr, a dash and the number. A
// rest of "3-12" gives objgr 3 and number 12. The key is left unchanged on failure.
bool parseKey(const QString &text, Key &key)
{
    const QString rest = text.mid(40);
    const qsizetype dash = rest.indexOf(QLatin1Char('-'));
    bool okGroup = false, okNumber = false;
    const int group = rest.left(dash).toInt(&okGroup);
    const int number = rest.mid(dash + 1).toInt(&okNumber);
    // The dash needs its own test: without one, a rest of "312" would convert as both group and
    // number.
    if (dash < 0 || !okGroup || !okNumber)
        return false;
    key.tfid = text.left(20);
    key.tskid = text.mid(20, 20);
    key.objgr = group;
    key.number = number;
    return true;
}

// The ids are joined without padding, so parseKey can split the text again only if each is exactly
// 20 characters long.
QString makeKey(const QString &tfid, const QString &tskid, int objgr, int number)
{
    return tfid + tskid + QString::number(objgr) + QLatin1Char('-') + QString::number(number);
}

AddResult add(DbSession &db, const TNewAlarm &a, const QString &stamp, int *number)
{
    if (a.uid < 0)
        return AddResult::NoAddressee;
    // Stands unless a later step replaces it, so a failed insert needs no assignment of its own.
    AddResult result = AddResult::WriteFailed;
    // One job of the database thread: no other statement of this process comes between the lock and its
    // release, and other processes wait for the lock.
    DbThread::call([&] {
        TableLock lock(db, {QStringLiteral("task_alarms")});
        if (!lock) {
            result = AddResult::Locked;
            return;
        }
        TMySQLQuery q(db.DBConnection);
        // Rows marked as deleted are counted too, so the number of a deleted alarm is not given
        // out again.
        q.SQL << sql(u"select max(taid) m from task_alarms where objgr=%1 and tskid=%2", {a.objgr, a.tskid});
        db.OpenQuery(q);
        if (!q.HasResult || q.Eof) {
            result = AddResult::NumberUnread;
            return;
        }
        const TMySQLQuery::TMySQLField &f = q.FieldByName(QStringLiteral("m"));
        // max gives one row even for an object without alarms, holding NULL, and numbering then
        // starts at 0. With a highest number of 4 the new alarm gets 5. The field belongs to the
        // query, so it is read before Close.
        const int taid = f.IsNull() ? 0 : f.AsInteger() + 1;
        q.Close();
        if (!db.Exec(sql(u"insert into task_alarms (objgr,tskid,grid,uid,taid,taevent,tadate,tatime,taaction,tastatus,"
                         u"tamsg,talastmodifyed,tadeleted) values (%1,%2,%3,%4,%5,%6,%7,%8,0,0,%9,%10,0)",
                         {a.objgr, a.tskid, a.grid, a.uid, taid, a.event, dateText(a.date), timeText(a.time),
                          a.message, stamp})))
            return;
        // Reported only after the insert has succeeded; otherwise the caller's variable keeps its
        // value.
        if (number)
            *number = taid;
        result = AddResult::Added;
    });
    return result;
}

// Leaves taviewed and tastatus alone, so an edited alarm stays viewed or switched off if it was;
// moveTo, by contrast, clears the viewed mark.
bool edit(DbSession &db, const Key &key, int uid, const QDate &date, const QTime &time, const QString &message,
          const QString &stamp)
{
    return update(db, key,
                  sql(u"uid=%1, tadate=%2, tatime=%3, tamsg=%4", {uid, dateText(date), timeText(time), message}),
                  stamp);
}

bool setMessage(DbSession &db, const Key &key, const QString &message, const QString &stamp)
{
    return update(db, key, sql(u"tamsg=%1", {message}), stamp);
}

// A mark, not a deletion: the row stays and its number remains taken.
bool remove(DbSession &db, const Key &key, const QString &stamp)
{
    return update(db, key, QStringLiteral("tadeleted=1"), stamp);
}

bool switchOff(DbSession &db, const Key &key, const QString &stamp)
{
    return update(db, key, QStringLiteral("tastatus=1"), stamp);
}

bool switchOn(DbSession &db, const Key &key, bool unseen, const QString &stamp)
{
    return update(db, key, unseen ? QStringLiteral("tastatus=0, taviewed=0") : QStringLiteral("tastatus=0"), stamp);
}

bool markViewed(DbSession &db, const Key &key, const QString &stamp)
{
    return update(db, key, QStringLiteral("taviewed=1"), stamp);
}

// Clears the viewed mark so that the alarm counts as unseen at its new moment; tastatus is not
// touched.
bool moveTo(DbSession &db, const Key &key, const QDateTime &moment, const QString &stamp)
{
    return update(db, key,
                  sql(u"taviewed=0, tadate=%1, tatime=%2", {dateText(moment.date()), timeText(moment.time())}),
                  stamp);
}

// SwitchOffAll uses the objgr it is given, while the other two effects work on rows with objgr 0,
// whatever is passed.
void applyStatusEffect(DbSession &db, StatusEffect effect, int objgr, const QString &tskid, const QString &stamp)
{
    switch (effect) {
    case StatusEffect::SwitchOffAll:
        db.ExecSQL(sql(u"update task_alarms set tastatus=1, talastmodifyed=%1 where objgr=%2 and tskid=%3",
                       {stamp, objgr, tskid}));
        break;
    case StatusEffect::ReArm:
        // Alarms of events 1 and 2 are marked as deleted; the next statement switches those of
        // event 0 back on as unseen. Rows already deleted stay as they are.
        db.ExecSQL(sql(u"update task_alarms set tadeleted=1 where objgr=0 and tskid=%1 and (taevent=2 or taevent=1) "
                       u"and tadeleted=0",
                       {tskid}));
        db.ExecSQL(sql(u"update task_alarms set tastatus=0, taviewed=0 where objgr=0 and tskid=%1 and taevent=0 "
                       u"and tadeleted=0",
                       {tskid}));
        break;
    case StatusEffect::DeletePlanEnd:
        db.ExecSQL(sql(u"update task_alarms set tadeleted=1 where objgr=0 and tskid=%1 and taevent=2 and tadeleted=0",
                       {tskid}));
        break;
    case StatusEffect::None:
        break;
    }
}

// The condition goes in raw after "and", so the caller must pass complete SQL with its values
// already quoted.
void switchOffObjects(DbSession &db, int objgr, const QString &idCondition, const QString &stamp)
{
    db.ExecSQL(sql(u"update task_alarms set tastatus=1, talastmodifyed=%1 where objgr=%2 and %3",
                   {stamp, objgr, raw(idCondition)}));
}

// The list goes in raw between the brackets and must not be empty, because MySQL rejects "in ()".
void deleteOfObjects(DbSession &db, int objgr, const QString &idList, const QString &stamp)
{
    db.ExecSQL(sql(u"update task_alarms set tadeleted=1, talastmodifyed=%1 where objgr=%2 and tadeleted=0 and "
                   u"tskid in (%3)",
                   {stamp, objgr, raw(idList)}));
}

// The view points to a literal, so it stays valid for the whole run. %1 takes the objgr and %2 the
// list of ids.
QStringView copySelectPattern()
{
    return u"select tskid, grid, uid, taid, taevent, tadate, tatime, taaction, tastatus, tamsg from task_alarms where "
           u"objgr=%1 and tadeleted=0 and tskid in (%2)";
}

QString copyInsertHead()
{
    return QStringLiteral("insert into task_alarms (objgr,tskid,grid,uid,taid,taevent,tadate,tatime,taaction,tastatus,"
                          "tamsg,talastmodifyed,tadeleted) values ");
}

// Gives one bracketed row in the column order of copyInsertHead, so several can follow one head,
// separated by commas. The closing 0 is tadeleted: a copy starts as a live row.
QString copyValues(int objgr, const QString &copyId, const SqlText::Arg &grid, const SqlText::Arg &uid,
                   const SqlText::Arg &taid, const SqlText::Arg &event, const SqlText::Arg &date,
                   const SqlText::Arg &time, const SqlText::Arg &action, const SqlText::Arg &status,
                   const SqlText::Arg &message, const QString &stamp)
{
    return sql(u"(%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,%11,%12,0)",
               {objgr, copyId, grid, uid, taid, event, date, time, action, status, message, stamp});
}

// newId, date and from are SQL expressions inserted raw, and from must bring in the source rows
// under the alias a. NULL numbers become 0, while tatime and tamsg are copied as they stand.
QString copyInsertSelect(int objgr, const QString &newId, const QString &date, const QString &from,
                         const QString &stamp)
{
    QString head = copyInsertHead();
    // Cuts "values " off the end so that a select can follow the column list. sizeof counts the
    // terminating zero, hence 8 - 1 = 7 characters; the head must keep ending in exactly this
    // text.
    head.chop(int(sizeof("values ")) - 1);
    return head + sql(u"select %1, %2, ifnull(a.grid,0), ifnull(a.uid,0), ifnull(a.taid,0), ifnull(a.taevent,0), %3, "
                      u"a.tatime, ifnull(a.taaction,0), ifnull(a.tastatus,0), a.tamsg, %4, 0 %5",
                      {objgr, SqlText::raw(newId), SqlText::raw(date), stamp, SqlText::raw(from)});
}

} // namespace AlarmRows
