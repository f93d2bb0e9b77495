#pragma once
// The check for due alarms: the condition of an alarm of the logged-in user that is due and not seen yet, its
// count, and the ticker lines made from such alarms.
#include <QDateTime>
#include <QString>
#include <QStringList>

class DbSession;

namespace AlarmScan {

// Images of ctrlImageList shown by the tray icon: quiet, and while alarms are announced.
constexpr int kTrayQuietImage = 14;
constexpr int kTrayAlarmImage = 158;

// "grid=0 and uid=<uid> and ... tadate/tatime not after now": due, on, live, not seen, of user uid.
QString announceCondition(int uid, const QDateTime &now);
// The number of such alarms; -1 when the count failed.
int dueCount(DbSession &db, int uid, const QDateTime &now);

// One line for the ticker: objgr, tskid, taid, "-", the date (display form, 10 characters, blanks for NULL),
// the time ("hh:nn", blanks for NULL) and the message, joined without separators.
QString tickerLine(int objgr, const QString &tskid, int taid, const QString &date, bool dateNull, const QString &time,
                   bool timeNull, const QString &message);
// The lines of the due alarms in the server's order; empty (ok false) when the select failed.
QStringList dueLines(DbSession &db, int uid, const QDateTime &now, bool *ok = nullptr);

} // namespace AlarmScan
