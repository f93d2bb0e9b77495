#include "DateShift.h"

#include "DbHooks.h"
#include "DbSession.h"
#include "SqlText.h"
#include "TableLock.h"
#include "Tmysqlqueryunit.h"
#include "WorkTime.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <optional>
#include <vector>

namespace DateShift {

using SqlText::sql;

namespace {

struct Leaf {
    QString id, begin, end, path;
};
struct Alarm {
    int grid = 0, uid = 0, taid = 0;
    QString date;
};

QString dateValue(const std::optional<TDateTime> &d)
{
    return d ? SqlText::quoted(d->date().toString(QStringLiteral("yyyy-MM-dd"))) : QStringLiteral("NULL");
}

} // namespace

TDateTime moveByWorkDays(const TWorkCalendar &cal, TDateTime d, int n, bool *ok)
{
    const WorkTime::Result r = n >= 0 ? WorkTime::addWorkHours(cal, d, double(n + 1) * cal.HoursPerDay)
                                      : WorkTime::subWorkHours(cal, d, double(1 - n) * cal.HoursPerDay);
    if (ok)
        *ok = r.ok();
    return r.date;
}

namespace {

// The journal of a running shift: task_properties objgr 1000, objids from kJournalBase + 1000 * group, s1 "shift",
// s2 lines of new values ("T id begin end", "A id grid uid taid date", fields split by tabs). The row of number
// kReadyRow comes last: only a whole journal is applied again by the repair.
constexpr int kJournalBase = 400000;
constexpr int kReadyRow = 999;
constexpr int kJournalChars = 60000;

int journalId(int objgr, int k) { return kJournalBase + 1000 * objgr + k; }

struct Change {
    bool alarm = false;
    QString id, a, b; // leaf: begin, end (SQL values); alarm: date (SQL value) in a
    int grid = 0, uid = 0, taid = 0;
    QString line() const
    {
        return alarm ? QStringList{QStringLiteral("A"), id, QString::number(grid), QString::number(uid),
                                   QString::number(taid), a}
                           .join(QLatin1Char('\t'))
                     : QStringList{QStringLiteral("T"), id, a, b}.join(QLatin1Char('\t'));
    }
    static bool parse(const QString &l, Change &c)
    {
        const QStringList f = l.split(QLatin1Char('\t'));
        if (f.value(0) == QLatin1String("T") && f.size() == 4) {
            c = Change{false, f[1], f[2], f[3]};
            return true;
        }
        if (f.value(0) == QLatin1String("A") && f.size() == 6) {
            c = Change{true, f[1], f[5], QString(), f[2].toInt(), f[3].toInt(), f[4].toInt()};
            return true;
        }
        return false;
    }
};

// Only the forms the shift writes go back into a statement: a quoted date or NULL.
bool dateSql(const QString &v)
{
    static const QRegularExpression re(QStringLiteral("^(NULL|'\\d{4}-\\d{2}-\\d{2}')$"));
    return re.match(v).hasMatch();
}

constexpr int kBatch = 1000; // rows per staged statement

QString alarmKey(const Change &c)
{
    return c.id + u'/' + QString::number(c.grid) + u'/' + QString::number(c.uid) + u'/' + QString::number(c.taid);
}

// The statement that writes the changes of a run of leaves, or of a run of alarms (all of one kind).
QString batchStatement(int objgr, const QString &tfid, const std::vector<const Change *> &run, int uid,
                       const QString &stamp)
{
    if (run.front()->alarm) {
        QString dates;
        QStringList ids, keys;
        for (const Change *c : run) {
            dates += QStringLiteral(" when ") + SqlText::quoted(alarmKey(*c)) + QStringLiteral(" then ") + c->a;
            if (!ids.contains(c->id))
                ids << c->id;
            keys << sql(u"(%1,%2,%3,%4)", {c->id, c->grid, c->uid, c->taid});
        }
        return sql(u"update task_alarms set tadate=case concat_ws('/', tskid, grid, uid, taid)%1 else tadate end, "
                   u"talastmodifyed=%2 where objgr=%3 and tskid in (%4) and (tskid, grid, uid, taid) in (%5)",
                   {SqlText::raw(dates), stamp, objgr, SqlText::raw(SqlText::quotedList(ids)),
                    SqlText::raw(keys.join(u','))});
    }
    QString begins, ends;
    QStringList ids;
    for (const Change *c : run) {
        const QString id = SqlText::quoted(c->id);
        begins += QStringLiteral(" when ") + id + QStringLiteral(" then ") + c->a;
        ends += QStringLiteral(" when ") + id + QStringLiteral(" then ") + c->b;
        ids << c->id;
    }
    return sql(u"update task_tasks set tskpdateb=case tskid%1 else tskpdateb end, tskpdatee=case tskid%2 else "
               u"tskpdatee end, tsklastmodifyed=%3, tsklmuid=%4 where objgr=%5 and tfid=%6 and tskid in (%7)",
               {SqlText::raw(begins), SqlText::raw(ends), stamp, uid, objgr, tfid,
                SqlText::raw(SqlText::quotedList(ids))});
}

// Writes the changes of one kind a statement per change; answers those written.
std::vector<const Change *> writeOneByOne(DbSession &db, int objgr, const QString &tfid,
                                          const std::vector<const Change *> &changes, int uid, const QString &stamp)
{
    std::vector<const Change *> written;
    for (const Change *c : changes)
        if (db.Exec(batchStatement(objgr, tfid, {c}, uid, stamp)))
            written.push_back(c);
    return written;
}

// Writes the changes of one kind through a staging table: its rows go in a batch per statement, then one joined
// UPDATE writes them all. Without the staging table, or when the UPDATE is refused (the tables are not
// transactional, so it may have written part of its rows), each change is written alone (the same values once
// more change nothing) and only those accepted count.
std::vector<const Change *> writeStaged(DbSession &db, int objgr, const QString &tfid,
                                        const std::vector<const Change *> &changes, int uid, const QString &stamp)
{
    if (changes.empty())
        return {};
    const bool alarms = changes.front()->alarm;
    const QString stage = QStringLiteral("vantrel_shift_stage");
    db.ExecSQL(QStringLiteral("drop temporary table if exists ") + stage);
    if (!db.Exec(sql(alarms ? u"create temporary table %1 (tskid char(20) character set ascii not null, grid int not "
                              u"null, uid int not null, taid int not null, d date, primary key (tskid, grid, uid, taid)) "
                              u"engine=memory"
                            : u"create temporary table %1 (tskid char(20) character set ascii not null, b date, e date, "
                              u"primary key (tskid)) engine=memory",
                     {SqlText::raw(stage)})))
        return writeOneByOne(db, objgr, tfid, changes, uid, stamp);
    bool ok = true;
    for (size_t i = 0; ok && i < changes.size(); i += kBatch) {
        QStringList values;
        for (size_t k = i; k < std::min(changes.size(), i + kBatch); ++k) {
            const Change &c = *changes[k];
            values << (alarms ? sql(u"(%1,%2,%3,%4,%5)", {c.id, c.grid, c.uid, c.taid, SqlText::raw(c.a)})
                              : sql(u"(%1,%2,%3)", {c.id, SqlText::raw(c.a), SqlText::raw(c.b)}));
        }
        ok = db.Exec(sql(u"replace into %1 values %2", {SqlText::raw(stage), SqlText::raw(values.join(u','))}));
    }
    ok = ok && db.Exec(alarms ? sql(u"update task_alarms join %1 on task_alarms.objgr=%2 and task_alarms.tskid=%1.tskid "
                                    u"and task_alarms.grid=%1.grid and task_alarms.uid=%1.uid and "
                                    u"task_alarms.taid=%1.taid set task_alarms.tadate=%1.d, "
                                    u"task_alarms.talastmodifyed=%3",
                                    {SqlText::raw(stage), objgr, stamp})
                              : sql(u"update task_tasks join %1 on task_tasks.objgr=%2 and task_tasks.tfid=%3 and "
                                    u"task_tasks.tskid=%1.tskid set task_tasks.tskpdateb=%1.b, task_tasks.tskpdatee=%1.e, "
                                    u"task_tasks.tsklastmodifyed=%4, task_tasks.tsklmuid=%5",
                                    {SqlText::raw(stage), objgr, tfid, stamp, uid}));
    db.ExecSQL(QStringLiteral("drop temporary table if exists ") + stage);
    return ok ? changes : writeOneByOne(db, objgr, tfid, changes, uid, stamp);
}

// Writes the changes: the leaves first, then the alarms of the leaves written. Answers the ids of the leaves
// written; a leaf whose row was refused keeps its alarms where they are.
QSet<QString> applyAll(DbSession &db, int objgr, const QString &tfid, const std::vector<Change> &changes, int uid,
                       const QString &stamp)
{
    // Only the forms the shift writes go back into a statement.
    std::vector<const Change *> leaves, alarms;
    for (const Change &c : changes)
        if (c.alarm ? dateSql(c.a) : dateSql(c.a) && dateSql(c.b))
            (c.alarm ? alarms : leaves).push_back(&c);
    QSet<QString> written;
    for (const Change *c : writeStaged(db, objgr, tfid, leaves, uid, stamp))
        written.insert(c->id);
    std::erase_if(alarms, [&](const Change *c) { return !written.contains(c->id); });
    writeStaged(db, objgr, tfid, alarms, uid, stamp);
    return written;
}

bool dropJournal(DbSession &db, int objgr)
{
    return db.Exec(sql(u"delete from task_properties where objgr=1000 and objid between %1 and %2",
                       {journalId(objgr, 0), journalId(objgr, kReadyRow)}));
}

bool writeJournal(DbSession &db, int objgr, const QString &tfid, int uid, const QString &stamp,
                  const std::vector<Change> &changes)
{
    if (!dropJournal(db, objgr))
        return false;
    QString chunk;
    int k = 0;
    auto flush = [&] {
        if (chunk.isEmpty())
            return true;
        const bool ok = db.Exec(sql(u"insert into task_properties (objgr,objid,s1,s2,s3) values (1000,%1,'shift',%2,NULL)",
                                    {journalId(objgr, k++), chunk}));
        chunk.clear();
        return ok;
    };
    for (const Change &c : changes) {
        const QString l = c.line();
        if (chunk.size() + l.size() + 1 > kJournalChars && !flush())
            return false;
        if (k >= kReadyRow)
            return false;
        chunk += (chunk.isEmpty() ? QString() : QStringLiteral("\n")) + l;
    }
    return flush() &&
           db.Exec(sql(u"insert into task_properties (objgr,objid,s1,s2,s3) values (1000,%1,'shift',%2,%3)",
                       {journalId(objgr, kReadyRow), tfid, stamp + QLatin1Char('|') + QString::number(uid)}));
}

const QStringList kShiftTables{QStringLiteral("task_tasks"), QStringLiteral("task_alarms"),
                               QStringLiteral("task_properties")};

} // namespace

Result shiftSubtree(DbSession &db, const TWorkCalendar &cal, int objgr, const QString &tfid, const QString &tskpath,
                    int workDays, int uid, const QString &stamp, const std::function<void(const QStringList &)> &rollUp)
{
    Result result;
    QStringList written;
    {
        TableLock lock(db, kShiftTables);
        if (!lock)
            return result;
        // A shift of this group cut short by another copy of the program is finished first.
        repairGroup(db, objgr);
        std::vector<Leaf> leaves;
        {
            TMySQLQuery q(db.DBConnection);
            q.SQL << sql(u"select tskid, tskpdateb, tskpdatee, tskpath from task_tasks where objgr=%1 and tfid=%2 and "
                         u"tskpath like %3 and tskhaschildren=0 and tskdeleted=0 order by tskpath",
                         {objgr, tfid, tskpath + u'%'});
            db.OpenQuery(q);
            for (; !q.Eof; q.Next())
                leaves.push_back({q.FieldByName("tskid").AsString(), q.FieldByName("tskpdateb").AsString(),
                                  q.FieldByName("tskpdatee").AsString(), q.FieldByName("tskpath").AsString()});
        }
        // The live alarms of the leaves, a batch of leaves per statement.
        QHash<QString, std::vector<Alarm>> alarmsOf;
        for (size_t i = 0; i < leaves.size(); i += kBatch) {
            QStringList ids;
            for (size_t k = i; k < std::min(leaves.size(), i + kBatch); ++k)
                if (!leaves[k].begin.isEmpty())
                    ids << leaves[k].id;
            if (ids.isEmpty())
                continue;
            TMySQLQuery q(db.DBConnection);
            q.SQL << sql(u"select tskid, grid, uid, taid, tadate from task_alarms where objgr=%1 and tskid in (%2) and "
                         u"tadeleted=0 order by tskid, grid, uid, taid",
                         {objgr, SqlText::raw(SqlText::quotedList(ids))});
            db.OpenQuery(q);
            for (; !q.Eof; q.Next())
                alarmsOf[q.FieldByName("tskid").AsString()].push_back(
                    {q.FieldByName("grid").AsInteger(), q.FieldByName("uid").AsInteger(),
                     q.FieldByName("taid").AsInteger(), q.FieldByName("tadate").AsString()});
        }
        // Every new value is worked out before the first write; a refused step ends the list there.
        std::vector<Change> changes;
        std::vector<size_t> leafOf; // the leaf of each change
        for (size_t li = 0; li < leaves.size() && !result.refused; ++li) {
            const Leaf &leaf = leaves[li];
            const std::optional<TDateTime> b = WorkTime::readSQLDate(leaf.begin), e = WorkTime::readSQLDate(leaf.end);
            std::optional<TDateTime> nb, ne;
            bool ok = true;
            if (b) {
                nb = moveByWorkDays(cal, *b, workDays, &ok);
                if (ok && e)
                    ne = moveByWorkDays(cal, *nb, WorkTime::countWorkDays(cal, *b, *e), &ok);
            } else if (e) {
                ne = TDateTime(e->Value + workDays);
            }
            if (!ok) {
                result.refused = true;
                break;
            }
            changes.push_back(Change{false, leaf.id, dateValue(nb), dateValue(ne)});
            leafOf.push_back(li);
            // Alarms keep their distance from the plan begin; without one there is nothing to measure it from.
            if (!b)
                continue;
            for (const Alarm &a : alarmsOf.value(leaf.id)) {
                const std::optional<TDateTime> d = WorkTime::readSQLDate(a.date);
                if (!d)
                    continue;
                const TDateTime nd = moveByWorkDays(cal, *nb, WorkTime::countWorkDays(cal, *b, *d), &ok);
                if (!ok) {
                    result.refused = true;
                    break;
                }
                changes.push_back(Change{true, leaf.id, dateValue(nd), QString(), a.grid, a.uid, a.taid});
                leafOf.push_back(li);
            }
        }
        if (changes.empty() || !writeJournal(db, objgr, tfid, uid, stamp, changes))
            return result;
        const QSet<QString> done = applyAll(db, objgr, tfid, changes, uid, stamp);
        for (size_t i = 0; i < changes.size(); ++i)
            if (!changes[i].alarm && done.contains(changes[i].id)) {
                ++result.leaves;
                written << leaves[leafOf[i]].path;
            }
        dropJournal(db, objgr);
    }
    // One roll-up for the whole shift, also of the leaves written before a refusal.
    if (rollUp && !written.isEmpty())
        rollUp(written);
    return result;
}

bool repairGroup(DbSession &db, int objgr, int *repaired)
{
    const QString range = sql(u"objgr=1000 and objid between %1 and %2", {journalId(objgr, 0), journalId(objgr, kReadyRow)});
    TMySQLQuery q(db.DBConnection);
    q.SQL << QStringLiteral("select objid, s2, s3 from task_properties where ") + range + QStringLiteral(" order by objid");
    db.OpenQuery(q);
    std::vector<Change> changes;
    QString tfid, stamp;
    int uid = 0;
    bool ready = false;
    for (; !q.Eof; q.Next()) {
        const int k = q.FieldByName("objid").AsInteger() - journalId(objgr, 0);
        const QString s2 = q.FieldByName("s2").AsString();
        if (k == kReadyRow) {
            ready = true;
            tfid = s2;
            const QStringList t = q.FieldByName("s3").AsString().split(QLatin1Char('|'));
            stamp = t.value(0);
            uid = t.value(1).toInt();
            continue;
        }
        for (const QString &l : s2.split(QLatin1Char('\n'))) {
            Change c;
            if (Change::parse(l, c))
                changes.push_back(c);
        }
    }
    q.Close();
    if (changes.empty() && !ready)
        return true;
    // A whole journal is written again (every value is the new one, so once more changes nothing); a journal
    // cut short before its last row had not changed a date yet.
    if (ready) {
        applyAll(db, objgr, tfid, changes, uid, stamp);
        DbHooks::trace(QStringLiteral("Date shift completed: group %1, %2 changes").arg(objgr).arg(changes.size()));
        if (repaired)
            ++*repaired;
    }
    return dropJournal(db, objgr);
}

int repairInterruptedShifts(DbSession &db)
{
    int repaired = 0;
    TableLock lock(db, kShiftTables);
    if (!lock)
        return 0;
    for (int g = 0; g <= 4; ++g)
        repairGroup(db, g, &repaired);
    return repaired;
}

} // namespace DateShift
