/*
 * Reads and writes the links between objects: object-to-object links in task_plink and user links
 * in task_ulink. linkRows runs linkStatement to list what one object links to, while historyRows
 * runs historyStatement for the other direction, the objects that link to it, and does its sorting
 * and type lookups in memory. Removing a link only sets its deleted flag, and adding first looks
 * for such a row and revives it before it would insert a new one. The functions share no state of
 * their own: the session, the keys and the time stamp come from the caller.
 */
#include "LinkStore.h"

#include "DateText.h"
#include "DbSession.h"
#include "SqlText.h"
#include "TableLock.h"
#include "Tmysqlqueryunit.h"
#include "TreePaths.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <utility>

namespace LinkStore {

using SqlText::raw;
using SqlText::sql;

namespace {
QString field(TMySQLQuery &q, const char *name) { return q.FieldByName(QLatin1String(name)).AsString(); }

int intField(TMySQLQuery &q, const char *name) { return q.FieldByName(QLatin1String(name)).AsInteger(); }

// Two cells of an ascii column as its collation (ascii_general_ci) orders them: letters without case, trailing
// spaces not counted, NULL first.
int compareAsciiCi(const TMySQLResult::Cell &a, const TMySQLResult::Cell &b)
{
    // NULL against a value gives 0 - 1 = -1, so the NULL cell goes first; two NULLs give 0 and
    // count as equal.
    if (a.null || b.null)
        return int(b.null) - int(a.null);
    // Identical bytes are settled here without the folding loop.
    if (a.value == b.value)
        return 0;
    // Folds a to z onto A to Z ('b', 98, becomes 66). Other bytes go through uchar, so those above
    // 127 order after the ASCII ones instead of turning negative.
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? int(c) - 32 : int(uchar(c)); };
    const qsizetype n = std::min(a.value.size(), b.value.size());
    // The first differing byte decides, and the lengths matter only when the common part is equal.
    for (qsizetype i = 0; i < n; ++i)
        if (const int d = upper(a.value[i]) - upper(b.value[i]))
            return d;
    // The longer one against spaces.
    const QByteArray &rest = a.value.size() > n ? a.value : b.value;
    // The loop below measures the longer cell against spaces, so its result is turned round when
    // the longer one is b. "A1" against "A" gives '1' - ' ' = 17, so "A1" goes after; with the
    // arguments swapped it is -17.
    const int sign = a.value.size() > n ? 1 : -1;
    for (qsizetype i = n; i < rest.size(); ++i)
        if (const int d = upper(rest[i]) - ' ')
            return sign * d;
    // What is left over was spaces only, so "A" and "A  " are equal.
    return 0;
}
} // namespace

// Builds the object type filter that linkStatement and historyStatement append to their where
// clause. The leading " and " makes it fit straight after the last condition, and an empty list
// gives an empty string, which means no filter.
QString typeCondition(const QStringList &typeIds)
{
    if (typeIds.isEmpty())
        return QString();
    // Two ids give " and (tsktypeid=.. or tsktypeid=..)". The brackets are needed because "and"
    // binds tighter than "or": without them the second type would match regardless of the other
    // conditions.
    QStringList terms;
    for (const QString &id : typeIds)
        terms << sql(u"tsktypeid=%1", {id});
    return QStringLiteral(" and (") + terms.join(QStringLiteral(" or ")) + u')';
}

