/*
 * Gives a kill test's helper process its root sessions, and runs DROP and CREATE DATABASE over a
 * separate connection. newDatabase drops the name before creating it, so one left behind by a
 * killed helper can be used again.
 */
#include "KillDb.h"

#include "Dbsqlwork2unit.h"
#include "FolderFixture.h"

#include <cstdio>

namespace KillDb {

void say(const QString &line)
{
    // Standard output to a pipe is buffered in blocks, so without the flush a SIGKILL would lose
    // lines already said.
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

std::unique_ptr<DbSession> open(const QString &name)
{
    auto s = std::make_unique<DbSession>();
    s->DBUser = QStringLiteral("root");
    s->DBName = name;
    return s->Open() ? std::move(s) : nullptr;
}

void serverExec(const QString &statement)
{
    TMySQLDB server(QString(), QStringLiteral("root"), QString(), QString());
    if (server.ConnectServer())
        server.ExecSQL(statement);
}

std::unique_ptr<DbSession> newDatabase(const QString &name)
{
    serverExec(QStringLiteral("DROP DATABASE IF EXISTS ") + name);
    serverExec(QStringLiteral("CREATE DATABASE ") + name + QStringLiteral(" DEFAULT CHARACTER SET utf8mb4"));
    auto s = open(name);
    return s && FolderFixture::loadSchema(*s) ? std::move(s) : nullptr;
}

TableCheck::Result checkTables(DbSession &server)
{
    const TableCheck::Result c = TableCheck::checkAll(server);
    say(QStringLiteral("check damaged=%1 failed=%2 checked=%3").arg(c.damaged.size()).arg(c.failed.size()).arg(c.checked));
    if (!c.damaged.isEmpty())
        say(QStringLiteral("damaged ") + c.damaged.join(u','));
    return c;
}

void tellAndDrop(const QString &name, const std::function<void(DbSession &)> &tell)
{
    // The session lives only inside this if, so it is destroyed before the drop; when open gives
    // null, tell is skipped and the drop still runs.
    if (auto s = open(name))
        tell(*s);
    serverExec(QStringLiteral("DROP DATABASE IF EXISTS ") + name);
}

} // namespace KillDb
