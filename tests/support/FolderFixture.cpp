/*
 * Prepares databases with the program's schema for tests and checks the folder tree stored in
 * them. A test takes a session from newSchemaSession, adds folders and then objects, runs the code
 * under test and asks the query functions what became of the paths. An object copies its path from
 * its folder's row, so the folder has to be added first. The functions that look for misplaced
 * objects and duplicate paths return the offending rows, so an empty list means that the tree is
 * consistent.
 */
#include "FolderFixture.h"

#include "SqlText.h"
#include "TestEnv.h"
#include "Tmysqlqueryunit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace FolderFixture {

namespace {
// The source folder is compiled in, so the test program needs the source tree at that place when
// it runs.
QString schemaFile()
{
    return QStringLiteral(VANTREL_SOURCE_DIR "/src/db/schema/db.sql");
}

// Collects the first column of the result as text. The field index is set once and stays valid, as
// Field reads from whichever row Next has reached.
QStringList column(DbSession &db, const QString &sql)
{
    TMySQLQuery q(db.DBConnection);
    q.SQL << sql;
    db.OpenQuery(q);
    QStringList out;
    q.Field.Index = 0;
    for (; !q.Eof; q.Next())
        out << q.Field.AsString();
    return out;
}
} // namespace

bool settle(DbSession &db) { return db.Exec(QStringLiteral("FLUSH TABLES")); }

// Splits the file by lines: a statement ends at a line whose last visible character is a
// semicolon. The schema must therefore close each statement at a line's end and let no other line
// end that way. Text after the last such line is not run.
bool loadSchema(DbSession &db)
{
    QFile f(schemaFile());
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    QString statement;
    bool ok = true;
    for (const QString &line : lines) {
        // Comments and blank lines are dropped only between statements; within one they are passed
        // on with it.
        if (statement.isEmpty() && (line.startsWith(QLatin1String("--")) || line.trimmed().isEmpty()))
            continue;
        statement += line + QLatin1Char('\n');
        if (line.trimmed().endsWith(QLatin1Char(';'))) {
            // Exec stands before \"&& ok\", so the statements after a failed one still run while
            // the result stays false.
            ok = db.Exec(statement.trimmed().chopped(1)) && ok;
            statement.clear();
        }
    }
    return ok;
}

std::unique_ptr<DbSession> newSchemaSession()
{
    // The schema is run once into a template database; every test copies its tables.
    static QString templateDb;
    static QStringList tables;
    // An empty name marks the first call in this process. Later calls read the template's tables
    // by name, so that database has to outlast the session t that filled it.
    if (templateDb.isEmpty()) {
        auto t = TestEnv::newSession(&templateDb);
        EXPECT_TRUE(loadSchema(*t));
        tables = column(*t, QStringLiteral("show tables"));
    }
    auto s = TestEnv::newSession();
    for (const QString &table : tables) {
        const QString from = SqlText::identifier(templateDb) + QLatin1Char('.') + SqlText::identifier(table);
        // \"like\" copies columns and indexes but no rows, so the rows that the schema itself
        // inserts need the second statement.
        EXPECT_TRUE(s->Exec(QStringLiteral("create table %1 like %2").arg(SqlText::identifier(table), from)));
        EXPECT_TRUE(s->Exec(QStringLiteral("insert into %1 select * from %2").arg(SqlText::identifier(table), from)));
    }
    return s;
}

QString addFolder(DbSession &db, int objgr, const QString &path, int deleted, const QString &id)
{
    QString tfid = id;
    static int counter = 0;
    // Gives \"F\" and 19 digits, 20 characters in all, such as F0000000000000000001. The counter
    // runs on across tests, so generated ids do not repeat within a process.
    if (tfid.isEmpty())
        tfid = QStringLiteral("F%1").arg(++counter, 19, 10, QLatin1Char('0'));
    // A path step takes six characters, so the level follows from the length: \"00001.00002.\" has
    // 12 and gives level 2.
    EXPECT_TRUE(db.Exec(QStringLiteral("insert into task_folders (objgr,tfid,tfpath,tftypeid,tfname,tfcomment,tffilter,"
                                       "tfprotected,tfexpanded,tflastmodifyed,tfdeleted,tflevel,tfstatusid) values "
                                       "(%1,%2,%3,'20051101000100000001',%4,'-','-',0,0,'20050101000000',%5,%6,'')")
                            .arg(objgr)
                            .arg(SqlText::quoted(tfid), SqlText::quoted(path), SqlText::quoted(QStringLiteral("f ") + path))
                            .arg(deleted)
                            .arg(path.size() / 6)));
    return tfid;
}

