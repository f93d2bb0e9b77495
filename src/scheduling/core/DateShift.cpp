#include "DateShift.h"
#include "RecordIds.h"

#include "DateText.h"
#include "DbHooks.h"
#include "DbSession.h"
#include "RepairNotice.h"
#include "SqlText.h"
#include "TableLock.h"
#include "Tmysqlqueryunit.h"
#include "WorkTime.h"
#include "RepairLines.h"
#include "RepairNotice.h"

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
    return d ? SqlText::quoted(DateToSQLText(d->date())) : QStringLiteral("NULL");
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

// A leaf's new plan begin and end: the begin moved by the working days, the end as many working days after it as
// before; an end without a begin moves by calendar days. ok false when a step is refused.
void shiftPair(const TWorkCalendar &cal, const std::optional<TDateTime> &b, const std::optional<TDateTime> &e,
               int workDays, std::optional<TDateTime> &nb, std::optional<TDateTime> &ne, bool &ok)
{
    ok = true;
    if (b) {
        nb = moveByWorkDays(cal, *b, workDays, &ok);
        if (ok && e)
            ne = moveByWorkDays(cal, *nb, WorkTime::countWorkDays(cal, *b, *e), &ok);
    } else if (e) {
        ne = TDateTime(e->Value + workDays);
    }
}

// The journal of a running shift: task_properties objgr 1000, objids from kJournalBase + 1000 * group, s1 "shift",
// s2 lines of new values ("T id begin end", "A id grid uid taid date", fields split by tabs). The row of number
// kReadyRow comes last: only a whole journal is applied again by the repair.
constexpr int kJournalBase = RecordIds::kShiftJournalBase;
constexpr int kReadyRow = RecordIds::kShiftJournalLast;
constexpr int kJournalChars = 60000;

int journalId(int objgr, int k) { return kJournalBase + RecordIds::kShiftJournalSpan * objgr + k; }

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

// The lines in rows of at most kJournalChars characters, then the row that makes the journal whole.
bool writeJournalLines(DbSession &db, int objgr, const QString &tfid, const QString &head, const QStringList &lines)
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
    for (const QString &l : lines) {
        if (chunk.size() + l.size() + 1 > kJournalChars && !flush())
            return false;
        if (k >= kReadyRow)
            return false;
        chunk += (chunk.isEmpty() ? QString() : QStringLiteral("\n")) + l;
    }
    return flush() &&
           db.Exec(sql(u"insert into task_properties (objgr,objid,s1,s2,s3) values (1000,%1,'shift',%2,"
                       u"concat(%3, connection_id()))",
                       {journalId(objgr, kReadyRow), tfid, head}));
}

// The journal's last row: stamp, user, the subtree, "R" when the parents' roll-up follows the leaves, and the
// connection of the shift that owns it (for the trace; the owner's lock below is what a repair asks).
QString journalHead(const QString &stamp, int uid, const QString &tskpath, bool rollUpAfter)
{
    return QStringList{stamp, QString::number(uid), tskpath, rollUpAfter ? QStringLiteral("R") : QString(), QString()}
        .join(u'|');
}

bool writeJournal(DbSession &db, int objgr, const QString &tfid, const QString &head, const std::vector<Change> &changes)
{
    QStringList lines;
    lines.reserve(qsizetype(changes.size()));
    for (const Change &c : changes)
        lines << c.line();
    return writeJournalLines(db, objgr, tfid, head, lines);
}

// The leaves are written: the journal goes, or, with the parents' roll-up still to come, gives way to one that
// asks the repair for that roll-up alone (answered in rollUpJournal).
// One statement either way: the lines go and the last row stays, which asks the repair for the roll-up alone
// (its head says "R" whenever rollUpAfter may be true); or the whole journal goes.
void leavesWritten(DbSession &db, int objgr, const QString &, const QString &, bool rollUpAfter,
                   bool &rollUpJournal)
{
    rollUpJournal = rollUpAfter && db.Exec(sql(u"delete from task_properties where objgr=1000 and objid between %1 and %2",
                                               {journalId(objgr, 0), journalId(objgr, kReadyRow - 1)}));
    if (!rollUpJournal)
        dropJournal(db, objgr);
}

