/*
 * Reads a task with its catalog entries into a TRow and writes changes back without overwriting
 * what another user stored meanwhile. read() keeps the raw text of the checked columns beside the
 * parsed fields, and writeChecked() compares that snapshot with the table for the columns it is
 * about to write. It does so inside withPlace(), which locks the tables and first has
 * placeLocked() find the object, its folder and the user's right. write() has no lock, right or
 * conflict check of its own.
 */
#include "CardRow.h"

#include "BuiltinIds.h"
#include "DbSession.h"
#include "SqlText.h"
#include "TableLock.h"
#include "Tmysqlqueryunit.h"
#include "UserRights.h"

namespace CardRow {

using SqlText::sql;

// The order must follow TDateColumn, because read() uses one index for this array and for
// TRow::dates.
const std::array<const char *, dcCount> kDateColumns = {"tskpdateb", "tskpdatee", "tskptimeb", "tskptimee",
                                                        "tskfdateb", "tskfdatee", "tskftimeb", "tskftimee"};

// takeStored() looks up each name in the result, so a column added here must also be selected in
// readStatement(). A column left out is still written by writeChecked(), but without a conflict
// check.
const QStringList kCheckedColumns = {
    QStringLiteral("tskname"),       QStringLiteral("tskcomment"),    QStringLiteral("tskresult"),
    QStringLiteral("tsknextaction"), QStringLiteral("tsktypeid"),     QStringLiteral("tskpriorityid"),
    QStringLiteral("tskstatusid"),   QStringLiteral("tskresultid"),   QStringLiteral("tsknextactionid"),
    QStringLiteral("tskpdateb"),     QStringLiteral("tskpdatee"),     QStringLiteral("tskptimeb"),
    QStringLiteral("tskptimee"),     QStringLiteral("tskfdateb"),     QStringLiteral("tskfdatee"),
    QStringLiteral("tskftimeb"),     QStringLiteral("tskftimee"),     QStringLiteral("tskpduration"),
    QStringLiteral("tskpdurunitsmul"), QStringLiteral("tskpdurunitsid"), QStringLiteral("tskfduration"),
    QStringLiteral("tskfdurunitsmul"), QStringLiteral("tskfdurunitsid"), QStringLiteral("tskpcost"),
    QStringLiteral("tskfcost")};

namespace {
void takeStored(TMySQLQuery &q, TRow &row)
{
    row.stored.clear();
    for (const QString &c : kCheckedColumns) {
        TMySQLQuery::TMySQLField &f = q.FieldByName(c);
        // NULL stays apart from an empty string, so a change between the two counts as a conflict.
        row.stored.insert(c, f.IsNull() ? std::nullopt : std::optional<QString>(f.AsString()));
    }
}
} // namespace

// The catalog joins are inner ones, so a task whose tskresultid matches no entry yields no row.
// typedeleted is not tested: an entry marked deleted still serves.
QString readStatement(int objgr, const QString &tskid)
{
    return sql(u"select task_tasks.tfid, tskid, tskpath, tsktfpath, tsktypeid, tt.typename as ttname, "
               u"tt.typeiconc as tticon, tskpriorityid, tp.typename as tpname, tp.typeiconc as tpicon, tskstatusid, "
               u"ts.typename as tsname, ts.typeiconc as tsicon, tskname, tskcomment, tskresultid, "
               u"tr.typename as trname, tr.typeiconc as tricon, tskresult, tsknextactionid, ta.typename as taname, "
               u"ta.typeiconc as taicon, tsknextaction, tskpdateb, tskpdatee, tskptimeb, tskptimee, tskfdateb, "
               u"tskfdatee, tskftimeb, tskftimee, tskpduration, tskfduration, tskpcost, tskfcost, tskprotected, "
               u"tskhaschildren, tskexpanded, tsklastmodifyed, tskdeleted, tsklevel, tskpdurunitsid, "
               u"tskpdurunitsmul, tskfdurunitsid, tskfdurunitsmul from task_tasks, task_types tt, task_types tp, "
               u"task_types ts, task_types tr, task_types ta where task_tasks.objgr=%1 and tskid=%2 and tt.objgr=%1 "
               u"and tp.objgr=%1 and ts.objgr=%1 and tr.objgr=%1 and ta.objgr=%1 and tskdeleted=0 and "
               u"tt.typeid=tsktypeid and tp.typeid=tskpriorityid and ts.typeid=tskstatusid and "
               u"tr.typeid=tskresultid and ta.typeid=tsknextactionid",
               {objgr, tskid});
}

bool read(DbSession &db, int objgr, const QString &tskid, TRow &row)
{
    TMySQLQuery q(db.DBConnection);
    q.SQL << readStatement(objgr, tskid);
    if (!db.OpenQuery(q) || q.Eof)
        return false;
    auto s = [&q](const char *n) { return q.FieldByName(QLatin1String(n)).AsString(); };
    auto i = [&q](const char *n) { return q.FieldByName(QLatin1String(n)).AsInteger(); };
    auto f = [&q](const char *n) { return q.FieldByName(QLatin1String(n)).AsFloat(); };
    row.tfid = s("tfid");
    row.tskid = s("tskid");
    row.path = s("tskpath");
    row.tfpath = s("tsktfpath");
    row.typeId = s("tsktypeid");
    row.priorityId = s("tskpriorityid");
    row.statusId = s("tskstatusid");
    row.resultId = s("tskresultid");
    row.nextActionId = s("tsknextactionid");
    row.name = s("tskname");
    row.comment = s("tskcomment");
    row.result = s("tskresult");
    row.nextAction = s("tsknextaction");
    for (int c = 0; c < dcCount; ++c) {
        TMySQLQuery::TMySQLField &fd = q.FieldByName(QLatin1String(kDateColumns[size_t(c)]));
        if (fd.IsNull())
            row.dates[size_t(c)].reset();
        else
            row.dates[size_t(c)] = fd.AsString();
    }
    row.pduration = f("tskpduration");
    row.fduration = f("tskfduration");
    row.pcost = f("tskpcost");
    row.fcost = f("tskfcost");
    row.isProtected = i("tskprotected");
    row.hasChildren = i("tskhaschildren");
    row.expanded = i("tskexpanded");
    row.lastModified = s("tsklastmodifyed");
    row.deleted = i("tskdeleted");
    row.level = i("tsklevel");
    row.pdurUnitsId = i("tskpdurunitsid");
    row.pdurUnitsMul = f("tskpdurunitsmul");
    row.fdurUnitsId = i("tskfdurunitsid");
    row.fdurUnitsMul = f("tskfdurunitsmul");
    takeStored(q, row);
    return true;
}

// Reads only task_tasks, which placeTables() covers, so it can run inside withPlace();
// readStatement() also needs task_types, which is not in that list.
bool readStored(DbSession &db, int objgr, const QString &tskid, TRow &row)
{
    TMySQLQuery q(db.DBConnection);
    q.SQL << sql(u"select %1 from task_tasks where objgr=%2 and tskid=%3 and tskdeleted=0",
                 {SqlText::raw(kCheckedColumns.join(u',')), objgr, tskid});
    if (!db.OpenQuery(q) || q.Eof)
        return false;
    takeStored(q, row);
    return true;
}

QStringList placeTables()
{
    return {QStringLiteral("task_tasks"), QStringLiteral("task_folders"), QStringLiteral("task_fupermission"),
            QStringLiteral("task_tupermission")};
}

// The caller must hold the lock until it has written, or the place and right found here may be
// outdated. p is complete for Written and NoRight, but may be partly filled for Gone and Failed.
TWrite placeLocked(DbSession &db, const TUserScope &scope, int objgr, const QString &tskid, int right, TPlace &p)
{
    {
        TMySQLQuery q(db.DBConnection);
        q.SQL << sql(u"select tfid, tskpath, tsktfpath, tsklastmodifyed from task_tasks where objgr=%1 and tskid=%2 "
                     u"and tskdeleted=0",
                     {objgr, tskid});
        if (!db.OpenQuery(q))
            return TWrite::Failed;
        if (q.Eof)
            return TWrite::Gone;
        p.tfid = q.FieldByName(QStringLiteral("tfid")).AsString();
        p.path = q.FieldByName(QStringLiteral("tskpath")).AsString();
        p.stamp = q.FieldByName(QStringLiteral("tsklastmodifyed")).AsString();
    }
    {
        // The folder path comes from the live folder row, not from the task's own tsktfpath.
        TMySQLQuery q(db.DBConnection);
        q.SQL << sql(u"select tfpath from task_folders where objgr=%1 and tfid=%2 and tfdeleted=0", {objgr, p.tfid});
        if (!db.OpenQuery(q))
            return TWrite::Failed;
        if (q.Eof)
            return TWrite::Gone;
        p.tfpath = q.FieldByName(QStringLiteral("tfpath")).AsString();
    }
    if (scope.currentUid != 0) {
        UserRights::Scope s = scope;
        s.objgr = objgr;
        int bits = UserRights::currentUserFolderRights(db, s, p.tfpath);
        UserRights::Grants g;
        UserRights::addObjectRows(db, s, p.tfid, p.path, g);
        // The lookups return only bits, so without this test a failed read could pass for a
        // missing right.
        if (db.LastErrno() != 0)
            return TWrite::Failed;
        bits |= g.current;
        // Folder and object rights add up: bits 1 and 4 give 5, so a right of 4 passes and 2 ends
        // in NoRight.
        if (!(bits & right))
            return TWrite::NoRight;
    }
    return TWrite::Written;
}

TWrite withPlace(DbSession &db, const TUserScope &scope, int objgr, const QString &tskid, int right,
                 const QStringList &extraTables, const std::function<bool(const TPlace &)> &work, TPlace *placeOut)
{
    QStringList tables = placeTables();
    for (const QString &t : extraTables)
        if (!tables.contains(t))
            tables << t;
    TableLock lock(db, tables);
    if (!lock)
        return TWrite::Failed;
    TPlace p;
    const TWrite at = placeLocked(db, scope, objgr, tskid, right, p);
    // The place is told also when the right is missing (the card shows where the object is).
    if (placeOut && (at == TWrite::Written || at == TWrite::NoRight))
        *placeOut = p;
    if (at != TWrite::Written)
        return at;
    // The lock object lives until the return, so work runs entirely under it.
    return work(p) ? TWrite::Written : TWrite::Failed;
}

// Two flags track whether the scan is inside a quoted value or a column name. In "a=1, b='x, y'"
// the quoted comma is passed over, so the result is a and b. A comma outside quotes starts a new
// assignment, so values must be plain literals.
QStringList assignedColumns(const QString &assignments)
{
    QStringList out;
    bool quoted = false, column = true;
    QString name;
    for (qsizetype i = 0; i < assignments.size(); ++i) {
        const QChar c = assignments.at(i);
        if (quoted) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // value. A doubled quote works too: the first closes the value and the second reopens
            // it.
            if (c == u'\\')
                ++i;
            else if (c == u'\'')
                quoted = false;
            continue;
        }
        if (c == u'\'') {
            quoted = true;
        } else if (c == u',') {
            column = true;
            name.clear();
        } else if (column) {
            if (c == u'=') {
                column = false;
                out << name.trimmed();
            } else {
                name += c;
            }
        }
    }
    return out;
}

