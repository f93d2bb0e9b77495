/*
 * Reads and writes the rights of users on folders and objects, kept as five 0/1 columns per row in
 * task_fupermission and task_tupermission. The readers select the live rows on a path and on the
 * paths above it, turn each row into a bit mask with rowBits and unite the masks by OR, either
 * into the tables of a Grants through grant or into one int for the current user. The ...Of
 * readers start from a folder id, the others from a path that the caller has read. The writers
 * address a user's row by object group, group, uid, folder and, for objects, object id, and a
 * deletion only marks the row, so that a later grant can make it live again.
 */
#include "UserRights.h"

#include "DbSession.h"
#include "SqlText.h"
#include "Tmysqlqueryunit.h"

namespace UserRights {

namespace {

using SqlText::raw;
using SqlText::sql;

// Compared with the whole path of a folder, so a folder below it, such as "00001.00003.00007.",
// does not fall under the search-results rule.
const QString kSearchResultsPath = QStringLiteral("00001.00003.");

// Reads rows of (uid, bv, bc, bd, be, bp) and hands each uid and its bits to add.
template <class F> void readRows(DbSession &db, const QString &sql, F &&add)
{
    // The statement must deliver its first column under the name uid, even when that is a
    // constant, because the columns are fetched by name. Several rows of one uid are handed over
    // one by one, and uniting them is up to add.
    TMySQLQuery q(db.DBConnection);
    q.SQL << sql;
    db.OpenQuery(q);
    for (; !q.Eof; q.Next()) {
        const int uid = q.FieldByName(QStringLiteral("uid")).AsInteger();
        const int bits = rowBits(q.FieldByName(QStringLiteral("bv")).AsInteger(),
                                 q.FieldByName(QStringLiteral("bc")).AsInteger(),
                                 q.FieldByName(QStringLiteral("bd")).AsInteger(),
                                 q.FieldByName(QStringLiteral("be")).AsInteger(),
                                 q.FieldByName(QStringLiteral("bp")).AsInteger());
        add(uid, bits);
    }
}

// The rights rows of the folders on the path and above it, found and read in one statement: a folder move by
// another user between finding the folders and reading their rows would hand over the rows of other folders.
// No aliases, so that it also runs under a caller's lock of the two tables.
QString folderRowsOnPath(const Scope &s, const QString &paths, const QString &uidColumn, const QString &andUid)
{
    // uidColumn is either the column uid or the current user's number written as a constant, in
    // which case andUid limits the rows to him. For '00001.00002.','00001.' the IN list finds the
    // folder and the one above it. Columns that both tables have, such as objgr and tfid, carry
    // the table name, since without it the statement would be ambiguous.
    return sql(u"select %1 as uid, bv,bc,bd,be,bp from task_fupermission join task_folders on "
               u"task_folders.objgr=task_fupermission.objgr and task_folders.tfid=task_fupermission.tfid where "
               u"task_fupermission.objgr=%2 and grid=%3 and fudeleted=0 and tfpath IN (%4)%5 order by uid",
               {raw(uidColumn), s.objgr, s.grid, raw(paths), raw(andUid)});
}

// The same for the rows of the objects on the object path in folder tfid.
QString objectRowsOnPath(const Scope &s, const QString &tfid, const QString &paths, const QString &uidColumn,
                         const QString &andUid)
{
    // The folder id belongs to the filter as well as the path list, so an object with an equal
    // path in another folder contributes no rows.
    return sql(u"select %1 as uid, bv,bc,bd,be,bp from task_tupermission join task_tasks on "
               u"task_tasks.objgr=task_tupermission.objgr and task_tasks.tfid=task_tupermission.tfid and "
               u"task_tasks.tskid=task_tupermission.tskid where task_tupermission.objgr=%2 and grid=%3 and "
               u"task_tupermission.tfid=%4 and tudeleted=0 and tskpath IN (%5)%6 order by uid",
               {raw(uidColumn), s.objgr, s.grid, tfid, raw(paths), raw(andUid)});
}

// The rows of the folder tfid and of every folder above it with the folder's path, in one statement; uid alone
// when uid >= 0. Each row's uid and bits go to add; the path is the folder's now (empty when it is gone).
template <class F> QString readRowsOf(DbSession &db, const Scope &s, const QString &tfid, int uid, F &&add)
{
    TMySQLQuery q(db.DBConnection);
    // f is the folder itself and a runs over it and the folders above it, whose paths are
    // beginnings of its own: '00001.00002.' is like '00001.%' and like '00001.00002.%'. The
    // closing dot of each level keeps a match to whole levels. The grid, fudeleted and uid
    // conditions stand in the join and not in the where clause, because there they would drop the
    // folder's line, and with it the path, when no rights row fits.
    q.SQL << sql(u"select f.tfpath, fu.uid, fu.bv, fu.bc, fu.bd, fu.be, fu.bp from task_folders f left join "
                 u"task_folders a on a.objgr=f.objgr and f.tfpath like concat(a.tfpath, '%') left join "
                 u"task_fupermission fu on fu.objgr=a.objgr and fu.tfid=a.tfid and fu.grid=%1 and fu.fudeleted=0%2 "
                 u"where f.objgr=%3 and f.tfid=%4",
                 {s.grid, raw(uid >= 0 ? QStringLiteral(" and fu.uid=") + QString::number(uid) : QString()), s.objgr,
                  tfid});
    db.OpenQuery(q);
    QString path;
    for (; !q.Eof; q.Next()) {
        // Taken before the check for a null uid, so that a folder without any rights row still
        // reports its path.
        path = q.FieldByName(QStringLiteral("tfpath")).AsString();
        // A null uid is a folder of the chain that the left join found no rights row for. Read as
        // an integer it could pass for a real uid.
        if (q.FieldByName(QStringLiteral("uid")).IsNull())
            continue;
        add(q.FieldByName(QStringLiteral("uid")).AsInteger(),
            rowBits(q.FieldByName(QStringLiteral("bv")).AsInteger(), q.FieldByName(QStringLiteral("bc")).AsInteger(),
                    q.FieldByName(QStringLiteral("bd")).AsInteger(), q.FieldByName(QStringLiteral("be")).AsInteger(),
                    q.FieldByName(QStringLiteral("bp")).AsInteger()));
    }
    return path;
}

// Bits are only added, so the order of the rows does not matter: View from an upper folder and
// Edit from the folder itself end as View | Edit. The tables are guarded by hasEntry because they
// end at uid 99, while current is filled apart from them and so also serves a current user with
// uid 100 or more. With intoGrantBits false the right takes effect without counting as one that
// came from a row.
void grant(Grants &g, const Scope &s, int uid, int bits, bool intoGrantBits)
{
    if (hasEntry(uid)) {
        g.rights[uid] |= bits;
        if (intoGrantBits)
            g.grantBits[uid] |= bits;
    }
    if (uid == s.currentUid)
        g.current |= bits;
}

} // namespace

// Needed before a Grants is filled for another folder or object, because grant only adds bits and
// the old ones would stay.
void Grants::clear()
{
    rights.fill(0);
    grantBits.fill(0);
    current = 0;
}

int entry(const Table &t, int uid)
{
    return hasEntry(uid) ? t[uid] : 0;
}

// A column holding anything but 1, for example 2 or -1, grants nothing.
int rowBits(int bv, int bc, int bd, int be, int bp)
{
    return (bv == 1 ? View : 0) | (bc == 1 ? Create : 0) | (bd == 1 ? Delete : 0) | (be == 1 ? Edit : 0) |
           (bp == 1 ? Permissions : 0);
}

QString pathList(const QString &path)
{
    // Each level takes six characters, five digits and a dot, so cutting six leads to the folder
    // above: '00001.00002.' goes in first, then '00001.', then the rest is empty and the loop
    // ends. A rest shorter than six characters is emptied by chop too, so the loop always ends. An
    // empty path gives an empty list, which callers must check before building an IN clause.
    QStringList list;
    QString p = path;
    while (!p.isEmpty()) {
        list << SqlText::quoted(p);
        p.chop(6);
    }
    return list.join(QLatin1Char(','));
}

Grants folderRights(DbSession &db, const Scope &s, const QString &tfpath, bool searchResultsRule)
{
    Grants g;
    // Without a path there is no row to read (an empty IN list is not sent).
    const QString paths = pathList(tfpath);
    if (!paths.isEmpty())
        readRows(db, folderRowsOnPath(s, paths, QStringLiteral("uid"), QString()),
                 [&](int uid, int bits) { grant(g, s, uid, bits, true); });
    // The view right goes into rights and current but not into grantBits, since no row stands
    // behind it.
    if (searchResultsRule && tfpath == kSearchResultsPath)
        grant(g, s, s.currentUid, View, false);
    return g;
}

Grants folderRightsOf(DbSession &db, const Scope &s, const QString &tfid, bool searchResultsRule)
{
    Grants g;
    if (tfid.isEmpty())
        return g;
    // The -1 asks for the rows of all users. The returned path comes from the same statement as
    // the rows, so the search-results rule below judges the folder where it is now.
    const QString path = readRowsOf(db, s, tfid, -1, [&](int uid, int bits) { grant(g, s, uid, bits, true); });
    if (searchResultsRule && path == kSearchResultsPath)
        grant(g, s, s.currentUid, View, false);
    return g;
}

// The rows are already limited to the current user by the statement, so the callback can ignore
// the uid and unite the bits. A folder without rows for him, or an empty tfid, gives 0.
int currentUserFolderRightsOf(DbSession &db, const Scope &s, const QString &tfid)
{
    int bits = 0;
    if (!tfid.isEmpty())
        readRowsOf(db, s, tfid, s.currentUid, [&](int, int b) { bits |= b; });
    return bits;
}

// Works on top of what g holds, usually the result of folderRightsOf or folderRights, and the
// union is the effective right on the object. With an empty tskpath g stays as it is.
void addObjectRows(DbSession &db, const Scope &s, const QString &tfid, const QString &tskpath, Grants &g)
{
    const QString paths = pathList(tskpath);
    if (paths.isEmpty())
        return;
    readRows(db, objectRowsOnPath(s, tfid, paths, QStringLiteral("uid"), QString()),
             [&](int uid, int bits) { grant(g, s, uid, bits, true); });
}

// Gives the administrator no special treatment: uid 0 gets what his rows say, unlike in
// currentUserObjectRights. The uid serves twice, as the constant in the uid column and as the
// filter on the real column.
int currentUserFolderRights(DbSession &db, const Scope &s, const QString &tfpath)
{
    const QString paths = pathList(tfpath);
    if (paths.isEmpty())
        return 0;
    int bits = 0;
    const QString uid = QString::number(s.currentUid);
    readRows(db, folderRowsOnPath(s, paths, uid, QStringLiteral(" and uid=") + uid), [&](int, int b) { bits |= b; });
    return bits;
}

int currentUserObjectRights(DbSession &db, const Scope &s, const QString &tfid, const QString &tfpath,
                            const QString &tskpath)
{
    Q_UNUSED(tfpath);
    // The administrator is answered without a query, so his rights do not depend on any rows.
    if (s.currentUid == 0)
        return All;
    int bits = currentUserFolderRightsOf(db, s, tfid);
    const QString paths = pathList(tskpath);
    // An object without a path has no rows of its own to add, and the folder's rights stand alone.
    if (paths.isEmpty())
        return bits;
    const QString uid = QString::number(s.currentUid);
    readRows(db, objectRowsOnPath(s, tfid, paths, uid, QStringLiteral(" and uid=") + uid),
             [&](int, int b) { bits |= b; });
    return bits;
}

void loadUserNames(DbSession &db, int grid, NameTable &names, int &maxUid)
{
    TMySQLQuery q(db.DBConnection);
    q.SQL << sql(u"select uname,uid from task_users where grid=%1 and udeleted=0 order by uid", {grid});
    db.OpenQuery(q);
    for (; !q.Eof; q.Next()) {
        const int uid = q.FieldByName(QStringLiteral("uid")).AsInteger();
        // Users beyond the name table are skipped, and they do not move maxUid either, so it stays
        // a valid index into names.
        if (!hasEntry(uid))
            continue;
        names[uid] = q.FieldByName(QStringLiteral("uname")).AsString();
        // The statement sorts by uid, so the last assignment is the highest one. When no row is
        // read, maxUid keeps the caller's value.
        maxUid = uid;
    }
}

// Unlike loadUserNames this has no table to fit, so users with uid 100 and more are listed too.
QList<GroupUser> groupUsers(DbSession &db, int grid)
{
    QList<GroupUser> users;
    TMySQLQuery q(db.DBConnection);
    q.SQL << SqlText::sql(u"select uname,uid from task_users where grid=%1 and udeleted=0 order by uid", {grid});
    db.OpenQuery(q);
    for (; !q.Eof; q.Next())
        users.append({q.FieldByName(QStringLiteral("uid")).AsInteger(), q.FieldByName(QStringLiteral("uname")).AsString()});
    return users;
}

namespace {
// Turns a mask into the 1 or 0 that rowBits expects. The masked value itself would not do, as a
// bit worth more than 1 would read back as not granted.
int bitValue(int rights, int bit) { return (rights & bit) ? 1 : 0; }

bool insertFolderRow(DbSession &db, const Scope &s, const QString &tfid, int uid, int rights, const QString &stamp)
{
    return db.Exec(SqlText::sql(u"insert into task_fupermission (objgr,tfid,grid,uid,bv,bc,bd,be,bp,fulastmodifyed,"
                                u"fudeleted) values (%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,0)",
                                {s.objgr, tfid, s.grid, uid, bitValue(rights, View), bitValue(rights, Create),
                                 bitValue(rights, Delete), bitValue(rights, Edit), bitValue(rights, Permissions),
                                 stamp}));
}
} // namespace

// The uid is selected and compared with -1, so a row of uid 0 counts as found; a test for a value
// above 0 would miss it.
bool hasFolderRow(DbSession &db, const Scope &s, const QString &tfid, int uid, bool deleted)
{
    return db.QueryInt(SqlText::sql(u"select uid from task_fupermission where objgr=%1 and grid=%2 and uid=%3 and "
                                    u"tfid=%4 and fudeleted=%5",
                                    {s.objgr, s.grid, uid, tfid, deleted ? 1 : 0})) != -1;
}

// Inserts without looking for an earlier row, which fits a folder that was just created. For uid 0
// or less there is nothing to write, and that counts as success.
bool addFolderRightsRow(DbSession &db, const Scope &s, const QString &tfid, int rights, const QString &stamp)
{
    if (s.currentUid <= 0)
        return true;
    return insertFolderRow(db, s, tfid, s.currentUid, rights, stamp);
}

bool addObjectRightsRow(DbSession &db, const Scope &s, const QString &tfid, const QString &tskid, int rights,
                        const QString &stamp)
{
    if (s.currentUid <= 0)
        return true;
    return db.Exec(SqlText::sql(u"insert into task_tupermission (objgr,tfid,tskid,grid,uid,bv,bc,bd,be,bp,"
                                u"tulastmodifyed,tudeleted) values (%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,%11,0)",
                                {s.objgr, tfid, tskid, s.grid, s.currentUid, bitValue(rights, View),
                                 bitValue(rights, Create), bitValue(rights, Delete), bitValue(rights, Edit),
                                 bitValue(rights, Permissions), stamp}));
}

// Looks only for a deleted row, so it is meant for a user who has no live row on the folder;
// hasFolderRow with deleted false tells. Reviving a row overwrites all five columns, so rights it
// had before its deletion do not come back.
bool grantFolderRights(DbSession &db, const Scope &s, const QString &tfid, int uid, int rights, const QString &stamp)
{
    if (!hasFolderRow(db, s, tfid, uid, true))
        return insertFolderRow(db, s, tfid, uid, rights, stamp);
    return db.Exec(SqlText::sql(u"update task_fupermission set fudeleted=0, bv=%1, bc=%2, bd=%3, be=%4, bp=%5, "
                                u"fulastmodifyed=%6 where objgr=%7 and grid=%8 and uid=%9 and tfid=%10",
                                {bitValue(rights, View), bitValue(rights, Create), bitValue(rights, Delete),
                                 bitValue(rights, Edit), bitValue(rights, Permissions), stamp, s.objgr, s.grid, uid,
                                 tfid}));
}

// The right columns keep their values, but the readers here filter on fudeleted=0 and no longer
// see them. The new stamp records when the row was taken away.
bool deleteFolderRow(DbSession &db, const Scope &s, const QString &tfid, int uid, const QString &stamp)
{
    return db.Exec(SqlText::sql(u"update task_fupermission set fudeleted=1, fulastmodifyed=%1 where objgr=%2 and "
                                u"grid=%3 and uid=%4 and tfid=%5",
                                {stamp, s.objgr, s.grid, uid, tfid}));
}

namespace {
// Accepts exactly one right. A combination such as View | Edit, or All, matches no column and
// gives nullptr, which the setters answer with false before any statement is sent.
const char *bitColumn(int bit)
{
    return bit == View          ? "bv"
           : bit == Create      ? "bc"
           : bit == Delete      ? "bd"
           : bit == Edit        ? "be"
           : bit == Permissions ? "bp"
                                : nullptr;
}
} // namespace

bool setFolderRight(DbSession &db, const Scope &s, const QString &tfid, int uid, int bit, bool on,
                    const QString &stamp)
{
    const char *column = bitColumn(bit);
    if (!column)
        return false;
    // The column name cannot be passed as a quoted value and goes in as raw SQL, which is possible
    // because it comes from the fixed names in bitColumn. This is an update only: it creates no
    // row and does not make a deleted one live.
    return db.Exec(SqlText::sql(u"update task_fupermission set %1=%2, fulastmodifyed=%3 where objgr=%4 and grid=%5 "
                                u"and uid=%6 and tfid=%7",
                                {SqlText::raw(QLatin1String(column)), on ? 1 : 0, stamp, s.objgr, s.grid, uid, tfid}));
}

bool hasObjectRow(DbSession &db, const Scope &s, const QString &tfid, const QString &tskid, int uid, bool deleted)
{
    return db.QueryInt(SqlText::sql(u"select uid from task_tupermission where objgr=%1 and grid=%2 and uid=%3 and "
                                    u"tfid=%4 and tskid=%5 and tudeleted=%6",
                                    {s.objgr, s.grid, uid, tfid, tskid, deleted ? 1 : 0})) != -1;
}

// Follows grantFolderRights for one object: the deleted row is revived with all five columns
// rewritten, else a row is inserted. The caller should know that the user has no live row on the
// object.
bool grantObjectRights(DbSession &db, const Scope &s, const QString &tfid, const QString &tskid, int uid, int rights,
                       const QString &stamp)
{
    if (!hasObjectRow(db, s, tfid, tskid, uid, true))
        return db.Exec(SqlText::sql(u"insert into task_tupermission (objgr,tfid,tskid,grid,uid,bv,bc,bd,be,bp,"
                                    u"tulastmodifyed,tudeleted) values (%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,%11,0)",
                                    {s.objgr, tfid, tskid, s.grid, uid, bitValue(rights, View),
                                     bitValue(rights, Create), bitValue(rights, Delete), bitValue(rights, Edit),
                                     bitValue(rights, Permissions), stamp}));
    return db.Exec(SqlText::sql(u"update task_tupermission set tudeleted=0, bv=%1, bc=%2, bd=%3, be=%4, bp=%5, "
                                u"tulastmodifyed=%6 where objgr=%7 and grid=%8 and uid=%9 and tfid=%10 and tskid=%11",
                                {bitValue(rights, View), bitValue(rights, Create), bitValue(rights, Delete),
                                 bitValue(rights, Edit), bitValue(rights, Permissions), stamp, s.objgr, s.grid, uid,
                                 tfid, tskid}));
}

int objectRowBits(DbSession &db, const Scope &s, const QString &tfid, const QString &tskid, int uid)
{
    // Starts at -1 to tell "no row" from a row that grants nothing (0). The first row must replace
    // the -1, because -1 has every bit set and OR would leave it at -1.
    int bits = -1;
    readRows(db,
             sql(u"select uid,bv,bc,bd,be,bp from task_tupermission where objgr=%1 and grid=%2 and uid=%3 and "
                 u"tfid=%4 and tskid=%5 and tudeleted=0",
                 {s.objgr, s.grid, uid, tfid, tskid}),
             [&bits](int, int b) { bits = bits < 0 ? b : (bits | b); });
    return bits;
}

// Reads the object's own rows without those of the objects or folders above, so the result shows
// what is set here and not what is in effect. As in objectRowBits, -1 is replaced by the first row
// and further rows are united with it.
Table objectOwnRows(DbSession &db, const Scope &s, const QString &tfid, const QString &tskid)
{
    Table own;
    own.fill(-1);
    readRows(db,
             sql(u"select uid,bv,bc,bd,be,bp from task_tupermission where objgr=%1 and grid=%2 and tfid=%3 and "
                 u"tskid=%4 and tudeleted=0",
                 {s.objgr, s.grid, tfid, tskid}),
             [&own](int uid, int b) {
                 if (hasEntry(uid))
                     own[uid] = own[uid] < 0 ? b : (own[uid] | b);
             });
    return own;
}

bool setObjectRight(DbSession &db, const Scope &s, const QString &tfid, const QString &tskid, int uid, int bit,
                    bool on, const QString &stamp)
{
    const char *column = bitColumn(bit);
    if (!column)
        return false;
    return db.Exec(SqlText::sql(u"update task_tupermission set %1=%2, tulastmodifyed=%3 where objgr=%4 and grid=%5 "
                                u"and uid=%6 and tfid=%7 and tskid=%8",
                                {SqlText::raw(QLatin1String(column)), on ? 1 : 0, stamp, s.objgr, s.grid, uid, tfid,
                                 tskid}));
}

// Touches this object's row only; rows on objects below it or above it stay live.
bool deleteObjectRow(DbSession &db, const Scope &s, const QString &tfid, const QString &tskid, int uid,
                     const QString &stamp)
{
    return db.Exec(SqlText::sql(u"update task_tupermission set tudeleted=1, tulastmodifyed=%1 where objgr=%2 and "
                                u"grid=%3 and uid=%4 and tfid=%5 and tskid=%6",
                                {stamp, s.objgr, s.grid, uid, tfid, tskid}));
}

} // namespace UserRights