// Selects the objects that the object q.objgr, q.tfid, q.tskid links to in group q.target. The
// joins are inner ones, so a link whose folder, object or object type row is absent is not listed,
// nor is one where the link or the linked object is marked deleted.
QString linkStatement(const TLinkQuery &q)
{
    const QString columns = q.resultColumn || q.target == 0
                                ? QStringLiteral("ptfid,ptskid,tfname,tskname,typeiconc,tskpath,plresultstatus,tsklevel")
                                : QStringLiteral("ptfid,ptskid,tfname,tskname,typeiconc,tskpath,tsklevel");
    return sql(u"select %1 from task_plink tpl, task_folders tf, task_tasks ttsk, task_types tt where tpl.objgr=%2 "
               u"and tpl.tfid=%3 and tpl.tskid=%4 and pobjgr=%5 and tf.objgr=pobjgr and tf.tfid=ptfid and "
               u"ttsk.objgr=pobjgr and ttsk.tfid=ptfid and ttsk.tskid=ptskid and tt.objgr=pobjgr and tt.typegroup=2 "
               u"and tt.typeid=ttsk.tsktypeid and pldeleted=0 and tskdeleted=0%6 order by ttsk.tsktfpath,ttsk.tskpath",
               {raw(columns), q.objgr, q.tfid, q.tskid, q.target, raw(q.typeCondition)});
}

// Turns the linked objects into rows for the list: a caption with the parents' names, an icon, and
// for q.resultColumn a sub-row with the completion condition. An object without an id has no
// links, so the database is not asked.
QList<TLinkRow> linkRows(DbSession &db, const TLinkQuery &q, const QString &noConditionText)
{
    QList<TLinkRow> out;
    if (q.tskid.isEmpty())
        return out;
    // The next actions of the tasks group, for the completion conditions.
    struct Action {
        QString name;
        int icon;
    };
    // Filled once before the links are read, so that each row finds its action by id without a
    // query of its own.
    QHash<QString, Action> actions;
    if (q.resultColumn) {
        TMySQLQuery a(db.DBConnection);
        a.SQL << QStringLiteral("select typeid,typename,typeiconc from task_types where objgr=0 and typegroup=6 and "
                                "typedeleted=0");
        db.OpenQuery(a);
        for (; !a.Eof; a.Next())
            actions.insert(field(a, "typeid"), {field(a, "typename"), intField(a, "typeiconc")});
    }
    TMySQLQuery r(db.DBConnection);
    r.SQL << linkStatement(q);
    db.OpenQuery(r);
    for (; !r.Eof; r.Next()) {
        TLinkRow row;
        const QString ptfid = field(r, "ptfid");
        // Folder id followed by object id, with no separator; historyRows builds its key the same
        // way.
        row.key = ptfid + field(r, "ptskid");
        row.icon = intField(r, "typeiconc");
        QString path = field(r, "tskpath");
        // Kept because the loop below shortens path, and the outline number needs the whole of it.
        const QString ownPath = path;
        const QString name = field(r, "tskname");
        const QString folder = field(r, "tfname");
        const int level = intField(r, "tsklevel");
        // These two values are used only under q.resultColumn, the case in which linkStatement is
        // sure to select the column.
        const bool hasResult = !r.FieldByName(QStringLiteral("plresultstatus")).IsNull();
        const QString result = field(r, "plresultstatus");
        QString trail;
        // Walks up the parents: a path takes six characters per level, so cutting six gives the
        // parent's path. At level 3 an 18-character path is cut to 12 and then to 6, and the trail
        // reads " / parent / grandparent". The size test stops before the path would become empty
        // if the level is larger than the path allows. Each step is one query, so deep rows cost
        // more.
        for (int i = 1; i < level && path.size() > 6; ++i) {
            path.chop(6);
            trail += QStringLiteral(" / ") +
                     db.QueryString(sql(u"select tskname from task_tasks where objgr=%1 and tfid=%2 and tskpath=%3",
                                        {q.target, ptfid, path}));
        }
        // An object Valve under Pump in the folder Plant becomes "Valve / Pump (Plant)".
        row.caption = name + trail + QStringLiteral(" (") + folder + u')';
        if (q.target == 0)
            row.caption = TreePaths::toOutlineNumber(ownPath) + u' ' + row.caption;
        // Three cases: a NULL result shows noConditionText, a result found among the actions shows
        // that action's name and icon, and a result not found there leaves the row without a
        // sub-row.
        if (q.resultColumn) {
            if (!hasResult) {
                row.hasSub = true;
                row.subText = noConditionText;
                row.subIcon = 643;
            } else if (actions.contains(result)) {
                row.hasSub = true;
                row.subText = actions[result].name;
                row.subIcon = actions[result].icon;
            }
        }
        out << row;
    }
    r.Close();
    return out;
}