TWriteResult writeChecked(DbSession &db, const TUserScope &scope, int objgr, const QString &tskid,
                          const QString &assignments, const TRow *base, const QString &stamp, const TAlso &also)
{
    TWriteResult r;
    bool conflict = false;
    const QStringList columns = assignedColumns(assignments);
    // The lambda answers a conflict with true and sets the flag, since false would be reported as
    // Failed; the outcome is corrected after withPlace() returns.
    r.outcome = withPlace(
        db, scope, objgr, tskid, urEdit, also.tables,
        [&](const TPlace &p) {
            // Without a snapshot of this same object the write goes ahead unchecked.
            if (base && base->tskid == tskid && !base->stored.isEmpty()) {
                TRow now;
                if (!readStored(db, objgr, tskid, now))
                    return false;
                // Only columns being written are compared, so users changing different fields
                // don't collide. If the card read tskname as A and the table now holds B, nothing
                // is written and otherValue is B.
                for (const QString &c : columns) {
                    if (!base->stored.contains(c) || now.stored.value(c) == base->stored.value(c))
                        continue;
                    conflict = true;
                    r.column = c;
                    r.otherValue = now.stored.value(c);
                    r.otherStamp = p.stamp;
                    return true;
                }
            }
            if (!db.Exec(rowUpdate(assignments, stamp, scope.currentUid, objgr, tskid) +
                         QStringLiteral(" and tskdeleted=0")))
                return false;
            return !also.work || also.work(db, p);
        },
        &r.place);
    if (r.outcome == TWrite::Written && conflict)
        r.outcome = TWrite::Conflict;
    // withPlace() read the stamp before the update, so the place gets the new one here.
    if (r.outcome == TWrite::Written)
        r.place.stamp = stamp;
    return r;
}

