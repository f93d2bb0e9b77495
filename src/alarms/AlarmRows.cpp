/*
 * Splits alarm-list keys by fixed character positions and updates the viewed flag of one alarm.
 */
#include "AlarmRows.h"

#include "DbSession.h"
#include "SqlText.h"

namespace AlarmRows {

bool parseKey(const QString &text, Key &key)
{
    // Forty id characters followed by "0-12" give group 0 and number 12. The key is written only
    // after every check, so a failed parse leaves it as it was.
    const QString rest = text.mid(40);
    const qsizetype dash = rest.indexOf(QLatin1Char('-'));
    bool okGroup = false, okNumber = false;
    const int group = rest.left(dash).toInt(&okGroup);
    const int number = rest.mid(dash + 1).toInt(&okNumber);
    if (dash < 0 || !okGroup || !okNumber)
        return false;
    key.tfid = text.left(20);
    key.tskid = text.mid(20, 20);
    key.objgr = group;
    key.number = number;
    return true;
}

bool markViewed(DbSession &db, const Key &key, const QString &stamp)
{
    return db.Exec(SqlText::sql(u"update task_alarms set taviewed=1, talastmodifyed=%1 where objgr=%2 and taid=%3 "
                                u"and tskid=%4",
                                {stamp, key.objgr, key.number, key.tskid}));
}

} // namespace AlarmRows