// Marks the link deleted and stamps the change, but keeps the row, which writeLink can later bring
// back. The link is directed: only the row from the first object to the p-object is touched.
bool removeLink(DbSession &db, int objgr, const QString &tfid, const QString &tskid, int pobjgr, const QString &ptfid,
                const QString &ptskid, const QString &stamp)
{
    return db.Exec(sql(u"update task_plink set pldeleted=1, pllastmodifyed=%1 where objgr=%2 and tfid=%3 and tskid=%4 "
                       u"and pobjgr=%5 and ptfid=%6 and ptskid=%7",
                       {stamp, objgr, tfid, tskid, pobjgr, ptfid, ptskid}));
}

// Creates the link or revives a removed one. Exists means a live link was found and left as it is,
// its result status included; Failed covers the lock, the read and the write.
TLinkWrite writeLink(DbSession &db, int objgr, const QString &tfid, const QString &tskid, int pobjgr,
                     const QString &ptfid, const QString &ptskid, const QString &resultStatus, const QString &stamp)
{
    // One condition for both the test and the update, so they cannot address different rows.
    const QString key = sql(u"objgr=%1 and tfid=%2 and tskid=%3 and pobjgr=%4 and ptfid=%5 and ptskid=%6",
                            {objgr, tfid, tskid, pobjgr, ptfid, ptskid});
    // The test and the write under one lock, so a second copy of the program cannot link the same pair between them.
    TableLock lock(db, {QStringLiteral("task_plink")});
    if (!lock)
        return TLinkWrite::Failed;
    // 0: a live row, 1: removed rows only, 2: none; -1: the read failed.
    const int state = db.QueryInt(sql(u"select coalesce(min(pldeleted),2) from task_plink where %1", {raw(key)}));
    // Has to come before the write: a failed read is neither 0 nor 1 and would otherwise end in
    // the insert.
    if (state < 0)
        return TLinkWrite::Failed;
    if (state == 0)
        return TLinkWrite::Exists;
    // No result status is stored as NULL, not as an empty text, because linkRows tells "no
    // condition" by NULL.
    const SqlText::Arg result = resultStatus.isEmpty() ? raw(QStringLiteral("NULL")) : SqlText::Arg(resultStatus);
    const bool ok =
        state == 1
            ? db.Exec(sql(u"update task_plink set pldeleted=0, plresultstatus=%1, pllastmodifyed=%2 where %3",
                          {result, stamp, raw(key)}))
            : db.Exec(sql(u"insert into task_plink (objgr,tfid,tskid,pobjgr,ptfid,ptskid,pllastmodifyed,pldeleted,"
                          u"plresultstatus) values (%1,%2,%3,%4,%5,%6,%7,0,%8)",
                          {objgr, tfid, tskid, pobjgr, ptfid, ptskid, stamp, result}));
    return ok ? TLinkWrite::Written : TLinkWrite::Failed;
}

// Selects the objects of q.group that link to the object q.tfid, q.tskid, so here that object
// stands on the ptfid, ptskid side, the reverse of linkStatement. STRAIGHT_JOIN makes MySQL read
// the tables in the order written. historyRows takes the columns by position, so their order must
// match its enum. q.fragment is put in as it stands at the end of the where clause.
QString historyStatement(const THistoryQuery &q)
{
    // The link rows of the target (index idxbpl), then their objects by key, in the order the links are read:
    // historyRows sorts them, since an ORDER BY on the joined objects' columns would put every row, text column
    // and all, into a temporary table on disk. Folders and catalog rows are read apart, in one statement.
    return sql(u"select STRAIGHT_JOIN tpl.tfid,tpl.tskid,tskpath,tskname,tsktypeid,tskstatusid,tskpdateb,tskptimeb,"
               u"tskpdatee,tskptimee,tsktfpath from task_plink tpl, task_tasks ttsk where tpl.pobjgr=%1 and "
               u"tpl.ptfid=%2 and tpl.ptskid=%3 and tpl.objgr=%4 and ttsk.objgr=tpl.objgr and ttsk.tfid=tpl.tfid and "
               u"ttsk.tskid=tpl.tskid and pldeleted=0 and tskdeleted=0%5 %6",
               {q.objgr, q.tfid, q.tskid, q.group, raw(q.typeCondition), raw(q.fragment)});
}