// ---- the shift by groups of equal dates ----
//
// The leaves are read as groups of equal plan dates, the new dates worked out once per pair of old ones, and
// one UPDATE joined with that map writes them all. The journal keeps the map ("M b e nb ne", b and e the old
// texts, empty for NULL, nb and ne the new values as written) and each alarm's new date; the repair runs the
// same UPDATE. A leaf that the UPDATE already wrote carries the stamp and the user and sits on the new dates of
// its pair; where those are the old dates of another pair (flag o of that pair), the UPDATE leaves it out. So
// the shift goes this way only when no leaf that the map would write already carries the stamp and the user on
// the new dates of a pair.

const QString kMap = QStringLiteral("vantrel_shift_map");
const QString kOut = QStringLiteral("vantrel_shift_out");

struct MapPair {
    QString b, e;   // old texts, empty for NULL
    QString nb, ne; // new values as SQL
    bool o = false; // the old dates are the new dates of a pair
    QString nbText, neText; // the new dates as the server reads them back, empty for NULL
};

// The rows of an answered query; none for an empty answer.
const std::vector<std::vector<TMySQLResult::Cell>> &rows(const TMySQLQuery &q)
{
    static const std::vector<std::vector<TMySQLResult::Cell>> none;
    return q.Result ? q.Result->rows : none;
}

QString textValue(const QString &t) { return t.isEmpty() ? QStringLiteral("NULL") : SqlText::quoted(t); }
bool dateText(const QString &t)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})?$"));
    return re.match(t).hasMatch();
}

void dropMap(DbSession &db)
{
    db.ExecSQL(QStringLiteral("drop temporary table if exists ") + kMap + u',' + kOut);
}

// The map of the pairs as a table of their own, with the flag o worked out by the server; the flags and the
// new dates as read back go into the pairs.
bool makeMap(DbSession &db, std::vector<MapPair> &pairs)
{
    dropMap(db);
    if (!db.Exec(sql(u"create temporary table %1 (k int not null, b date, e date, nb date, ne date, o int not null "
                     u"default 0, primary key (k), key (b, e)) engine=memory",
                     {SqlText::raw(kMap)})) ||
        !db.Exec(sql(u"create temporary table %1 (nb date, ne date, key (nb, ne)) engine=memory", {SqlText::raw(kOut)})))
        return false;
    for (size_t i = 0; i < pairs.size(); i += kBatch) {
        QStringList rows, outs;
        for (size_t k = i; k < std::min(pairs.size(), i + kBatch); ++k) {
            const MapPair &p = pairs[k];
            rows << sql(u"(%1,%2,%3,%4,%5)", {int(k), SqlText::raw(textValue(p.b)), SqlText::raw(textValue(p.e)),
                                               SqlText::raw(p.nb), SqlText::raw(p.ne)});
            outs << sql(u"(%1,%2)", {SqlText::raw(p.nb), SqlText::raw(p.ne)});
        }
        if (!db.Exec(sql(u"insert into %1 (k,b,e,nb,ne) values %2", {SqlText::raw(kMap), SqlText::raw(rows.join(u','))})) ||
            !db.Exec(sql(u"insert into %1 values %2", {SqlText::raw(kOut), SqlText::raw(outs.join(u','))})))
            return false;
    }
    if (!db.Exec(sql(u"update %1 join %2 on %2.nb <=> %1.b and %2.ne <=> %1.e set %1.o=1",
                     {SqlText::raw(kMap), SqlText::raw(kOut)})))
        return false;
    TMySQLQuery q(db.DBConnection);
    q.SQL << sql(u"select k, o, nb, ne from %1", {SqlText::raw(kMap)});
    db.OpenQuery(q);
    if (!q.HasResult || rows(q).size() != pairs.size())
        return false;
    for (const auto &c : rows(q)) {
        const qsizetype k = c[0].value.toLongLong();
        if (k < 0 || size_t(k) >= pairs.size())
            return false;
        MapPair &p = pairs[size_t(k)];
        p.o = c[1].value == "1";
        p.nbText = c[2].null ? QString() : QString::fromLatin1(c[2].value);
        p.neText = c[3].null ? QString() : QString::fromLatin1(c[3].value);
    }
    return true;
}

