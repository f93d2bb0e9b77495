#pragma once
// The readable schema run statement by statement on a bench's session.
#include "DbSession.h"

#include <QFile>
#include <QString>

namespace BenchSchema {

inline bool load(DbSession &db)
{
    QFile f(VANTREL_SOURCE_DIR "/src/db/schema/db.sql");
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QString statement;
    for (const QString &line : QString::fromUtf8(f.readAll()).split('\n')) {
        if (statement.isEmpty() && (line.startsWith("--") || line.trimmed().isEmpty()))
            continue;
        statement += line + '\n';
        if (line.trimmed().endsWith(';')) {
            if (!db.Exec(statement.trimmed().chopped(1)))
                return false;
            statement.clear();
        }
    }
    return true;
}

} // namespace BenchSchema