// Makes the text of a plan date and time. The two parts are independent: without a usable date the
// dash stays, so a NULL date with the time 14:30:00 gives "-, 14:30", and a NULL time gives the
// date alone.
QString dateCell(const QString &date, bool dateNull, const QString &time, bool timeNull)
{
    QString cell = QStringLiteral("-");
    // The fixed positions below need the ten characters of yyyy-mm-dd; MySQL's zero date counts as
    // no date.
    if (!dateNull && date.size() == 10 && date != QLatin1String("0000-00-00")) {
        const QDate d(date.left(4).toInt(), date.mid(5, 2).toInt(), date.mid(8, 2).toInt());
        // Drops dates that have the right length but do not exist, such as one with month 00.
        if (d.isValid())
            cell = DateToDisplayText(TDateTime::fromDate(d));
    }
    if (!timeNull) {
        const QTime t(time.left(2).toInt(), time.mid(3, 2).toInt(), time.mid(6, 2).toInt());
        cell += QStringLiteral(", ") + t.toString(QStringLiteral("hh:mm"));
    }
    return cell;
}

// Lists the objects that link to q's object in four steps: read the link rows, sort them here,
// fetch the folders, types and statuses they name in one more statement, then build the output in
// sorted order. Gives an empty list without an object id, without a result or without rows.
QList<THistoryRow> historyRows(DbSession &db, const THistoryQuery &q)
{
    QList<THistoryRow> out;
    if (q.tskid.isEmpty())
        return out;
    // Positions of the columns in historyStatement's select list; a column added or moved there
    // must be changed here too.
    enum { cTfid, cTskid, cPath, cName, cType, cStatus, cPdateb, cPtimeb, cPdatee, cPtimee, cTfpath };
    TMySQLQuery r(db.DBConnection);
    r.SQL << historyStatement(q);
    db.OpenQuery(r);
    if (!r.Result)
        return out;
    // A reference into r's result, and the sort keys below point into the same cells, so r is
    // closed only after the last row has been built.
    const auto &rows = r.Result->rows;
    if (rows.empty())
        return out;
    auto text = [](const TMySQLResult::Cell &c) { return QString::fromUtf8(c.value); };

    // By the folder's path, then the object's own path, as the server orders these columns.
    struct SortKey {
        const TMySQLResult::Cell *folderPath, *path;
        int row;
    };
    // Only these small keys are moved by the sort; the rows stay where they were read.
    std::vector<SortKey> order;
    order.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        order.push_back({&rows[i][cTfpath], &rows[i][cPath], int(i)});
    // The object's own path counts only within equal folder paths. Rows equal in both keep the
    // order in which they were read.
    std::stable_sort(order.begin(), order.end(), [](const SortKey &a, const SortKey &b) {
        const int byFolder = compareAsciiCi(*a.folderPath, *b.folderPath);
        return byFolder != 0 ? byFolder < 0 : compareAsciiCi(*a.path, *b.path) < 0;
    });

    // The folders with the icons of their types, and the object types and statuses the links name, each read
    // once in one statement; a row that lacks one is left out, as the join of them left it out.
    QSet<QByteArray> folderIds, typeIds[2]; // object types (group 2), statuses (4)
    for (size_t i = 0; i < rows.size(); ++i) {
        // Neighbouring rows mostly name the same ones.
        const auto &row = rows[i];
        // A cell equal to the one in the row above is already in its set, so the insert is
        // skipped; the first row has nothing above it and adds all three. Repeats further apart
        // are absorbed by the set.
        const auto *before = i ? &rows[i - 1] : nullptr;
        for (auto [column, set] : {std::pair{cTfid, &folderIds}, {cType, &typeIds[0]}, {cStatus, &typeIds[1]}})
            if (!before || (*before)[column].value != row[column].value)
                set->insert(row[column].value);
    }
    // Gives the ids as a quoted, comma-separated list. An empty set still yields one element,
    // since MySQL does not accept "in ()".
    auto inList = [](const QSet<QByteArray> &ids) {
        QStringList l;
        for (const QByteArray &id : ids)
            l << SqlText::quoted(QString::fromUtf8(id));
        return l.isEmpty() ? QStringLiteral("''") : l.join(u',');
    };
    struct Folder {
        QString cell; // outline number and name
        int icon = 0;
    };
    struct Type {
        int icon = 0;
        QString name;
    };
    // Keyed by the id's raw bytes, as the link rows hold them, so a lookup needs no text
    // conversion.
    QHash<QByteArray, Folder> folders;
    QHash<QByteArray, Type> types[2];
    {
        TMySQLQuery c(db.DBConnection);
        // Both halves deliver the same five columns: kind, id, icon, path, name. The kind is 1 for
        // folders and the type group, 2 or 4, for the rest, so the loop below can tell the rows
        // apart.
        c.SQL << sql(u"select 1 as g, tf.tfid as id, tt.typeiconc as icon, tf.tfpath as path, tf.tfname as name "
                     u"from task_folders tf, task_types tt where tf.objgr=%1 and tf.tfid in (%2) and "
                     u"tt.objgr=tf.objgr and tt.typegroup=1 and tt.typeid=tf.tftypeid union all "
                     u"select typegroup, typeid, typeiconc, '', typename from task_types where objgr=%1 and "
                     u"((typegroup=2 and typeid in (%3)) or (typegroup=4 and typeid in (%4)))",
                     {q.group, raw(inList(folderIds)), raw(inList(typeIds[0])), raw(inList(typeIds[1]))});
        db.OpenQuery(c);
        for (; c.Result && !c.Eof; c.Next()) {
            const auto &row = c.Result->rows[size_t(c.Row)];
            const int g = row[0].value.toInt();
            // The first 12 characters, two levels of six, are left out of the folder's number: an
            // 18-character path is numbered by its last six alone.
            if (g == 1)
                folders.insert(row[1].value, {TreePaths::toOutlineNumber(text(row[3]).mid(12)) + u' ' + text(row[4]),
                                              row[2].value.toInt()});
            else
                types[g == 2 ? 0 : 1].insert(row[1].value, {row[2].value.toInt(), text(row[4])});
        }
        c.Close();
    }

    // Plan dates repeat across the rows: each date and time cell is made once.
    QHash<QByteArray, QString> dateCells;
    // The key joins both cells and marks NULL with a dash: a NULL date at 08:00:00 gives
    // "-|08:00:00", a date without time ends in "|-". So NULL and non-NULL parts do not share an
    // entry.
    auto cachedDateCell = [&](const TMySQLResult::Cell &date, const TMySQLResult::Cell &time) {
        QByteArray key = date.null ? QByteArrayLiteral("-") : date.value;
        key += time.null ? QByteArrayLiteral("|-") : QByteArray('|' + time.value);
        auto it = dateCells.constFind(key);
        if (it == dateCells.cend())
            it = dateCells.insert(key, dateCell(text(date), date.null, text(time), time.null));
        return *it;
    };

    out.reserve(qsizetype(rows.size()));
    for (const SortKey &k : order) {
        const auto &row = rows[size_t(k.row)];
        const auto folder = folders.constFind(row[cTfid].value);
        const auto type = types[0].constFind(row[cType].value);
        const auto status = types[1].constFind(row[cStatus].value);
        // Stands in for the inner join on folder, type and status. NULL is tested separately
        // because the maps are searched by value alone, whereas in SQL a NULL matches nothing.
        if (folder == folders.cend() || type == types[0].cend() || status == types[1].cend() ||
            row[cType].null || row[cStatus].null)
            continue;
        // Added only after the test above, so a skipped row leaves no blank entry; the list can be
        // shorter than the rows read.
        THistoryRow &h = out.emplaceBack();
        h.key.reserve(row[cTfid].value.size() + row[cTskid].value.size());
        h.key.append(QLatin1StringView(row[cTfid].value)).append(QLatin1StringView(row[cTskid].value)); // ascii ids
        // The cells are the numbered object name, folder, status, plan begin and plan end; the
        // icons are those of the object type, the folder and the status.
        h.cells[0] = TreePaths::toOutlineNumber(text(row[cPath]));
        h.cells[0].append(u' ').append(text(row[cName]));
        h.cells[1] = folder->cell;
        h.cells[2] = status->name;
        h.cells[3] = cachedDateCell(row[cPdateb], row[cPtimeb]);
        h.cells[4] = cachedDateCell(row[cPdatee], row[cPtimee]);
        h.icons = {type->icon, folder->icon, status->icon};
    }
    r.Close();
    return out;
}

