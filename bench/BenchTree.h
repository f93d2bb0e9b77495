/*
 * Builds SQL for trees in which an object's position is a path of six-character segments. A bench
 * calls freshDatabase first, since object rows refer to the folder it inserts, then passes
 * subtree's tuples with kObjects as the head to insertAll.
 */
#pragma once
// The objects of the tree benches: one folder of a fresh database, rows of task_tasks built in one pass, a
// subtree of n objects with ten children a parent.
#include "BenchSchema.h"
#include "SqlText.h"
#include "Tmysqlqueryunit.h"

#include <QStringList>
#include <cstring>

namespace BenchTree {

const QString kF = "00001.00002.00001.";
const QString kFolder = "BF000000000000000001";

inline QString seg(int n) { return QString("%1.").arg(n, 5, 10, QChar('0')); }
// The number is padded so that tag and digits fill 20 characters.
inline QString id(const char *tag, int n) { return QString("%1%2").arg(tag).arg(n, 20 - int(strlen(tag)), 10, QChar('0')); }

inline void insertAll(DbSession &db, const QString &head, const QStringList &rows)
{
    for (int i = 0; i < rows.size(); i += 1000)
        db.ExecSQL(head + rows.mid(i, 1000).join(','));
}

inline bool freshDatabase(DbSession &s, const char *name)
{
    {
        // The inner block drops this connection before the session opens the new database.
        TMySQLDB db(QString(), "root", QString(), QString());
        db.ConnectServer();
        db.ExecSQL(QString("DROP DATABASE IF EXISTS %1").arg(name));
        db.ExecSQL(QString("CREATE DATABASE %1").arg(name));
    }
    s.DBUser = "root";
    s.DBName = name;
    if (!s.Open() || !BenchSchema::load(s))
        return false;
    s.ExecSQL(SqlText::sql(u"insert into task_folders (objgr,tfid,tfpath,tflevel,tfdeleted) values (0,%1,%2,3,0)",
                           {kFolder, kF}));
    return true;
}

inline QString object(const QString &tskid, const QString &path)
{
    // Six characters a level: "00001.00002." gives level 2 and parent path ".00001.", a top path
    // "00001." gives level 1 and ".".
    return SqlText::sql(u"(0,%1,%2,%3,%4,'o',%5,%6,0,'20050101000000')",
                        {kFolder, tskid, path, kF, int(path.size()) / 6, QString("." + path.left(path.size() - 6))});
}
const QString kObjects = "insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tskname,tsklevel,tskrootpath,"
                         "tskdeleted,tsklastmodifyed) values ";

// The subtree at top: n objects, ten children a parent.
inline QStringList subtree(const QString &top, int n, const char *tag, QStringList *ids)
{
    QStringList rows;
    QStringList paths{top};
    for (int i = 0; i < n; ++i) {
        // A copy, because the appends below can reallocate paths.
        const QString p = paths[i];
        const QString tskid = id(tag, i + 1);
        rows << object(tskid, p);
        *ids << tskid;
        // Breadth first: with n = 25 the top and its first child get ten children each, the second
        // child four.
        for (int c = 1; c <= 10 && paths.size() < n; ++c)
            paths << p + seg(c);
    }
    return rows;
}

} // namespace BenchTree