QString leavesOf(const QString &t, int objgr, const QString &tfid, const QString &tskpath)
{
    return sql(u"%1.objgr=%2 and %1.tfid=%3 and %1.tskpath like %4 and %1.tskhaschildren=0 and %1.tskdeleted=0",
               {SqlText::raw(t), objgr, tfid, tskpath + u'%'});
}

// The leaves the map still has to write: on their pair's old dates, and not already written on new dates
// that are another pair's old ones.
QString mapJoin(int objgr, const QString &tfid, const QString &tskpath, int uid, const QString &stamp)
{
    return sql(u"task_tasks straight_join %1 m on m.b <=> task_tasks.tskpdateb and m.e <=> task_tasks.tskpdatee where "
               u"%2 and not (m.o=1 and task_tasks.tsklastmodifyed <=> %3 and task_tasks.tsklmuid <=> %4)",
               {SqlText::raw(kMap), SqlText::raw(leavesOf(QStringLiteral("task_tasks"), objgr, tfid, tskpath)), stamp,
                uid});
}

bool updateByMap(DbSession &db, int objgr, const QString &tfid, const QString &tskpath, int uid, const QString &stamp)
{
    const QString join = mapJoin(objgr, tfid, tskpath, uid, stamp);
    const qsizetype where = join.indexOf(QLatin1String(" where "));
    return db.Exec(QStringLiteral("update ") + join.left(where) +
                   sql(u" set task_tasks.tskpdateb=m.nb, task_tasks.tskpdatee=m.ne, task_tasks.tsklastmodifyed=%1, "
                       u"task_tasks.tsklmuid=%2",
                       {stamp, uid}) +
                   join.mid(where));
}

// After a refused UPDATE: the leaves still to write, a statement each; answers the ids it could not write,
// nothing when it could not tell.
std::optional<QSet<QString>> writeLeftByMap(DbSession &db, int objgr, const QString &tfid, const QString &tskpath,
                                            int uid, const QString &stamp)
{
    TMySQLQuery q(db.DBConnection);
    q.SQL << QStringLiteral("select task_tasks.tskid, m.nb, m.ne from ") + mapJoin(objgr, tfid, tskpath, uid, stamp);
    db.OpenQuery(q);
    if (!q.HasResult)
        return std::nullopt;
    std::vector<Change> left;
    for (const auto &c : rows(q))
        left.push_back(Change{false, QString::fromLatin1(c[0].value),
                              c[1].null ? QStringLiteral("NULL") : SqlText::quoted(QString::fromLatin1(c[1].value)),
                              c[2].null ? QStringLiteral("NULL") : SqlText::quoted(QString::fromLatin1(c[2].value))});
    q.Close();
    std::vector<const Change *> all;
    for (const Change &c : left)
        all.push_back(&c);
    QSet<QString> refused;
    for (const Change &c : left)
        refused.insert(c.id);
    for (const Change *c : writeOneByOne(db, objgr, tfid, all, uid, stamp))
        refused.remove(c->id);
    return refused;
}

const QStringList kShiftTables{QStringLiteral("task_tasks"), QStringLiteral("task_alarms"),
                               QStringLiteral("task_properties")};

} // namespace