// assignments goes in as raw SQL, so its values must already be quoted. The where clause must stay
// last, because writeChecked() appends a further condition to the text.
QString rowUpdate(const QString &assignments, const QString &stamp, int uid, int objgr, const QString &tskid)
{
    return sql(u"update task_tasks set %1, tsklastmodifyed=%2,tsklmuid=%3 where objgr=%4 and tskid=%5",
               {SqlText::raw(assignments), stamp, uid, objgr, tskid});
}

QString fieldUpdate(const QString &column, const QString &value, const QString &stamp, int uid, int objgr,
                    const QString &tskid)
{
    return rowUpdate(column + QLatin1Char('=') + value, stamp, uid, objgr, tskid);
}

TWrite write(DbSession &db, const QString &statement, int objgr, const QString &tskid)
{
    // A deleted object's row is not written: the statement is kept to live rows.
    if (!db.Exec(statement + QStringLiteral(" and tskdeleted=0")))
        return TWrite::Failed;
    if (db.AffectedRows() > 0)
        return TWrite::Written;
    // Nothing changed: either the values were already stored, or the object is gone.
    const int live = db.QueryInt(sql(u"select count(*) from task_tasks where objgr=%1 and tskid=%2 and tskdeleted=0",
                                     {objgr, tskid}));
    // QueryInt() gives a negative number when the query fails: -1 becomes Failed, 0 Gone and 1
    // Written.
    if (live < 0)
        return TWrite::Failed;
    return live > 0 ? TWrite::Written : TWrite::Gone;
}

