#include "ProjectStart.h"

#include "AlarmRows.h"
#include "BuiltinIds.h"
#include "DbHooks.h"
#include "DbSession.h"
#include "FolderEdit.h"
#include "ObjectDependents.h"
#include "ProjectRecord.h"
#include "SqlText.h"
#include "TableLock.h"
#include "DiskSpace.h"
#include "TreeEdit.h"
#include "TreePaths.h"
#include "TskOperation.h"
#include "TskRows.h"
#include "UserRights.h"
#include "RepairLines.h"
#include "RepairNotice.h"

#include <QSet>
#include <algorithm>
#include <vector>

using SqlText::raw;
using SqlText::sql;
using TreeEdit::Rows::Table;

namespace ProjectStart {

namespace {

constexpr int kSeg = TreePaths::kSegmentLength;
constexpr int kMaxNumber = 99999;
// Rounds of new ids tried against the stored ones before a run gives up.
constexpr int kIdRounds = 10;

// The columns read of every object or task copied, in the order the insert takes them after its position.
const char *const kSourceColumns =
    "tskid, tfid, tsktfpath, tskpath, tsktypeid, tskpriorityid, tskstatusid, tskname, tskcomment, tskresultid, "
    "tskresult, tsknextactionid, tsknextaction, tskpdateb, tskptimeb, tskfdateb, tskftimeb, tskpdatee, tskptimee, "
    "tskfdatee, tskftimee, tskpduration, tskfduration, tskpcost, tskfcost, tskprotected, tskhaschildren, "
    "tskexpanded, tskpdurunitsid, tskpdurunitsmul, tskfdurunitsid, tskfdurunitsmul";
enum SourceColumn { cId, cTfid, cTfpath, cPath, cType, cName = 7, cPDateB = 13, cFTimeE = 20, cPDuration, cExpanded = 27, cUnits };

// The full-disk message; its %1 is the place, filled by the window.
Message diskFull() { return {DiskSpace::fullLine(), 1945}; }

QString like(const QString &prefix) { return prefix + QLatin1Char('%'); }

// A cell as a quoted text, or NULL.
SqlText::Arg text(const Table &t, size_t r, int c) { return TreeEdit::Rows::value(t, r, c); }
// A cell as a number, or NULL.
SqlText::Arg number(const Table &t, size_t r, int c) { return TreeEdit::Rows::number(t, r, c, "NULL"); }
// A date or time cell: NULL, or an empty one, gives NULL.
SqlText::Arg when(const Table &t, size_t r, int c)
{
    if (t.isNull(r, c) || t.rows[r][c].isEmpty())
        return raw(QStringLiteral("NULL"));
    return SqlText::Arg(t.rows[r][c]);
}
// A name with every "%s" replaced by the project's name.
QString namedText(const Table &t, size_t r, int c, const QString &project)
{
    QString v = t.rows[r][c];
    return v.replace(QStringLiteral("%s"), project);
}
// The same as a statement's value; NULL stays NULL.
SqlText::Arg named(const Table &t, size_t r, int c, const QString &project)
{
    if (t.isNull(r, c))
        return raw(QStringLiteral("NULL"));
    return SqlText::Arg(namedText(t, r, c, project));
}

using TreeEdit::Rows::Inserts;

// Reads pattern (%1 the group, %2 an id list) for every id list; ok false after a failed read.
Table readIn(DbSession &db, QStringView pattern, int objgr, const QStringList &ids, bool &ok)
{
    return TreeEdit::Rows::selectIn(db, pattern, objgr, TreeEdit::inLists(ids, TreeEdit::Rows::statementBudget(db)), ok);
}

// The next free number of the folder level under parent, deleted folders counted; -1 when the read failed.
int nextFolderNumber(DbSession &db, int objgr, const QString &parent)
{
    bool ok = false;
    const int level = TreePaths::level(parent) + 1;
    const QString max = TreeEdit::Rows::first(db,
                                              sql(u"select max(tfpath) from task_folders where objgr=%1 and "
                                                  u"tflevel=%2 and tfpath like %3",
                                                  {objgr, level, like(parent)}),
                                              &ok);
    if (!ok)
        return -1;
    if (max.size() < level * kSeg)
        return 1;
    bool isNumber = false;
    const int n = max.mid((level - 1) * kSeg, kSeg - 1).toInt(&isNumber);
    return isNumber ? n + 1 : -1;
}

// New ids of one group: made by the tree editing's id maker with a running number, unique within the run.
class IdMaker {
public:
    explicit IdMaker(int first) : m_seq(first) {}
    QString fresh()
    {
        QString n = TreeEdit::makeTskId(m_seq++);
        while (m_made.contains(n))
            n = TreeEdit::makeTskId(m_seq++);
        m_made.insert(n);
        return n;
    }
    void reserve(const QString &id) { m_made.insert(id); }
    int next() const { return m_seq; }

private:
    int m_seq;
    QSet<QString> m_made;
};

// Replaces every new id that a stored row of the table already holds; false when a read failed or the ids
// could not be settled.
bool settleIds(DbSession &db, const char *table, const char *column, int objgr, std::vector<QString *> ids,
               IdMaker &maker)
{
    for (int round = 0; round < kIdRounds; ++round) {
        QStringList all;
        for (const QString *id : ids)
            all << *id;
        bool ok = true;
        const QString pattern = QStringLiteral("select ") + QLatin1String(column) + QStringLiteral(" from ") +
                                QLatin1String(table) + QStringLiteral(" where objgr=%1 and ") + QLatin1String(column) +
                                QStringLiteral(" in (%2)");
        const Table stored = readIn(db, pattern, objgr, all, ok);
        if (!ok)
            return false;
        if (stored.rows.empty())
            return true;
        QSet<QString> taken;
        for (const QStringList &row : stored.rows)
            taken.insert(row.value(0));
        for (QString *id : ids)
            if (taken.contains(*id))
                *id = maker.fresh();
    }
    return false;
}

// One folder copied: the template row, its new id and path, its parent's template id.
struct FolderCopy {
    size_t row = 0;
    QString oldId, newId, path, parentOld;
    bool written = false;
};

// One object or task copied: where its source row is, its new id and place, the old id of its parent.
struct ObjectCopy {
    int objgr = 0;
    const Table *src = nullptr;
    size_t row = 0;
    QString oldId, newId, tfid, tfpath, path, parentOld;
    int subtree = -1; // the template object whose subtree it is; -1 for a task
    bool written = false;
};

QString key(int objgr, const QString &id) { return QString::number(objgr) + QLatin1Char(':') + id; }

// Everything a run reads before its first write.
struct Plan {
    QString stamp;
    QString destPath, destType;
    Table folders;                  // the template tree, by path
    std::vector<FolderCopy> folderCopies;
    QString topPath;                // the copy of the template folder
    QString dataParentId, dataParentPath, dataId, dataPath;
    std::vector<Table> subtrees;    // one per template object, its root first
    QSet<QString> roots;            // template object ids
    Table tasks;
    std::vector<ObjectCopy> objects; // template objects' subtrees, then tasks
    QHash<QString, size_t> byKey;    // key(objgr, old id) -> index in objects
    int nextTaskId = 1;
};

// The current user's rights on a folder of the group.
int folderRights(DbSession &db, const TUserScope &scope, int objgr, const QString &tfpath)
{
    if (scope.currentUid == 0)
        return UserRights::All;
    TUserScope s = scope;
    s.objgr = objgr;
    return UserRights::currentUserFolderRights(db, s, tfpath);
}

Message readTemplate(DbSession &db, const TUserScope &scope, const Request &q, const QDateTime &now, Plan &p)
{
    bool ok = false;
    const Table dest = TreeEdit::Rows::select(
        db, sql(u"select tfpath, tftypeid from task_folders where objgr=0 and tfdeleted=0 and tfid=%1", {q.destTfid}),
        true);
    if (!dest.ok)
        return kFailed;
    if (dest.rows.empty())
        return kGone;
    p.destPath = dest.rows[0].value(0);
    p.destType = dest.rows[0].value(1);
    if (!p.destPath.startsWith(TreePaths::ordinaryRootPath()) || p.destPath.size() % kSeg != 0)
        return kGone;

    p.folders = TreeEdit::Rows::select(db,
                                       sql(u"select tfid, tfpath, tftypeid, tfname, tfcomment, tfprotected, tfexpanded "
                                           u"from task_folders where objgr=0 and tfdeleted=0 and tfpath like %1 "
                                           u"order by tfpath",
                                           {like(q.templateTfpath)}),
                                       true);
    if (!p.folders.ok)
        return kFailed;
    if (p.folders.rows.empty() || p.folders.rows[0].value(0) != q.templateTfid ||
        p.folders.rows[0].value(1) != q.templateTfpath)
        return kGone;
    if (!(folderRights(db, scope, 0, q.templateTfpath) & UserRights::View))
        return kNoTemplateRight;

    // The new top folder at the end of the destination's subfolders.
    const int top = nextFolderNumber(db, 0, p.destPath);
    if (top < 0)
        return kFailed;
    if (top > kMaxNumber)
        return kLevelFull;
    p.topPath = p.destPath + TreePaths::segment(top);
    // A folder whose parent is not copied (under a deleted folder) stays behind.
    QHash<QString, QString> byPath; // template path -> template id
    QStringList folderIds;
    for (size_t i = 0; i < p.folders.rows.size(); ++i) {
        const QStringList &f = p.folders.rows[i];
        FolderCopy c;
        c.row = i;
        c.oldId = f.value(0);
        c.path = p.topPath + f.value(1).mid(q.templateTfpath.size());
        if (i > 0) {
            c.parentOld = byPath.value(TreePaths::parentPath(f.value(1)));
            if (c.parentOld.isEmpty())
                continue;
        }
        if (c.path.size() > TreePaths::kMaxFolderPathLength)
            return kFoldersTooDeep;
        byPath.insert(f.value(1), c.oldId);
        folderIds << c.oldId;
        p.folderCopies.push_back(c);
    }

    // Template objects: objects in the template status that a live link leads to from a folder of the tree.
    ok = true;
    const Table linked = readIn(db,
                                u"select distinct ptskid from task_plink where objgr=%1 and pobjgr=2 and pldeleted=0 "
                                u"and tfid in (%2)",
                                0, folderIds, ok);
    QStringList linkedIds;
    for (const QStringList &r : linked.rows)
        linkedIds << r.value(0);
    linkedIds.removeDuplicates();
    Table roots = readIn(db,
                         QStringLiteral("select tfid, tskid, tsktfpath, tskpath from task_tasks where objgr=%1 and "
                                        "tskdeleted=0 and tskstatusid='") +
                             QLatin1String(BuiltinIds::kTemplateObjectStatus) + QStringLiteral("' and tskid in (%2)"),
                         2, linkedIds, ok);
    if (!ok)
        return kFailed;
    for (const QStringList &r : roots.rows)
        p.roots.insert(r[1]);
    std::vector<size_t> order(roots.rows.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return roots.rows[a][1] < roots.rows[b][1]; });
    // A template object inside the subtree of another one is copied with it, once.
    std::vector<size_t> kept;
    for (size_t i : order) {
        const QStringList &r = roots.rows[i];
        bool inside = false;
        for (size_t j : order)
            if (j != i && roots.rows[j][0] == r[0] && r[3].startsWith(roots.rows[j][3]) && r[3] != roots.rows[j][3])
                inside = true;
        if (!inside)
            kept.push_back(i);
    }
    if (!kept.empty()) {
        // The project data folder goes under the folder of the last template object.
        const QStringList &last = roots.rows[kept.back()];
        p.dataParentId = last[0];
        p.dataParentPath = last[2];
        const int parentLive = db.QueryInt(
            sql(u"select count(*) from task_folders where objgr=2 and tfdeleted=0 and tfid=%1", {p.dataParentId}));
        if (parentLive < 0)
            return kFailed;
        if (parentLive == 0 || p.dataParentPath.size() <= kSeg ||
            p.dataParentPath.size() + kSeg > TreePaths::kMaxFolderPathLength)
            return kNoDataFolder;
        if (!(folderRights(db, scope, 2, p.dataParentPath) & UserRights::Create))
            return kNoDataFolderRight;
        const int n = nextFolderNumber(db, 2, p.dataParentPath);
        if (n < 0)
            return kFailed;
        if (n > kMaxNumber || int(kept.size()) > kMaxNumber)
            return kLevelFull;
        p.dataPath = p.dataParentPath + TreePaths::segment(n);
        p.dataId = FolderEdit::newFolderId(now, n);
    }
    for (size_t i : kept) {
        const QStringList &r = roots.rows[i];
        Table t = TreeEdit::Rows::select(db,
                                         sql(u"select %1 from task_tasks where objgr=2 and tfid=%2 and tskdeleted=0 "
                                             u"and tskpath like %3 order by tskpath",
                                             {raw(QLatin1String(kSourceColumns)), r[0], like(r[3])}),
                                         true);
        if (!t.ok)
            return kFailed;
        if (t.rows.empty())
            continue;
        p.subtrees.push_back(std::move(t));
    }
    p.tasks = TreeEdit::Rows::select(db,
                                     sql(u"select %1 from task_tasks where objgr=0 and tskdeleted=0 and tsktfpath like "
                                         u"%2 order by tsktfpath, tskpath",
                                         {raw(QLatin1String(kSourceColumns)), like(q.templateTfpath)}),
                                     true);
    if (!p.tasks.ok)
        return kFailed;
    return {};
}

// The objects and tasks to copy with their new places, each with the old id of its parent when that is copied
// too; a template object's subtree goes to the next top-level place of the project data folder.
Message planObjects(Plan &p)
{
    for (size_t k = 0; k < p.subtrees.size(); ++k) {
        const Table &t = p.subtrees[k];
        const QString rootPath = t.rows[0][cPath];
        const QString top = TreePaths::segment(int(k) + 1);
        QHash<QString, QString> byPath;
        for (size_t i = 0; i < t.rows.size(); ++i) {
            const QStringList &r = t.rows[i];
            ObjectCopy c;
            c.objgr = 2;
            c.subtree = int(k);
            c.src = &t;
            c.row = i;
            c.oldId = r[cId];
            c.tfid = p.dataId;
            c.tfpath = p.dataPath;
            c.path = top + r[cPath].mid(rootPath.size());
            if (c.path.size() > TreePaths::kMaxObjectPathLength)
                return kObjectsTooDeep;
            if (i > 0)
                c.parentOld = byPath.value(TreePaths::parentPath(r[cPath]));
            byPath.insert(r[cPath], c.oldId);
            if (p.byKey.contains(key(2, c.oldId)))
                continue;
            p.byKey.insert(key(2, c.oldId), p.objects.size());
            p.objects.push_back(c);
        }
    }
    QHash<QString, const FolderCopy *> folderOf;
    for (const FolderCopy &f : p.folderCopies)
        folderOf.insert(f.oldId, &f);
    QHash<QString, QString> byPlace; // old folder id + path -> old id
    for (size_t i = 0; i < p.tasks.rows.size(); ++i) {
        const QStringList &r = p.tasks.rows[i];
        const FolderCopy *f = folderOf.value(r[cTfid]);
        if (!f)
            continue; // its folder is deleted or not in the tree
        ObjectCopy c;
        c.objgr = 0;
        c.src = &p.tasks;
        c.row = i;
        c.oldId = r[cId];
        c.tfpath = f->path;
        c.path = r[cPath];
        if (c.path.size() > kSeg)
            c.parentOld = byPlace.value(r[cTfid] + QLatin1Char('/') + TreePaths::parentPath(r[cPath]));
        byPlace.insert(r[cTfid] + QLatin1Char('/') + r[cPath], c.oldId);
        if (p.byKey.contains(key(0, c.oldId)))
            continue;
        p.byKey.insert(key(0, c.oldId), p.objects.size());
        p.objects.push_back(c);
    }
    return {};
}

// New ids for every folder, object and task, from one running number so that no two rows of the run share
// one, and none held by a stored row of its table and group.
bool makeIds(DbSession &db, Plan &p)
{
    IdMaker ids(1);
    if (!p.dataId.isEmpty())
        ids.reserve(p.dataId);
    std::vector<QString *> folderIds, objectIds, taskIds, data;
    for (FolderCopy &f : p.folderCopies) {
        f.newId = ids.fresh();
        folderIds.push_back(&f.newId);
    }
    for (ObjectCopy &c : p.objects) {
        c.newId = ids.fresh();
        (c.objgr == 2 ? objectIds : taskIds).push_back(&c.newId);
    }
    if (!p.dataId.isEmpty())
        data.push_back(&p.dataId);
    if (!settleIds(db, "task_folders", "tfid", 0, folderIds, ids) ||
        !settleIds(db, "task_folders", "tfid", 2, data, ids) ||
        !settleIds(db, "task_tasks", "tskid", 2, objectIds, ids) ||
        !settleIds(db, "task_tasks", "tskid", 0, taskIds, ids))
        return false;
    QHash<QString, QString> newFolder;
    for (const FolderCopy &f : p.folderCopies)
        newFolder.insert(f.oldId, f.newId);
    for (ObjectCopy &c : p.objects)
        c.tfid = c.objgr == 0 ? newFolder.value(c.src->rows[c.row][cTfid]) : p.dataId;
    p.nextTaskId = ids.next();
    return true;
}

// Every name the run writes, with the project's name in it, fits whole into its column: a name the server
// would cut refuses the run before its first write.
Message checkNames(DbSession &db, const Plan &p, const QString &project, Result &res)
{
    const ColumnLimit::Limit folderName = ColumnLimit::of(db, QStringLiteral("task_folders"), QStringLiteral("tfname"));
    const ColumnLimit::Limit objectName = ColumnLimit::of(db, QStringLiteral("task_tasks"), QStringLiteral("tskname"));
    const auto refuse = [&](const QString &name, const ColumnLimit::Limit &l) {
        res.longName = name;
        res.nameLimit = l;
        return kNameTooLong;
    };
    if (!ColumnLimit::fits(project, folderName))
        return refuse(project, folderName);
    for (size_t i = 1; i < p.folderCopies.size(); ++i) {
        const size_t r = p.folderCopies[i].row;
        if (!p.folders.isNull(r, 3)) {
            const QString name = namedText(p.folders, r, 3, project);
            if (!ColumnLimit::fits(name, folderName))
                return refuse(name, folderName);
        }
    }
    for (const ObjectCopy &c : p.objects)
        if (!c.src->isNull(c.row, cName)) {
            const QString name = namedText(*c.src, c.row, cName, project);
            if (!ColumnLimit::fits(name, objectName))
                return refuse(name, objectName);
        }
    return {};
}

QString folderValues(int objgr, const QString &id, const QString &path, const SqlText::Arg &type,
                     const SqlText::Arg &name, const SqlText::Arg &comment, const SqlText::Arg &prot,
                     const SqlText::Arg &expanded, const QString &st)
{
    return sql(u"insert into task_folders (objgr,tfid,tfpath,tftypeid,tfname,tfcomment,tffilter,tfprotected,"
               u"tfexpanded,tflastmodifyed,tfdeleted,tflevel,tfstatusid) values (%1,%2,%3,%4,%5,%6,'-',%7,%8,%9,1,%10,"
               u"%11)",
               {objgr, id, path, type, name, comment, prot, expanded, st, int(path.size()) / kSeg,
                BuiltinIds::kWorkingFolderStatus[objgr]});
}

bool insertObject(DbSession &db, const TUserScope &scope, const ObjectCopy &c, const QString &project,
                  const QString &st)
{
    const Table &t = *c.src;
    const size_t r = c.row;
    QString values = sql(u"(%1,%2,%3,%4,%5", {c.objgr, c.tfid, c.newId, c.path, c.tfpath});
    for (int col = cType; col < cUnits; ++col) {
        values += QLatin1Char(',');
        if (col == cName)
            values += named(t, r, col, project).piece();
        else if (col >= cPDateB && col <= cFTimeE)
            values += when(t, r, col).piece();
        else if (col >= cPDuration)
            values += number(t, r, col).piece();
        else
            values += text(t, r, col).piece();
    }
    values += sql(u",1,%1,%2,%3,%4", {st, int(c.path.size()) / kSeg, TreePaths::rootPath(c.path), scope.currentUid});
    for (int col = cUnits; col < cUnits + 4; ++col)
        values += QLatin1Char(',') + number(t, r, col).piece();
    values += QLatin1Char(')');
    return db.Exec(QStringLiteral("insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tsktypeid,tskpriorityid,"
                                  "tskstatusid,tskname,tskcomment,tskresultid,tskresult,tsknextactionid,tsknextaction,"
                                  "tskpdateb,tskptimeb,tskfdateb,tskftimeb,tskpdatee,tskptimee,tskfdatee,tskftimee,"
                                  "tskpduration,tskfduration,tskpcost,tskfcost,tskprotected,tskhaschildren,tskexpanded,"
                                  "tskdeleted,tsklastmodifyed,tsklevel,tskrootpath,tsklmuid,tskpdurunitsid,"
                                  "tskpdurunitsmul,tskfdurunitsid,tskfdurunitsmul) values ") +
                   values);
}

// The dependent rows of the copies written, all read before the first write.
struct Dependents {
    Table notes, attrs, rights, ulinks, made, pointing, alarms;
};

bool readDependents(DbSession &db, int objgr, const QStringList &ids, Dependents &d)
{
    bool ok = true;
    d.notes = readIn(db, u"select tskid, tsknotes from task_notes where objgr=%1 and tskid in (%2)", objgr, ids, ok);
    d.attrs = readIn(db,
                     u"select tskid, attrgroup, attrid, attrname, attrtypeid, attrsortorder from task_attributes where "
                     u"objgr=%1 and attrdeleted=0 and tskid in (%2) order by attrgroup, attrsortorder",
                     objgr, ids, ok);
    d.rights = readIn(db,
                      u"select tskid, grid, uid, bv, bc, bd, be, bp from task_tupermission where objgr=%1 and "
                      u"tudeleted=0 and tskid in (%2) order by grid, uid",
                      objgr, ids, ok);
    d.ulinks = readIn(db,
                      u"select tskid, grid, uid from task_ulink where objgr=%1 and uldeleted=0 and tskid in (%2) "
                      u"order by grid, uid",
                      objgr, ids, ok);
    d.made = readIn(db,
                    u"select tskid, pobjgr, ptfid, ptskid, plresultstatus from task_plink where objgr=%1 and "
                    u"pldeleted=0 and tskid in (%2)",
                    objgr, ids, ok);
    // Links to a template object from tasks are not carried to its copy: the template's tasks point to the
    // copies themselves.
    d.pointing = readIn(db,
                        objgr == 0 ? u"select ptskid, objgr, tfid, tskid, plresultstatus from task_plink where "
                                     u"pobjgr=%1 and pldeleted=0 and ptskid in (%2)"
                                   : u"select ptskid, objgr, tfid, tskid, plresultstatus from task_plink where "
                                     u"pobjgr=%1 and objgr>0 and pldeleted=0 and ptskid in (%2)",
                        objgr, ids, ok);
    d.alarms = readIn(db, AlarmRows::copySelectPattern(), objgr, ids, ok);
    return ok;
}

class Writer {
public:
    Writer(DbSession &db, const Plan &p, const QString &st)
        : m_p(p), m_st(st), m_budget(TreeEdit::Rows::statementBudget(db)),
          notes(db, QStringLiteral("insert into task_notes (objgr,tskid,tsknotes) values "), m_budget),
          attrs(db,
                QStringLiteral("insert into task_attributes (objgr,tskid,attrgroup,attrid,attrname,attrtypeid,"
                               "attrlastmodifyed,attrdeleted,attrsortorder) values "),
                m_budget),
          rights(db,
                 QStringLiteral("insert into task_tupermission (objgr,tfid,tskid,grid,uid,bv,bc,bd,be,bp,"
                                "tulastmodifyed,tudeleted) values "),
                 m_budget),
          ulinks(db, QStringLiteral("insert into task_ulink (objgr,tfid,tskid,grid,uid,ullastmodifyed,uldeleted) values "),
                 m_budget),
          links(db,
                QStringLiteral("insert into task_plink (objgr,tfid,tskid,pobjgr,ptfid,ptskid,pllastmodifyed,"
                               "pldeleted,plresultstatus) values "),
                m_budget),
          alarms(db, AlarmRows::copyInsertHead(), m_budget)
    {
    }

