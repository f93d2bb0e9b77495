#pragma once
// Reading alarms: the rows of one object for its card, the three lists of the current user's alarms page, the
// states and display texts of an alarm, and snoozing (the new moment of an alarm and its write).
#include "AlarmRows.h"

#include <QDateTime>
#include <QString>
#include <vector>

class DbSession;

namespace AlarmLists {

// A date or time cell: NULL and "0000-00-00" read as the zero moment (30 December 1899, midnight), ten
// characters as a date, any other text as a time of day ("hh:nn:ss").
QDateTime readMoment(const QString &text, bool null);

enum class State { Due, Later, Off };
// Off when switched off; otherwise later when the moment is after now (compared as "yyyy-mm-dd" and
// "hh:nn:ss" texts), else due.
State stateOf(int status, const QDate &date, const QTime &time, const QDateTime &now);

// "date, hh:nn" with the date in the short form of the locale.
QString momentText(const QDate &date, const QTime &time);
// A plan begin or end: "-", the short date instead when the date is set, then ", hh:nn" when the time is set.
QString planText(const QString &date, const QString &time);

// Image numbers (usrImageList) of the alarm lists.
enum Image : int {
    imgSeen = 387,
    imgUnseen = 384,
    imgAction = 133,
    imgDue = 152,
    imgLater = 153,
    imgOff = 154,
    imgAddressee = 24,
    imgMessage = 12,
};
int stateImage(State s);

// One alarm of the object on the card (live rows; on before off, each part in date and time order).
struct TObjectAlarm {
    int taid = 0, event = 0, uid = 0, action = 0, status = 0;
    bool viewed = false;
    QDate date;
    QTime time;
    QString message;
    State state = State::Due;
};
std::vector<TObjectAlarm> objectAlarms(DbSession &db, int objgr, const QString &tskid, const QDateTime &now);
// One alarm for the edit dialog; false when the row is gone.
bool readAlarm(DbSession &db, const AlarmRows::Key &key, int *uid, QDate *date, QTime *time, QString *message);

// The lists of the alarms page.
enum TAlarmListKind : int { alDue = 0, alPending = 1, alOff = 2 };
struct TPageAlarm {
    int objgr = 0, taid = 0, event = 0, status = 0;
    int viewed = -1; // NULL -1, else 0 or 1
    QString tfid, tskid, tskpath, tskname, tfname;
    int typeIcon = -1, statusIcon = -1;
    QDate date;
    QTime time;
    QString message;
    QString pdateb, ptimeb, pdatee, ptimee;
    QString key() const { return AlarmRows::makeKey(tfid, tskid, objgr, taid); }
};
// The statement of one list of uid's alarms: only alarms whose object, object type, status type and folder
// exist; the due list unseen first (NULL before 0), each part newest first.
QString pageStatement(int kind, int uid, const QDateTime &now);
// ok (when given) is false when the statement failed.
std::vector<TPageAlarm> pageAlarms(DbSession &db, int kind, int uid, const QDateTime &now, bool *ok = nullptr);

// The moment a snooze by minutes gives: from now on the due list; on the other lists from the alarm's own
// moment, read from its row (seconds dropped; now when the row is gone). Calendar arithmetic, across
// midnight, month and year ends.
QDateTime snoozedMoment(DbSession &db, const AlarmRows::Key &key, int kind, int minutes, const QDateTime &now);
// Moves the alarm to that moment and marks it unseen.
bool snooze(DbSession &db, const AlarmRows::Key &key, int kind, int minutes, const QDateTime &now,
            const QString &stamp);

} // namespace AlarmLists
