#include "OutlookImport.h"

#include "DateText.h"
#include "DbSession.h"
#include "ImportParsers.h"
#include "ImportRecord.h"
#include "SqlText.h"
#include "TableLock.h"
#include "Tmysqlqueryunit.h"
#include "TreePaths.h"
#include "DiskSpace.h"

#include <QHash>
#include <QSet>
#include <memory>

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

QString at(const OutlookCsv::Row &r, int c) { return c < r.values.size() ? r.values[c] : QString(); }

using ImportRecord::kTaskInsert;

// A new row of the import: no children, not flagged.
QString taskTuple(const Target &to, const QString &id, const QString &path, const TaskValues &v, const QString &stamp,
                  bool flagged)
{
    return ImportRecord::taskTuple(to, id, path, v, stamp, false, flagged);
}

// A date cell: NULL when empty, and when unreadable (counted).
Arg dateArg(const QString &text, Summary &s)
{
    if (text.isEmpty())
        return raw(QStringLiteral("NULL"));
    bool twoDigits = false;
    if (const auto d = ImportParsers::readDate(text, &twoDigits)) {
        s.twoDigitYears += twoDigits ? 1 : 0;
        return Arg(ImportParsers::isoDate(*d));
    }
    ++s.badDates;
    return raw(QStringLiteral("NULL"));
}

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
    bool ok = false;
    const long long m = minutes.trimmed().toLongLong(&ok);
    return ok ? double(m) / 60.0 : 0.0;
}

const QString kAlarmInsert = QStringLiteral(
    "insert into task_alarms (objgr,tskid,grid,uid,taid,taevent,tadate,tatime,taaction,tastatus,tamsg,"
    "talastmodifyed,tadeleted) values ");

QString alarmTuple(const Target &to, const QString &id, int taid, const QDate &date, const QTime &time,
                   const QString &message, const QString &stamp, bool flagged)
{
    return sql(u"(%1,%2,%3,%4,%5,0,%6,%7,0,0,%8,%9,%10)",
               {to.objgr, id, to.grid, to.uid, taid, DateToSQLText(date),
                time.toString(QStringLiteral("HH:mm:ss")), message, stamp, flagged ? 1 : 0});
}

// The alarm of a new task with its reminder on: its number after the task's highest.
bool insertAlarm(DbSession &db, const Target &to, const QString &id, const QDate &date, const QTime &time,
                 const QString &message, const QString &stamp, bool flagged)
{
    const int last = db.QueryInt(sql(u"select max(taid) from task_alarms where objgr=%1 and tskid=%2", {to.objgr, id}));
    return db.Exec(kAlarmInsert + alarmTuple(to, id, last < 0 ? 0 : last + 1, date, time, message, stamp, flagged));
}

// The reminder of a row: none when it is off, dropped (counted) when its date or time cannot be read.
struct Reminder {
    bool on = false;
    QDate date;
    QTime time;
};
Reminder reminderOf(const OutlookCsv::Row &row, const Options &o, bool calendar, Summary &s)
{
    Reminder r;
    if (at(row, calendar ? ccReminderFlag : ocReminderFlag) != o.words.reminderOn)
        return r;
    bool twoDigits = false;
    const auto date = ImportParsers::readDate(at(row, calendar ? ccReminderDate : ocReminderDate), &twoDigits);
    const auto time = ImportParsers::readTime(at(row, calendar ? ccReminderTime : ocReminderTime));
    if (!date || !time) {
        ++s.remindersDropped;
        return r;
    }
    s.twoDigitYears += twoDigits ? 1 : 0;
    return {true, *date, *time};
}