    // The written copy of an old id of the group, or null.
    const ObjectCopy *copy(int objgr, const QString &oldId) const
    {
        const auto it = m_p.byKey.find(key(objgr, oldId));
        if (it == m_p.byKey.end())
            return nullptr;
        const ObjectCopy &c = m_p.objects[*it];
        return c.written ? &c : nullptr;
    }
    bool planned(int objgr, const QString &oldId) const { return m_p.byKey.contains(key(objgr, oldId)); }

    void write(int objgr, const Dependents &d)
    {
        for (size_t i = 0; i < d.notes.rows.size(); ++i)
            if (const ObjectCopy *c = copy(objgr, d.notes.rows[i][0]))
                notes.add(sql(u"(%1,%2,%3)", {objgr, c->newId, text(d.notes, i, 1)}));
        for (size_t i = 0; i < d.attrs.rows.size(); ++i)
            if (const ObjectCopy *c = copy(objgr, d.attrs.rows[i][0]))
                attrs.add(sql(u"(%1,%2,%3,%4,%5,%6,%7,0,%8)",
                              {objgr, c->newId, number(d.attrs, i, 1), text(d.attrs, i, 2), text(d.attrs, i, 3),
                               text(d.attrs, i, 4), m_st, number(d.attrs, i, 5)}));
        for (size_t i = 0; i < d.rights.rows.size(); ++i)
            if (const ObjectCopy *c = copy(objgr, d.rights.rows[i][0]))
                rights.add(sql(u"(%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,%11,0)",
                               {objgr, c->tfid, c->newId, number(d.rights, i, 1), number(d.rights, i, 2),
                                number(d.rights, i, 3), number(d.rights, i, 4), number(d.rights, i, 5),
                                number(d.rights, i, 6), number(d.rights, i, 7), m_st}));
        for (size_t i = 0; i < d.ulinks.rows.size(); ++i)
            if (const ObjectCopy *c = copy(objgr, d.ulinks.rows[i][0]))
                ulinks.add(sql(u"(%1,%2,%3,%4,%5,%6,0)",
                               {objgr, c->tfid, c->newId, number(d.ulinks, i, 1), number(d.ulinks, i, 2), m_st}));
        for (size_t i = 0; i < d.alarms.rows.size(); ++i)
            if (const ObjectCopy *c = copy(objgr, d.alarms.rows[i][0]))
                alarms.add(AlarmRows::copyValues(objgr, c->newId, number(d.alarms, i, 1), number(d.alarms, i, 2),
                                                 number(d.alarms, i, 3), number(d.alarms, i, 4), when(d.alarms, i, 5),
                                                 when(d.alarms, i, 6), number(d.alarms, i, 7), number(d.alarms, i, 8),
                                                 text(d.alarms, i, 9), m_st));

        // Links made by a copied object: to another copied object they go to its copy, a task's link to a
        // template object to the object's copy; a link whose target's copy failed is not made. Others keep
        // their targets.
        for (size_t i = 0; i < d.made.rows.size(); ++i) {
            const QStringList &l = d.made.rows[i];
            const ObjectCopy *from = copy(objgr, l[0]);
            if (!from)
                continue;
            const int pobjgr = l[1].toInt();
            const QString &target = l[3];
            const bool follows = objgr == 0 && pobjgr == 2 ? m_p.roots.contains(target) : planned(pobjgr, target);
            if (follows) {
                if (const ObjectCopy *to = copy(pobjgr, target))
                    link(objgr, from->tfid, from->newId, pobjgr, to->tfid, to->newId, text(d.made, i, 4));
                continue;
            }
            link(objgr, from->tfid, from->newId, number(d.made, i, 1), l[2], target, text(d.made, i, 4));
        }
        // Links to a copied object from objects not copied: the linking object links to the copy as well.
        for (size_t i = 0; i < d.pointing.rows.size(); ++i) {
            const QStringList &l = d.pointing.rows[i];
            const ObjectCopy *to = copy(objgr, l[0]);
            const int from = l[1].toInt();
            if (!to || planned(from, l[3]))
                continue;
            link(number(d.pointing, i, 1), l[2], l[3], objgr, to->tfid, to->newId, text(d.pointing, i, 4));
        }
    }

