#include "TskPack.h"

#include "DbSession.h"
#include "SqlText.h"

namespace TskPack {

using SqlText::sql;

int removeFlagged(DbSession &db, const std::function<void()> &step)
{
    int failed = 0;
    auto run = [&](const QString &statement) {
        if (!db.Exec(statement))
            ++failed;
        if (step)
            step();
    };
    for (int g = 0; g < 5; ++g) {
        const int flagged = db.QueryInt(sql(u"select count(*) from task_tasks where objgr=%1 and tskdeleted=1", {g}));
        if (flagged > 0) {
            const QString ids = sql(u"(select tskid from task_tasks where objgr=%1 and tskdeleted=1)", {g});
            run(sql(u"delete from task_notes where objgr=%1 and tskid in %2", {g, SqlText::raw(ids)}));
            run(sql(u"update task_attributes set attrdeleted=1 where objgr=%1 and attrdeleted=0 and tskid in %2",
                    {g, SqlText::raw(ids)}));
            run(sql(u"update task_tupermission set tudeleted=1 where objgr=%1 and tudeleted=0 and tskid in %2",
                    {g, SqlText::raw(ids)}));
            run(sql(u"update task_ulink set uldeleted=1 where objgr=%1 and uldeleted=0 and tskid in %2",
                    {g, SqlText::raw(ids)}));
            run(sql(u"update task_plink set pldeleted=1 where objgr=%1 and pldeleted=0 and tskid in %2",
                    {g, SqlText::raw(ids)}));
            run(sql(u"update task_plink set pldeleted=1 where pobjgr=%1 and pldeleted=0 and ptskid in %2",
                    {g, SqlText::raw(ids)}));
            run(sql(u"update task_alarms set tadeleted=1 where objgr=%1 and tadeleted=0 and tskid in %2",
                    {g, SqlText::raw(ids)}));
        } else if (step) {
            for (int i = 0; i < 7; ++i)
                step();
        }
        if (step)
            step();
    }
    for (int g = 0; g < 5; ++g)
        run(sql(u"update task_fupermission set fudeleted=1 where objgr=%1 and fudeleted=0 and tfid in "
                u"(select tfid from task_folders where objgr=%1 and tfdeleted=1)",
                {g}));
    for (const Table &t : kTables)
        run(sql(u"delete from %1 where %2=1",
                {SqlText::raw(QLatin1String(t.name)), SqlText::raw(QLatin1String(t.deletedColumn))}));
    return failed;
}

bool optimizeTable(DbSession &db, const Table &t)
{
    return db.Exec(sql(u"OPTIMIZE TABLE %1", {SqlText::raw(QLatin1String(t.name))}));
}

} // namespace TskPack