// The new tasks of an import and their alarms, sent a batch of rows per statement. The tasks are numbered
// when their batch is sent, in the order of the file, so that a refused row leaves no gap: after a refused
// statement the rows it stored are kept and the others are sent one by one, each refused one counted.
class TaskBatch {
public:
    // flagged: the rows and alarms go in flagged deleted, for a recorded import that turns them live at its end.
    TaskBatch(DbSession &db, const Target &to, const Options &o, bool calendar, const TextLimits &limits, Summary &s,
              bool flagged = false)
        : m_db(db), m_to(to), m_o(o), m_calendar(calendar), m_limits(limits), m_s(s), m_budget(qMax(1, o.batchRows)),
          m_flagged(flagged)
    {
    }
    // Rows written or waiting to be sent.
    int rows() const { return m_s.written + int(m_rows.size()); }
    void add(const OutlookCsv::Row &row, const QString &id, const TaskValues &v, const QString &stamp)
    {
        m_rows.push_back({&row, id, v, stamp, {}, 0, {}});
        if (int(m_rows.size()) >= m_budget)
            flush();
    }
    void flush()
    {
        if (m_rows.empty())
            return;
        if (DiskSpace::stopping()) {
            // The disk is full: nothing more is sent.
            m_s.failed += int(m_rows.size());
            m_rows.clear();
            return;
        }
        const int first = m_s.written + 1;
        QStringList tuples;
        for (size_t i = 0; i < m_rows.size(); ++i)
            tuples << taskTuple(m_to, m_rows[i].id, TreePaths::segment(first + int(i)), m_rows[i].v, m_rows[i].stamp,
                                m_flagged);
        std::vector<bool> stored(m_rows.size(), true);
        if (!m_db.Exec(kTaskInsert + tuples.join(u',')))
            stored = storedRows(first);
        std::vector<Pending *> written;
        int next = first;
        for (size_t i = 0; i < m_rows.size(); ++i) {
            Pending &p = m_rows[i];
            if (stored[i]) {
                next = qMax(next, first + int(i) + 1);
            } else if (!DiskSpace::stopping() &&
                       m_db.Exec(kTaskInsert + taskTuple(m_to, p.id, TreePaths::segment(next), p.v, p.stamp, m_flagged))) {
                ++next;
            } else {
                ++m_s.failed;
                continue;
            }
            ++m_s.written;
            p.reminder = reminderOf(*p.row, m_o, m_calendar, m_s);
            if (p.reminder.on)
                written.push_back(&p);
        }
        writeAlarms(written);
        m_rows.clear();
    }

private:
    struct Pending {
        const OutlookCsv::Row *row;
        QString id;
        TaskValues v;
        QString stamp;
        Reminder reminder;
        int taid = 0;
        QString message;
    };

    template <class Rows> static QString idList(const Rows &rows)
    {
        QStringList ids;
        for (const auto *p : rows)
            ids << SqlText::quoted(p->id);
        return ids.join(u',');
    }
    // Which rows of the batch a refused statement stored before the refusal: its id at its number.
    std::vector<bool> storedRows(int first)
    {
        std::vector<const Pending *> all;
        for (const Pending &p : m_rows)
            all.push_back(&p);
        QSet<QString> found;
        TMySQLQuery q(m_db.DBConnection);
        q.SQL << sql(u"select tskid, tskpath from task_tasks where objgr=%1 and tfid=%2 and tskid in (%3)",
                     {m_to.objgr, m_to.tfid, raw(idList(all))});
        m_db.OpenQuery(q);
        for (; !q.Eof; q.Next())
            found.insert(q.FieldByName(QStringLiteral("tskid")).AsString() + u'/' +
                         q.FieldByName(QStringLiteral("tskpath")).AsString());
        std::vector<bool> stored;
        for (size_t i = 0; i < m_rows.size(); ++i)
            stored.push_back(found.contains(m_rows[i].id + u'/' + TreePaths::segment(first + int(i))));
        return stored;
    }
    // The alarms of the written tasks, each numbered after its task's highest one.
    void writeAlarms(const std::vector<Pending *> &rows)
    {
        if (rows.empty())
            return;
        QHash<QString, int> last;
        TMySQLQuery q(m_db.DBConnection);
        q.SQL << sql(u"select tskid, max(taid) as lasttaid from task_alarms where objgr=%1 and tskid in (%2) "
                     u"group by tskid",
                     {m_to.objgr, raw(idList(rows))});
        m_db.OpenQuery(q);
        for (; !q.Eof; q.Next())
            last.insert(q.FieldByName(QStringLiteral("tskid")).AsString(),
                        q.FieldByName(QStringLiteral("lasttaid")).AsInteger());
        QStringList tuples;
        for (Pending *p : rows) {
            p->taid = last.contains(p->id) ? last[p->id] + 1 : 0;
            // The message is the task's name, already counted when it was cut for the task.
            p->message = p->v.name;
            ColumnLimit::cut(p->message, m_limits.alarmMessage);
            tuples << alarmTuple(m_to, p->id, p->taid, p->reminder.date, p->reminder.time, p->message, p->stamp,
                                 m_flagged);
        }
        if (m_db.Exec(kAlarmInsert + tuples.join(u','))) {
            m_s.alarms += int(rows.size());
            return;
        }
        // Refused: the alarms it stored (their numbers were free before) count, the others go one by one.
        QSet<QString> stored;
        TMySQLQuery d(m_db.DBConnection);
        d.SQL << sql(u"select tskid, taid from task_alarms where objgr=%1 and grid=%2 and uid=%3 and tskid in (%4)",
                     {m_to.objgr, m_to.grid, m_to.uid, raw(idList(rows))});
        m_db.OpenQuery(d);
        for (; !d.Eof; d.Next())
            stored.insert(d.FieldByName(QStringLiteral("tskid")).AsString() + u'/' +
                          d.FieldByName(QStringLiteral("taid")).AsString());
        for (const Pending *p : rows)
            if (stored.contains(p->id + u'/' + QString::number(p->taid)) ||
                insertAlarm(m_db, m_to, p->id, p->reminder.date, p->reminder.time, p->message, p->stamp, m_flagged))
                ++m_s.alarms;
    }

