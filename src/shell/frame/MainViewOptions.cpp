// The user's view options of the module shown, as far as the module switch needs them: the last folder
// and whether the two property panes are open. A user without a row of the group gets the group's defaults.
#include "Mainunit.h"

#include "DbSession.h"
#include "SqlText.h"
#include "Tmysqlqueryunit.h"

namespace {
// The columns of task_settings (the same in task_settings_default) but the key.
QString settingsColumns(DbSession &db)
{
    QStringList cols;
    TMySQLQuery q(db.DBConnection);
    q.SQL << QStringLiteral("show columns from task_settings_default");
    db.OpenQuery(q);
    for (; !q.Eof; q.Next()) {
        const QString c = q.FieldByName(QStringLiteral("field")).AsString();
        if (c != QLatin1String("objgr") && c != QLatin1String("grid") && c != QLatin1String("userid"))
            cols << c;
    }
    return cols.join(QLatin1Char(','));
}
} // namespace

void TFormMain::LoadTskSettings()
{
    const int g = CurrentObjectGR;
    if (g < 0 || g > 4 || !Session || !Session->DBConnected)
        return;
    DbSession &db = *Session;
    const QString key = QStringLiteral("objgr=%1 and grid=%2 and userid=%3")
                            .arg(g)
                            .arg(SqlText::quoted(SettingsGrid), SqlText::quoted(SettingsUserID));
    if (QueryInt(QStringLiteral("select count(*) from task_settings where ") + key) == 0) {
        const QString cols = settingsColumns(db);
        if (!cols.isEmpty())
            ExecSQL(QStringLiteral("insert into task_settings (objgr,grid,userid,%1) select objgr,%2,%3,%1 from "
                                   "task_settings_default where objgr=%4 limit 1")
                        .arg(cols, SqlText::quoted(SettingsGrid), SqlText::quoted(SettingsUserID))
                        .arg(g));
    }
    TMySQLQuery q(db.DBConnection);
    q.SQL << QStringLiteral("select aslastfolder, bTFShowProperties, bTskShowProperties from task_settings where ") + key;
    db.OpenQuery(q);
    if (!q.Eof) {
        const QString last = q.FieldByName(QStringLiteral("aslastfolder")).AsString();
        if (!last.isEmpty())
            LastTFID[size_t(g)] = last;
        const TMySQLQuery::TMySQLField &tf = q.FieldByName(QStringLiteral("btfshowproperties"));
        TFShowProperties = tf.IsNull() || tf.AsInteger() != 0;
        const TMySQLQuery::TMySQLField &tsk = q.FieldByName(QStringLiteral("btskshowproperties"));
        TskShowProperties = tsk.IsNull() || tsk.AsInteger() != 0;
    }
    ApplyPropertyPanes();
}