// Gives the ids of the users with a live link to the object in the role grid, in ascending order;
// removed links are left out, and an empty object id gives an empty list.
QList<int> linkedUsers(DbSession &db, int objgr, int grid, const QString &tfid, const QString &tskid)
{
    QList<int> uids;
    if (tskid.isEmpty())
        return uids;
    TMySQLQuery q(db.DBConnection);
    q.SQL << sql(u"select uid from task_ulink where objgr=%1 and grid=%2 and tfid=%3 and tskid=%4 and uldeleted=0 "
                 u"order by uid",
                 {objgr, grid, tfid, tskid});
    db.OpenQuery(q);
    for (; !q.Eof; q.Next())
        uids << intField(q, "uid");
    q.Close();
    return uids;
}

// Links a user to an object and tells which of three ways it went. The live row is looked for
// first, so an existing link is reported without being stamped again; only then is a removed one
// considered.
TUserAdd addUserLink(DbSession &db, int objgr, int grid, const QString &tfid, const QString &tskid, int uid,
                     const QString &stamp)
{
    const QString key = sql(u"objgr=%1 and grid=%2 and uid=%3 and tfid=%4 and tskid=%5", {objgr, grid, uid, tfid, tskid});
    auto found = [&](int deleted) {
        // The query asks for the uid itself, so zero or more means that a row is there.
        return db.QueryInt(sql(u"select uid from task_ulink where %1 and uldeleted=%2", {raw(key), deleted})) >= 0;
    };
    if (found(0))
        return TUserAdd::AlreadyLinked;
    // Clearing the flag reuses the removed row, so linking and unlinking the same user repeatedly
    // does not pile up rows.
    if (found(1)) {
        db.ExecSQL(sql(u"update task_ulink set uldeleted=0, ullastmodifyed=%1 where %2", {stamp, raw(key)}));
        return TUserAdd::Revived;
    }
    db.ExecSQL(sql(u"insert into task_ulink (objgr,tfid,tskid,grid,uid,ullastmodifyed,uldeleted) values "
                   u"(%1,%2,%3,%4,%5,%6,0)",
                   {objgr, tfid, tskid, grid, uid, stamp}));
    return TUserAdd::Inserted;
}

// Sets the deleted flag and the stamp and keeps the row, which is what addUserLink looks for when
// the same user is linked again.
bool removeUserLink(DbSession &db, int objgr, int grid, const QString &tfid, const QString &tskid, int uid,
                    const QString &stamp)
{
    return db.Exec(sql(u"update task_ulink set uldeleted=1, ullastmodifyed=%1 where objgr=%2 and grid=%3 and uid=%4 "
                       u"and tfid=%5 and tskid=%6",
                       {stamp, objgr, grid, uid, tfid, tskid}));
}

} // namespace LinkStore
