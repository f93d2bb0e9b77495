// New databases made from the package, and databases dropped.
#include "DbTransfer.h"
#include "DbTransferStaging.h"

namespace DbTransfer {

using namespace detail;

// Builds a new database from the package and drops one by name. A typed name may hold only ASCII
// letters and digits and is given a fixed stem; createDatabase then checks that name against the
// server's list, creates the database, and fills it over a second connection, first the tables,
// then the import. From the moment the database exists, each failure drops it again before
// returning. dropDatabase takes only names that begin with the same stem.
bool isValidNewName(const QString &typed)
{
    if (typed.isEmpty())
        return false;
    for (QChar c : typed)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            return false;
    return true;
}

// "abc" becomes "vantrelabc" and "vantrel5" stays as it is, but the bare stem "vantrel" becomes
// "vantrelvantrel". The test is case-sensitive, so "Vantrel5" gets the stem in front too.
QString newDatabaseName(const QString &typed)
{
    static const QString stem = QStringLiteral("vantrel");
    // A name typed with the stem already gets it once.
    if (typed.startsWith(stem) && typed.size() > stem.size())
        return typed;
    return stem + typed;
}

CreateResult createDatabase(PrivateConnection &server, const QString &typed, const QString &packageFolder,
                            const Progress &progress, const CreateSteps &steps)
{
    CreateResult r;
    if (!isValidNewName(typed)) {
        r.error = CreateError::BadName;
        return r;
    }
    r.dbName = newDatabaseName(typed);
    QStringList names;
    if (!server.queryColumn(QStringLiteral("SHOW DATABASES"), names) || names.isEmpty()) {
        r.error = CreateError::NoServer;
        r.detail = server.lastError();
        return r;
    }
    // Names that differ only in case count as the same, so "vantrelABC" is refused beside
    // "vantrelabc".
    for (const QString &n : names)
        if (n.compare(r.dbName, Qt::CaseInsensitive) == 0) {
            r.error = CreateError::Exists;
            return r;
        }
    // Without IF NOT EXISTS: a database that appeared meanwhile makes the statement fail.
    if (!server.exec(QStringLiteral("CREATE DATABASE ") + ident(r.dbName) +
                     QStringLiteral(" DEFAULT CHARACTER SET utf8mb4"))) {
        // Returns without dropNew: the database under this name may be one that this call did not
        // make.
        r.error = CreateError::Exists;
        r.detail = server.lastError();
        return r;
    }
    auto dropNew = [&] { server.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + ident(r.dbName)); };
    PrivateConnection::Params p = server.params();
    p.database = r.dbName;
    PrivateConnection db;
    ZipArchive tsf;
    QByteArray script;
    if (!db.open(p)) {
        r.error = CreateError::Package;
        r.detail = db.lastError();
        dropNew();
        return r;
    }
    // Handed to steps.tables as a callable when that hook is set, so the hook decides how it is
    // run; r.detail is filled by reference either way. packageFolder must end in a separator, as
    // the file names are appended directly.
    const std::function<bool()> tables = [&] {
        if (!tsf.open(packageFolder + QStringLiteral("db.tsf"), ZipArchive::ReadOnly) ||
            !tsf.read(QStringLiteral("db.sql"), script)) {
            r.detail = QStringLiteral("db.tsf: ") + tsf.errorString();
            return false;
        }
        for (const QString &st : NewDatabase::schemaStatements(script))
            if (!db.exec(st)) {
                r.detail = db.lastError();
                return false;
            }
        return true;
    };
    if (!(steps.tables ? steps.tables(tables) : tables())) {
        r.error = CreateError::Package;
        db.close();
        dropNew();
        return r;
    }
    const QString archive = packageFolder + QStringLiteral("db.dbz");
    // The empty accept means no header is refused here.
    r.import = steps.import ? steps.import(db, archive) : importArchive(db, archive, {}, progress);
    db.close();
    if (!r.import.ok()) {
        r.error = CreateError::Import;
        dropNew();
    }
    return r;
}

bool dropDatabase(PrivateConnection &server, const QString &dbName, PrivateConnection *current, QString *error)
{
    auto refuse = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!dbName.startsWith(QLatin1String("vantrel")) || !SqlText::isIdentifier(dbName))
        return refuse(QStringLiteral("not a database of the program: ") + dbName);
    if (current) {
        PrivateConnection::Params p = server.params();
        p.database = dbName;
        PrivateConnection probe;
        if (probe.open(p) && sameDatabase(probe, *current))
            return refuse(QStringLiteral("the current database"));
    }
    // Without IF EXISTS, a missing database is reported as an error.
    if (!server.exec(QStringLiteral("DROP DATABASE ") + ident(dbName)))
        return refuse(server.lastError());
    return true;
}

} // namespace DbTransfer