    bool flush()
    {
        bool ok = true;
        for (Inserts *b : {&notes, &attrs, &rights, &ulinks, &links, &alarms})
            ok = b->flush() && ok;
        return ok;
    }

private:
    void link(const SqlText::Arg &g, const QString &tf, const QString &id, const SqlText::Arg &pg, const QString &ptf,
              const QString &pid, const SqlText::Arg &result)
    {
        links.add(sql(u"(%1,%2,%3,%4,%5,%6,%7,0,%8)", {g, tf, id, pg, ptf, pid, m_st, result}));
    }

    const Plan &m_p;
    const QString m_st;
    const int m_budget;
    Inserts notes, attrs, rights, ulinks, links, alarms;
};

QStringList tablesOfRun()
{
    QStringList t = TreeEdit::Op::kTables;
    t << QStringLiteral("task_folders") << QStringLiteral("task_fupermission"); // rights are read under the lock
    for (const QString &d : ObjectDependents::tables())
        if (!t.contains(d))
            t << d;
    return t;
}

int repairLocked(DbSession &db)
{
    Record::Fields f;
    bool found = false;
    if (!Record::read(db, f, &found))
        return -1;
    if (!found)
        return 0;
    const bool ok = f.live ? Record::finish(db, f) : Record::undo(db, f);
    if (!ok)
        return -1;
    DbHooks::trace((f.live ? QStringLiteral("Project start completed: ") : QStringLiteral("Project start undone: ")) +
                   f.topPath);
    RepairNotice::add(RepairLines::kProjectStart, f.live, f.topPath);
    return Record::drop(db) ? 1 : -1;
}

} // namespace