namespace {

// The shift leaf by leaf: every leaf and alarm read, its new values journalled and written by id.
void shiftLeafByLeaf(DbSession &db, const TWorkCalendar &cal, int objgr, const QString &tfid, const QString &tskpath,
                     int workDays, int uid, const QString &stamp, Result &result, Written &written, bool rollUpAfter,
                     bool &rollUpJournal)
{
        const QString head = journalHead(stamp, uid, tskpath, rollUpAfter);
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
            shiftPair(cal, b, e, workDays, nb, ne, ok);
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
        if (changes.empty() || !writeJournal(db, objgr, tfid, head, changes))
            return;
        const QSet<QString> done = applyAll(db, objgr, tfid, changes, uid, stamp);
        for (size_t i = 0; i < changes.size(); ++i)
            if (!changes[i].alarm && done.contains(changes[i].id)) {
                ++result.leaves;
                written.paths << leaves[leafOf[i]].path;
            }
        leavesWritten(db, objgr, tfid, head, rollUpAfter && !written.empty(), rollUpJournal);
}

// A group of the subtree's live rows: a parent alone, leaves of equal values together.
struct Group {
    bool leaf = false, sameParent = true, stamped = false, statusNull = true;
    int count = 0, level = 0;
    QString key, tskid, path, status, b, tb, e, te; // key: a leaf group's parent path
};

QString cellText(const TMySQLResult::Cell &c) { return c.null ? QString() : QString::fromUtf8(c.value); }

// The subtree's rows after a shift that wrote every leaf.
std::vector<RollUp::TShiftedRow> shiftedRows(const std::vector<Group> &groups, const std::vector<MapPair> &pairs,
                                             const QHash<QString, size_t> &pairOf)
{
    std::vector<RollUp::TShiftedRow> rows;
    rows.reserve(groups.size());
    for (const Group &g : groups) {
        RollUp::TShiftedRow r;
        r.leaf = g.leaf;
        r.count = g.count;
        r.tskid = g.tskid;
        r.path = g.path;
        r.level = g.level;
        r.status = g.status;
        r.statusNull = g.statusNull;
        r.ptimeb = g.tb;
        r.ptimee = g.te;
        if (g.leaf) {
            const MapPair &p = pairs[pairOf.value(g.b + u'|' + g.e)];
            r.pdateb = p.nbText;
            r.pdatee = p.neText;
            r.parent = g.key;
            r.sameParent = g.sameParent;
        } else {
            r.pdateb = g.b;
            r.pdatee = g.e;
        }
        rows.push_back(std::move(r));
    }
    return rows;
}

// The shift by groups of equal dates, under the caller's locks. False, before any write, where it leaves the
// shift to the leaf-by-leaf way: a step refused, or leaves that its UPDATE could not tell from those it wrote.
bool shiftByGroups(DbSession &db, const TWorkCalendar &cal, int objgr, const QString &tfid, const QString &tskpath,
                   int workDays, int uid, const QString &stamp, Result &result, Written &written, bool rollUpAfter,
                   bool &rollUpJournal)
{
    const QString head = journalHead(stamp, uid, tskpath, rollUpAfter);
    // A leaf rolls up into the parent its level names; a path as long as its level makes that the parent its
    // path names too. Statuses count by their ids, which compare alike in either case.
    std::vector<Group> groups;
    {
        TMySQLQuery q(db.DBConnection);
        q.SQL << sql(u"select tskhaschildren <=> 0, if(tskhaschildren <=> 0, left(tskpath, (tsklevel - 1) * 6), tskid), "
                     u"length(tskpath) = tsklevel * 6, tskstatusid, tskpdateb, tskptimeb, tskpdatee, tskptimee, "
                     u"tsklastmodifyed <=> %1 and tsklmuid <=> %2, count(*), min(tskid), min(tskpath), min(tsklevel) "
                     u"from task_tasks where objgr=%3 and tfid=%4 and tskpath like %5 and tskdeleted=0 group by 1, 2, "
                     u"3, 4, 5, 6, 7, 8, 9",
                     {stamp, uid, objgr, tfid, tskpath + u'%'});
        db.OpenQuery(q);
        if (!q.HasResult)
            return false;
        for (const auto &c : rows(q)) {
            if (c.size() < 13)
                return false;
            Group g;
            g.leaf = c[0].value == "1";
            g.key = cellText(c[1]);
            g.sameParent = c[2].value == "1";
            g.status = cellText(c[3]);
            g.statusNull = c[3].null;
            g.b = cellText(c[4]);
            g.tb = cellText(c[5]);
            g.e = cellText(c[6]);
            g.te = cellText(c[7]);
            g.stamped = c[8].value == "1";
            g.count = int(c[9].value.toLongLong());
            g.tskid = cellText(c[10]);
            g.path = cellText(c[11]);
            g.level = int(c[12].value.toLongLong());
            groups.push_back(std::move(g));
        }
    }
    // The new dates of each pair of old ones.
    std::vector<MapPair> pairs;
    QHash<QString, size_t> pairOf; // "b|e" -> index
    QHash<QString, std::optional<TDateTime>> beginOf; // old begin text -> new begin
    int leaves = 0;
    for (const Group &g : groups) {
        if (!g.leaf)
            continue;
        leaves += g.count;
        const QString k = g.b + u'|' + g.e;
        if (pairOf.contains(k))
            continue;
        const std::optional<TDateTime> b = WorkTime::readSQLDate(g.b), e = WorkTime::readSQLDate(g.e);
        std::optional<TDateTime> nb, ne;
        bool ok = true;
        shiftPair(cal, b, e, workDays, nb, ne, ok);
        if (!ok)
            return false;
        // A value that the leaf-by-leaf way would not write is left to it.
        const QString nbValue = dateValue(nb), neValue = dateValue(ne);
        if (!dateSql(nbValue) || !dateSql(neValue))
            return false;
        beginOf.insert(g.b, nb);
        pairOf.insert(k, pairs.size());
        pairs.push_back(MapPair{g.b, g.e, nbValue, neValue, false, {}, {}});
    }
    if (leaves == 0)
        return true;
    // The live alarms of the leaves with a plan begin, each with its leaf's begin.
    std::vector<Change> alarms;
    {
        TMySQLQuery q(db.DBConnection);
        q.SQL << sql(u"select task_alarms.tskid, task_alarms.grid, task_alarms.uid, task_alarms.taid, task_alarms.tadate, "
                     u"task_tasks.tskpdateb from task_alarms join task_tasks on task_tasks.objgr=task_alarms.objgr and "
                     u"task_tasks.tskid=task_alarms.tskid where task_alarms.objgr=%1 and task_alarms.tadeleted=0 and %2 "
                     u"and task_tasks.tskpdateb is not null order by task_alarms.tskid, task_alarms.grid, "
                     u"task_alarms.uid, task_alarms.taid",
                     {objgr, SqlText::raw(leavesOf(QStringLiteral("task_tasks"), objgr, tfid, tskpath))});
        db.OpenQuery(q);
        if (!q.HasResult)
            return false;
        QHash<QString, std::optional<TDateTime>> moved; // "begin|date" -> new date
        for (const auto &c : rows(q)) {
            if (c.size() < 6)
                return false;
            const QString begin = cellText(c[5]), date = cellText(c[4]);
            const std::optional<TDateTime> b = WorkTime::readSQLDate(begin);
            const auto nb = beginOf.constFind(begin);
            if (!b || nb == beginOf.cend() || !*nb)
                continue; // alarms keep their distance from a begin; a leaf without one keeps them
            const QString k = begin + u'|' + date;
            auto it = moved.find(k);
            if (it == moved.end()) {
                const std::optional<TDateTime> d = WorkTime::readSQLDate(date);
                std::optional<TDateTime> nd;
                if (d) {
                    bool ok = true;
                    nd = moveByWorkDays(cal, **nb, WorkTime::countWorkDays(cal, *b, *d), &ok);
                    if (!ok)
                        return false;
                }
                it = moved.insert(k, nd);
            }
            if (*it && !dateSql(dateValue(*it)))
                return false;
            if (*it)
                alarms.push_back(Change{true, cellText(c[0]), dateValue(*it), QString(), int(c[1].value.toLongLong()),
                                        int(c[2].value.toLongLong()), int(c[3].value.toLongLong())});
        }
    }
    if (!makeMap(db, pairs)) {
        dropMap(db);
        return false;
    }
    // A leaf already carrying the stamp and the user on the new dates of a pair could not be told apart.
    for (const Group &g : groups)
        if (g.leaf && g.stamped && pairs[pairOf.value(g.b + u'|' + g.e)].o) {
            dropMap(db);
            return false;
        }
    QStringList lines;
    for (const MapPair &p : pairs)
        lines << QStringList{QStringLiteral("M"), p.b, p.e, p.nb, p.ne}.join(QLatin1Char('\t'));
    for (const Change &c : alarms)
        lines << c.line();
    if (!writeJournalLines(db, objgr, tfid, head, lines)) {
        dropMap(db);
        return true;
    }
    std::optional<QSet<QString>> refused = QSet<QString>();
    if (!updateByMap(db, objgr, tfid, tskpath, uid, stamp))
        refused = writeLeftByMap(db, objgr, tfid, tskpath, uid, stamp);
    dropMap(db);
    if (!refused) {
        // Which leaves were written is not known: the journal stays for the repair to complete, and the parents
        // follow the leaves as they stand.
        refused = QSet<QString>();
        result.leaves = 0;
    } else {
        std::vector<const Change *> toWrite;
        for (const Change &c : alarms)
            if (!refused->contains(c.id))
                toWrite.push_back(&c);
        writeStaged(db, objgr, tfid, toWrite, uid, stamp);
        leavesWritten(db, objgr, tfid, head, rollUpAfter && leaves > int(refused->size()), rollUpJournal);
        result.leaves = leaves - int(refused->size());
        if (refused->isEmpty()) {
            written.subtree = shiftedRows(groups, pairs, pairOf);
            return true;
        }
    }
    // The parents of the leaves written, one by one.
    TMySQLQuery q(db.DBConnection);
    q.SQL << sql(u"select tskid, tskpath from task_tasks where %1",
                 {SqlText::raw(leavesOf(QStringLiteral("task_tasks"), objgr, tfid, tskpath))});
    db.OpenQuery(q);
    for (; !q.Eof; q.Next())
        if (!refused->contains(q.FieldByName("tskid").AsString()))
            written.paths << q.FieldByName("tskpath").AsString();
    return true;
}

} // namespace