    DbSession &m_db;
    const Target &m_to;
    const Options &m_o;
    bool m_calendar;
    const TextLimits &m_limits;
    Summary &m_s;
    int m_budget;
    bool m_flagged;
    std::vector<Pending> m_rows;
};

// Walks the rows with a subject, each made into values by build, and writes its task and alarm.
template <class Build>
Summary importRows(DbSession &db, const OutlookCsv::Table &t, const Target &to, const Options &o, int subject,
                   bool calendar, Build build)
{
    Summary s;
    const TextLimits limits = TextLimits::read(db);
    // Under the lock the engine commits the rows once, when it ends, instead of once per statement. A recorded
    // run: the rows and alarms go in flagged and turn live together at its end, so that a run cut short (the
    // network server keeps what a killed client sent) is completed or undone by the repair.
    const ImportRecord::Kind &kind = ImportRecord::outlookImport();
    TableLock lock(db, ImportRecord::tables(kind));
    Target into = to;
    if (!lock || !targetNow(db, into, &s.folderGone)) {
        if (!s.folderGone)
            s.failed = int(t.rows.size());
        return s;
    }
    ImportRecord::Run run(db, kind, into, o.now().toString(QStringLiteral("yyyyMMddHHmmss")));
    if (!run.begin()) {
        s.failed = int(t.rows.size());
        return s;
    }
    TaskBatch batch(db, into, o, calendar, limits, s, true);
    ImportIds::AgainstTable fresh(ImportRecord::storedIds(db, into.objgr));
    int ids = 0;
    QStringList given;
    for (const OutlookCsv::Row &row : t.rows) {
        const QString name = at(row, subject);
        if (!name.isEmpty() && batch.rows() >= kMaxRows) {
            // The rows waiting may be refused: the limit counts the written ones.
            batch.flush();
            if (s.written >= kMaxRows) {
                s.stoppedAtLimit = true;
                break;
            }
        }
        ++s.rowsRead;
        if (name.isEmpty()) {
            ++s.noSubject;
            continue;
        }
        TaskValues v = build(row, s);
        v.name = name;
        cutTexts(v, limits, s);
        // Ids are asked for in turn and never again for the same number, also after a refused row.
        given << fresh.unique(o.makeId(++ids));
        batch.add(row, given.back(), v, o.now().toString(QStringLiteral("yyyyMMddHHmmss")));
    }
    batch.flush();
    if (run.end() == ImportRecord::Run::End::Undone) {
        // Nothing of it is kept: its rows stay flagged with the folder.
        s.failed += s.written;
        s.written = 0;
        s.alarms = 0;
    }
    return s;
}