QList<Template> listTemplates(DbSession &db, const TUserScope &scope, bool *ok)
{
    const Table t = TreeEdit::Rows::select(
        db,
        sql(u"select tfid, tfpath, tfname, tfcomment from task_folders where tfdeleted=0 and objgr=0 and tftypeid=%1 "
            u"order by tfname",
            {BuiltinIds::kTemplateFolderType}),
        true);
    if (ok)
        *ok = t.ok;
    QList<Template> out;
    for (const QStringList &r : t.rows)
        if (folderRights(db, scope, 0, r.value(1)) & UserRights::View)
            out.append({r.value(0), r.value(1), r.value(2)});
    return out;
}

struct TRun::State {
    State(DbSession &d, const TUserScope &s, const Request &r, const QDateTime &n)
        : db(d), scope(s), q(r), now(n), lock(d, tablesOfRun())
    {
    }
    DbSession &db;
    const TUserScope scope;
    const Request q;
    const QDateTime now;
    TableLock lock;
    Plan p;
    Dependents tasks, objects;
    Record::Fields rec;
    Result res;
    QSet<QString> folderFailed, failed;
    bool begun = false;
    bool broken = false; // abandoned: the record undone, nothing more is written
    // Watches the disk from the record to the copies turning live.
    std::unique_ptr<DiskSpace::TWatch> watch;