namespace {

// The group's journal belongs to one shift at a time: a named lock of the server, held from the repair before a
// shift until its journal goes after the roll-up, and let go by the server with a connection that ends. A repair
// that finds it held by another connection leaves the journal to its owner.
// (A lock's name has at most 64 characters: the database by its digest.)
QString ownerLock(int objgr) { return sql(u"concat('vantrel_shift.', %1, '.', md5(database()))", {objgr}); }

struct Owner {
    DbSession &db;
    QString name;
    bool held = false;
    Owner(DbSession &d, int objgr, int waitSeconds) : db(d), name(ownerLock(objgr))
    {
        held = db.QueryInt(sql(u"select get_lock(%1, %2)", {SqlText::raw(name), waitSeconds})) == 1;
    }
    ~Owner()
    {
        if (held)
            db.ExecSQL(sql(u"do release_lock(%1)", {SqlText::raw(name)}));
    }
};

// A shift waits this long for another member's shift of the group to end.
constexpr int kOwnerWaitSeconds = 60;

} // namespace

namespace {

Result shiftLocked(DbSession &db, const TWorkCalendar &cal, int objgr, const QString &windowTfid,
                   const QString &windowPath, const Chosen *chosen, int workDays, int uid, const QString &stamp,
                   const std::function<void(const Written &)> &rollUp)
{
    Result result;
    Written written;
    const Owner owner(db, objgr, kOwnerWaitSeconds);
    if (!owner.held) {
        result.busy = true;
        return result;
    }
    // A shift of this group cut short by another copy of the program is finished first: with the group's lock
    // held here, a journal found is no running shift's.
    repairGroup(db, objgr);
    bool rollUpJournal = false;
    QString tfid = windowTfid, tskpath = windowPath;
    {
        QStringList tables = kShiftTables;
        if (chosen)
            for (const QString &t : chosen->tables)
                if (!tables.contains(t))
                    tables << t;
        TableLock lock(db, tables);
        if (!lock)
            return result;
        // The chosen object where it is now, with the user's right on it there.
        if (chosen) {
            const Chosen::Is is = chosen->place ? chosen->place(tfid, tskpath) : Chosen::Is::Failed;
            if (is == Chosen::Is::Here && tfid != chosen->tfid)
                result.gone = true;
            else if (is == Chosen::Is::Gone)
                result.gone = true;
            else if (is == Chosen::Is::NoRight)
                result.noRight = true;
            if (is != Chosen::Is::Here || result.gone)
                return result;
        }
        written.tfid = tfid;
        written.tskpath = tskpath;
        if (!shiftByGroups(db, cal, objgr, tfid, tskpath, workDays, uid, stamp, result, written, bool(rollUp),
                           rollUpJournal))
            shiftLeafByLeaf(db, cal, objgr, tfid, tskpath, workDays, uid, stamp, result, written, bool(rollUp),
                            rollUpJournal);
    }
    // One roll-up for the whole shift, also of the leaves written before a refusal; its journal goes after it.
    if (rollUp && !written.empty())
        rollUp(written);
    if (rollUpJournal)
        dropJournal(db, objgr);
    return result;
}

} // namespace

