// Makes the program's new database on a network server from the new-database package beside the program
// (db.tsf and db.dbz), as the program's own "Create a new database" does on the server it works on.
// Usage: vantrel_teamdb --host <host> [--port <port>] --user <account> [--name <database>] [--package <folder>]
// The account's password is read from the environment variable VANTREL_DB_PASSWORD, never from the command
// line. The database is "vantrelpe" unless named; an existing database of that name is left alone.
#include "DbTransfer.h"
#include "EmbeddedServer.h"
#include "PrivateConnection.h"
#include "ProgramDir.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

namespace {

void say(const QString &text) { std::fprintf(stderr, "vantrel_teamdb: %s\n", text.toLocal8Bit().constData()); }

int usage()
{
    say(QStringLiteral("usage: vantrel_teamdb --host <host> [--port <port>] --user <account> [--name <database>] "
                       "[--package <folder>]; the password in VANTREL_DB_PASSWORD"));
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QString host, user, name = QStringLiteral("vantrelpe"), package;
    unsigned port = 3306;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        if (i + 1 >= args.size())
            return usage();
        const QString v = args[++i];
        if (a == QLatin1String("--host"))
            host = v;
        else if (a == QLatin1String("--user"))
            user = v;
        else if (a == QLatin1String("--name"))
            name = v;
        else if (a == QLatin1String("--package"))
            package = v;
        else if (a == QLatin1String("--port")) {
            bool ok = false;
            port = v.toUInt(&ok);
            if (!ok || port < 1 || port > 65535)
                return usage();
        } else
            return usage();
    }
    if (host.isEmpty() || user.isEmpty() || package.isEmpty())
        return usage();
    if (!DbTransfer::isValidNewName(name)) {
        say(QStringLiteral("a database name is made of Latin letters and digits only: ") + name);
        return 2;
    }
    const QString folder = QFileInfo(package).absoluteFilePath() + u'/';
    for (const char *file : {"db.tsf", "db.dbz"})
        if (!QFileInfo::exists(folder + QLatin1String(file))) {
            say(QStringLiteral("no new-database package in ") + folder + QStringLiteral(" (") + QLatin1String(file) +
                QStringLiteral(" missing); build the program first"));
            return 1;
        }

    // The client library is the embedded server's: it starts over a folder of its own, never over a program's.
    QTemporaryDir dir;
    ProgramDir::setOverride(dir.path());
    if (!EmbeddedServer::start(ProgramDir::path(), QStringLiteral("utf8mb4"))) {
        say(QStringLiteral("the client library did not start"));
        return 1;
    }
    int rc = 1;
    {
        PrivateConnection server;
        PrivateConnection::Params p;
        p.host = host;
        p.user = user;
        p.password = qEnvironmentVariable("VANTREL_DB_PASSWORD");
        p.port = port;
        const QString where = host + u':' + QString::number(port);
        if (!server.open(p)) {
            say(QStringLiteral("cannot connect to ") + where + QStringLiteral(" as ") + user +
                QStringLiteral(": check the host, the port, the account and its password"));
        } else {
            const DbTransfer::CreateResult r = DbTransfer::createDatabase(server, name, folder);
            switch (r.error) {
            case DbTransfer::CreateError::None:
                say(QStringLiteral("made the database ") + r.dbName + QStringLiteral(" on ") + where);
                rc = 0;
                break;
            case DbTransfer::CreateError::BadName: say(QStringLiteral("not a database name: ") + name); break;
            case DbTransfer::CreateError::Exists:
                say(QStringLiteral("a database ") + r.dbName + QStringLiteral(" is on ") + where +
                    QStringLiteral(" already (or the account may not make it): left as it is ") + r.detail);
                break;
            case DbTransfer::CreateError::NoServer:
                say(QStringLiteral("the server does not list its databases: ") + r.detail);
                break;
            case DbTransfer::CreateError::Package:
                say(QStringLiteral("the package could not be used: ") + r.detail);
                break;
            case DbTransfer::CreateError::Import:
                say(QStringLiteral("the starting rows could not be written: ") + r.import.describe());
                break;
            }
        }
    }
    EmbeddedServer::stop();
    return rc;
}
