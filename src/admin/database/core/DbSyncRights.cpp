/*
 * Works out which rows a user may write when a sync run is limited to his rights. read loads the
 * folder tree, the objects and the user's rights rows into maps, and mayWrite then answers for one
 * row at a time from those maps, without another query. Rights come from the current database
 * alone; the other copy only tells where folders and objects lie that the current one may lack. A
 * right granted on a folder or object also reaches what lies below it, found through path
 * prefixes. read must have returned true before any question is asked.
 */
#include "DbSyncRights.h"

#include "DbTransfer.h"
#include "PrivateConnection.h"
#include "RowRead.h"
#include "SqlText.h"
#include "UserRights.h"

namespace DbSync {

namespace {

// Bytes of one path level: a parent's path is its child's path less the last six bytes, so each
// ancestor is a prefix.
constexpr int kSegment = 6;
constexpr int kHasRow = 0x100; // a live row, whatever its bits: the folder is shown to him

// The number holds no colon, so the first colon ends the group: 1 with "23" gives "1:23" and 12
// with "3" gives "12:3", never the same key.
QByteArray key(int objgr, const QByteArray &id) { return QByteArray::number(objgr) + ':' + id; }

// Every row of a select of the columns, each cell as it is; a row with a NULL cell is left out.
bool rows(PrivateConnection &c, const QString &columns, const QString &rest, std::vector<QList<QByteArray>> &out)
{
    const QByteArray sql = (QStringLiteral("select ") + columns + QStringLiteral(" from ") + rest).toUtf8();
    out.clear();
    bool ok = false;
    c.call([&] {
        ok = RowRead::each(c.handle(), sql, [&](const RowRead::Row &r) {
            QList<QByteArray> cells;
            for (unsigned i = 0; i < r.columns; ++i) {
                // Goes on to the next row and drops the cells gathered so far, so no shortened row
                // reaches the caller.
                if (r.null(i))
                    return true;
                cells << r.bytes(i).toByteArray();
            }
            out.push_back(cells);
            return true;
        });
    });
    return ok;
}

// Column names match in any letter case. A column the row lacks gives an empty value, which toInt
// turns into 0.
QByteArray value(const QStringList &names, const std::vector<QByteArray> &values, const char *column)
{
    for (int i = 0; i < names.size() && i < int(values.size()); ++i)
        if (names[i].compare(QLatin1String(column), Qt::CaseInsensitive) == 0)
            return values[size_t(i)];
    return QByteArray();
}

} // namespace

QStringList UserLimits::tablesLeftOut()
{
    // Users, rights, catalogs and attribute types (with their launch templates), user links and the default
    // view settings are the administrator's.
    return {QStringLiteral("task_users"),       QStringLiteral("task_tupermission"),
            QStringLiteral("task_fupermission"), QStringLiteral("task_types"),
            QStringLiteral("task_ulink"),        QStringLiteral("task_settings_default")};
}

// The order of the selects matters: folder paths must be known before folder rights, and object
// paths before object rights, as rights are stored by path. On false the maps are only partly
// filled.
bool UserLimits::read(PrivateConnection &current, PrivateConnection &other, int grid, int uid)
{
    m_grid = grid;
    m_uid = uid;
    m_rows.clear();
    m_path.clear();
    m_other.clear();
    m_otherId.clear();
    m_objectFolders.clear();
    m_objectPath.clear();
    m_objectRows.clear();
    // Cached answers belong to the user and trees of the former read.
    m_bits.clear();
    std::vector<QList<QByteArray>> r;
    if (!rows(current, QStringLiteral("objgr,tfid,tfpath"), QStringLiteral("task_folders where tfdeleted=0"), r))
        return false;
    for (const auto &f : r)
        if (f.size() == 3)
            m_path.insert(key(f[0].toInt(), f[1]), f[2]);
    if (!rows(current, QStringLiteral("objgr,tfid,bv,bc,bd,be,bp"),
              SqlText::sql(u"task_fupermission where fudeleted=0 and grid=%1 and uid=%2", {grid, uid}), r))
        return false;
    for (const auto &p : r) {
        if (p.size() != 7)
            continue;
        const QByteArray path = m_path.value(key(p[0].toInt(), p[1]));
        if (path.isEmpty())
            continue; // a row on a removed folder grants nothing
        // Keyed by path and not by id, so that bitsOfPath can find the rows of ancestors by
        // cutting the path. Several rows for one folder add up.
        const QByteArray k = key(p[0].toInt(), path);
        m_rows[k] |= kHasRow | UserRights::rowBits(p[2].toInt(), p[3].toInt(), p[4].toInt(), p[5].toInt(), p[6].toInt());
    }
    if (!rows(other, QStringLiteral("objgr,tfid,tfpath"), QStringLiteral("task_folders"), r))
        return false;
    for (const auto &f : r)
        if (f.size() == 3) {
            m_other.insert(key(f[0].toInt(), f[1]), f[2]);
            // The way back from path to id, which folderBits needs to name the parent after
            // cutting a path.
            m_otherId.insert(key(f[0].toInt(), f[2]), f[1]);
        }
    for (PrivateConnection *c : {&current, &other}) {
        if (!rows(*c, QStringLiteral("objgr,tskid,tfid,tskpath"), QStringLiteral("task_tasks"), r))
            return false;
        for (const auto &t : r)
            if (t.size() == 4) {
                // Folders are gathered from both copies, each once, with rows marked deleted
                // included.
                QList<QByteArray> &folders = m_objectFolders[key(t[0].toInt(), t[1])];
                if (!folders.contains(t[2]))
                    folders << t[2];
                // The folder is part of the key because one object may lie in several folders,
                // with its own path in each.
                if (c == &current)
                    m_objectPath.insert(key(t[0].toInt(), t[2] + '/' + t[1]), t[3]);
            }
    }
    if (!rows(current, QStringLiteral("objgr,tfid,tskid,bv,bc,bd,be,bp"),
              SqlText::sql(u"task_tupermission where tudeleted=0 and grid=%1 and uid=%2", {grid, uid}), r))
        return false;
    for (const auto &p : r) {
        if (p.size() != 8)
            continue;
        const QByteArray path = m_objectPath.value(key(p[0].toInt(), p[1] + '/' + p[2]));
        if (!path.isEmpty())
            m_objectRows[key(p[0].toInt(), p[1] + '/' + path)] |=
                kHasRow | UserRights::rowBits(p[3].toInt(), p[4].toInt(), p[5].toInt(), p[6].toInt(), p[7].toInt());
    }
    return true;
}

// A path of 18 bytes looks up its first 6, 12 and 18 bytes and joins what it finds. Rights only
// add up: a row further down cannot take away what one above grants.
int UserLimits::bitsOfPath(int objgr, const QByteArray &path) const
{
    int bits = 0;
    for (qsizetype len = kSegment; len <= path.size(); len += kSegment)
        bits |= m_rows.value(key(objgr, path.left(len)));
    return bits;
}

int UserLimits::folderBits(int objgr, const QByteArray &tfid) const
{
    const QByteArray k = key(objgr, tfid);
    if (const auto it = m_bits.constFind(k); it != m_bits.cend())
        return *it;
    int bits = 0;
    if (const auto p = m_path.constFind(k); p != m_path.cend()) {
        bits = bitsOfPath(objgr, *p);
    } else if (const auto o = m_other.constFind(k); o != m_other.cend() && o->size() > kSegment) {
        // A folder only the other copy has: placed under its parent there.
        m_bits.insert(k, 0); // no loop through a damaged tree
        // A path of 18 bytes in the other copy is cut to 12, and the id found there is asked
        // again, climbing until a folder has a live path in the current database. A top-level
        // folder has no parent to ask and stays at 0.
        bits = folderBits(objgr, m_otherId.value(key(objgr, o->left(o->size() - kSegment))));
    }
    m_bits.insert(k, bits);
    return bits;
}

int UserLimits::objectBits(int objgr, const QByteArray &tfid, const QByteArray &tskid) const
{
    int bits = folderBits(objgr, tfid);
    // Empty for an object the current database does not hold in this folder; the loop then adds
    // nothing and the folder's rights alone count.
    const QByteArray path = m_objectPath.value(key(objgr, tfid + '/' + tskid));
    for (qsizetype len = kSegment; len <= path.size(); len += kSegment)
        bits |= m_objectRows.value(key(objgr, tfid + '/' + path.left(len)));
    return bits;
}

int UserLimits::objectFolderBits(int objgr, const QByteArray &tskid) const
{
    // Every folder that holds the object in either copy: the rights common to all of them.
    const QList<QByteArray> folders = m_objectFolders.value(key(objgr, tskid));
    if (folders.isEmpty())
        return 0;
    // All bits set is the neutral start for the and below, so an object in no folder must have
    // returned 0 before this. With edit and create in one folder and edit alone in another, edit
    // remains.
    int bits = ~0;
    for (const QByteArray &tfid : folders)
        bits &= objectBits(objgr, tfid, tskid);
    return bits;
}

// True unless the id is exactly 20 digits and no folder other than tfid holds it in either copy.
bool UserLimits::foreignObjectId(int objgr, const QByteArray &tfid, const QByteArray &tskid) const
{
    if (tskid.size() != 20)
        return true;
    for (char c : tskid)
        if (c < '0' || c > '9')
            return true;
    for (const QByteArray &f : m_objectFolders.value(key(objgr, tskid)))
        if (f != tfid)
            return true;
    return false;
}

// parentTfid counts only for a new folder, whose rights are those of its parent; a new object is
// judged by the folder in its own row.
bool UserLimits::mayWrite(const QString &table, const QStringList &names, const std::vector<QByteArray> &values,
                          bool isNew, const QByteArray &parentTfid) const
{
    auto v = [&](const char *column) { return value(names, values, column); };
    const int objgr = v("objgr").toInt();
    auto has = [](int bits, int need) { return (bits & need) == need; };
    // An edit needs the edit right, and the delete right too when the row comes marked deleted.
    auto changeNeeds = [&](const char *deleted) {
        // A row with a deleted mark of 1 needs both bits, one with 0 the edit bit alone.
        return UserRights::Edit | (v(deleted).toInt() != 0 ? UserRights::Delete : 0);
    };
    if (table == QLatin1String("task_folders"))
        return isNew ? has(folderBits(objgr, parentTfid), UserRights::Create)
                     : has(folderBits(objgr, v("tfid")), changeNeeds("tfdeleted"));
    if (table == QLatin1String("task_tasks"))
        return isNew ? has(folderBits(objgr, v("tfid")), UserRights::Create)
                     : has(objectBits(objgr, v("tfid"), v("tskid")), changeNeeds("tskdeleted"));
    // A link needs the edit right on the object, while its target folder need only be shown to the
    // user.
    if (table == QLatin1String("task_plink"))
        return has(objectBits(objgr, v("tfid"), v("tskid")), UserRights::Edit) &&
               has(folderBits(v("pobjgr").toInt(), v("ptfid")), kHasRow);
    // These rows are judged by the object id alone, so the right must hold in every folder with
    // that object.
    if (table == QLatin1String("task_notes") || table == QLatin1String("task_attributes"))
        return has(objectFolderBits(objgr, v("tskid")), UserRights::Edit);
    // The alarm must be the user's own; on the object any live rights row will do, without the
    // edit right.
    if (table == QLatin1String("task_alarms"))
        return v("grid").toInt() == m_grid && v("uid").toInt() == m_uid &&
               has(objectFolderBits(objgr, v("tskid")), kHasRow);
    // A table not named above is refused, so a new table stays unwritten until it gets its own
    // rule here.
    return false;
}

} // namespace DbSync
