/*
 * Keeps one user's view options of an object group in a task_settings row, addressed by group,
 * settings grid and settings user id. ensureUserRow makes that row from the group's defaults, and
 * readPanes and the setters work on it afterwards. The setters are plain updates, so without a row
 * they store nothing; ensureUserRow has to run first for a new user.
 */
#include "ViewOptions.h"

#include "DbSession.h"
#include "SqlText.h"
#include "Tmysqlqueryunit.h"

#include <QStringList>

namespace ViewOptions {

namespace {
// The columns of task_settings (the same in task_settings_default) but the key.
QString settingsColumns(DbSession &db)
{
    // The list is read from the table itself, so a column added to the defaults is copied without
    // a change here, provided task_settings has it too.
    QStringList cols;
    TMySQLQuery q(db.DBConnection);
    q.SQL << QStringLiteral("show columns from task_settings_default");
    db.OpenQuery(q);
    for (; !q.Eof; q.Next()) {
        const QString c = q.FieldByName(QStringLiteral("field")).AsString();
        // ensureUserRow supplies the three key columns itself; listed here as well, they would
        // occur twice in its insert.
        if (c != QLatin1String("objgr") && c != QLatin1String("grid") && c != QLatin1String("userid"))
            cols << SqlText::identifier(c);
    }
    return cols.join(QLatin1Char(','));
}

QString key(const TUserScope &s)
{
    return SqlText::sql(u"objgr=%1 and grid=%2 and userid=%3", {s.objgr, s.settingsGrid, s.settingsUserId});
}

bool setFlag(DbSession &db, const TUserScope &s, const char *column, bool on)
{
    // The column name goes into the statement as raw text, so only fixed names may be passed, as
    // the two callers below do.
    return db.Exec(SqlText::sql(u"update task_settings set %1=%2 where %3",
                                {SqlText::raw(QLatin1String(column)), on ? 1 : 0, SqlText::raw(key(s))}));
}
} // namespace

void ensureUserRow(DbSession &db, const TUserScope &s)
{
    if (db.QueryInt(SqlText::sql(u"select count(*) from task_settings where %1", {SqlText::raw(key(s))})) != 0)
        return;
    const QString cols = settingsColumns(db);
    // The same list %1 names the target and the source columns, so each default lands in its own
    // column. A group without a default row selects nothing and gets no row.
    if (!cols.isEmpty())
        db.ExecSQL(SqlText::sql(u"insert into task_settings (objgr,grid,userid,%1) select objgr,%2,%3,%1 from "
                                u"task_settings_default where objgr=%4 limit 1",
                                {SqlText::raw(cols), s.settingsGrid, s.settingsUserId, s.objgr}));
}

PaneOptions readPanes(DbSession &db, const TUserScope &s)
{
    PaneOptions o;
    TMySQLQuery q(db.DBConnection);
    q.SQL << SqlText::sql(u"select aslastfolder, bTFShowProperties, bTskShowProperties from task_settings where %1",
                          {SqlText::raw(key(s))});
    db.OpenQuery(q);
    // Without a row the caller gets the defaults of PaneOptions: found false and both panes open.
    if (q.Eof)
        return o;
    o.found = true;
    o.lastFolder = q.FieldByName(QStringLiteral("aslastfolder")).AsString();
    const TMySQLQuery::TMySQLField &tf = q.FieldByName(QStringLiteral("btfshowproperties"));
    o.folderProperties = tf.IsNull() || tf.AsInteger() != 0;
    const TMySQLQuery::TMySQLField &tsk = q.FieldByName(QStringLiteral("btskshowproperties"));
    o.objectProperties = tsk.IsNull() || tsk.AsInteger() != 0;
    return o;
}

bool setLastFolder(DbSession &db, const TUserScope &s, const QString &tfid)
{
    return db.Exec(SqlText::sql(u"update task_settings set aslastfolder=%1 where %2", {tfid, SqlText::raw(key(s))}));
}

bool setFolderPropertiesShown(DbSession &db, const TUserScope &s, bool shown)
{
    return setFlag(db, s, "bTFShowProperties", shown);
}

bool setObjectPropertiesShown(DbSession &db, const TUserScope &s, bool shown)
{
    return setFlag(db, s, "bTskShowProperties", shown);
}

} // namespace ViewOptions
