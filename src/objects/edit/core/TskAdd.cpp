/*
 * Adds a task object to a folder's tree, and expands the ancestors of an object the user is taken
 * to. The window's paths may be stale, so under the table lock the add reads the folder, the
 * reference object (when its id is given) and the user's right again before it picks a path and id
 * and writes the row. The type's attributes follow once the lock is released. Paths hold one
 * fixed-length segment per level, so cutting the last segment gives the parent.
 */
#include "TreeEdit.h"

#include "AttrStore.h"
#include "DbSession.h"
#include "SqlText.h"
#include "TableLock.h"
#include "UserRights.h"
#include "TreePaths.h"
#include "TskRows.h"

using SqlText::raw;
using SqlText::sql;

namespace TreeEdit {

namespace {

// Writes the row of a new object, without children, expanded and not deleted. The level comes from
// the path's length: a path of two segments gives level 2.
bool insertObject(DbSession &db, int objgr, const QString &tfid, const QString &tfpath, const QString &id,
                  const QString &path, const NewObject &o, const QString &st, int uid)
{
    // No comma stands between %15 and %16 because durUnits brings its own: ",1,1,1,1" fills the
    // last four columns. It goes in raw, so its shape must be checked before this call.
    return db.Exec(sql(u"insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tsktypeid,tskpriorityid,"
                       u"tskstatusid,tskname,tskcomment,tskresultid,tskresult,tsknextactionid,tsknextaction,"
                       u"tskpdateb,tskptimeb,tskfdateb,tskftimeb,tskpdatee,tskptimee,tskfdatee,tskftimee,"
                       u"tskpduration,tskfduration,tskpcost,tskfcost,tskprotected,tskhaschildren,tskexpanded,"
                       u"tsklastmodifyed,tskdeleted,tsklevel,tskrootpath,tsklmuid,tskpdurunitsid,tskpdurunitsmul,"
                       u"tskfdurunitsid,tskfdurunitsmul) values (%1,%2,%3,%4,%5,%6,%7,%8,%9,'-',%10,'-',%11,'-',"
                       u"NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,0,0,0,0,0,0,1,%12,0,%13,%14,%15%16)",
                       {objgr, tfid, id, path, tfpath, o.typeId, o.priorityId, o.statusId, o.name, o.resultId,
                        o.nextActionId, st, int(path.size()) / TreePaths::kSegmentLength, TreePaths::rootPath(path),
                        uid, raw(o.durUnits)}));
}

// Deleted rows count too, as the select does not filter on tskdeleted: their ids are not given out
// again.
bool idTaken(DbSession &db, int objgr, const QString &id)
{
    bool ok = false;
    return !Rows::first(db, sql(u"select tskid from task_tasks where objgr=%1 and tskid=%2", {objgr, id}), &ok).isEmpty();
}

// Guards the text that insertObject puts into its statement raw. ",1,1,1,1" splits into five
// parts, an empty one before the first comma and then four numbers; "1,1,1,1" gives only four
// parts and is refused.
bool isDurUnits(const QString &s)
{
    // ",a,b,c,d": four numbers made by the program.
    const QStringList parts = s.split(QLatin1Char(','));
    if (parts.size() != 5 || !parts[0].isEmpty())
        return false;
    for (int i = 1; i < 5; ++i) {
        bool ok = false;
        parts[i].toDouble(&ok);
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

// Keeps a failed read apart from a missing folder: ok tells only whether the select ran, and
// without a row live and path keep their defaults.
FolderNow folderNow(DbSession &db, int objgr, const QString &tfid)
{
    FolderNow f;
    const Rows::Table t = Rows::select(
        db, sql(u"select tfpath, tfdeleted from task_folders where objgr=%1 and tfid=%2", {objgr, tfid}), true);
    f.ok = t.ok;
    if (t.ok && !t.rows.empty() && t.rows[0].size() == 2) {
        f.live = t.rows[0][1].toInt() == 0;
        f.path = t.rows[0][0];
    }
    return f;
}

// Works as folderNow does, but for an object. The select also asks for the folder, so an object
// that has since moved to another folder is not found here.
ObjectNow objectNow(DbSession &db, int objgr, const QString &tfid, const QString &tskid)
{
    ObjectNow o;
    const Rows::Table t = Rows::select(
        db, sql(u"select tskpath, tskdeleted from task_tasks where objgr=%1 and tfid=%2 and tskid=%3", {objgr, tfid, tskid}),
        true);
    o.ok = t.ok;
    if (t.ok && !t.rows.empty() && t.rows[0].size() == 2) {
        o.live = t.rows[0][1].toInt() == 0;
        o.path = t.rows[0][0];
    }
    return o;
}

// An empty tskpath asks for the rights on the folder itself, any other for those on the object at
// that path. User id 0 passes without a lookup. refusal is set only when the answer is false.
bool holdsRight(DbSession &db, const TUserScope &scope, const QString &tfid, const QString &tskpath, int bit,
                Message &refusal)
{
    if (scope.currentUid == 0)
        return true;
    const int bits = tskpath.isEmpty() ? UserRights::currentUserFolderRightsOf(db, scope, tfid)
                                       : UserRights::currentUserObjectRights(db, scope, tfid, QString(), tskpath);
    if (bits & bit)
        return true;
    refusal = kRightGone;
    return false;
}

// Turns an object's id into its present path. A failed read gives the caller's failed message, a
// missing or deleted object kObjectGone; path is written only on success, so the caller's value
// survives a refusal.
bool takePathNow(DbSession &db, int objgr, const QString &tfid, const QString &tskid, const Message &failed,
                 Message &refusal, QString &path)
{
    const ObjectNow o = objectNow(db, objgr, tfid, tskid);
    if (!o.ok || !o.live) {
        refusal = o.ok ? kObjectGone : failed;
        return false;
    }
    path = o.path;
    return true;
}

AddResult addObject(DbSession &db, const TUserScope &scope, const QString &tfid, const QString &windowTFPath,
                    const QString &windowRefPath, AddPlace place, const NewObject &obj, const QDateTime &now,
                    const QString &refId)
{
    AddResult r;
    constexpr int seg = TreePaths::kSegmentLength;
    if (tfid.isEmpty())
        return r;
    // Checks the window's data before the lock is taken, so a plainly impossible request does not
    // wait for it. The folder's type is checked again below on its stored path.
    if (place == AddPlace::FolderRoot) {
        if (!TreePaths::holdsObjects(windowTFPath)) {
            r.refusal = kNotOrdinary;
            return r;
        }
    } else if (windowRefPath.size() < seg) {
        return r; // no current object
    }
    NewObject o = obj;
    if (!isDurUnits(o.durUnits))
        o.durUnits = QStringLiteral(",1,1,1,1");
    const QString st = stamp(now);
    const int objgr = scope.objgr;

    // The number is chosen and the row written under the lock, so two copies of the program never give two
    // objects one path.
    QString path;
    {
        // The aliases are listed beside their tables because a table lock in MySQL covers only the
        // names it was taken under. A query added inside this block needs its tables and aliases
        // here as well.
        TableLock lock(db, {QStringLiteral("task_tasks"), QStringLiteral("task_properties"), QStringLiteral("task_folders"),
                            QStringLiteral("task_folders as f"), QStringLiteral("task_folders as a"),
                            QStringLiteral("task_fupermission"), QStringLiteral("task_fupermission as fu"),
                            QStringLiteral("task_tupermission")});
        if (!lock) {
            r.refusal = kLocked;
            return r;
        }
        // The folder as it is now: another user may have moved or deleted it since the window read it.
        const FolderNow folder = folderNow(db, objgr, tfid);
        if (!folder.ok)
            return r;
        if (!folder.live) {
            r.refusal = kFolderGone;
            return r;
        }
        const QString &tfpath = folder.path;
        if (place == AddPlace::FolderRoot && !TreePaths::holdsObjects(tfpath)) {
            r.refusal = kNotOrdinary;
            return r;
        }
        // The reference object by its id where it is now: another user's write on its level may have renumbered it.
        QString refPath = windowRefPath;
        // Without a refId the window's path is used as it is.
        if (place != AddPlace::FolderRoot && !refId.isEmpty() &&
            !takePathNow(db, objgr, tfid, refId, Message{}, r.refusal, refPath))
            return r;
        // The user's right to create there, read now: the administrator may have taken it away meanwhile.
        if (!holdsRight(db, scope, tfid, place == AddPlace::FolderRoot ? QString() : refPath, urCreate, r.refusal))
            return r;
        // A child's path is one segment longer than its parent's, so a parent already at the limit
        // can take none.
        if (place == AddPlace::Child && refPath.size() >= kMaxObjectPathLength)
            return r;
        int number = 0;
        switch (place) {
        case AddPlace::After:
        case AddPlace::Before:
            // Offset 1 opens the gap behind the reference object, 0 at its own place. The path
            // returned is the new object's.
            path = openLevelGap(db, scope, refPath, tfid, tfpath, place == AddPlace::After ? 1 : 0, now, &r.refusal);
            if (path.isEmpty())
                return r;
            // The last segment's index counts from zero: a path of three segments gives 3 - 1 = 2.
            // The number is needed for the id below.
            number = TreePaths::segmentNumber(path, path.size() / seg - 1);
            break;
        case AddPlace::LevelEnd:
        case AddPlace::Child:
        case AddPlace::FolderRoot: {
            // An empty parent stands for the folder's first level. LevelEnd takes the reference
            // object's parent, so the new object becomes its last sibling.
            const QString parent = place == AddPlace::Child      ? refPath
                                   : place == AddPlace::LevelEnd ? TreePaths::parentPath(refPath)
                                                                 : QString();
            number = nextLevelNumber(db, objgr, tfpath, parent);
            if (number < 0)
                return r;
            if (number > kMaxLevelNumber) {
                r.refusal = kLevelFull;
                return r;
            }
            path = parent + TreePaths::segment(number);
            break;
        }
        }
        // refPath still points at the parent here, since adding a child opens no gap and so
        // renumbers nothing.
        if (place == AddPlace::Child)
            db.ExecSQL(sql(u"update task_tasks set tskhaschildren=1, tskexpanded=1, tsklastmodifyed=%1, tsklmuid=%2 "
                           u"where objgr=%3 and tfid=%4 and tskpath=%5",
                           {st, scope.currentUid, objgr, tfid, refPath}));
        // Ids carry the position number and only the last two digits of the milliseconds, so two objects made
        // in one second at the same number of two levels can share one: a taken id moves on by a millisecond.
        QString id = makeTskId(now, number);
        // Two digits hold 100 values, so 99 steps after the first id cover the rest. Each step
        // counts from now, not from the id before.
        for (int ms = 1; ms < 100 && idTaken(db, objgr, id); ++ms)
            id = makeTskId(now.addMSecs(ms), number);
        if (!insertObject(db, objgr, tfid, tfpath, id, path, o, st, scope.currentUid))
            return r;
        r.added = true;
        r.id = id;
        r.path = path;
    }
    // Runs after the block that holds the lock, whose list does not name task_attributes.
    addTypeAttributes(db, objgr, o.typeId, r.id, now);
    return r;
}

int addTypeAttributes(DbSession &db, int objgr, const QString &typeId, const QString &tskid, const QDateTime &now)
{
    return AttrStore::addAllTypeAttrs(db, objgr, tskid, typeId, now, AttrStore::TTimePatterns());
}

// Climbs from the parent to the first level and leaves the object itself alone: for a path of
// three segments it looks at the first two, then the first one. A first-level or empty path has no
// ancestors and changes nothing. True means that at least one row was expanded.
bool expandAncestors(DbSession &db, const TUserScope &scope, int objgr, const QString &tfid, const QString &tskpath,
                     const QDateTime &now)
{
    constexpr int seg = TreePaths::kSegmentLength;
    const QString st = stamp(now);
    bool changed = false;
    for (QString p = tskpath.left(tskpath.size() - seg); p.size() >= seg; p.chop(seg)) {
        const Rows::Table t = Rows::select(db,
                                           sql(u"select tskid, tskexpanded from task_tasks where objgr=%1 and tfid=%2 "
                                               u"and tskpath=%3 and tskdeleted=0",
                                               {objgr, tfid, p}),
                                           true);
        // Goes on upwards instead of stopping, because a collapsed ancestor may lie above one that
        // is already expanded or could not be read.
        if (!t.ok || t.rows.empty() || t.rows[0][1].toInt() != 0)
            continue;
        if (db.Exec(sql(u"update task_tasks set tskexpanded=1, tsklastmodifyed=%1, tsklmuid=%2 where objgr=%3 and "
                        u"tfid=%4 and tskid=%5",
                        {st, scope.currentUid, objgr, tfid, t.rows[0][0]})))
            changed = true;
    }
    return changed;
}

// A path given by the caller is used unchecked against the id; only an empty one is looked up. An
// empty result means no path was found, and nothing was expanded.
QString prepareGoto(DbSession &db, const TUserScope &scope, int objgr, const QString &tfid, const QString &tskid,
                    const QString &tskpath, const QDateTime &now)
{
    QString path = tskpath;
    if (path.isEmpty())
        path = Rows::first(db, sql(u"select tskpath from task_tasks where objgr=%1 and tfid=%2 and tskid=%3",
                                   {objgr, tfid, tskid}),
                           nullptr);
    if (!path.isEmpty())
        expandAncestors(db, scope, objgr, tfid, path, now);
    return path;
}

} // namespace TreeEdit
