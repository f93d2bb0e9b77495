/*
 * Reads and writes the links between objects (task_plink) and between objects and users
 * (task_ulink). Removing a link only sets its deleted flag, adding one looks for such a row to
 * revive before it inserts, and the readers take rows with the flag at 0. Link writes carry the
 * caller's time stamp. linkRows follows links from an object to its targets, while historyRows
 * goes from a target back to the objects that link to it. Condition texts passed in go into the
 * statements as they are, so they must be empty or begin with " and ".
 */
#include "LinkStore.h"

#include "DateText.h"
#include "DbHooks.h"
#include "DbSession.h"
#include "DbThread.h"
#include "FolderView.h"
#include "RowRead.h"
#include "SqlText.h"
#include "TableLock.h"
#include "Tmysqlqueryunit.h"
#include "TreePaths.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

namespace LinkStore {

using SqlText::raw;
using SqlText::sql;

namespace {
// Fields are fetched by name here, so the column order of those statements is free, unlike in
// historyRows, which reads by position.
QString field(TMySQLQuery &q, const char *name) { return q.FieldByName(QLatin1String(name)).AsString(); }

int intField(TMySQLQuery &q, const char *name) { return q.FieldByName(QLatin1String(name)).AsInteger(); }

// Two cells of an ascii column as its collation (ascii_general_ci) orders them: letters without case, trailing
// spaces not counted, NULL (a null pointer) first.
int compareAsciiCi(const char *a, size_t aSize, const char *b, size_t bSize)
{
    // With only a null the result is -1, with only b null it is 1, and with both null it is 0.
    if (!a || !b)
        return int(!b) - int(!a);
    // A shortcut for equal cells, which are common when many rows share a folder path.
    if (aSize == bSize && std::memcmp(a, b, aSize) == 0)
        return 0;
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? int(c) - 32 : int(uchar(c)); };
    const size_t n = std::min(aSize, bSize);
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            if (const int d = upper(a[i]) - upper(b[i]))
                return d;
    // The longer one against spaces.
    const char *rest = aSize > n ? a : b;
    const size_t restSize = std::max(aSize, bSize);
    // The rest is compared from the longer cell's side, so the sign turns the result back to a
    // against b. "ab" and "AB  " are equal; "ab" against "ab!" gives -1, because "!" is one above
    // the space.
    const int sign = aSize > n ? 1 : -1;
    for (size_t i = n; i < restSize; ++i)
        if (const int d = upper(rest[i]) - ' ')
            return sign * d;
    return 0;
}
} // namespace

// Two ids give " and (tsktypeid=... or tsktypeid=...)". Without the parentheses the "or" would
// break up the conditions it is appended to. No ids means no restriction.
QString typeCondition(const QStringList &typeIds)
{
    if (typeIds.isEmpty())
        return QString();
    QStringList terms;
    for (const QString &id : typeIds)
        terms << sql(u"tsktypeid=%1", {id});
    return QStringLiteral(" and (") + terms.join(QStringLiteral(" or ")) + u')';
}

// Selects the live links of one object to objects of group q.target, with folder and type joined
// in. A target lacking its folder or its type row drops out, as does one in a folder that the
// viewer's condition excludes.
QString linkStatement(const TLinkQuery &q)
{
    // plresultstatus is selected whenever q.resultColumn is set, which linkRows needs for the
    // completion condition.
    const QString columns = q.resultColumn || q.target == 0
                                ? QStringLiteral("ptfid,ptskid,tfname,tskname,typeiconc,tskpath,plresultstatus,tsklevel")
                                : QStringLiteral("ptfid,ptskid,tfname,tskname,typeiconc,tskpath,tsklevel");
    return sql(u"select %1 from task_plink tpl, task_folders tf, task_tasks ttsk, task_types tt where tpl.objgr=%2 "
               u"and tpl.tfid=%3 and tpl.tskid=%4 and pobjgr=%5 and tf.objgr=pobjgr and tf.tfid=ptfid and "
               u"ttsk.objgr=pobjgr and ttsk.tfid=ptfid and ttsk.tskid=ptskid and tt.objgr=pobjgr and tt.typegroup=2 "
               u"and tt.typeid=ttsk.tsktypeid and pldeleted=0 and tskdeleted=0%6%7 order by ttsk.tsktfpath,ttsk.tskpath",
               {raw(columns), q.objgr, q.tfid, q.tskid, q.target, raw(q.typeCondition),
                raw(FolderView::condition(QStringLiteral("tf"), q.grid, q.uid))});
}

