#include "CalendarResolve.h"

#include "DbSession.h"
#include "SqlText.h"

#include <QStringList>

namespace CalendarResolve {

namespace {

constexpr int kSegment = 6;

// The calendar text of the deepest level from the folder's own up to the level below the top folder that
// has one. One statement over every level of the path: the nearest level with a calendar wins, as a walk from
// the folder upwards would find it.
QString walk(DbSession &db, int objgr, QString path, const QString &defaultCalendar)
{
    QStringList levels;
    for (; path.size() > kSegment; path.chop(kSegment))
        levels << SqlText::quoted(path);
    if (levels.isEmpty())
        return defaultCalendar;
    const QString text = db.QueryString(
        SqlText::sql(u"select tfworkcalendar from task_folders where objgr=%1 and tfpath in (%2) and "
                     u"tfworkcalendar<>'' order by length(tfpath) desc limit 1",
                     {objgr, SqlText::raw(levels.join(u','))}));
    return text.isEmpty() ? defaultCalendar : text;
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

bool storeTFWorkCalendar(DbSession &db, int objgr, const QString &tfid, const QString &calendar, const QString &stamp)
{
    const SqlText::Arg value = calendar.isEmpty() ? SqlText::raw(QStringLiteral("NULL")) : SqlText::Arg(calendar);
    return db.Exec(SqlText::sql(u"update task_folders set tfworkcalendar=%1, tflastmodifyed=%2 where objgr=%3 and "
                                u"tfid=%4",
                                {value, stamp, objgr, tfid}));
}

} // namespace CalendarResolve
