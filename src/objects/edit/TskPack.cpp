#include "TskPack.h"

#include "DbSession.h"
#include "SqlText.h"
#include "TableCheck.h"
#include "TreeEdit.h"
#include "TskRows.h"

namespace TskPack {

using SqlText::sql;

int removeFlagged(DbSession &db, const std::function<void()> &step)
{
    int failed = 0;
    auto run = [&](const QString &statement) {
        if (!db.Exec(statement))
            ++failed;
    };
    for (int g = 0; g < 5; ++g) {
        // The flagged ids are read once and go into each statement as constants: a sub-select there runs once
        // per row of the table written, which cost tens of seconds at 100,000 objects.
        const TreeEdit::Rows::Table flagged = TreeEdit::Rows::select(
            db, sql(u"select tskid from task_tasks where objgr=%1 and tskdeleted=1", {g}), true);
        QStringList ids;
        for (const QStringList &row : flagged.rows)
            ids << row.value(0);
        const QStringList lists = TreeEdit::inLists(ids, TreeEdit::Rows::statementBudget(db));
        if (!flagged.ok)
            ++failed;
        for (const char16_t *pattern :
             {u"delete from task_notes where objgr=%1 and tskid in (%2)",
              u"update task_attributes set attrdeleted=1 where objgr=%1 and attrdeleted=0 and tskid in (%2)",
              u"update task_tupermission set tudeleted=1 where objgr=%1 and tudeleted=0 and tskid in (%2)",
              u"update task_ulink set uldeleted=1 where objgr=%1 and uldeleted=0 and tskid in (%2)",
              u"update task_plink set pldeleted=1 where objgr=%1 and pldeleted=0 and tskid in (%2)",
              u"update task_plink set pldeleted=1 where pobjgr=%1 and pldeleted=0 and ptskid in (%2)",
              u"update task_alarms set tadeleted=1 where objgr=%1 and tadeleted=0 and tskid in (%2)"}) {
            for (const QString &list : lists)
                run(sql(pattern, {g, SqlText::raw(list)}));
            if (step)
                step();
        }
        if (step)
            step();
    }
    for (int g = 0; g < 5; ++g) {
        run(sql(u"update task_fupermission set fudeleted=1 where objgr=%1 and fudeleted=0 and tfid in "
                u"(select tfid from task_folders where objgr=%1 and tfdeleted=1)",
                {g}));
        if (step)
            step();
    }
    return failed;
}

bool rebuildTable(DbSession &db, const Table &t)
{
    using SqlText::raw;
    const QString name = QLatin1String(t.name);
    const QString fresh = name + QLatin1String(TableCheck::kNewSuffix);
    const QString old = name + QLatin1String(TableCheck::kOldSuffix);
    // What an earlier rebuild cut short left behind goes first; the table itself is whole either way.
    if (!db.Exec(sql(u"DROP TABLE IF EXISTS %1, %2", {raw(fresh), raw(old)})))
        return false;
    if (!db.Exec(sql(u"CREATE TABLE %1 LIKE %2", {raw(fresh), raw(name)})))
        return false;
    // The rows that stay, and the new table written out before it takes the old one's name.
    if (!db.Exec(sql(u"INSERT INTO %1 SELECT * FROM %2 WHERE NOT (%3 <=> 1)",
                     {raw(fresh), raw(name), raw(QLatin1String(t.deletedColumn))})) ||
        !db.Exec(sql(u"FLUSH TABLES %1", {raw(fresh)}))) {
        db.Exec(sql(u"DROP TABLE IF EXISTS %1", {raw(fresh)}));
        return false;
    }
    if (!db.Exec(sql(u"RENAME TABLE %1 TO %2, %3 TO %1", {raw(name), raw(old), raw(fresh)}))) {
        db.Exec(sql(u"DROP TABLE IF EXISTS %1", {raw(fresh)}));
        return false;
    }
    return db.Exec(sql(u"DROP TABLE %1", {raw(old)}));
}

} // namespace TskPack