Result shiftSubtree(DbSession &db, const TWorkCalendar &cal, int objgr, const QString &tfid, const QString &tskpath,
                    int workDays, int uid, const QString &stamp, const std::function<void(const Written &)> &rollUp)
{
    return shiftLocked(db, cal, objgr, tfid, tskpath, nullptr, workDays, uid, stamp, rollUp);
}

Result shiftObject(DbSession &db, const TWorkCalendar &cal, int objgr, const Chosen &chosen, int workDays, int uid,
                   const QString &stamp, const std::function<void(const Written &)> &rollUp)
{
    return shiftLocked(db, cal, objgr, chosen.tfid, QString(), &chosen, workDays, uid, stamp, rollUp);
}

void rollUpWritten(DbSession &db, const RollUp::TSettings &s, const QString &tfid, const QString &tskpath,
                   const Written &written)
{
    if (!written.subtree.empty())
        RollUp::rollUpShiftedSubtree(db, s, tfid, tskpath, written.subtree);
    else if (!written.paths.isEmpty())
        RollUp::rollUpSubtreePlanDates(db, s, tfid, tskpath, written.paths);
}

namespace {

// What the repair of a journal found: nothing, a journal cut short before its last row (nothing changed yet), or
// a whole one, whose leaves it wrote again; with the roll-up of the parents it still owes.
struct Found {
    bool any = false, whole = false, rollUp = false;
    QString tfid, tskpath;
    int uid = 0;
    qsizetype changes = 0;
};

// Under the locks of kShiftTables.
bool completeLeaves(DbSession &db, int objgr, Found &found)
{
    const QString range = sql(u"objgr=1000 and objid between %1 and %2", {journalId(objgr, 0), journalId(objgr, kReadyRow)});
    TMySQLQuery q(db.DBConnection);
    q.SQL << QStringLiteral("select objid, s2, s3 from task_properties where ") + range + QStringLiteral(" order by objid");
    if (!db.OpenQuery(q))
        return false;
    std::vector<Change> changes;
    std::vector<MapPair> pairs;
    QString tfid, stamp, tskpath;
    int uid = 0;
    bool ready = false, sound = true, rollUp = false;
    for (; !q.Eof; q.Next()) {
        found.any = true;
        const int k = q.FieldByName("objid").AsInteger() - journalId(objgr, 0);
        const QString s2 = q.FieldByName("s2").AsString();
        if (k == kReadyRow) {
            ready = true;
            tfid = s2;
            const QStringList t = q.FieldByName("s3").AsString().split(QLatin1Char('|'));
            stamp = t.value(0);
            uid = t.value(1).toInt();
            tskpath = t.value(2);
            rollUp = t.value(3) == QLatin1String("R");
            continue;
        }
        for (const QString &l : s2.split(QLatin1Char('\n'))) {
            Change c;
            if (Change::parse(l, c)) {
                changes.push_back(c);
                continue;
            }
            const QStringList f = l.split(QLatin1Char('\t'));
            if (f.value(0) != QLatin1String("M"))
                continue;
            // Only the forms the shift writes go back into a statement.
            if (f.size() == 5 && dateText(f[1]) && dateText(f[2]) && dateSql(f[3]) && dateSql(f[4]))
                pairs.push_back(MapPair{f[1], f[2], f[3], f[4], false, {}, {}});
            else
                sound = false;
        }
    }
    q.Close();
    // A whole journal is written again (every value is the new one, so once more changes nothing); a journal
    // cut short before its last row had not changed a date yet. One with no lines asks for the roll-up alone.
    if (!ready || !(pairs.empty() || (sound && !tskpath.isEmpty())))
        return true;
    if (!pairs.empty()) {
        // The leaves by the map, then every alarm.
        if (makeMap(db, pairs))
            updateByMap(db, objgr, tfid, tskpath, uid, stamp);
        dropMap(db);
        std::vector<const Change *> alarms;
        for (const Change &c : changes)
            if (c.alarm && dateSql(c.a))
                alarms.push_back(&c);
        writeStaged(db, objgr, tfid, alarms, uid, stamp);
    } else {
        applyAll(db, objgr, tfid, changes, uid, stamp);
    }
    found.whole = true;
    found.rollUp = rollUp && !tskpath.isEmpty();
    found.tfid = tfid;
    found.tskpath = tskpath;
    found.uid = uid;
    found.changes = qsizetype(changes.size() + pairs.size());
    return true;
}

} // namespace

