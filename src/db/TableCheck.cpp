#include "TableCheck.h"

#include "DbHooks.h"
#include "DbSession.h"
#include "QuietQuery.h"
#include "SqlText.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <iterator>

namespace TableCheck {

namespace {

QString qualified(const QString &database, const QString &table)
{
    return SqlText::identifier(database) + QLatin1Char('.') + SqlText::identifier(table);
}

// A table is sound when its check gave no error and ended in the status OK (or "up to date").
bool sound(const std::vector<QStringList> &rows)
{
    bool ok = false;
    for (const QStringList &r : rows) {
        const QString type = r.value(2).toLower(), text = r.value(3);
        if (type == QLatin1String("error"))
            return false;
        if (type == QLatin1String("status"))
            ok = text == QLatin1String("OK") || text.contains(QLatin1String("up to date"));
    }
    return ok;
}

bool checkOne(DbSession &db, const QString &name, const QString &how = QString())
{
    std::vector<QStringList> rows;
    return QuietQuery::select(db.DBConnection, QStringLiteral("CHECK TABLE ") + name + how, &rows) && sound(rows);
}

// The files of an Aria table: its definition, data and index.
const char *const kTableFiles[] = {".frm", ".MAD", ".MAI"};

int filesOf(const QDir &d, const QString &table)
{
    int n = 0;
    for (const char *ext : kTableFiles)
        n += QFileInfo::exists(d.filePath(table + QLatin1String(ext))) ? 1 : 0;
    return n;
}

// Moves the files of from that table lacks over to it.
bool moveFiles(QDir &d, const QString &from, const QString &table)
{
    bool ok = true;
    for (const char *ext : kTableFiles) {
        const QString source = from + QLatin1String(ext), target = table + QLatin1String(ext);
        if (QFileInfo::exists(d.filePath(source)) && !QFileInfo::exists(d.filePath(target)))
            ok = d.rename(source, target) && ok;
    }
    return ok;
}

// A copy the server cannot see, having no definition, is removed with its files.
void removeUndefined(QDir &d, const QString &table)
{
    if (QFileInfo::exists(d.filePath(table + QStringLiteral(".frm"))))
        return;
    for (const char *ext : kTableFiles)
        d.remove(table + QLatin1String(ext));
}

} // namespace

SplitTables mendCutSwaps(const QString &dataFolder)
{
    SplitTables split;
    const QString newSuffix = QLatin1String(kNewSuffix), oldSuffix = QLatin1String(kOldSuffix);
    const int all = int(std::size(kTableFiles));
    const QDir data(dataFolder);
    for (const QString &database : data.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QDir d(data.filePath(database));
        QSet<QString> tables;
        for (const QString &file : d.entryList(QDir::Files)) {
            const QString stem = QFileInfo(file).completeBaseName();
            for (const QString &suffix : {newSuffix, oldSuffix})
                if (stem.endsWith(suffix) && stem.size() > suffix.size())
                    tables << stem.left(stem.size() - suffix.size());
        }
        for (const QString &table : std::as_const(tables)) {
            const QString old = table + oldSuffix, fresh = table + newSuffix;
            const int oldFiles = filesOf(d, old), ownFiles = filesOf(d, table);
            QString from;
            if (oldFiles > 0 && oldFiles < all)
                from = old; // cut while the table was moved aside: it goes back
            else if (oldFiles == all && ownFiles > 0 && ownFiles < all)
                from = fresh; // cut while the new copy took the name: that move is finished
            if (!from.isEmpty()) {
                const bool ok = moveFiles(d, from, table) && filesOf(d, table) == all;
                (ok ? split.mended : split.failed) << database + u'.' + table;
            }
            removeUndefined(d, fresh);
            if (filesOf(d, table) == all)
                removeUndefined(d, old);
        }
    }
    return split;
}

QStringList mendLeftovers(DbSession &db, const QString &database, QStringList *namedBack)
{
    QStringList acted;
    std::vector<QStringList> rows;
    const QString from = database.isEmpty() ? QString() : QStringLiteral(" FROM ") + SqlText::identifier(database);
    if (!QuietQuery::select(db.DBConnection, QStringLiteral("SHOW FULL TABLES") + from + QStringLiteral(" WHERE Table_type='BASE TABLE'"), &rows))
        return acted;
    QSet<QString> present;
    for (const QStringList &row : rows)
        present << row.value(0);
    const QString newSuffix = QLatin1String(kNewSuffix), oldSuffix = QLatin1String(kOldSuffix);
    auto name = [&](const QString &t) { return database.isEmpty() ? SqlText::identifier(t) : qualified(database, t); };
    auto shown = [&](const QString &t) { return database.isEmpty() ? t : database + QLatin1Char('.') + t; };
    // The old copies first: a table put back under its name makes its new copy a leftover beside it.
    for (const QString &t : QStringList(present.begin(), present.end())) {
        if (!t.endsWith(oldSuffix))
            continue;
        const QString base = t.left(t.size() - oldSuffix.size());
        if (present.contains(base)) {
            db.Exec(QStringLiteral("DROP TABLE IF EXISTS ") + name(t));
        } else if (db.Exec(QStringLiteral("RENAME TABLE ") + name(t) + QStringLiteral(" TO ") + name(base))) {
            present << base;
            DbHooks::trace(QStringLiteral("Table given its name back: ") + shown(base));
            if (namedBack)
                *namedBack << shown(base);
        } else {
            continue;
        }
        present.remove(t);
        acted << shown(t);
    }
    for (const QString &t : QStringList(present.begin(), present.end())) {
        if (!t.endsWith(newSuffix))
            continue;
        const QString base = t.left(t.size() - newSuffix.size());
        // A new copy without its table and without an old copy is the only one left: it takes the name.
        const bool alone = !present.contains(base);
        if (alone ? db.Exec(QStringLiteral("RENAME TABLE ") + name(t) + QStringLiteral(" TO ") + name(base))
                  : db.Exec(QStringLiteral("DROP TABLE IF EXISTS ") + name(t))) {
            acted << shown(t);
            if (alone && namedBack)
                *namedBack << shown(base);
        }
    }
    return acted;
}

int repairUnopenable(DbSession &db, const QString &database)
{
    std::vector<QStringList> rows;
    if (!QuietQuery::select(db.DBConnection, QStringLiteral("SHOW TABLE STATUS FROM ") + SqlText::identifier(database),
                            &rows))
        return 0;
    int n = 0;
    for (const QStringList &r : rows) {
        // A table the server could not open has no engine and the error as its comment; a view says VIEW.
        const QString table = r.value(0), comment = r.value(17);
        if (!r.value(1).isEmpty() || comment.isEmpty() || comment == QLatin1String("VIEW"))
            continue;
        ++n;
        const QString name = qualified(database, table);
        std::vector<QStringList> repair;
        QuietQuery::select(db.DBConnection, QStringLiteral("REPAIR TABLE ") + name, &repair);
        DbHooks::damagedTable(table, checkOne(db, name));
    }
    return n;
}

Result checkDatabase(DbSession &db, const QString &database, Depth depth)
{
    Result r;
    r.leftovers = mendLeftovers(db, database, &r.namedBack);
    const QString how = depth == Depth::Quick ? QStringLiteral(" QUICK") : QString();
    std::vector<QStringList> rows;
    if (!QuietQuery::select(db.DBConnection,
                            QStringLiteral("SHOW FULL TABLES FROM ") + SqlText::identifier(database) +
                                QStringLiteral(" WHERE Table_type='BASE TABLE'"),
                            &rows)) {
        r.failed << database;
        return r;
    }
    QStringList kept;
    for (const QStringList &row : rows)
        kept << row.value(0);
    for (const QString &t : kept) {
        const QString name = qualified(database, t);
        const QString shown = database + QLatin1Char('.') + t;
        ++r.checked;
        if (checkOne(db, name, how))
            continue;
        r.damaged << shown;
        std::vector<QStringList> repair;
        QuietQuery::select(db.DBConnection, QStringLiteral("REPAIR TABLE ") + name, &repair);
        if (checkOne(db, name)) {
            r.repaired << shown;
            DbHooks::trace(QStringLiteral("Table repaired: ") + shown);
        } else {
            r.failed << shown;
            DbHooks::trace(QStringLiteral("Table damaged beyond repair: ") + shown);
        }
    }
    return r;
}

Result checkAll(DbSession &db)
{
    Result all;
    std::vector<QStringList> rows;
    if (!QuietQuery::select(db.DBConnection, QStringLiteral("SHOW DATABASES"), &rows))
        return all;
    static const QSet<QString> own{QStringLiteral("mysql"), QStringLiteral("information_schema"),
                                   QStringLiteral("performance_schema"), QStringLiteral("sys")};
    for (const QStringList &row : rows) {
        const QString name = row.value(0);
        if (own.contains(name.toLower()))
            continue;
        const Result r = checkDatabase(db, name);
        all.checked += r.checked;
        all.damaged << r.damaged;
        all.repaired << r.repaired;
        all.failed << r.failed;
        all.leftovers << r.leftovers;
        all.namedBack << r.namedBack;
    }
    return all;
}

} // namespace TableCheck
