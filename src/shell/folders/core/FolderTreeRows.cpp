#include "FolderTreeRows.h"

#include "DbSession.h"
#include "QuietQuery.h"
#include "SqlText.h"

#include <QHash>
#include <algorithm>

namespace FolderTree {

QString statusCondition(const QStringList &statusIds)
{
    if (statusIds.isEmpty())
        return QString();
    QStringList parts;
    for (const QString &id : statusIds)
        parts << SqlText::sql(u"tfstatusid=%1", {id});
    return QStringLiteral(" and (") + parts.join(QStringLiteral(" or ")) + QStringLiteral(")");
}

QStringList permittedPaths(DbSession &s, const TUserScope &scope, bool traced)
{
    const int objgr = scope.objgr, grid = scope.grid, uid = scope.currentUid;
    const QString sql = SqlText::sql(u"select tfpath from task_folders tf, task_fupermission fu where tfdeleted=0 and "
                                     u"fudeleted=0 and tf.objgr=%1 and fu.objgr=%1 and tf.tfid=fu.tfid and grid=%2 and "
                                     u"uid=%3 order by tfpath",
                                     {objgr, grid, uid});
    QStringList paths;
    if (!s.DBConnected)
        return paths;
    if (traced && s.Query4) {
        TMySQLQuery &q = *s.Query4;
        q.OpenSQL(sql);
        for (; !q.Eof; q.Next())
            paths << q.FieldByName(QStringLiteral("tfpath")).AsString();
        q.Close();
        return paths;
    }
    std::vector<QStringList> rows;
    if (!QuietQuery::select(s.DBConnection, sql, &rows))
        return paths;
    for (const QStringList &r : rows)
        if (!r.isEmpty())
            paths << r[0];
    return paths;
}

QStringList topMostPaths(const QStringList &paths)
{
    QStringList roots;
    for (const QString &p : paths) {
        bool covered = false;
        for (qsizetype len = 6; len < p.size() && !covered; len += 6)
            covered = roots.contains(p.left(len));
        if (!covered && !roots.contains(p))
            roots << p;
    }
    return roots;
}

QString userTaskFolders(DbSession &s, const TUserScope &scope)
{
    if (!s.DBConnected)
        return QString();
    return userTaskFolders(s.DBConnection, scope);
}

QString userTaskFolders(MYSQL *connection, const TUserScope &scope, bool *failed)
{
    if (failed)
        *failed = false;
    // One read of the group's live folders, each with its own rights row looked up by key; a held folder covers
    // the folders whose paths begin with its path. The walk below keeps the cost to one pass over the folders,
    // however many rights rows the user holds.
    const QString sql = SqlText::sql(
        u"select f.tfid, f.tfpath, (fu.tfid is not null and (f.tfpath=%4 or f.tfpath like %5)) from task_folders f "
        u"left join task_fupermission fu on fu.objgr=%1 and fu.tfid=f.tfid and fu.grid=%2 and fu.uid=%3 and "
        u"fu.fudeleted=0 where f.objgr=%1 and f.tfdeleted=0",
        {scope.objgr, scope.grid, scope.currentUid, kTopPath, kFolderRoot + QLatin1Char('%')});
    std::vector<QStringList> rows;
    if (!connection || !QuietQuery::select(connection, sql, &rows)) {
        if (failed)
            *failed = true;
        return QString();
    }
    // In path order the folders under one path follow it without a break.
    std::stable_sort(rows.begin(), rows.end(), [](const QStringList &a, const QStringList &b) {
        return a.value(1) < b.value(1);
    });
    QStringList ids;
    QString held;
    for (const QStringList &r : rows) {
        if (r.size() < 3)
            continue;
        const QString &path = r[1];
        if (held.isEmpty() || !path.startsWith(held)) {
            if (r[2] != u"1")
                continue;
            held = path;
        }
        ids << SqlText::quoted(r[0]);
    }
    // Compared as a text, not through the key's ranges: over most of a group the server read the rows through
    // the key at twice the time of reading the group through.
    return ids.isEmpty() ? QString() : QStringLiteral("concat(ttsk.tfid) IN (") + ids.join(u',') + u')';
}

QStringList treeRoots(const QStringList &topMost)
{
    QStringList roots = topMost;
    if (!roots.contains(kTopPath) && !roots.contains(kSearchResults))
        roots << kSearchResults;
    return roots;
}

namespace {

TFolderRow folderRow(TMySQLQuery &q)
{
    TFolderRow r;
    r.tfid = q.FieldByName(QStringLiteral("tfid")).AsString();
    r.tfpath = q.FieldByName(QStringLiteral("tfpath")).AsString();
    r.tftypeid = q.FieldByName(QStringLiteral("tftypeid")).AsString();
    r.typeName = q.FieldByName(QStringLiteral("typename")).AsString();
    r.typeiconc = q.FieldByName(QStringLiteral("typeiconc")).AsInteger();
    r.typeicono = q.FieldByName(QStringLiteral("typeicono")).AsInteger();
    r.tfname = q.FieldByName(QStringLiteral("tfname")).AsString();
    r.tfcomment = q.FieldByName(QStringLiteral("tfcomment")).AsString();
    r.tffilter = q.FieldByName(QStringLiteral("tffilter")).AsString();
    r.tfprotected = q.FieldByName(QStringLiteral("tfprotected")).AsInteger();
    r.tfexpanded = q.FieldByName(QStringLiteral("tfexpanded")).AsInteger();
    return r;
}

} // namespace

QList<TFolderRow> subtreeRows(DbSession &s, int objgr, const QString &root, const QString &condition)
{
    QList<TFolderRow> rows;
    if (!s.DBConnected || !s.Query4)
        return rows;
    TMySQLQuery &q = *s.Query4;
    q.SQL.clear();
    q.SQL << SqlText::sql(u"select tfid, tfpath, tftypeid, typename, typeiconc, typeicono, tfname, tfcomment, tffilter, "
                          u"tfprotected, tfexpanded from task_folders, task_types where tftypeid=typeid and "
                          u"typegroup=1 and tfdeleted=0 and task_folders.objgr=%1 and task_types.objgr=%1%2 and "
                          u"tfpath like %3 order by tfpath",
                          {objgr, SqlText::raw(condition), root + QLatin1Char('%')});
    s.OpenQuery(q);
    while (!q.Eof) {
        rows << folderRow(q);
        q.Next();
    }
    q.Close();
    return rows;
}

QList<int> parentIndexes(const QList<TFolderRow> &subtree)
{
    QList<int> parents;
    parents.reserve(subtree.size());
    QHash<QString, int> shown;
    for (int i = 0; i < subtree.size(); ++i) {
        const QString &p = subtree[i].tfpath;
        int parent = -1;
        for (qsizetype len = (p.size() / 6 - 1) * 6; len >= 6 && parent < 0; len -= 6)
            parent = shown.value(p.left(len), -1);
        parents << parent;
        shown.insert(p, i);
    }
    return parents;
}

TTreeLoad load(DbSession &s, const TUserScope &scope, const QString &condition)
{
    TTreeLoad t;
    if (!s.DBConnected)
        return t;
    // The group's folders with whether the user holds a rights row on each are read in one statement, so that a
    // folder move by another user cannot fall between the two and hand over another folder's subtree. Every live
    // folder counts for the rights, only those of a folder type under the status condition are shown. (One
    // select without a union: a union's result table is one more temporary table on the server per load.) Read
    // without trace, as the rights alone were: when it fails the user sees the search results only.
    const QString sql = SqlText::sql(
        u"select tfid, tfpath, tftypeid, typename, typeiconc, typeicono, tfname, tfcomment, tffilter, tfprotected, "
        u"tfexpanded, exists(select 1 from task_fupermission where task_fupermission.objgr=task_folders.objgr and "
        u"task_fupermission.tfid=task_folders.tfid and grid=%2 and uid=%3 and fudeleted=0) as held, "
        u"ifnull(typegroup=1%4, 0) as shown from task_folders left join task_types on "
        u"task_types.objgr=task_folders.objgr and typeid=tftypeid where task_folders.objgr=%1 and tfdeleted=0 "
        u"order by tfpath",
        {scope.objgr, scope.grid, scope.currentUid, SqlText::raw(condition)});
    std::vector<QStringList> rows;
    if (!QuietQuery::select(s.DBConnection, sql, &rows)) {
        t.roots = treeRoots({});
        for (const QString &root : t.roots)
            t.subtrees << subtreeRows(s, scope.objgr, root, condition);
        return t;
    }
    QStringList permitted;
    QList<TFolderRow> folders;
    for (const QStringList &c : rows) {
        if (c.size() < 13)
            continue;
        if (c[11] == u"1")
            permitted << c[1];
        if (c[12] != u"1")
            continue;
        TFolderRow r;
        r.tfid = c[0];
        r.tfpath = c[1];
        r.tftypeid = c[2];
        r.typeName = c[3];
        r.typeiconc = c[4].toInt();
        r.typeicono = c[5].toInt();
        r.tfname = c[6];
        r.tfcomment = c[7];
        r.tffilter = c[8];
        r.tfprotected = c[9].toInt();
        r.tfexpanded = c[10].toInt();
        folders << r;
    }
    const QStringList top = topMostPaths(permitted);
    t.roots = treeRoots(top);
    // Each folder under one root at most: the roots are top-most, the search-results root stands apart.
    for (qsizetype i = 0; i < t.roots.size(); ++i)
        t.subtrees << QList<TFolderRow>();
    for (const TFolderRow &r : folders)
        for (qsizetype i = 0; i < t.roots.size(); ++i)
            if (r.tfpath.startsWith(t.roots[i])) {
                t.subtrees[i] << r;
                break;
            }
    return t;
}

QList<TFolderRow> queryBuilderRows(DbSession &s, const TUserScope &scope)
{
    QList<TFolderRow> rows;
    for (const QList<TFolderRow> &subtree : load(s, scope, QString()).subtrees)
        for (const TFolderRow &r : subtree)
            if (r.tfpath.left(12) == kFolderRoot)
                rows << r;
    return rows;
}

} // namespace FolderTree