    bool abandon(Message why = kFailed)
    {
        // A full disk's undo is watched only for the server's wait for space.
        if (watch && watch->full())
            watch->undoing();
        else
            watch.reset();
        if (Record::undo(db, rec))
            Record::drop(db);
        watch.reset();
        res = Result();
        res.refusal = why;
        broken = true;
        return false;
    }
    // A disk that filled stops the run: nothing more is sent, and the run is undone.
    bool live()
    {
        if (begun && !broken && watch && watch->full())
            abandon(diskFull());
        return begun && !broken;
    }
    // Inserts the copy of one object or task; a row whose parent or folder failed stays out with it.
    void copy(ObjectCopy &c)
    {
        const QString k = key(c.objgr, c.oldId);
        if (!live() || (!c.parentOld.isEmpty() && failed.contains(key(c.objgr, c.parentOld))) ||
            (c.objgr == 0 && folderFailed.contains(c.src->rows[c.row][cTfid]))) {
            failed.insert(k);
            ++res.failed;
            return;
        }
        c.written = insertObject(db, scope, c, q.name, p.stamp);
        if (!c.written) {
            failed.insert(k);
            ++res.failed;
            return;
        }
        ++(c.objgr == 0 ? res.tasks : res.objects);
        res.copies.insert(k, c.newId);
    }
};

