#pragma once
// The effective work calendar of a folder: its own calendar text, else the nearest ancestor's down to the
// folder below the group's top folder, else the default; kept in a one-entry cache (text and folder id).
#include <QString>

class DbSession;

namespace CalendarResolve {

struct Cache {
    QString &calendar; // the last resolved calendar text
    QString &tfid;     // the folder it was resolved for
};

// Resolves task folder tfid into the cache: false, reading nothing, when tfid is the cached folder. A folder
// that is missing or deleted gets the default; a failed statement reads as no calendar at that level.
bool loadTFWorkCalendar(DbSession &db, Cache cache, const QString &defaultCalendar, const QString &tfid);
// The calendar text of folder tfid at tfpath of group objgr through the same cache.
QString getTFWorkCalendar(DbSession &db, Cache cache, const QString &defaultCalendar, int objgr,
                          const QString &tfid, const QString &tfpath);

// Writes the folder's own calendar text; an empty text removes it (NULL), so the folder inherits. False when
// the statement failed.
bool storeTFWorkCalendar(DbSession &db, int objgr, const QString &tfid, const QString &calendar, const QString &stamp);

} // namespace CalendarResolve
