#include "ViewOptions.h"

#include "DateText.h"
#include "DbSession.h"
#include "SqlText.h"
#include "SqlValue.h"
#include "Tmysqlqueryunit.h"

using SqlText::raw;
using SqlText::sql;

#include <QStringList>

namespace ViewOptions {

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
    return db.Exec(SqlText::sql(u"update task_settings set %1=%2 where %3",
                                {SqlText::raw(QLatin1String(column)), on ? 1 : 0, SqlText::raw(key(s))}));
}
} // namespace

void ensureUserRow(DbSession &db, const TUserScope &s)
{
    if (db.QueryInt(SqlText::sql(u"select count(*) from task_settings where %1", {SqlText::raw(key(s))})) != 0)
        return;
    const QString cols = settingsColumns(db);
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

const THistoryColumns kHistoryColumns[5] = {
    {"bTskTasksHistorySt", "bTTHTskTreeWorkPeriodUsed", "dtTTHTskWorkPeriodBegin", "dtTTHTskWorkPeriodEnd"},
    {"bTskContactsHistorySt", "bTCHTskTreeWorkPeriodUsed", "dtTCHTskWorkPeriodBegin", "dtTCHTskWorkPeriodEnd"},
    {"bTskResourcesHistorySt", "bTRHTskTreeWorkPeriodUsed", "dtTRHTskWorkPeriodBegin", "dtTRHTskWorkPeriodEnd"},
    {"bTskPerformersHistorySt", "bTPHTskTreeWorkPeriodUsed", "dtTPHTskWorkPeriodBegin", "dtTPHTskWorkPeriodEnd"},
    {"bTskMailsHistorySt", "bTMHTskTreeWorkPeriodUsed", "dtTMHTskWorkPeriodBegin", "dtTMHTskWorkPeriodEnd"},
};

namespace {

QString where(const TKey &k)
{
    return sql(u" where objgr=%1 and grid=%2 and userid=%3", {k.objgr, k.grid, k.userid});
}

// The columns the row is kept in, less the key.
QString copyColumns(DbSession &db)
{
    QStringList cols;
    TMySQLQuery q(db.DBConnection);
    q.SQL << QStringLiteral("show columns from task_settings_default");
    db.OpenQuery(q);
    for (; !q.Eof; q.Next()) {
        const QString c = q.FieldByName(QStringLiteral("field")).AsString();
        if (c.compare(QLatin1String("objgr"), Qt::CaseInsensitive) != 0 &&
            c.compare(QLatin1String("grid"), Qt::CaseInsensitive) != 0 &&
            c.compare(QLatin1String("userid"), Qt::CaseInsensitive) != 0 && SqlText::isIdentifier(c))
            cols << SqlText::identifier(c);
    }
    return cols.join(QLatin1Char(','));
}

} // namespace

QDate dateOf(const QByteArray &t, bool isNull)
{
    if (isNull || t.size() != 10 || t == "0000-00-00")
        return QDate();
    return QDate(SqlValue::leadingInt32(t.left(4)), SqlValue::leadingInt32(t.mid(5, 2)), SqlValue::leadingInt32(t.mid(8, 2)));
}

bool read(DbSession &db, const TKey &key, TRow &row)
{
    if (!db.DBConnected)
        return false;
    TMySQLQuery q(db.DBConnection);
    q.SQL << QStringLiteral("select * from task_settings") + where(key);
    db.OpenQuery(q);
    if (q.Eof)
        return false;
    auto field = [&q](const QString &name) -> TMySQLQuery::TMySQLField & { return q.FieldByName(name); };
    auto integer = [&](const QString &name) { return SqlValue::leadingInt32(field(name).AsBytes()); };
    auto date = [&](const QString &name) {
        TMySQLQuery::TMySQLField &f = field(name);
        return dateOf(f.AsBytes(), f.IsNull());
    };
    row.lastFolder = field(QStringLiteral("aslastfolder")).AsString();
    row.showSubfolders = integer(QStringLiteral("bTskTreeShowSubfoldersTask"));
    for (int i = 0; i < 7; ++i)
        row.showStatus[size_t(i)] = integer(QStringLiteral("bTskTreeShowStatus") + QString::number(i));
    row.workPeriod = integer(QStringLiteral("bTskTreeWorkPeriodUsed"));
    row.periodBegin = date(QStringLiteral("dtTskWorkPeriodBegin"));
    row.periodEnd = date(QStringLiteral("dtTskWorkPeriodEnd"));
    row.tfShowProperties = integer(QStringLiteral("bTFShowProperties"));
    row.tskShowProperties = integer(QStringLiteral("bTskShowProperties"));
    for (int i = 0; i < 10; ++i)
        row.defaultTypes[size_t(i)] = field(QStringLiteral("astype") + QString::number(i)).AsString();
    for (int h = 0; h < 5; ++h) {
        const THistoryColumns &c = kHistoryColumns[h];
        THistory &f = row.history[size_t(h)];
        for (int i = 0; i < 5; ++i)
            f.status[size_t(i)] = integer(QLatin1String(c.status) + QString::number(i));
        f.mode = integer(QLatin1String(c.mode));
        f.begin = date(QLatin1String(c.begin));
        f.end = date(QLatin1String(c.end));
    }
    return true;
}

bool ensure(DbSession &db, const TKey &key)
{
    if (!db.DBConnected)
        return false;
    const QString w = where(key);
    if (db.QueryInt(QStringLiteral("select count(*) from task_settings") + w) > 0)
        return true;
    const QString cols = copyColumns(db);
    if (cols.isEmpty())
        return false;
    db.ExecSQL(sql(u"insert into task_settings (objgr,grid,userid,%1) select objgr,%2,%3,%1 from "
                   u"task_settings_default where objgr=%4 limit 1",
                   {raw(cols), key.grid, key.userid, key.objgr}));
    return db.QueryInt(QStringLiteral("select count(*) from task_settings") + w) > 0;
}

QString updateSql(const TKey &key, const QString &column, int value)
{
    if (!SqlText::isIdentifier(column))
        return QString();
    return sql(u"update task_settings set %1=%2", {raw(column), value}) + where(key);
}

QString updateSql(const TKey &key, const QString &column, const QDate &value)
{
    if (!SqlText::isIdentifier(column))
        return QString();
    return sql(u"update task_settings set %1=%2", {raw(column), DateToSQLText(value)}) +
           where(key);
}

QString updateTextSql(const TKey &key, const QString &column, const QString &value)
{
    if (!SqlText::isIdentifier(column))
        return QString();
    return sql(u"update task_settings set %1=%2", {raw(column), value}) + where(key);
}

} // namespace ViewOptions