QString addObject(DbSession &db, int objgr, const QString &tfid, const QString &tskpath, int deleted)
{
    static int counter = 0;
    const QString tskid = QStringLiteral("T%1").arg(++counter, 19, 10, QLatin1Char('0'));
    // The row is selected from the folder's own row. If that folder does not exist, the statement
    // succeeds without inserting anything and the id is returned all the same. The root path is a
    // dot and the path without its last step: \"00001.00002.\" gives \".00001.\", and \"00001.\"
    // gives \".\".
    EXPECT_TRUE(db.Exec(QStringLiteral("insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tskname,tsklevel,"
                                       "tskrootpath,tskdeleted,tskexpanded,tsklastmodifyed) select %1,%2,%3,%4,tfpath,'o',%5,%6,%7,0,"
                                       "'20050101000000' from task_folders where objgr=%1 and tfid=%2")
                            .arg(objgr)
                            .arg(SqlText::quoted(tfid), SqlText::quoted(tskid), SqlText::quoted(tskpath))
                            .arg(tskpath.size() / 6)
                            .arg(SqlText::quoted(QLatin1Char('.') + tskpath.left(tskpath.size() - 6)))
                            .arg(deleted)));
    return tskid;
}

QMap<QString, QString> folderPaths(DbSession &db, int objgr)
{
    QMap<QString, QString> out;
    TMySQLQuery q(db.DBConnection);
    // Folders marked as deleted are included, as tfdeleted is not part of the condition.
    q.SQL << QStringLiteral("select tfid, tfpath from task_folders where objgr=%1").arg(objgr);
    db.OpenQuery(q);
    for (; !q.Eof; q.Next())
        out[q.FieldByName(QStringLiteral("tfid")).AsString()] = q.FieldByName(QStringLiteral("tfpath")).AsString();
    return out;
}

QStringList misplacedObjects(DbSession &db, int objgr)
{
    // The left join keeps objects whose folder is missing; they are listed with \"-\" in place of
    // the folder's path.
    return column(db, QStringLiteral("select concat(tskid, ': ', tsktfpath, ' != ', ifnull(tfpath, '-')) from task_tasks "
                                     "left join task_folders on task_folders.objgr=task_tasks.objgr and "
                                     "task_folders.tfid=task_tasks.tfid where task_tasks.objgr=%1 and "
                                     "(tfpath is null or tsktfpath<>tfpath)")
                          .arg(objgr));
}

int parkedRows(DbSession &db, int objgr)
{
    // The pattern matches the folder 00002. itself and all that lies below it. Folders and objects
    // are added up, so one folder with two objects there counts as 3.
    return db.QueryInt(QStringLiteral("select count(*) from task_folders where objgr=%1 and tfpath like '00002.%'").arg(objgr)) +
           db.QueryInt(QStringLiteral("select count(*) from task_tasks where objgr=%1 and tsktfpath like '00002.%'").arg(objgr));
}

QStringList duplicatePaths(DbSession &db, int objgr)
{
    return column(db, QStringLiteral("select tfpath from task_folders where objgr=%1 group by tfpath having count(*)>1")
                          .arg(objgr));
}

bool grantAll(DbSession &db, int uid, const QString &tfid, int objgr)
{
    // An empty tfid stands for this fixed folder id. \"replace\" lets a test grant the same rights
    // again without a duplicate key error.
    const QString folder = tfid.isEmpty() ? QStringLiteral("20020714175428900002") : tfid;
    return db.Exec(SqlText::sql(u"replace into task_fupermission (objgr,tfid,grid,uid,bv,bc,bd,be,bp,fulastmodifyed,"
                                u"fudeleted) values (%1,%2,0,%3,1,1,1,1,1,'20000101000000',0)",
                                {objgr, folder, uid}));
}

} // namespace FolderFixture
