#include "ObjectDependents.h"

#include "SqlText.h"

using SqlText::raw;
using SqlText::sql;

namespace ObjectDependents {

namespace {
struct Dependent {
    const char *table, *flag, *stamp, *group, *object, *folder; // folder: empty where it is not part of the key
};
// Links go in both directions, one statement each, because a locked table may appear only once in a statement.
constexpr Dependent kDependents[] = {
    {"task_attributes", "attrdeleted", "attrlastmodifyed", "objgr", "tskid", ""},
    {"task_tupermission", "tudeleted", "tulastmodifyed", "objgr", "tskid", "tfid"},
    {"task_ulink", "uldeleted", "ullastmodifyed", "objgr", "tskid", ""},
    {"task_plink", "pldeleted", "pllastmodifyed", "objgr", "tskid", "tfid"},
    {"task_plink", "pldeleted", "pllastmodifyed", "pobjgr", "ptskid", "ptfid"},
    {"task_alarms", "tadeleted", "talastmodifyed", "objgr", "tskid", ""},
};
QString name(const char *n) { return QLatin1String(n); }
} // namespace

QStringList tables()
{
    QStringList out;
    for (const Dependent &d : kDependents)
        if (!out.contains(name(d.table)))
            out << name(d.table);
    return out;
}

QStringList flagStatements(int objgr, const QString &objectSet, const QString &folder, const QString &stamp)
{
    QStringList out;
    for (const Dependent &d : kDependents) {
        const QString inFolder =
            !folder.isEmpty() && *d.folder ? sql(u" and %1=%2", {raw(name(d.folder)), folder}) : QString();
        out << sql(u"update %1 set %2=1, %3=%4 where %5=%6%7 and %2=0 and %8 in %9",
                   {raw(name(d.table)), raw(name(d.flag)), raw(name(d.stamp)), stamp, raw(name(d.group)), objgr,
                    raw(inFolder), raw(name(d.object)), raw(objectSet)});
    }
    return out;
}

} // namespace ObjectDependents