// A path holds six characters for each level: five digits and one more that is skipped. Segments
// 00002 and 00013 with the name Plan give "2.13. Plan"; this is level 2, so an alignCount of 4
// puts four blanks in front.
QString rowCaption(const QString &path, const QString &name, int alignMethod, int alignCount)
{
    QString number;
    for (qsizetype i = 0; i + 6 <= path.size(); i += 6)
        number += QString::number(path.mid(i, 5).toInt()) + QLatin1Char('.');
    const QString tail = number + QLatin1Char(' ') + name;
    if (alignMethod == 1)
        return tail;
    const int level = int(path.size() / 6);
    return QString(std::max(level - 1, 0) * std::max(alignCount, 0), QLatin1Char(' ')) + tail;
}

QString captionName(const QString &caption)
{
    // The indent's blanks, the number, one blank, then the name as stored (its own blanks kept).
    qsizetype from = 0;
    // For "    2.13. Plan" the scan stops at 4, the next blank is at 9, and the name starts at 10.
    while (from < caption.size() && caption.at(from) == QLatin1Char(' '))
        ++from;
    const qsizetype blank = caption.indexOf(QLatin1Char(' '), from);
    return blank < 0 ? caption.mid(from) : caption.mid(blank + 1);
}

// The length decides the kind: "2026-03-12" gives 2026, 3 and 12, while "08:30:00" is read as a
// time. The zero date also has 10 characters, so it is tested first. Missing or non-numeric parts
// become 0, so an empty text comes out as midnight.
TDateTimeValue parseStored(const QString &text)
{
    TDateTimeValue v;
    if (text == QLatin1String("0000-00-00")) {
        v.zero = true;
        v.isDate = true;
        return v;
    }
    if (text.size() == 10) {
        v.isDate = true;
        v.year = text.mid(0, 4).toInt();
        v.month = text.mid(5, 2).toInt();
        v.day = text.mid(8, 2).toInt();
        return v;
    }
    v.hour = text.mid(0, 2).toInt();
    v.minute = text.mid(3, 2).toInt();
    v.second = text.mid(6, 2).toInt();
    return v;
}