TRun::TRun(DbSession &db, const TUserScope &scope, const Request &request, const QDateTime &now)
    : d(std::make_unique<State>(db, scope, request, now))
{
}

TRun::~TRun() = default;

bool TRun::Begin()
{
    State &s = *d;
    if (!s.lock) {
        s.res.refusal = kLocked;
        return false;
    }
    // A run cut short by another copy of the program is finished first.
    if (repairLocked(s.db) < 0) {
        s.res.refusal = kFailed;
        return false;
    }
    Plan &p = s.p;
    p.stamp = TreeEdit::stamp(s.now);
    s.res.refusal = readTemplate(s.db, s.scope, s.q, s.now, p);
    if (!s.res.refusal.shown())
        s.res.refusal = planObjects(p);
    if (!s.res.refusal.shown())
        s.res.refusal = checkNames(s.db, p, s.q.name, s.res);
    if (s.res.refusal.shown())
        return false;
    QStringList taskIds, objectIds;
    for (const ObjectCopy &c : p.objects)
        (c.objgr == 0 ? taskIds : objectIds) << c.oldId;
    if (!readDependents(s.db, 0, taskIds, s.tasks) || !readDependents(s.db, 2, objectIds, s.objects) ||
        !makeIds(s.db, p)) {
        s.res.refusal = kFailed;
        return false;
    }
    // The record before the first write; the copies are written flagged and turn live at the end. A disk already
    // full writes nothing.
    s.watch = std::make_unique<DiskSpace::TWatch>(s.db.DBConnection, s.db.HostName.isEmpty());
    if (s.watch->full()) {
        s.watch.reset();
        s.res.refusal = diskFull();
        return false;
    }
    s.rec.stamp = p.stamp;
    s.rec.destTfid = s.q.destTfid;
    s.rec.topTfid = p.folderCopies.front().newId;
    s.rec.topPath = p.topPath;
    s.rec.dataTfid = p.dataId;
    if (!Record::write(s.db, s.rec)) {
        s.watch.reset();
        s.res.refusal = kFailed;
        return false;
    }
    s.begun = true;
    return true;
}

