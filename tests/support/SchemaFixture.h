#pragma once
// Databases for the schema tests: made from the package beside the program, or from a readable script
// (the CREATE TABLE part up to "-- seed rows", then one INSERT a line).
#include "DbSession.h"
#include "NewDatabase.h"
#include "TestEnv.h"

#include <QFile>
#include <QStringList>
#include <memory>

namespace SchemaFixture {

inline QString sourceFile(const QString &relative)
{
    return QStringLiteral(VANTREL_SOURCE_DIR "/") + relative;
}

inline NewDatabase::Package package()
{
    NewDatabase::Package p;
    p.folder = QStringLiteral(VANTREL_BIN_DIR "/");
    p.trace = [](const QString &t) { TestEnv::trace() << t; };
    return p;
}

// Runs a script file of the source tree; false when a statement failed.
inline bool runScript(DbSession &db, const QString &relative)
{
    QFile f(sourceFile(relative));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    QStringList schema;
    bool seed = false;
    bool ok = true;
    for (QString l : lines) {
        if (l.endsWith(u'\r'))
            l.chop(1);
        if (l == QLatin1String("-- seed rows")) {
            for (const QString &st : NewDatabase::schemaStatements(schema.join(u'\n').toUtf8()))
                ok = db.Exec(st) && ok;
            seed = true;
            continue;
        }
        if (l.startsWith(QLatin1String("--")) || l.trimmed().isEmpty())
            continue;
        if (l.endsWith(u';'))
            l.chop(1);
        if (seed)
            ok = db.Exec(l) && ok;
        else
            schema << l;
    }
    return ok && seed;
}

// A session on a new database made from the package.
inline std::unique_ptr<DbSession> packageDatabase(QString *name = nullptr)
{
    auto s = TestEnv::newSession(name);
    if (!NewDatabase::fillDatabase(*s, package()))
        return nullptr;
    return s;
}

// A session on a new database at version 0.9.
inline std::unique_ptr<DbSession> oldDatabase(QString *name = nullptr)
{
    auto s = TestEnv::newSession(name);
    if (!runScript(*s, QStringLiteral("src/db/schema/db-0.9.sql")))
        return nullptr;
    return s;
}

// Every row of a select as one text line per row, fields joined by "|" (NULL as "<null>").
inline QStringList rows(DbSession &db, const QString &sql)
{
    QStringList out;
    TMySQLQuery q(db.DBConnection);
    q.SQL << sql;
    db.OpenQuery(q);
    for (; !q.Eof; q.Next()) {
        QStringList f;
        for (int i = 0; i < q.FieldCount; ++i) {
            q.Field.Index = i;
            f << (q.Field.IsNull() ? QStringLiteral("<null>") : q.Field.AsString());
        }
        out << f.join(u'|');
    }
    return out;
}

} // namespace SchemaFixture
