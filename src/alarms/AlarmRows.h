#pragma once
// Rows of task_alarms as the main window handles them: the key of an alarm-list row and marking an alarm seen.
#include <QString>

class DbSession;

namespace AlarmRows {

// An alarm-list row's key: folder id (20 characters), object id (20), then the object group, "-" and the
// alarm number.
struct Key {
    QString tfid, tskid;
    int objgr = 0;
    int number = 0;
};
// False when the key has no group and number after the two ids.
bool parseKey(const QString &text, Key &key);

// Marks the alarm seen (taviewed 1) with the stamp of the change.
bool markViewed(DbSession &db, const Key &key, const QString &stamp);

} // namespace AlarmRows