int TRun::templateObjects() const { return int(d->p.subtrees.size()); }

bool TRun::CreateProjectFolder()
{
    State &s = *d;
    if (!s.live())
        return false;
    if (s.p.dataId.isEmpty())
        return true; // no template object: no project data folder
    if (!s.db.Exec(folderValues(2, s.p.dataId, s.p.dataPath, SqlText::Arg(BuiltinIds::kProjectDataFolderType),
                                s.q.name, "-", 0, 1, s.p.stamp)))
        return s.abandon();
    return true;
}

bool TRun::CopyTemplateSubtree(int k)
{
    State &s = *d;
    if (!s.live())
        return false;
    for (ObjectCopy &c : s.p.objects)
        if (c.objgr == 2 && c.subtree == k)
            s.copy(c);
    return true;
}

bool TRun::CopyTemplateFolders()
{
    State &s = *d;
    if (!s.live())
        return false;
    // The copy of the template folder takes the project's name and type. A folder whose insert failed takes its
    // subfolders and their tasks with it.
    const Table &t = s.p.folders;
    for (size_t i = 0; i < s.p.folderCopies.size(); ++i) {
        FolderCopy &f = s.p.folderCopies[i];
        if (!s.live())
            return false;
        if (s.folderFailed.contains(f.parentOld)) {
            s.folderFailed.insert(f.oldId);
            ++s.res.failed;
            continue;
        }
        const bool top = i == 0;
        const QString type = s.q.projectType.isEmpty() ? s.p.destType : s.q.projectType;
        f.written = s.db.Exec(folderValues(0, f.newId, f.path, top ? SqlText::Arg(type) : text(t, f.row, 2),
                                           top ? SqlText::Arg(s.q.name) : named(t, f.row, 3, s.q.name),
                                           text(t, f.row, 4), number(t, f.row, 5), number(t, f.row, 6), s.p.stamp));
        if (!f.written) {
            if (top)
                return s.abandon();
            s.folderFailed.insert(f.oldId);
            ++s.res.failed;
            continue;
        }
        ++s.res.folders;
        s.res.copies.insert(QStringLiteral("F:") + f.oldId, f.newId);
    }
    return true;
}

