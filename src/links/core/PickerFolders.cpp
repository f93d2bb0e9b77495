/*
 * Builds a picker's folder tree and the matching search condition from the folders a user holds
 * permission rows on. Paths consist of six-character levels, so ancestry is a matter of prefixes.
 * load() reads the permitted paths, lets permitted() reduce them to the top-most ones, then cuts
 * each subtree out of one sorted list of live folders. Both statements must keep their order by
 * path, since the reduction and the cutting depend on it.
 */
#include "PickerFolders.h"

#include "DbSession.h"
#include "SqlText.h"
#include "Tmysqlqueryunit.h"

#include <QSet>
#include <algorithm>

namespace PickerFolders {

using SqlText::sql;

namespace {
// A strict ancestor of path among the top paths found so far.
bool underTopPath(const QString &path, const QSet<QString> &tops)
{
    // For a path of 18 characters the prefixes of 6 and 12 are tested, never the path itself.
    for (qsizetype n = 6; n < path.size(); n += 6)
        if (tops.contains(path.left(n)))
            return true;
    return false;
}

bool shownFolder(const QString &path) { return path.startsWith(kOrdinaryTop) || path.startsWith(kSearchResults); }
} // namespace

TPermitted permitted(const QStringList &paths)
{
    TPermitted out;
    QSet<QString> tops;
    for (const QString &path : paths) {
        // Ancestors sort before their descendants, so one pass is enough: after 00001.00002. a
        // following 00001.00002.00005. is dropped. An empty path would be a prefix of every folder
        // in load().
        if (path.isEmpty() || tops.contains(path) || underTopPath(path, tops))
            continue;
        tops.insert(path);
        out.topPaths << path;
        // Every term starts with " or ", so the text can only follow another term. Search-results
        // folders are shown in the tree but add no term.
        if (path.startsWith(kOrdinaryTop) || path == kGroupTop)
            out.permittedPathsSQL += QStringLiteral(" or tsktfpath like '") + SqlText::escape(path) + QStringLiteral("%'");
    }
    if (!tops.contains(kGroupTop) && !tops.contains(kSearchResults))
        out.topPaths << kSearchResults;
    return out;
}

QString permittedStatement(int pobjgr, int grid, int uid)
{
    return sql(u"select tfpath from task_folders tf, task_fupermission fu where tfdeleted=0 and fudeleted=0 and "
               u"tf.objgr=%1 and fu.objgr=%1 and tf.tfid=fu.tfid and grid=%2 and uid=%3 order by tfpath",
               {pobjgr, grid, uid});
}

QString foldersStatement(int pobjgr)
{
    return sql(u"select tfid, tfpath, tftypeid, typename, typeiconc, typeicono, tfname, tfexpanded from task_folders, "
               u"task_types where tftypeid=typeid and typegroup=1 and tfdeleted=0 and task_folders.objgr=%1 and "
               u"task_types.objgr=%1 order by tfpath",
               {pobjgr});
}

namespace {
QStringList permittedPaths(DbSession &db, int pobjgr, int grid, int uid)
{
    QStringList paths;
    TMySQLQuery q(db.DBConnection);
    q.SQL << permittedStatement(pobjgr, grid, uid);
    db.OpenQuery(q);
    for (; !q.Eof; q.Next())
        paths << q.FieldByName(QStringLiteral("tfpath")).AsString();
    return paths;
}
} // namespace

QString permittedPathsNow(DbSession &db, int pobjgr, int grid, int uid)
{
    return permitted(permittedPaths(db, pobjgr, grid, uid)).permittedPathsSQL;
}

QString permittedFolderCondition(const QString &alias, int grid, int uid)
{
    // Using exists keeps a list row single even when several permitted folders lie above it. The
    // last two tests admit the same folders as permitted() does for its condition. The alias goes
    // in through raw(), so it must be a table alias set by the code, not entered text.
    return sql(u"exists(select 1 from task_folders pa join task_fupermission pu on pu.objgr=pa.objgr and "
               u"pu.tfid=pa.tfid and pu.fudeleted=0 and pu.grid=%1 and pu.uid=%2 where pa.objgr=%3.objgr and "
               u"pa.tfdeleted=0 and %3.tfpath like concat(pa.tfpath, '%') and (pa.tfpath like %4 or pa.tfpath=%5))",
               {grid, uid, SqlText::raw(alias), kOrdinaryTop + u'%', kGroupTop});
}

TTree load(DbSession &db, int pobjgr, int grid, int uid)
{
    TTree tree;
    const QStringList paths = permittedPaths(db, pobjgr, grid, uid);
    const TPermitted p = permitted(paths);
    tree.permittedPathsSQL = p.permittedPathsSQL;

    // Every live folder of the group once, by path; each top path takes its run of rows.
    TMySQLQuery q(db.DBConnection);
    q.SQL << foldersStatement(pobjgr);
    db.OpenQuery(q);
    std::vector<TNode> rows;
    for (; !q.Eof; q.Next()) {
        TNode n;
        n.tfid = q.FieldByName(QStringLiteral("tfid")).AsString();
        n.path = q.FieldByName(QStringLiteral("tfpath")).AsString();
        n.name = q.FieldByName(QStringLiteral("tfname")).AsString();
        n.image = q.FieldByName(QStringLiteral("typeiconc")).AsInteger();
        n.selectedImage = q.FieldByName(QStringLiteral("typeicono")).AsInteger();
        n.expanded = q.FieldByName(QStringLiteral("tfexpanded")).AsInteger() == 1;
        rows.push_back(std::move(n));
    }
    q.Close();

    for (const QString &top : p.topPaths) {
        // The rows are sorted by path, so a subtree is one unbroken run: it starts at the first
        // path not less than top and ends at the first that lacks the prefix.
        auto it = std::lower_bound(rows.begin(), rows.end(), top,
                                   [](const TNode &n, const QString &path) { return n.path < path; });
        // The last node added at each level in this subtree.
        std::vector<int> lastAt(64, -1);
        for (; it != rows.end() && it->path.startsWith(top); ++it) {
            if (!shownFolder(it->path) || it->path.size() % 6 != 0)
                continue;
            const int level = int(it->path.size() / 6);
            if (level >= int(lastAt.size()))
                continue;
            TNode n = *it;
            // A path of 12 characters is level 2; level 1 is never shown, so such a folder is a
            // top node. One of 18 characters looks at the last level 2 node, and the prefix test
            // rejects that node if it belongs to another branch.
            const int up = level >= 2 ? lastAt[size_t(level - 1)] : -1;
            // Only a folder above it is its parent: one whose parent folder is not listed becomes a top node.
            n.parent = up >= 0 && n.path.startsWith(tree.nodes[size_t(up)].path) ? up : -1;
            tree.nodes.push_back(std::move(n));
            // The index refers to tree.nodes and not to rows, because skipped rows make the two
            // differ.
            lastAt[size_t(level)] = int(tree.nodes.size()) - 1;
            // Deeper entries belong to the branch just left, so they are cleared before the next
            // folder can take one as its parent.
            std::fill(lastAt.begin() + level + 1, lastAt.end(), -1);
        }
    }
    return tree;
}

} // namespace PickerFolders