// Makes one display row per link, with the object's ancestors in the caption. An empty tskid gives
// an empty list without a query.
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
    // Loaded once before the main loop, so a condition's name and icon need no query per link.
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
        // Folder id and object id joined without a separator, so it can be taken apart only by the
        // fixed length of the ids.
        row.key = ptfid + field(r, "ptskid");
        row.icon = intField(r, "typeiconc");
        QString path = field(r, "tskpath");
        const QString ownPath = path;
        const QString name = field(r, "tskname");
        const QString folder = field(r, "tfname");
        const int level = intField(r, "tsklevel");
        const bool hasResult = !r.FieldByName(QStringLiteral("plresultstatus")).IsNull();
        const QString result = field(r, "plresultstatus");
        QString trail;
        // A path has six characters per level, so cutting six gives the parent's path. At level 3
        // with 18 characters the loop reads the names at 12 and then at 6, and the caption becomes
        // "name / parent / top (folder)". The size test stops the cutting before the path is
        // empty. Each ancestor costs one query.
        for (int i = 1; i < level && path.size() > 6; ++i) {
            path.chop(6);
            trail += QStringLiteral(" / ") +
                     db.QueryString(sql(u"select tskname from task_tasks where objgr=%1 and tfid=%2 and tskpath=%3",
                                        {q.target, ptfid, path}));
        }
        row.caption = name + trail + QStringLiteral(" (") + folder + u')';
        if (q.target == 0)
            row.caption = TreePaths::toOutlineNumber(ownPath) + u' ' + row.caption;
        if (q.resultColumn) {
            // NULL means that no completion condition was set and shows the caller's text. A
            // condition whose action is missing from the table, for instance because it is
            // deleted, gets no sub-entry.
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

// Sets the flag instead of deleting the row, so writeLink can find it later and bring it back. The
// full six-part key is named, so links of the same object to other targets stay as they are.
bool removeLink(DbSession &db, int objgr, const QString &tfid, const QString &tskid, int pobjgr, const QString &ptfid,
                const QString &ptskid, const QString &stamp)
{
    return db.Exec(sql(u"update task_plink set pldeleted=1, pllastmodifyed=%1 where objgr=%2 and tfid=%3 and tskid=%4 "
                       u"and pobjgr=%5 and ptfid=%6 and ptskid=%7",
                       {stamp, objgr, tfid, tskid, pobjgr, ptfid, ptskid}));
}

// Creates the link or revives a removed one. The result tells an existing live link from a failed
// read or write, and in both of these cases nothing has been changed.
TLinkWrite writeLink(DbSession &db, int objgr, const QString &tfid, const QString &tskid, int pobjgr,
                     const QString &ptfid, const QString &ptskid, const QString &resultStatus, const QString &stamp)
{
    const QString key = sql(u"objgr=%1 and tfid=%2 and tskid=%3 and pobjgr=%4 and ptfid=%5 and ptskid=%6",
                            {objgr, tfid, tskid, pobjgr, ptfid, ptskid});
    // The test and the write under one lock, so a second copy of the program cannot link the same pair between them.
    TableLock lock(db, {QStringLiteral("task_plink")});
    // Without the lock nothing is read or written; once taken, it is held by the local object
    // while the rest of the function runs.
    if (!lock)
        return TLinkWrite::Failed;
    // 0: a live row, 1: removed rows only, 2: none; -1: the read failed.
    const int state = db.QueryInt(sql(u"select coalesce(min(pldeleted),2) from task_plink where %1", {raw(key)}));
    // The minimum lets a live row win: flags 1 and 0 together give 0 and the link counts as
    // existing. With no row at all the minimum is NULL, which coalesce turns into 2.
    if (state < 0)
        return TLinkWrite::Failed;
    if (state == 0)
        return TLinkWrite::Exists;
    // An empty status is stored as NULL, which linkRows shows as a link without a condition.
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

// Here the chosen object is on the target side of the link and q.group names the group of the
// linking objects, the reverse of linkStatement. The order of the columns must stay that of the
// enum in historyRows.
QString historyStatement(const THistoryQuery &q)
{
    // The link rows of the target (index idxbpl), then their objects by key, in the order the links are read:
    // historyRows sorts them, since an ORDER BY on the joined objects' columns would put every row, text column
    // and all, into a temporary table on disk. Folders and catalog rows are read apart, in one statement (only
    // the folders the viewer may view: a row without its folder is left out).
    return sql(u"select STRAIGHT_JOIN tpl.tfid,tpl.tskid,tskpath,tskname,tsktypeid,tskstatusid,tskpdateb,tskptimeb,"
               u"tskpdatee,tskptimee,tsktfpath from task_plink tpl, task_tasks ttsk where tpl.pobjgr=%1 and "
               u"tpl.ptfid=%2 and tpl.ptskid=%3 and tpl.objgr=%4 and ttsk.objgr=tpl.objgr and ttsk.tfid=tpl.tfid and "
               u"ttsk.tskid=tpl.tskid and pldeleted=0 and tskdeleted=0%5 %6",
               {q.objgr, q.tfid, q.tskid, q.group, raw(q.typeCondition), raw(q.fragment)});
}

// Joins a date and a time as the server writes them, yyyy-mm-dd and hh:mm:ss. A missing, zero or
// impossible date becomes "-", and a time is added even then: no date with 09:30:00 gives "-,
// 09:30".
QString dateCell(const QString &date, bool dateNull, const QString &time, bool timeNull)
{
    QString cell = QStringLiteral("-");
    if (!dateNull && date.size() == 10 && date != QLatin1String("0000-00-00")) {
        const QDate d(date.left(4).toInt(), date.mid(5, 2).toInt(), date.mid(8, 2).toInt());
        if (d.isValid())
            cell = DateToDisplayText(TDateTime::fromDate(d));
    }
    if (!timeNull) {
        const QTime t(time.left(2).toInt(), time.mid(3, 2).toInt(), time.mid(6, 2).toInt());
        cell += QStringLiteral(", ") + t.toString(QStringLiteral("hh:mm"));
    }
    return cell;
}

// Works in three steps: read and sort the link rows, read the folders, types and statuses they
// name in one further statement, then build the display cells in sorted order. A failed statement
// leaves the result empty.
QList<THistoryRow> historyRows(DbSession &db, const THistoryQuery &q)
{
    QList<THistoryRow> out;
    if (q.tskid.isEmpty())
        return out;
    // Tested here because the rows are read straight from the connection below, not through a
    // query object of the session.
    if (!db.DBConnected) {
        DbHooks::lostConnection();
        return out;
    }
    // Positions in the select list of historyStatement; cColumns is their number, and the result
    // is checked against it.
    enum { cTfid, cTskid, cPath, cName, cType, cStatus, cPdateb, cPtimeb, cPdatee, cPtimee, cTfpath, cColumns };
    struct Row {
        const char *const *cells;
        std::array<unsigned long, cColumns> len;
        QByteArrayView at(int c) const { return {cells[c], qsizetype(len[size_t(c)])}; }
        bool null(int c) const { return cells[c] == nullptr; }
    };
    const QString statement = historyStatement(q);
    QString failedStatement, error;
    // The rows are read where the client library keeps them, on the database thread, and each cell is made once
    // from them, with no copy of every column between.
    DbThread::call([&] {
        // A select and its rows; null, with the statement and the error kept, when it failed.
        auto select = [&](const QString &sqlText) {
            QString failed;
            RowRead::Result res = RowRead::select(db.DBConnection, sqlText.toUtf8(), &failed);
            if (!res) {
                failedStatement = sqlText;
                error = failed;
            }
            return res;
        };
        // The rows below keep pointers into this result, so it must stay alive until the last cell
        // has been built.
        const RowRead::Result res = select(statement);
        if (!res || res.columns() != cColumns)
            return;
        std::vector<Row> rows;
        rows.reserve(res.rows());
        res.each([&](const RowRead::Row &cells) {
            Row &r = rows.emplace_back();
            // The cell pointers stay good as long as the result, but the client library reuses the
            // array of lengths for the next row, so the lengths are copied.
            r.cells = cells.cells;
            std::copy(cells.lengths, cells.lengths + cColumns, r.len.begin());
            return true;
        });

        // By the folder's path, then the object's own path, as the server orders these columns.
        // The links are mostly read in that order already.
        std::vector<int> order(rows.size());
        // Sorting moves numbers instead of rows; the rows stay in read order, which the comparison
        // of neighbours below makes use of.
        for (size_t i = 0; i < rows.size(); ++i)
            order[i] = int(i);
        auto before = [&](int a, int b) {
            const Row &x = rows[size_t(a)], &y = rows[size_t(b)];
            const int byFolder = compareAsciiCi(x.cells[cTfpath], x.len[cTfpath], y.cells[cTfpath], y.len[cTfpath]);
            return byFolder != 0 ? byFolder < 0
                                 : compareAsciiCi(x.cells[cPath], x.len[cPath], y.cells[cPath], y.len[cPath]) < 0;
        };
        // The test costs a single pass and often saves the sort. The stable sort keeps the read
        // order for rows with equal paths.
        if (!std::is_sorted(order.begin(), order.end(), before))
            std::stable_sort(order.begin(), order.end(), before);

        // The folders with the icons of their types, and the object types and statuses the links name, each read
        // once in one statement; a row that lacks one is left out, as the join of them left it out.
        QSet<QByteArray> folderIds, typeIds[2]; // object types (group 2), statuses (4)
        for (size_t i = 0; i < rows.size(); ++i) {
            // Neighbouring rows mostly name the same ones.
            for (auto [column, set] : {std::pair{cTfid, &folderIds}, {cType, &typeIds[0]}, {cStatus, &typeIds[1]}})
                if (!i || rows[i - 1].at(column) != rows[i].at(column))
                    set->insert(rows[i].at(column).toByteArray());
        }
        auto inList = [](const QSet<QByteArray> &ids) {
            QStringList l;
            for (const QByteArray &id : ids)
                l << SqlText::quoted(QString::fromUtf8(id));
            // "in ()" is not valid SQL, so an empty set gives a list with one empty literal.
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
        QHash<QByteArray, Folder> folders;
        QHash<QByteArray, Type> types[2];
        // The first half gives folders marked 1, the second gives types and statuses marked with
        // their typegroup, 2 or 4. Both halves must have the same five columns in the same order,
        // so the second puts an empty path in fourth place. The viewer's condition belongs to the
        // folder half alone.
        if (const RowRead::Result c = select(sql(u"select 1 as g, tf.tfid as id, tt.typeiconc as icon, tf.tfpath as path, "
                                      u"tf.tfname as name from task_folders tf, task_types tt where tf.objgr=%1 and "
                                      u"tf.tfid in (%2) and tt.objgr=tf.objgr and tt.typegroup=1 and "
                                      u"tt.typeid=tf.tftypeid%5 union all select typegroup, typeid, typeiconc, '', "
                                      u"typename from task_types where objgr=%1 and ((typegroup=2 and typeid in (%3)) "
                                      u"or (typegroup=4 and typeid in (%4)))",
                                      {q.group, raw(inList(folderIds)), raw(inList(typeIds[0])),
                                       raw(inList(typeIds[1])),
                                       raw(FolderView::condition(QStringLiteral("tf"), q.grid, q.uid))}))) {
            c.each([&](const RowRead::Row &r) {
                const char *const *row = r.cells;
                auto text = [&](int i) { return QString::fromUtf8(row[i], qsizetype(r.lengths[i])); };
                const QByteArray id(row[1], qsizetype(r.lengths[1]));
                const int icon = row[2] ? atoi(row[2]) : 0;
                const int g = row[0] ? atoi(row[0]) : 0;
                // Mark 1 goes to the folders, 2 to types[0] and the rest, which is 4, to types[1].
                // The first twelve characters of a folder's path do not enter its outline number.
                if (g == 1)
                    folders.insert(id, {TreePaths::toOutlineNumber(text(3).mid(12)) + u' ' + text(4), icon});
                else
                    types[g == 2 ? 0 : 1].insert(id, {icon, text(4)});
                return true;
            });
        }

        // Plan dates repeat across the rows: each date and time cell is made once.
        QHash<QByteArray, QString> dateCells;
        // The key is both texts, each followed by a bar, such as "2024-03-05|09:30:00|". NULL goes
        // in as "-", which keeps it apart from an empty cell.
        auto cachedDateCell = [&](const Row &r, int date, int time) {
            char key[64];
            qsizetype n = 0;
            for (int c : {date, time}) {
                const QByteArrayView v = r.null(c) ? QByteArrayView("-") : r.at(c);
                // A pair too long for the buffer is formatted directly, without the cache. The
                // usual pair takes 20 of the 64 bytes.
                if (n + v.size() + 1 > qsizetype(sizeof key))
                    return dateCell(QString::fromLatin1(r.at(date)), r.null(date), QString::fromLatin1(r.at(time)),
                                    r.null(time));
                std::copy(v.begin(), v.end(), key + n);
                n += v.size();
                key[n++] = '|';
            }
            // The lookup borrows the buffer without a copy. The insert has to make a real copy,
            // because the buffer is gone when the lambda returns.
            auto it = dateCells.constFind(QByteArray::fromRawData(key, n));
            if (it == dateCells.cend())
                it = dateCells.insert(QByteArray(key, n),
                                      dateCell(QString::fromLatin1(r.at(date)), r.null(date),
                                               QString::fromLatin1(r.at(time)), r.null(time)));
            return *it;
        };

        out.reserve(qsizetype(rows.size()));
        for (const int i : order) {
            const Row &r = rows[size_t(i)];
            // A NULL id cannot match a catalog row, so such a row is left out before the lookups.
            if (r.null(cType) || r.null(cStatus))
                continue;
            const auto folder = folders.constFind(QByteArray::fromRawData(r.cells[cTfid], qsizetype(r.len[cTfid])));
            const auto type = types[0].constFind(QByteArray::fromRawData(r.cells[cType], qsizetype(r.len[cType])));
            const auto status =
                types[1].constFind(QByteArray::fromRawData(r.cells[cStatus], qsizetype(r.len[cStatus])));
            if (folder == folders.cend() || type == types[0].cend() || status == types[1].cend())
                continue;
            // Added only after all three lookups have succeeded, so no half-filled row reaches the
            // result.
            THistoryRow &h = out.emplaceBack();
            h.key.reserve(r.at(cTfid).size() + r.at(cTskid).size());
            h.key.append(QLatin1StringView(r.at(cTfid))).append(QLatin1StringView(r.at(cTskid))); // ascii ids
            h.cells[0] = TreePaths::toOutlineNumber(QString::fromLatin1(r.at(cPath))) + u' ' + QString::fromUtf8(r.at(cName));
            h.cells[1] = folder->cell;
            h.cells[2] = status->name;
            h.cells[3] = cachedDateCell(r, cPdateb, cPtimeb);
            h.cells[4] = cachedDateCell(r, cPdatee, cPtimee);
            // In the order of the first three cells: object, folder, status.
            h.icons = {type->icon, folder->icon, status->icon};
        }
    });
    // Reported after the database thread's work is over. At most one failure can be waiting, since
    // a failed first select ends the work.
    if (!failedStatement.isEmpty())
        DbHooks::traceQueryError(failedStatement, error);
    return out;
}

// The links are kept per grid, so the same object can have different users under another one. Uids
// come in ascending order, and an empty tskid gives none.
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

TUserAdd addUserLink(DbSession &db, int objgr, int grid, const QString &tfid, const QString &tskid, int uid,
                     const QString &stamp)
{
    const QString key = sql(u"objgr=%1 and grid=%2 and uid=%3 and tfid=%4 and tskid=%5", {objgr, grid, uid, tfid, tskid});
    // A negative answer is taken as no row, so a link of user 0 still counts as found.
    auto found = [&](int deleted) {
        return db.QueryInt(sql(u"select uid from task_ulink where %1 and uldeleted=%2", {raw(key), deleted})) >= 0;
    };
    // The live link is looked for first, so a removed duplicate of the same key does not lead to a
    // revival.
    if (found(0))
        return TUserAdd::AlreadyLinked;
    // Bringing the removed row back, with a new stamp, avoids a second row for the same key.
    if (found(1)) {
        db.ExecSQL(sql(u"update task_ulink set uldeleted=0, ullastmodifyed=%1 where %2", {stamp, raw(key)}));
        return TUserAdd::Revived;
    }
    db.ExecSQL(sql(u"insert into task_ulink (objgr,tfid,tskid,grid,uid,ullastmodifyed,uldeleted) values "
                   u"(%1,%2,%3,%4,%5,%6,0)",
                   {objgr, tfid, tskid, grid, uid, stamp}));
    return TUserAdd::Inserted;
}

// The counterpart of addUserLink: the flagged row stays in the table and is what a later add
// revives.
bool removeUserLink(DbSession &db, int objgr, int grid, const QString &tfid, const QString &tskid, int uid,
                    const QString &stamp)
{
    return db.Exec(sql(u"update task_ulink set uldeleted=1, ullastmodifyed=%1 where objgr=%2 and grid=%3 and uid=%4 "
                       u"and tfid=%5 and tskid=%6",
                       {stamp, objgr, grid, uid, tfid, tskid}));
}

} // namespace LinkStore