QString comment(const QString &notes)
{
    QString c = notes;
    return c.replace(QStringLiteral("%br%"), QStringLiteral("\r\n"));
}

} // namespace

TextLimits TextLimits::read(DbSession &db)
{
    TextLimits l;
    l.name = ColumnLimit::of(db, QStringLiteral("task_tasks"), QStringLiteral("tskname"));
    l.comment = ColumnLimit::of(db, QStringLiteral("task_tasks"), QStringLiteral("tskcomment"));
    l.alarmMessage = ColumnLimit::of(db, QStringLiteral("task_alarms"), QStringLiteral("tamsg"));
    return l;
}

void cutTexts(TaskValues &v, const TextLimits &l, Summary &s)
{
    s.textsCut += int(ColumnLimit::cut(v.name, l.name)) + int(ColumnLimit::cut(v.comment, l.comment));
}

void writeRows(DbSession &db, const Target &to, const Options &o, bool calendar, const std::vector<NewRow> &rows,
               const TextLimits &limits, Summary &s)
{
    TaskBatch batch(db, to, o, calendar, limits, s);
    for (const NewRow &r : rows)
        batch.add(*r.row, r.id, r.v, r.stamp);
    batch.flush();
}

bool insertTask(DbSession &db, const Target &to, const QString &id, const QString &path, const TaskValues &v,
                const QString &stamp)
{
    return db.Exec(kTaskInsert + taskTuple(to, id, path, v, stamp, false));
}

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
        const int pc = int(caption.indexOf(u'%'));
        if (pc < 0)
            continue;
        bool ok = false;
        const int d = caption.left(pc).trimmed().toInt(&ok);
        if (!ok || d <= 0)
            continue;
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

StatusResult statusOf(const OutlookWords::Words &w, const OutlookWords::Catalogs &c, const QString &defaultStatus,
                      const QString &defaultResult, bool hasFraction, int percent, const QString &word)
{
    StatusResult r{defaultStatus, defaultResult};
    if (hasFraction) {
        if (percent == 0) {
            r.status = c.statusAutoBegin;
        } else if (percent == 100) {
            r.status = c.statusDone;
            r.result = c.completeResultId;
        } else {
            r.status = c.statusExecution;
            const QString near = nearestResult(c.results, percent);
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

bool writeTask(DbSession &db, const Target &to, const Options &o, const OutlookCsv::Row &row, int n,
               const TaskValues &v, bool calendar, Summary &s)
{
    const QString stamp = o.now().toString(QStringLiteral("yyyyMMddHHmmss"));
    const QString id = o.makeId(n);
    if (!insertTask(db, to, id, TreePaths::segment(n), v, stamp)) {
        ++s.failed;
        return false;
    }
    ++s.written;
    const Reminder r = reminderOf(row, o, calendar, s);
    if (r.on && insertAlarm(db, to, id, r.date, r.time, v.name, stamp, false))
        ++s.alarms;
    return true;
}

bool targetNow(DbSession &db, Target &to, bool *gone)
{
    *gone = false;
    TMySQLQuery q(db.DBConnection);
    q.SQL << sql(u"select tfpath, tfdeleted from task_folders where objgr=%1 and tfid=%2", {to.objgr, to.tfid});
    if (!db.OpenQuery(q))
        return false;
    if (q.Eof || q.FieldByName(QStringLiteral("tfdeleted")).AsInteger() != 0) {
        *gone = true;
        return false;
    }
    to.tfpath = q.FieldByName(QStringLiteral("tfpath")).AsString();
    return true;
}

Summary importTasks(DbSession &db, const OutlookCsv::Table &t, const Target &to, const Options &o)
{
    return importRows(db, t, to, o, ocSubject, false,
                      [&](const OutlookCsv::Row &row, Summary &s) { return tasksFileValues(row, to, o, s); });
}

Summary importCalendar(DbSession &db, const OutlookCsv::Table &t, const Target &to, const Options &o)
{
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