bool TRun::CopyTemplateTasks()
{
    State &s = *d;
    if (!s.live())
        return false;
    for (ObjectCopy &c : s.p.objects)
        if (c.objgr == 0)
            s.copy(c);
    // The dependent rows of every copy, once all rows are in: links go between the copies.
    Writer w(s.db, s.p, s.p.stamp);
    w.write(2, s.objects);
    w.write(0, s.tasks);
    s.res.dependentsFailed = !w.flush();
    return true;
}

const Result &TRun::Finish()
{
    State &s = *d;
    // The disk filled during the run: the watch ends, so that the undo's statements run, and the run is undone.
    if (!s.live())
        return s.res;
    s.watch.reset();
    Result &res = s.res;
    res.written = true;
    res.topFolderId = s.rec.topTfid;
    res.topFolderPath = s.p.topPath;
    res.dataFolderId = s.p.dataId;
    res.dataFolderPath = s.p.dataPath;
    res.nextId = s.p.nextTaskId;
    if (!Record::markLive(s.db, s.rec)) {
        s.abandon();
        return res;
    }
    // From here on the repair completes the run when a step fails.
    if (!Record::finish(s.db, s.rec) || !Record::drop(s.db)) {
        res.refusal = kNotFinished;
        return res;
    }
    res.complete = res.failed == 0 && !res.dependentsFailed;
    return res;
}

const Result &TRun::result() const { return d->res; }

Result start(DbSession &db, const TUserScope &scope, const Request &request, const QDateTime &now)
{
    TRun run(db, scope, request, now);
    if (run.Begin()) {
        run.CreateProjectFolder();
        for (int k = 0; k < run.templateObjects(); ++k)
            run.CopyTemplateSubtree(k);
        run.CopyTemplateFolders();
        run.CopyTemplateTasks();
        run.Finish();
    }
    return run.result();
}

int repairInterrupted(DbSession &db)
{
    TableLock lock(db, tablesOfRun());
    if (!lock)
        return -1;
    return repairLocked(db);
}

} // namespace ProjectStart
