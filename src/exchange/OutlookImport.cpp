/*
 * Imports the rows of an Outlook CSV table as new tasks of one target folder. importTasks and
 * importCalendar both hand importRows a callback that turns a row into TaskValues; importRows adds
 * the name, and writeTask inserts the task and then, if the row asks for it, an alarm. A single
 * Summary travels by reference through all these steps, so unreadable cells, failed inserts and
 * dropped reminders are counted where they occur. Database failures are counted rather than
 * thrown, and the walk goes on with the next row. The functions outside the unnamed namespace are
 * also building blocks for other importers.
 */
#include "OutlookImport.h"

#include "DbSession.h"
#include "ImportParsers.h"
#include "SqlText.h"
#include "TreePaths.h"

namespace OutlookImport {

using SqlText::Arg;
using SqlText::raw;
using SqlText::sql;

namespace {

// Positions of the columns read, in the names of line 1242.
enum TaskColumn {
    ocSubject = 0, ocPlanBeginDate = 1, ocPlanEndDate = 2, ocReminderFlag = 3, ocReminderDate = 4,
    ocReminderTime = 5, ocFactEndDate = 6, ocCompleteFraction = 7, ocPlanWorkMinutes = 8,
    ocFactWorkMinutes = 9, ocPriority = 10, ocNotes = 12, ocStatus = 19
};
// and of line 1252.
enum CalendarColumn {
    ccSubject = 0, ccStartDate = 1, ccStartTime = 2, ccEndDate = 3, ccEndTime = 4, ccReminderFlag = 6,
    ccReminderDate = 7, ccReminderTime = 8, ccPriority = 14, ccNotes = 17
};

// A row shorter than the column asked for gives an empty string, so a missing trailing cell is
// treated exactly like an empty one.
QString at(const OutlookCsv::Row &r, int c) { return c < r.values.size() ? r.values[c] : QString(); }

// A date cell: NULL when empty, and when unreadable (counted).
Arg dateArg(const QString &text, Summary &s)
{
    // raw puts the bare keyword NULL into the statement; passed as an ordinary text argument it
    // would become a quoted string.
    if (text.isEmpty())
        return raw(QStringLiteral("NULL"));
    if (const auto d = ImportParsers::readDate(text))
        return Arg(d->toString(QStringLiteral("yyyy-MM-dd")));
    ++s.badDates;
    return raw(QStringLiteral("NULL"));
}

// Works as dateArg does, but counts unreadable text in badTimes. An empty cell is no error and is
// not counted.
Arg timeArg(const QString &text, Summary &s)
{
    if (text.isEmpty())
        return raw(QStringLiteral("NULL"));
    if (const auto t = ImportParsers::readTime(text))
        return Arg(t->toString(QStringLiteral("HH:mm:ss")));
    ++s.badTimes;
    return raw(QStringLiteral("NULL"));
}

// Whole minutes of a cell as hours: 90 gives 1.5.
double hours(const QString &minutes)
{
    // Only a whole number passes: an empty cell, or one such as "90.5", fails the conversion and
    // gives 0 hours.
    bool ok = false;
    const long long m = minutes.trimmed().toLongLong(&ok);
    return ok ? double(m) / 60.0 : 0.0;
}

// The alarm of a new task with its reminder on: its number after the task's highest.
bool insertAlarm(DbSession &db, const Target &to, const QString &id, const QDate &date, const QTime &time,
                 const QString &message, const QString &stamp)
{
    // The query does not filter on tadeleted, so the numbers of deleted alarms are not reused. A
    // highest number of 2 gives 3; a negative answer is taken as no alarm yet and gives 0.
    const int last = db.QueryInt(sql(u"select max(taid) from task_alarms where objgr=%1 and tskid=%2", {to.objgr, id}));
    return db.Exec(sql(u"insert into task_alarms (objgr,tskid,grid,uid,taid,taevent,tadate,tatime,taaction,tastatus,"
                       u"tamsg,talastmodifyed,tadeleted) values (%1,%2,%3,%4,%5,0,%6,%7,0,0,%8,%9,0)",
                       {to.objgr, id, to.grid, to.uid, last < 0 ? 0 : last + 1, date.toString(QStringLiteral("yyyy-MM-dd")),
                        time.toString(QStringLiteral("HH:mm:ss")), message, stamp}));
}

// Walks the rows with a subject, each made into values by build, and writes its task and alarm.
template <class Build>
Summary importRows(DbSession &db, const OutlookCsv::Table &t, const Target &to, const Options &o, int subject,
                   bool calendar, Build build)
{
    Summary s;
    // The number for the next task, which writeTask uses for both id and path. It grows only after
    // a successful insert, so blank and failed rows leave no gap: if the insert for 5 fails, the
    // next row tries 5 again.
    int n = 1;
    for (const OutlookCsv::Row &row : t.rows) {
        const QString name = at(row, subject);
        // Tested before the row is counted, and only for rows with a subject. A table that has
        // exactly kMaxRows tasks followed by blank rows therefore does not report that it was
        // stopped.
        if (!name.isEmpty() && n > kMaxRows) {
            s.stoppedAtLimit = true;
            break;
        }
        ++s.rowsRead;
        if (name.isEmpty()) {
            ++s.noSubject;
            continue;
        }
        // build receives the Summary so that it can count bad cells. It leaves the name unset,
        // which is why the name is filled in afterwards.
        TaskValues v = build(row, s);
        v.name = name;
        if (writeTask(db, to, o, row, n, v, calendar, s))
            ++n;
    }
    return s;
}

// Turns each "%br%" mark in the notes into a line break. The copy is needed because replace
// changes the string in place.
QString comment(const QString &notes)
{
    QString c = notes;
    return c.replace(QStringLiteral("%br%"), QStringLiteral("\r\n"));
}

} // namespace

// Placeholders go by position in the argument list, not by place in the text: pcost is last in the
// list and so is %24, although it stands between %19 and %20. A new value is best appended to the
// list, since inserting it in the middle renumbers all that follow. The level is the number of
// path segments, so a path of one segment has level 1.
bool insertTask(DbSession &db, const Target &to, const QString &id, const QString &path, const TaskValues &v,
                const QString &stamp)
{
    return db.Exec(sql(u"insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tsktypeid,tskpriorityid,"
                       u"tskstatusid,tskname,tskcomment,tskresultid,tskresult,tsknextactionid,tsknextaction,"
                       u"tskpdateb,tskptimeb,tskfdateb,tskftimeb,tskpdatee,tskptimee,tskfdatee,tskftimee,"
                       u"tskpduration,tskfduration,tskpcost,tskfcost,tskprotected,tskhaschildren,tskexpanded,"
                       u"tsklastmodifyed,tskdeleted,tsklevel,tskrootpath,tsklmuid,tskpdurunitsid,tskpdurunitsmul,"
                       u"tskfdurunitsid,tskfdurunitsmul) values (%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,%11,'-',%12,'-',"
                       u"%13,%14,NULL,NULL,%15,%16,%17,NULL,%18,%19,%24,0,0,0,1,%20,0,%21,%22,%23,1,1,1,1)",
                       {to.objgr, to.tfid, id, path, to.tfpath, to.defaults[1], v.priority, v.status, v.name,
                        v.comment, v.result, to.defaults[5], v.pdateb, v.ptimeb, v.pdatee, v.ptimee, v.fdatee,
                        v.pduration, v.fduration, stamp, int(path.size()) / TreePaths::kSegmentLength,
                        TreePaths::rootPath(path), to.uid, v.pcost}));
}

// insertTask writes tskhaschildren as 0, so a task that receives children has to be marked
// separately. The parent is found by its path within the folder, among tasks not deleted, and is
// also set expanded.
bool markParent(DbSession &db, const Target &to, const QString &parentPath, const QString &stamp)
{
    return db.Exec(sql(u"update task_tasks set tskhaschildren=1, tskexpanded=1, tsklastmodifyed=%1, tsklmuid=%2 "
                       u"where objgr=%3 and tfid=%4 and tskpath=%5 and tskdeleted=0",
                       {stamp, to.uid, to.objgr, to.tfid, parentPath}));
}

QString nearestResult(const std::vector<std::pair<QString, QString>> &results, int percent)
{
    if (results.empty())
        return QString();
    QString taken;
    int lowerNumber = 0;
    QString lowerId = results.front().first;
    for (const auto &[id, caption] : results) {
        // Only a caption with a positive whole number before its first "%" takes part: "50% done"
        // counts as 50, while "done" and "0%" are passed over.
        const int pc = int(caption.indexOf(u'%'));
        if (pc < 0)
            continue;
        bool ok = false;
        const int d = caption.left(pc).trimmed().toInt(&ok);
        if (!ok || d <= 0)
            continue;
        // An exact match ends the search, whatever was noted before it.
        if (d == percent)
            return id;
        if (d < percent) {
            lowerNumber = d;
            lowerId = id;
        } else {
            taken = d - percent < percent - lowerNumber ? id : lowerId;
        }
    }
    return taken;
}

// Two sources are applied in order: first the completed fraction, which may set status and result,
// then the status word, which overrides the status alone. With 50 percent and the word for
// completed, the status becomes done while the result still comes from the 50 percent. A word that
// matches none of the five leaves the status as it was.
StatusResult statusOf(const OutlookWords::Words &w, const OutlookWords::Catalogs &c, const QString &defaultStatus,
                      const QString &defaultResult, bool hasFraction, int percent, const QString &word)
{
    StatusResult r{defaultStatus, defaultResult};
    // An empty fraction cell is different from zero: it keeps the default status, whereas a zero
    // sets statusAutoBegin.
    if (hasFraction) {
        if (percent == 0) {
            r.status = c.statusAutoBegin;
        } else if (percent == 100) {
            r.status = c.statusDone;
            r.result = c.completeResultId;
        } else {
            r.status = c.statusExecution;
            const QString near = nearestResult(c.results, percent);
            // An empty id means the catalog offered nothing, and the default result stays.
            if (!near.isEmpty())
                r.result = near;
        }
    }
    if (word == w.notStarted)
        r.status = c.statusAutoBegin;
    else if (word == w.inProgress)
        r.status = c.statusExecution;
    else if (word == w.completed)
        r.status = c.statusDone;
    else if (word == w.deferred)
        r.status = c.statusRemitted;
    else if (word == w.waiting)
        r.status = c.statusCancelled;
    return r;
}

// Also used by OutlookUpdate, so a change here affects updates as well as new tasks. The name is
// left to the caller, and the bad cells found are added to the caller's Summary.
TaskValues tasksFileValues(const OutlookCsv::Row &row, const Target &to, const Options &o, Summary &s)
{
    TaskValues v;
    v.comment = comment(at(row, ocNotes));
    v.pdateb = dateArg(at(row, ocPlanBeginDate), s);
    v.pdatee = dateArg(at(row, ocPlanEndDate), s);
    v.fdatee = dateArg(at(row, ocFactEndDate), s);
    v.pduration = hours(at(row, ocPlanWorkMinutes));
    v.fduration = hours(at(row, ocFactWorkMinutes));
    const QString fraction = at(row, ocCompleteFraction);
    const StatusResult sr =
        statusOf(o.words, o.catalogs, to.defaults[3], to.defaults[4], !fraction.isEmpty(),
                 ImportParsers::fractionToPercent(fraction, o.decimalSeparator), at(row, ocStatus));
    v.status = sr.status;
    v.result = sr.result;
    v.priority = OutlookWords::priorityOfWord(o.words, o.catalogs.priorityIds, at(row, ocPriority), to.defaults[2]);
    return v;
}

// The return value tells only whether the task was inserted, because callers advance their number
// on it. A missing or failed alarm still returns true: the task exists and its number is taken.
bool writeTask(DbSession &db, const Target &to, const Options &o, const OutlookCsv::Row &row, int n,
               const TaskValues &v, bool calendar, Summary &s)
{
    const QString stamp = o.now().toString(QStringLiteral("yyyyMMddHHmmss"));
    const QString id = o.makeId(n);
    // The path is a single segment, so imported tasks stand at the top level of the folder.
    if (!insertTask(db, to, id, TreePaths::segment(n), v, stamp)) {
        ++s.failed;
        return false;
    }
    ++s.written;
    if (at(row, calendar ? ccReminderFlag : ocReminderFlag) != o.words.reminderOn)
        return true;
    const auto date = ImportParsers::readDate(at(row, calendar ? ccReminderDate : ocReminderDate));
    const auto time = ImportParsers::readTime(at(row, calendar ? ccReminderTime : ocReminderTime));
    // An alarm needs both parts. An unreadable or empty one drops the reminder and is counted in
    // remindersDropped, not in badDates or badTimes.
    if (!date || !time) {
        ++s.remindersDropped;
        return true;
    }
    if (insertAlarm(db, to, id, *date, *time, v.name, stamp))
        ++s.alarms;
    return true;
}

Summary importTasks(DbSession &db, const OutlookCsv::Table &t, const Target &to, const Options &o)
{
    return importRows(db, t, to, o, ocSubject, false,
                      [&](const OutlookCsv::Row &row, Summary &s) { return tasksFileValues(row, to, o, s); });
}

Summary importCalendar(DbSession &db, const OutlookCsv::Table &t, const Target &to, const Options &o)
{
    // Calendar rows supply start and end times, which the tasks file does not. No status or
    // fraction is read from them, so status and result are the target's defaults.
    return importRows(db, t, to, o, ccSubject, true, [&](const OutlookCsv::Row &row, Summary &s) {
                          TaskValues v;
                          v.comment = comment(at(row, ccNotes));
                          v.pdateb = dateArg(at(row, ccStartDate), s);
                          v.ptimeb = timeArg(at(row, ccStartTime), s);
                          v.pdatee = dateArg(at(row, ccEndDate), s);
                          v.ptimee = timeArg(at(row, ccEndTime), s);
                          v.status = to.defaults[3];
                          v.result = to.defaults[4];
                          v.priority = OutlookWords::priorityOfWord(o.words, o.catalogs.priorityIds,
                                                                    at(row, ccPriority), to.defaults[2]);
                          return v;
                      });
}

} // namespace OutlookImport
