#include "NewDatabase.h"

#include "DbSession.h"
#include "Dbsqlwork2unit.h"
#include "SqlText.h"
#include "Win1251.h"
#include "ZipArchive.h"

namespace NewDatabase {

namespace {

// Lines at CR LF, lone CR and lone LF; a NUL ends the text; no empty line after a final line end.
QStringList splitAtLineEnds(const QString &text)
{
    QString t = text;
    const qsizetype nul = t.indexOf(QChar(u'\0'));
    if (nul >= 0)
        t.truncate(nul);
    return Win1251::splitLines(t);
}

void say(const Package &p, const QString &text)
{
    if (p.trace)
        p.trace(text);
}

} // namespace

const QStringList &tableNames()
{
    static const QStringList names{
        QStringLiteral("task_alarms"),   QStringLiteral("task_attributes"),     QStringLiteral("task_folders"),
        QStringLiteral("task_fupermission"), QStringLiteral("task_notes"),      QStringLiteral("task_plink"),
        QStringLiteral("task_properties"), QStringLiteral("task_settings"),    QStringLiteral("task_settings_default"),
        QStringLiteral("task_tasks"),    QStringLiteral("task_tupermission"),   QStringLiteral("task_types"),
        QStringLiteral("task_ulink"),    QStringLiteral("task_users")};
    return names;
}

QStringList schemaStatements(const QByteArray &script)
{
    const QStringList lines = splitAtLineEnds(Win1251::decode(script));
    QStringList out;
    qsizetype i = 0;
    while (i < lines.size()) {
        QString st = lines[i++];
        while (i < lines.size() && !lines[i].startsWith(QLatin1String("CREATE TABLE "))) {
            if (!lines[i].isEmpty())
                st += u'\n' + lines[i];
            ++i;
        }
        out << st;
    }
    return out;
}

QStringList memberStatements(const QString &member, int *rowCount)
{
    const QStringList lines = splitAtLineEnds(member);
    bool ok = false;
    const int n = lines.isEmpty() ? 0 : lines[0].trimmed().toInt(&ok);
    if (rowCount)
        *rowCount = ok ? n : 0;
    QStringList out;
    if (!ok || n <= 0)
        return out;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i].startsWith(QLatin1String("insert into ")) || out.isEmpty())
            out << lines[i];
        else
            out.last() += QStringLiteral("\r\n") + lines[i];
    }
    return out;
}

bool fillDatabase(DbSession &db, const Package &package)
{
    bool ok = true;
    {
        ZipArchive tsf;
        QByteArray script;
        const QString path = package.folder + QStringLiteral("db.tsf");
        if (!tsf.open(path, ZipArchive::ReadOnly) || !tsf.read(QStringLiteral("db.sql"), script)) {
            say(package, QStringLiteral("New database: cannot read db.sql of ") + path + QStringLiteral(": ") +
                             tsf.errorString());
            return false;
        }
        for (const QString &st : schemaStatements(script))
            ok = db.Exec(st) && ok;
    }
    ZipArchive dbz;
    const QString path = package.folder + QStringLiteral("db.dbz");
    if (!dbz.open(path, ZipArchive::ReadOnly)) {
        say(package, QStringLiteral("New database: cannot open ") + path + QStringLiteral(": ") + dbz.errorString());
        return false;
    }
    for (const QString &table : tableNames()) {
        QByteArray member;
        if (!dbz.read(table + QStringLiteral(".sql"), member)) {
            say(package, QStringLiteral("New database: ") + path + QStringLiteral(" lacks ") + table +
                             QStringLiteral(".sql"));
            ok = false;
            continue;
        }
        for (const QString &st : memberStatements(Win1251::decode(member)))
            ok = db.Exec(st) && ok;
    }
    return ok;
}

Outcome ensureDatabase(const QString &dbName, const QString &user, const QString &password, const Package &package)
{
    TMySQLDB server(QString(), user, password, QString());
    if (!server.ConnectServer()) {
        say(package, QStringLiteral("New database: no connection to the embedded server: ") + server.LastError());
        return Outcome::Failed;
    }
    const QString name = SqlText::quoted(dbName);
    const int exists =
        server.QueryInt(QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME=") + name);
    if (exists < 0) {
        server.Close();
        return Outcome::Failed;
    }
    if (exists == 0) {
        server.ExecSQL(QStringLiteral("CREATE DATABASE ") + SqlText::identifier(dbName) +
                       QStringLiteral(" DEFAULT CHARACTER SET utf8mb4"));
    } else if (server.QueryInt(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA=") +
                               name) != 0) {
        server.Close();
        return Outcome::Existing;
    }
    const bool made =
        server.QueryInt(QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME=") + name) ==
        1;
    server.Close();
    if (!made)
        return Outcome::Failed;

    DbSession db;
    db.DBName = dbName;
    db.DBUser = user;
    db.DBPwd = password;
    if (!db.Open()) {
        say(package, QStringLiteral("New database: cannot open ") + dbName);
        return Outcome::Incomplete;
    }
    const bool ok = fillDatabase(db, package);
    db.Close();
    say(package, QStringLiteral("New database ") + dbName + (ok ? QStringLiteral(" made from the package")
                                                                 : QStringLiteral(" made, but incomplete")));
    return ok ? Outcome::Created : Outcome::Incomplete;
}

} // namespace NewDatabase
