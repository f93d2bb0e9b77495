/*
 * Builds the SELECT that lists one group's objects in a picker, as text for the caller to run. The
 * conditions are made as separate fragments, each set in with its own leading "and", and joined
 * into one fixed statement; an empty fragment lifts a restriction, while an empty statement means
 * there is nothing to list. The performer filters become lists of object ids that are read
 * beforehand, so building the text already runs queries on the session.
 */
#include "PickerListQuery.h"

#include "DateText.h"
#include "DbSession.h"
#include "PickerFolders.h"
#include "SqlText.h"
#include "Tmysqlqueryunit.h"
#include "WorkPeriod.h"

#include <QSet>

namespace PickerListQuery {

using SqlText::raw;
using SqlText::sql;

namespace {
// PickerRows::fill reads the result by these aliases, so a renamed alias has to change there too.
// tfid needs its table prefix because the folder table has a column of that name as well.
const QString kColumns = QStringLiteral(
    "ttsk.tfid tfid,tskid,tskpath,tsktfpath,tsktypeid,tt.typename tttypename,tt.typeiconc tticonc,tskpriorityid,"
    "tp.typename tptypename,tp.typeiconc tpiconc,tskstatusid,ts.typename tstypename,ts.typeiconc tsiconc,tskname,"
    "tskcomment,tskresultid,tr.typename trtypename,tr.typeiconc triconc,tskresult,tsknextactionid,"
    "ta.typename tatypename,ta.typeiconc taiconc,tsknextaction,tskpdateb,tskptimeb,tskfdateb,tskftimeb,tskpdatee,"
    "tskptimee,tskfdatee,tskftimee,tskpduration,tskfduration,tskpcost,tskfcost,tskprotected,tskhaschildren,"
    "tskexpanded,tsklastmodifyed,tskdeleted,tsklevel,tfname,tft.typeiconc tfticonc");

QString day(const QDate &d) { return DateToSQLText(d); }

// Runs a statement and gathers its tskid column in result order. Repeats are kept, which is why
// the callers group by tskid.
QStringList ids(DbSession &db, const QString &statement)
{
    QStringList out;
    TMySQLQuery q(db.DBConnection);
    q.SQL << statement;
    db.OpenQuery(q);
    for (; !q.Eof; q.Next())
        out << q.FieldByName(QStringLiteral("tskid")).AsString();
    q.Close();
    return out;
}
} // namespace

bool periodBounds(int kind, const QDate &begin, const QDate &end, const QDate &today, QDate &first, QDate &last)
{
    return WorkPeriod::bounds(kind, begin, end, today, first, last);
}

// Keeps objects whose plan span overlaps the period, ends included. For 1 to 31 May an object
// planned from 20 April to 3 May stays, since 3 May >= 1 May and 20 April <= 31 May; one ending on
// 30 April drops out. A missing date leaves that side open, and an object with neither date
// passes.
QString periodCondition(int kind, const QDate &begin, const QDate &end, const QDate &today)
{
    QDate b, e;
    if (!periodBounds(kind, begin, end, today, b, e))
        return QString();
    return sql(u" and ((tskpdateb IS NULL and tskpdatee IS NULL) or (tskpdateb IS NULL and tskpdatee IS NOT NULL and "
               u"tskpdatee>=%1) or (tskpdatee IS NULL and tskpdateb IS NOT NULL and tskpdateb<=%2) or (tskpdatee IS "
               u"NOT NULL and tskpdatee>=%1 and tskpdateb IS NOT NULL and tskpdateb<=%2))",
               {day(b), day(e)});
}

// An empty list lifts the restriction here, the reverse of idListCondition. The brackets keep the
// "or" terms from breaking out of the surrounding "and" chain.
QString idCondition(const QString &column, const QStringList &ids)
{
    if (ids.isEmpty())
        return QString();
    QStringList terms;
    for (const QString &id : ids)
        terms << column + u'=' + SqlText::quoted(id);
    return QStringLiteral(" and (") + terms.join(QStringLiteral(" or ")) + u')';
}

// The closing '-' takes the last comma, so the list is valid SQL without ids too: IN ('-') lets
// nothing through, and a performer filter without hits empties the list instead of being dropped.
QString idListCondition(const QStringList &ids)
{
    QString out = QStringLiteral(" and tskid IN (");
    for (const QString &id : ids)
        out += SqlText::quoted(id) + u',';
    return out + QStringLiteral("'-')");
}

// Finds the branches in one pass, which rests on the ORDER BY: within a folder, the units below
// another one follow it, because their paths begin with its path. With a link on 00001. the rows
// 00001. and 00001.00002. are taken, and 00002. ends the branch.
QStringList subordinateUnits(DbSession &db, int grid, int uid, bool *ok)
{
    QStringList out;
    TMySQLQuery q(db.DBConnection);
    q.SQL << QStringLiteral("SELECT task_tasks.tfid tfid, task_tasks.tskid tskid, tskpath, grid, uid, uldeleted FROM "
                            "task_tasks LEFT JOIN task_ulink ON (task_ulink.objgr = task_tasks.objgr) AND "
                            "(task_ulink.tfid = task_tasks.tfid) AND (task_ulink.tskid = task_tasks.tskid) WHERE "
                            "task_tasks.objgr=3 and tskdeleted=0 ORDER BY task_tasks.tfid, tskpath");
    const bool read = db.OpenQuery(q);
    if (ok)
        *ok = read;
    // The unit that began the branch being walked: its folder and path.
    QString inFolder, inPath;
    QSet<QString> seen;
    for (; !q.Eof; q.Next()) {
        const QString tfid = q.FieldByName(QStringLiteral("tfid")).AsString();
        const QString path = q.FieldByName(QStringLiteral("tskpath")).AsString();
        // An empty inPath means that no branch is open; it has to be tested because every path
        // starts with the empty string.
        bool inside = !inPath.isEmpty() && tfid == inFolder && path.startsWith(inPath);
        if (!inside) {
            inFolder.clear();
            inPath.clear();
            const auto &deleted = q.FieldByName(QStringLiteral("uldeleted"));
            // The LEFT JOIN gives NULL for a unit without a link row, which must be told apart
            // from 0, the mark of a live link.
            const bool linked = !deleted.IsNull() && deleted.AsInteger() == 0;
            if (linked && q.FieldByName(QStringLiteral("grid")).AsInteger() == grid &&
                q.FieldByName(QStringLiteral("uid")).AsInteger() == uid && !path.isEmpty()) {
                inFolder = tfid;
                inPath = path;
                inside = true;
            }
        }
        const QString id = q.FieldByName(QStringLiteral("tskid")).AsString();
        // The join repeats a unit for each of its links, so the id is taken only once.
        if (inside && !seen.contains(id)) {
            seen.insert(id);
            out << id;
        }
    }
    q.Close();
    return out;
}

QStringList userObjects(DbSession &db, int pobjgr, int grid, int uid)
{
    return ids(db, sql(u"select tpl.tskid tskid from task_plink tpl, task_ulink tul where tpl.objgr=%1 and "
                       u"tpl.pobjgr=3 and tul.objgr=3 and ptfid=tul.tfid and ptskid=tul.tskid and pldeleted=0 and "
                       u"uldeleted=0 and grid=%2 and uid=%3 group by tpl.tskid",
                       {pobjgr, grid, uid}));
}

QStringList subordinateObjects(DbSession &db, int pobjgr, int grid, int uid)
{
    return objectsOfUnits(db, pobjgr, subordinateUnits(db, grid, uid));
}

QStringList objectsOfUnits(DbSession &db, int pobjgr, const QStringList &units)
{
    // IN () without a value is a syntax error in MySQL, so an empty list ends here without a
    // query.
    if (units.isEmpty())
        return {};
    QStringList quoted;
    for (const QString &u : units)
        quoted << SqlText::quoted(u);
    return ids(db, sql(u"select tskid from task_plink where objgr=%1 and pobjgr=3 and ptskid IN (%2) and pldeleted=0 "
                       u"group by tskid",
                       {pobjgr, raw(quoted.join(u','))}));
}

QString statement(DbSession &db, const TFilter &f)
{
    if (f.selTFID.isEmpty())
        return QString();
    const QString filters = periodCondition(f.workPeriod, f.periodBegin, f.periodEnd, f.today) +
                            idCondition(QStringLiteral("tskstatusid"), f.statusIds) +
                            idCondition(QStringLiteral("tsktypeid"), f.typeIds);
    QString where;
    if (f.selTFPath == PickerFolders::kSearchResults) {
        if (f.searchCondition.isEmpty())
            return QString();
        where = QStringLiteral("and ") + f.searchCondition + filters;
    } else {
        if (f.selTFPath == PickerFolders::kGroupTop || f.selTFPath == PickerFolders::kFilterTop)
            return QString();
        // The selected folder by its id, where it is now: another user may have moved it since the tree loaded.
        const QString now = db.QueryString(sql(u"select tfpath from task_folders where objgr=%1 and tfid=%2 and tfdeleted=0",
                                               {f.pobjgr, f.selTFID}));
        // Going on with an empty path would turn the pattern below into a bare % and list every
        // folder.
        if (now.isEmpty())
            return QString();
        where = filters + (f.foldersFilter == 1 ? sql(u" and tsktfpath like %1", {now + u'%'})
                                                : sql(u" and ttsk.tfid=%1", {f.selTFID}));
        // With both flags set, only ids found in both lists remain.
        if (f.selTFPath.startsWith(PickerFolders::kOrdinaryTop)) {
            if (f.performerUserOnly)
                where += idListCondition(userObjects(db, f.pobjgr, f.grid, f.uid));
            if (f.performerUserAndSubusers)
                where += idListCondition(subordinateObjects(db, f.pobjgr, f.grid, f.uid));
        }
    }
    // Only folders the user may see, read by their ids as the statement runs; the administrator sees every one.
    if (f.uid != 0)
        where += QStringLiteral(" and ") + PickerFolders::permittedFolderCondition(QStringLiteral("tf"), f.grid, f.uid);
    where += QStringLiteral(" and tskdeleted=0");
    // These are inner joins: an object whose type, priority, status, result or next action id has
    // no row in its typegroup is not listed. The order puts a branch's rows after its head, as
    // PickerRows::fill needs in order to skip closed branches.
    return sql(u"select %1 from task_tasks ttsk, task_types tt, task_types tp, task_types ts, task_types tr,"
               u"task_types ta,task_folders tf, task_types tft where ttsk.objgr=%2 and tt.objgr=%2 and tp.objgr=%2 and "
               u"ts.objgr=%2 and tr.objgr=%2 and ta.objgr=%2 and tf.objgr=%2 and tft.objgr=%2 and "
               u"tt.typeid=tsktypeid and tt.typegroup=2 and tp.typeid=tskpriorityid and tp.typegroup=3 and "
               u"ts.typeid=tskstatusid and ts.typegroup=4 and tr.typeid=tskresultid and tr.typegroup=5 and "
               u"ta.typeid=tsknextactionid and ta.typegroup=6 and ttsk.tfid=tf.tfid and tf.tftypeid=tft.typeid %3 and "
               u"tft.typegroup=1 order by tsktfpath, tskpath",
               {raw(kColumns), f.pobjgr, raw(where)});
}

} // namespace PickerListQuery