bool repairGroup(DbSession &db, int objgr, int *repaired)
{
    Found found;
    // Another member's shift still running (its roll-up outside the locks) keeps its journal; the lock is
    // held here through the repair (again by the same connection inside a shift: the server counts it).
    const Owner owner(db, objgr, 0);
    if (!owner.held)
        return true;
    {
        TableLock lock(db, kShiftTables);
        if (!lock || !completeLeaves(db, objgr, found))
            return false;
    }
    if (!found.any)
        return true;
    if (found.rollUp) {
        // The parents as the whole subtree's leaves now leave them (the roll-up reads outside the locks).
        TMySQLQuery q(db.DBConnection);
        q.SQL << sql(u"select tskpath from task_tasks where %1",
                     {SqlText::raw(leavesOf(QStringLiteral("task_tasks"), objgr, found.tfid, found.tskpath))});
        db.OpenQuery(q);
        QStringList leaves;
        for (; !q.Eof; q.Next())
            leaves << q.FieldByName("tskpath").AsString();
        q.Close();
        RollUp::TSettings s;
        s.objgr = objgr;
        s.uid = found.uid;
        RollUp::rollUpSubtreePlanDates(db, s, found.tfid, found.tskpath, leaves);
    }
    if (!dropJournal(db, objgr))
        return false;
    DbHooks::trace((found.whole ? QStringLiteral("Date shift completed: group ") : QStringLiteral("Date shift undone: group ")) +
                   QString::number(objgr) + QStringLiteral(", ") + QString::number(found.changes) +
                   QStringLiteral(" changes") + (found.rollUp ? QStringLiteral(", parents rolled up") : QString()));
    RepairNotice::add(RepairLines::kDateShift, found.whole, found.tskpath);
    if (repaired)
        ++*repaired;
    return true;
}

int repairInterruptedShifts(DbSession &db)
{
    int repaired = 0;
    for (int g = 0; g <= 4; ++g)
        repairGroup(db, g, &repaired);
    return repaired;
}

} // namespace DateShift
