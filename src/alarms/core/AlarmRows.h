#pragma once
// The writes of task_alarms rows: an alarm is addressed by its object (group and id) and its number within the
// object; every command stamps the rows it changes, the automatic clean-ups after status changes do not.
#include <QDateTime>
#include <QString>
#include <QStringList>

#include "SqlText.h"

class DbSession;

namespace AlarmRows {

// The kinds of alarm (taevent).
enum TAlarmEvent : int { aeUser = 0, aePlanBegin = 1, aePlanEnd = 2 };

// An alarm-list row's key: folder id (20 characters), object id (20), then the object group, "-" and the
// alarm number.
struct Key {
    QString tfid, tskid;
    int objgr = 0;
    int number = 0;
};
// False when the key has no group and number after the two ids.
bool parseKey(const QString &text, Key &key);
QString makeKey(const QString &tfid, const QString &tskid, int objgr, int number);

// A new alarm of an object.
struct TNewAlarm {
    int objgr = 0;
    QString tskid;
    int grid = 0;
    int uid = 0;
    int event = aeUser;
    QDate date;
    QTime time;
    QString message;
};
enum class AddResult { Added, NoAddressee, Locked, NumberUnread, WriteFailed };
// Writes the alarm with the next number of its object (0 for the first; numbers of deleted rows are never
// reused), chosen while the table is write-locked, so two writers never give one object's alarms the same
// number. Without an addressee (uid below 0), when the table can't be locked or when the highest number can't
// be read nothing is written. number receives the number written.
AddResult add(DbSession &db, const TNewAlarm &alarm, const QString &stamp, int *number = nullptr);

// Addressee, moment and message of one alarm; its on/off state and seen mark stay.
bool edit(DbSession &db, const Key &key, int uid, const QDate &date, const QTime &time, const QString &message,
          const QString &stamp);
bool setMessage(DbSession &db, const Key &key, const QString &message, const QString &stamp);
// Soft delete of one alarm.
bool remove(DbSession &db, const Key &key, const QString &stamp);
bool switchOff(DbSession &db, const Key &key, const QString &stamp);
// Switched on; with unseen the alarm is also marked not seen, so it is announced again once due.
bool switchOn(DbSession &db, const Key &key, bool unseen, const QString &stamp);
// Marks the alarm seen (taviewed 1) with the stamp of the change.
bool markViewed(DbSession &db, const Key &key, const QString &stamp);
// Moves the alarm to a new moment and marks it not seen; its on/off state stays.
bool moveTo(DbSession &db, const Key &key, const QDateTime &moment, const QString &stamp);

// What a task's new status does to its alarms.
enum class StatusEffect {
    None,
    SwitchOffAll,  // done, postponed, cancelled: every row of the task switched off, with the stamp
    ReArm,         // auto and manual start: automatic alarms deleted, user alarms on and unseen (no stamp)
    DeletePlanEnd, // execution: the plan-end alarms deleted (no stamp)
};
void applyStatusEffect(DbSession &db, StatusEffect effect, int objgr, const QString &tskid, const QString &stamp);
// Every row of the objects in idCondition ("tskid IN (...)", made by the program) switched off, with the stamp.
void switchOffObjects(DbSession &db, int objgr, const QString &idCondition, const QString &stamp);
// The live rows of the objects in idList (quoted ids joined by commas, made by the program) soft-deleted with the
// stamp, as deleting the objects does.
void deleteOfObjects(DbSession &db, int objgr, const QString &idList, const QString &stamp);

// Copying the live alarms of objects to their copies: the select of the rows (a pattern of SqlText::sql with
// %1 the group and %2 the list of ids), the insert's head, and the values of one copied row (cells as SQL
// pieces in the select's order after tskid; a copy keeps its original's number, kind, state and message).
QStringView copySelectPattern();
QString copyInsertHead();
QString copyValues(int objgr, const QString &copyId, const SqlText::Arg &grid, const SqlText::Arg &uid,
                   const SqlText::Arg &taid, const SqlText::Arg &event, const SqlText::Arg &date,
                   const SqlText::Arg &time, const SqlText::Arg &action, const SqlText::Arg &status,
                   const SqlText::Arg &message, const QString &stamp);
// The same copy as one statement over rows of the select's columns: from (program-made) names them as alias a
// and orders them, newId and date are the SQL of each copy's id and moment.
QString copyInsertSelect(int objgr, const QString &newId, const QString &date, const QString &from,
                         const QString &stamp);

} // namespace AlarmRows