int liveCount(DbSession &db, int objgr, const QString &tskid)
{
    return db.QueryInt(sql(u"select count(*) from task_tasks where objgr=%1 and tskid=%2 and tskdeleted=0", {objgr, tskid}));
}

bool catalogEntryLive(DbSession &db, int objgr, int typegroup, const QString &typeId)
{
    return db.QueryInt(sql(u"select count(*) from task_types where objgr=%1 and typegroup=%2 and typeid=%3 and "
                           u"typedeleted=0",
                           {objgr, typegroup, typeId})) > 0;
}

namespace {
// The % also matches nothing, so the object at path itself is included. tfid limits the match to
// one folder; an empty path would take in the live objects of that whole folder.
QString liveSubtree(int objgr, const QString &tfid, const QString &path)
{
    return sql(u"objgr=%1 and tfid=%2 and tskpath like %3 and tskdeleted=0", {objgr, tfid, path + u'%'});
}
} // namespace

// An empty list means either no live object or a failed query. A parent's path begins its
// children's paths, so parents come first.
QList<TTypedObject> subtreeTypes(DbSession &db, int objgr, const QString &tfid, const QString &path)
{
    QList<TTypedObject> out;
    TMySQLQuery q(db.DBConnection);
    q.SQL << sql(u"select tskid, tsktypeid from task_tasks where %1 order by tskpath",
                 {SqlText::raw(liveSubtree(objgr, tfid, path))});
    if (!db.OpenQuery(q))
        return out;
    for (; !q.Eof; q.Next())
        out.push_back({q.FieldByName(QStringLiteral("tskid")).AsString(),
                       q.FieldByName(QStringLiteral("tsktypeid")).AsString()});
    return out;
}

// Rows that already have the type get the new stamp too. A card that read another type earlier
// meets a Conflict if it then writes tsktypeid.
bool setSubtreeType(DbSession &db, int objgr, const QString &tfid, const QString &path, const QString &typeId,
                    const QString &stamp, int uid)
{
    return db.Exec(sql(u"update task_tasks set tsktypeid=%1,tsklastmodifyed=%2,tsklmuid=%3 where %4",
                   {typeId, stamp, uid, SqlText::raw(liveSubtree(objgr, tfid, path))}));
}

void handDownPriority(DbSession &db, int objgr, const QString &tfid, const QString &path, const QString &priority,
                      const QStringList &statuses, const QString &stamp, int uid)
{
    // Without statuses the condition would become an empty pair of brackets, which is not valid
    // SQL.
    if (statuses.isEmpty())
        return;
    QString any;
    for (const QString &s : statuses)
        any += (any.isEmpty() ? QString() : QStringLiteral(" or ")) + sql(u"tskstatusid=%1", {s});
    // The brackets around the or chain are needed: and binds tighter, so without them a status
    // could match tasks outside this group, folder and subtree.
    db.ExecSQL(sql(u"update task_tasks set tskpriorityid=%1, tsklastmodifyed=%2,tsklmuid=%3 where objgr=%4 and "
                   u"tfid=%5 and tskpath like %6 and (%7) and tskdeleted=0",
                   {priority, stamp, uid, objgr, tfid, path + u'%', SqlText::raw(any)}));
}

} // namespace CardRow
