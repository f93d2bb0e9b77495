#include "UserRights.h"

#include "DbSession.h"
#include "SqlText.h"
#include "Tmysqlqueryunit.h"

namespace UserRights {

namespace {

using SqlText::raw;
using SqlText::sql;

const QString kSearchResultsPath = QStringLiteral("00001.00003.");

// The first column of every row, each in single quotes, joined by commas; empty without rows.
QString quotedColumn(DbSession &db, const QString &sql)
{
    TMySQLQuery q(db.DBConnection);
    q.SQL << sql;
    db.OpenQuery(q);
    QStringList ids;
    q.Field.Index = 0;
    for (; !q.Eof; q.Next())
        ids << SqlText::quoted(q.Field.AsString());
    return ids.join(QLatin1Char(','));
}

// Reads rows of (uid, bv, bc, bd, be, bp) and hands each uid and its bits to add.
template <class F> void readRows(DbSession &db, const QString &sql, F &&add)
{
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

QString folderIdList(DbSession &db, const Scope &s, const QString &tfpath)
{
    const QString paths = pathList(tfpath);
    if (paths.isEmpty())
        return QString();
    return quotedColumn(db, sql(u"select tfid from task_folders where objgr=%1 and tfpath IN (%2)", {s.objgr, raw(paths)}));
}

QString objectIdList(DbSession &db, const Scope &s, const QString &tfid, const QString &tskpath)
{
    const QString paths = pathList(tskpath);
    if (paths.isEmpty())
        return QString();
    return quotedColumn(db, sql(u"select tskid from task_tasks where objgr=%1 and tfid=%2 and tskpath IN (%3)",
                                {s.objgr, tfid, raw(paths)}));
}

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

int rowBits(int bv, int bc, int bd, int be, int bp)
{
    return (bv == 1 ? View : 0) | (bc == 1 ? Create : 0) | (bd == 1 ? Delete : 0) | (be == 1 ? Edit : 0) |
           (bp == 1 ? Permissions : 0);
}

QString pathList(const QString &path)
{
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
    // Without a folder on the path there is no row to read (an empty IN list is not sent).
    const QString ids = folderIdList(db, s, tfpath);
    if (!ids.isEmpty())
        readRows(db,
                 sql(u"select uid, bv,bc,bd,be,bp from task_fupermission where objgr=%1 and grid=%2 and "
                     u"fudeleted=0 and tfid IN (%3) order by uid",
                     {s.objgr, s.grid, raw(ids)}),
                 [&](int uid, int bits) { grant(g, s, uid, bits, true); });
    if (searchResultsRule && tfpath == kSearchResultsPath)
        grant(g, s, s.currentUid, View, false);
    return g;
}

void addObjectRows(DbSession &db, const Scope &s, const QString &tfid, const QString &tskpath, Grants &g)
{
    const QString ids = objectIdList(db, s, tfid, tskpath);
    if (ids.isEmpty())
        return;
    readRows(db,
             sql(u"select uid, bv,bc,bd,be,bp from task_tupermission where objgr=%1 and grid=%2 and "
                 u"tfid=%3 and tudeleted=0 and tskid IN (%4) order by uid",
                 {s.objgr, s.grid, tfid, raw(ids)}),
             [&](int uid, int bits) { grant(g, s, uid, bits, true); });
}

int currentUserFolderRights(DbSession &db, const Scope &s, const QString &tfpath)
{
    const QString ids = folderIdList(db, s, tfpath);
    if (ids.isEmpty())
        return 0;
    int bits = 0;
    readRows(db,
             sql(u"select %1 as uid, bv,bc,bd,be,bp from task_fupermission where objgr=%2 and grid=%3 and "
                 u"uid=%1 and fudeleted=0 and tfid IN (%4)",
                 {s.currentUid, s.objgr, s.grid, raw(ids)}),
             [&](int, int b) { bits |= b; });
    return bits;
}

int currentUserObjectRights(DbSession &db, const Scope &s, const QString &tfid, const QString &tfpath,
                            const QString &tskpath)
{
    if (s.currentUid == 0)
        return All;
    int bits = currentUserFolderRights(db, s, tfpath);
    const QString ids = objectIdList(db, s, tfid, tskpath);
    if (ids.isEmpty())
        return bits;
    readRows(db,
             sql(u"select %1 as uid, bv,bc,bd,be,bp from task_tupermission where objgr=%2 and grid=%3 and "
                 u"uid=%1 and tfid=%4 and tudeleted=0 and tskid IN (%5)",
                 {s.currentUid, s.objgr, s.grid, tfid, raw(ids)}),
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
        if (!hasEntry(uid))
            continue;
        names[uid] = q.FieldByName(QStringLiteral("uname")).AsString();
        maxUid = uid;
    }
}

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

bool hasFolderRow(DbSession &db, const Scope &s, const QString &tfid, int uid, bool deleted)
{
    return db.QueryInt(SqlText::sql(u"select uid from task_fupermission where objgr=%1 and grid=%2 and uid=%3 and "
                                    u"tfid=%4 and fudeleted=%5",
                                    {s.objgr, s.grid, uid, tfid, deleted ? 1 : 0})) != -1;
}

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

bool deleteFolderRow(DbSession &db, const Scope &s, const QString &tfid, int uid, const QString &stamp)
{
    return db.Exec(SqlText::sql(u"update task_fupermission set fudeleted=1, fulastmodifyed=%1 where objgr=%2 and "
                                u"grid=%3 and uid=%4 and tfid=%5",
                                {stamp, s.objgr, s.grid, uid, tfid}));
}

namespace {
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
    int bits = -1;
    readRows(db,
             sql(u"select uid,bv,bc,bd,be,bp from task_tupermission where objgr=%1 and grid=%2 and uid=%3 and "
                 u"tfid=%4 and tskid=%5 and tudeleted=0",
                 {s.objgr, s.grid, uid, tfid, tskid}),
             [&bits](int, int b) { bits = bits < 0 ? b : (bits | b); });
    return bits;
}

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

bool deleteObjectRow(DbSession &db, const Scope &s, const QString &tfid, const QString &tskid, int uid,
                     const QString &stamp)
{
    return db.Exec(SqlText::sql(u"update task_tupermission set tudeleted=1, tulastmodifyed=%1 where objgr=%2 and "
                                u"grid=%3 and uid=%4 and tfid=%5 and tskid=%6",
                                {stamp, s.objgr, s.grid, uid, tfid, tskid}));
}

} // namespace UserRights
