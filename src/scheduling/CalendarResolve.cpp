/*
 * Finds the work calendar text that holds for a folder and keeps it in the cache together with the
 * folder's tfid. A lookup for the tfid already cached reads nothing from the database. Otherwise
 * the folder's path is followed upwards until a level has a calendar text of its own, and the
 * default stands in when none has.
 */
#include "CalendarResolve.h"

#include "DbSession.h"
#include "SqlText.h"

namespace CalendarResolve {

namespace {

constexpr int kSegment = 6;

// From the folder's own level up to the level below the top folder; the first calendar text found.
QString walk(DbSession &db, int objgr, QString path, const QString &defaultCalendar)
{
    // Each level is six characters of the path: one of 18 is read at 18, then at 12, and the loop
    // ends at 6. An empty path gives the default at once.
    while (path.size() > kSegment) {
        const QString text = db.QueryString(SqlText::sql(
            u"select tfworkcalendar from task_folders where objgr=%1 and tfpath=%2", {objgr, path}));
        if (!text.isEmpty())
            return text;
        path.chop(kSegment);
    }
    return defaultCalendar;
}

} // namespace

bool loadTFWorkCalendar(DbSession &db, Cache cache, const QString &defaultCalendar, const QString &tfid)
{
    if (tfid == cache.tfid)
        return false;
    const QString path = db.QueryString(
        SqlText::sql(u"select tfpath from task_folders where objgr=0 and tfid=%1 and tfdeleted=0", {tfid}));
    cache.tfid = tfid;
    cache.calendar = walk(db, 0, path, defaultCalendar);
    return true;
}

QString getTFWorkCalendar(DbSession &db, Cache cache, const QString &defaultCalendar, int objgr,
                          const QString &tfid, const QString &tfpath)
{
    if (tfid != cache.tfid) {
        cache.tfid = tfid;
        cache.calendar = walk(db, objgr, tfpath, defaultCalendar);
    }
    return cache.calendar;
}

} // namespace CalendarResolve
