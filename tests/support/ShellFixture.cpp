/*
 * Gives each shell test a database of its own without running the schema script every time. The
 * first schemaSession call runs the script into a template database and keeps its name and table
 * list in statics; every call, the first included, then copies those tables into a new database.
 * addFolder and addRights put single rows into such a copy and report failures through gtest.
 */
#include "ShellFixture.h"

#include "SqlText.h"
#include "TestEnv.h"
#include "Tmysqlqueryunit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace ShellFixture {

namespace {
// Runs db.sql: statements end with ";" at the end of a line; comment lines are skipped.
bool runSchema(DbSession &db)
{
    QFile f(QStringLiteral(VANTREL_SOURCE_DIR "/src/db/schema/db.sql"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QString statement;
    bool ok = true;
    for (QString line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Comments and blank lines are skipped only between statements; inside one they are kept,
        // so a text value that spans lines stays whole.
        if (statement.isEmpty() && (line.startsWith(QLatin1String("--")) || line.trimmed().isEmpty()))
            continue;
        // The line break goes back in, since a "--" comment inside a statement would otherwise
        // swallow the lines after it.
        statement += line + QLatin1Char('\n');
        if (line.endsWith(QLatin1Char(';'))) {
            // Exec stands before "&& ok" so that the remaining statements still run after one has
            // failed. chopped(1) takes off the closing semicolon.
            ok = db.Exec(statement.trimmed().chopped(1)) && ok;
            statement.clear();
        }
    }
    return ok;
}
} // namespace

std::unique_ptr<DbSession> schemaSession()
{
    static QString templateDb;
    static QStringList tables;
    // An empty name means that the template is not built yet in this process.
    if (templateDb.isEmpty()) {
        auto t = TestEnv::newSession(&templateDb);
        EXPECT_TRUE(runSchema(*t));
        TMySQLQuery q(t->DBConnection);
        q.OpenSQL(QStringLiteral("show tables"));
        q.Field.Index = 0;
        for (; !q.Eof; q.Next())
            tables << q.Field.AsString();
    }
    auto s = TestEnv::newSession();
    for (const QString &table : tables) {
        // Qualified with the template's name, because the new session works in its own database.
        const QString from = SqlText::identifier(templateDb) + QLatin1Char('.') + SqlText::identifier(table);
        EXPECT_TRUE(s->Exec(QStringLiteral("create table %1 like %2").arg(SqlText::identifier(table), from)));
        // "create table like" copies columns and indexes but no rows. "select *" fits by position,
        // as both tables have the same definition.
        EXPECT_TRUE(s->Exec(QStringLiteral("insert into %1 select * from %2").arg(SqlText::identifier(table), from)));
    }
    return s;
}

void addFolder(DbSession &db, int objgr, const QString &id, const QString &path, const QString &status, int expanded,
               int deleted)
{
    const QString type = db.QueryString(
        QStringLiteral("select typeid from task_types where objgr=%1 and typegroup=1 order by typesortorder").arg(objgr));
    // A failed ASSERT returns from this function only; the calling test goes on unless it checks
    // HasFatalFailure().
    ASSERT_FALSE(type.isEmpty());
    // The level comes from the path's length, six characters a step: "00001.00002." has 12 and
    // gives level 2. The four texts go in with one arg call, so a "%" number in one of them is not
    // filled by the next, but the later arg calls would still replace it.
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into task_folders (objgr,tfid,tfpath,tftypeid,tfname,tfcomment,tffilter,"
                                       "tfprotected,tfexpanded,tflastmodifyed,tfdeleted,tflevel,tfstatusid) values "
                                       "(%1,%2,%3,%4,%5,'-','-',0,%6,'20050101000000',%7,%8,%9)")
                            .arg(objgr)
                            .arg(SqlText::quoted(id), SqlText::quoted(path), SqlText::quoted(type),
                                 SqlText::quoted(QStringLiteral("f ") + path))
                            .arg(expanded)
                            .arg(deleted)
                            .arg(path.size() / 6)
                            .arg(status.isEmpty() ? QStringLiteral("NULL") : SqlText::quoted(status))));
}

void addRights(DbSession &db, int objgr, const QString &tfid, int uid, int bits, int deleted)
{
    // bits is taken apart from the lowest up: 1 is bv, 2 bc, 4 bd, 8 be and 16 bp. So 5 sets bv
    // and bd, and the default 31 sets all five.
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into task_fupermission (objgr,tfid,grid,uid,bv,bc,bd,be,bp,fulastmodifyed,"
                                       "fudeleted) values (%1,%2,0,%3,%4,%5,%6,%7,%8,'20050101000000',%9)")
                            .arg(objgr)
                            .arg(SqlText::quoted(tfid))
                            .arg(uid)
                            .arg(bits & 1 ? 1 : 0)
                            .arg(bits & 2 ? 1 : 0)
                            .arg(bits & 4 ? 1 : 0)
                            .arg(bits & 8 ? 1 : 0)
                            .arg(bits & 16 ? 1 : 0)
                            .arg(deleted)));
}

} // namespace ShellFixture
