// The copy between two databases, and the staging copies of a synchronisation.
#include "DbTransfer.h"
#include "DbTransferStaging.h"
#include "DbTransferTableReader.h"
#include "DbTransferPipeLoad.h"
#include "SchemaUpgrade.h"

namespace DbTransfer {

using namespace detail;

bool sameDatabase(PrivateConnection &a, PrivateConnection &b)
{
    static const QString id = QStringLiteral("select concat(@@hostname,'|',@@port,'|',@@datadir,'|',ifnull(database(),''))");
    bool okA = false, okB = false;
    const QString ia = a.queryString(id, &okA);
    const QString ib = b.queryString(id, &okB);
    // A connection that cannot say counts as the same: nothing is overwritten on a guess.
    return !okA || !okB || ia == ib;
}

namespace {

// Fills the staging copy of one table from the source's rows and checks it. expected: the source's count.
Result stageRows(Stager &stager, PrivateConnection &source, int index, const QString &t, const QSet<QString> &known,
                 const Progress &progress, const FailHook &fail, qint64 &done)
{
    TableReader reader(source, t);
    if (!reader.ok())
        return fault(Error::Server, t, reader.error());
    for (const QString &c : reader.names())
        if (!known.contains(c.toLower()))
            return fault(Error::Server, t, QStringLiteral("no column ") + c + QStringLiteral(" in the target"));
    stager.begin(t, reader.names());
    done = 0;
    bool finished = false;
    while (!finished) {
        // The batch is sent between two chunks: the source's result is read on the same thread.
        std::vector<QByteArray> chunk;
        if (!reader.next(
                [&](const QByteArray &tuple) {
                    chunk.push_back(tuple);
                    return true;
                },
                finished))
            return fault(Error::Server, t, reader.error());
        for (const QByteArray &tuple : chunk)
            if (!stager.add(tuple))
                return fault(Error::Server, t, stager.error());
        done += qint64(chunk.size());
        if (progress.rows)
            progress.rows(index, done);
    }
    if (!stager.finish(t))
        return fault(Error::Server, t, stager.error());
    return tableStaged(stager, t, done, fail);
}

// The same on the server itself, when source and target are databases of one server: one INSERT ... SELECT
// from the source's table, the rows never passing the client. False in ran when the target's session may not
// read the source (the caller then copies the rows through the client).
Result stageOnServer(Stager &stager, PrivateConnection &source, PrivateConnection &target, int index, const QString &t,
                     const QSet<QString> &known, qint64 expected, const Progress &progress, const FailHook &fail,
                     qint64 &done, bool &ran)
{
    ran = false;
    QStringList names, extras;
    if (!source.queryColumn(QStringLiteral("SHOW COLUMNS FROM ") + ident(t), names) || names.isEmpty() ||
        !source.queryColumn(QStringLiteral("SHOW COLUMNS FROM ") + ident(t), extras, 5) || extras.size() != names.size())
        return fault(Error::Server, t, source.lastError());
    QStringList cols;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString &c = names[i];
        // A generated column is computed by the target itself: a value given for it is refused.
        if (extras[i].contains(QLatin1String("GENERATED"), Qt::CaseInsensitive))
            continue;
        if (!known.contains(c.toLower()))
            return fault(Error::Server, t, QStringLiteral("no column ") + c + QStringLiteral(" in the target"));
        cols << ident(c);
    }
    const QString list = cols.join(u',');
    const QString from = ident(source.params().database) + u'.' + ident(t);
    if (!stager.lockReading(t, from))
        return stager.locked() ? Result() : fault(Error::Server, t, stager.error());
    ran = true;
    if (!target.exec(QStringLiteral("INSERT INTO ") + ident(stageName(t)) + QStringLiteral(" (") + list +
                     QStringLiteral(") SELECT ") + list + QStringLiteral(" FROM ") + from))
        return fault(Error::Server, t, target.lastError());
    done = std::max<qint64>(0, expected);
    if (progress.rows)
        progress.rows(index, done);
    if (!stager.finish(t))
        return fault(Error::Server, t, stager.error());
    return tableStaged(stager, t, done, fail);
}

// The text columns of table t on c: name -> (characters, bytes) they hold.
bool textLimits(PrivateConnection &c, const QString &t, QHash<QString, std::pair<qint64, qint64>> &out)
{
    QStringList rows;
    if (!c.queryColumn(SqlText::sql(u"select concat(column_name, ' ', character_maximum_length, ' ', "
                                    u"character_octet_length) from information_schema.columns where "
                                    u"table_schema=database() and table_name=%1 and character_octet_length is not null",
                                    {t}),
                       rows))
        return false;
    for (const QString &r : std::as_const(rows)) {
        const QStringList v = r.split(u' ');
        if (v.size() == 3)
            out.insert(v[0].toLower(), {v[1].toLongLong(), v[2].toLongLong()});
    }
    return true;
}

// A column of the source that holds more than the target's takes a copy only when none of its texts passes the
// target's: the server's INSERT ... SELECT would cut such a text to its length mod 65,536 without a word.
Result fitsTarget(PrivateConnection &source, PrivateConnection &target, const QString &t)
{
    QHash<QString, std::pair<qint64, qint64>> from, to;
    if (!textLimits(source, t, from))
        return fault(Error::Server, t, source.lastError());
    if (!textLimits(target, t, to))
        return fault(Error::Server, t, target.lastError());
    for (auto it = from.cbegin(); it != from.cend(); ++it) {
        const auto there = to.constFind(it.key());
        if (there == to.cend() || (it->first <= there->first && it->second <= there->second))
            continue;
        const QString c = ident(it.key());
        const qint64 over = source.queryInt(SqlText::sql(u"select count(*) from %1 where char_length(%2)>%3 or "
                                                         u"octet_length(%2)>%4",
                                                         {SqlText::raw(ident(t)), SqlText::raw(c), there->first,
                                                          there->second}));
        if (over < 0)
            return fault(Error::Server, t, source.lastError());
        if (over > 0)
            return fault(Error::TooLong, t, QStringLiteral("Data too long for column '") + it.key() + u'\'');
    }
    return Result();
}

// Whether two open connections reach one server.
bool sameServer(PrivateConnection &a, PrivateConnection &b)
{
    static const QString id = QStringLiteral("select concat(@@hostname,'|',@@port,'|',@@datadir)");
    bool okA = false, okB = false;
    const QString ia = a.queryString(id, &okA), ib = b.queryString(id, &okB);
    return okA && okB && ia == ib && !a.params().database.isEmpty();
}

} // namespace

Result copyDatabase(PrivateConnection &source, PrivateConnection &target, const Progress &progress, const FailHook &fail)
{
    if (sameDatabase(source, target))
        return fault(Error::SameDatabase);
    if (progress.total)
        progress.total(totalCount(source));
    // A target of an older schema gets the wider columns the upgrade gives it, before anything is staged.
    if (!SchemaUpgrade::widenColumns([&target](const QString &q) { return target.queryString(q); },
                                     [&target](const QString &q) { return target.exec(q); }))
        return fault(Error::Server, QString(), target.lastError());
    bool onServer = sameServer(source, target);
    Stager stager(target);
    const QStringList &tables = DbArchive::tables();
    qint64 records = 0;
    for (int i = 0; i < tables.size(); ++i) {
        const Result copied = tableStep(progress, i, [&]() -> Result {
            const QString &t = tables[i];
            const qint64 expected = source.queryInt(DbArchive::countStatement(t));
            if (progress.tableStart)
                progress.tableStart(i, expected);
            if (Result f = fitsTarget(source, target, t); !f.ok())
                return f;
            QSet<QString> known;
            // A copy on the server is one statement into the empty staging copy, which keeps its keys.
            if (!stager.columns(t, known) || !stager.prepare(t, true, expected, onServer))
                return fault(Error::Server, t, stager.error());
            qint64 done = 0;
            bool ran = false;
            if (onServer) {
                if (Result f = stageOnServer(stager, source, target, i, t, known, expected, progress, fail, done, ran);
                    !f.ok())
                    return f;
                // The source refused to the target's session: the rows go through the client from here on, into a
                // staging copy made for them.
                onServer = ran;
                if (!ran && (!stager.unlock() || !stager.prepare(t, true, expected)))
                    return fault(Error::Server, t, stager.error());
            }
            if (!ran)
                if (Result f = stageRows(stager, source, i, t, known, progress, fail, done); !f.ok())
                    return f;
            records += done;
            return Result();
        });
        if (!copied.ok())
            return copied;
    }
    return swapStaged(stager, records, progress, fail);
}

struct TableCopy::Impl {
    explicit Impl(PrivateConnection &c) : target(c), stager(c) {}
    PrivateConnection &target;
    Stager stager;
    QStringList tables, own;
    std::vector<QSet<QString>> known;
    qint64 records = 0;
    QHash<QString, QStringList> onServer;
};

namespace {

// A table's rows copied by the source's connection into the target's staging copy (into, qualified by the
// target's database) on one server: its first row alone, so that the engine takes no bulk load into the
// empty copy, then the others in one INSERT ... SELECT. A large copy is filled with its keys that may hold a
// value twice turned off and built in one sort after.
Result stageFromSource(PrivateConnection &source, const QString &t, const QString &into, const QStringList &key,
                       const QSet<QString> &known, qint64 expected, qint64 &done)
{
    done = 0;
    if (expected <= 0)
        return Result();
    QStringList order;
    for (const QString &k : key)
        order << ident(k);
    QStringList cols, names;
    QByteArray tuple("("), condition;
    bool got = false;
    {
        RowStream first(source, QStringLiteral("select * from ") + ident(t) + QStringLiteral(" order by ") +
                                    order.join(u',') + QStringLiteral(" limit 1"));
        if (!first.ok())
            return fault(Error::Server, t, first.error());
        names = first.names();
        for (const QString &c : names) {
            if (!known.contains(c.toLower()))
                return fault(Error::Server, t, QStringLiteral("no column ") + c + QStringLiteral(" in the target"));
            cols << ident(c);
        }
        const std::vector<bool> &quoted = first.quoted();
        // Read to its end, so that the connection is free for the statements after.
        while (!first.atEnd())
            if (!first.next(kFetchRows, [&](const RowRead::Row &r) {
                    for (unsigned i = 0; !got && i < quoted.size(); ++i) {
                        if (i)
                            tuple.append(',');
                        DbArchive::appendValue(tuple, r.cells[i], r.lengths[i], r.null(i), quoted[i]);
                        if (!key.contains(names[int(i)], Qt::CaseInsensitive))
                            continue;
                        if (!condition.isEmpty())
                            condition.append(" and ");
                        condition.append(ident(names[int(i)]).toUtf8() + '=');
                        DbArchive::appendValue(condition, r.cells[i], r.lengths[i], r.null(i), quoted[i]);
                    }
                    if (!got)
                        tuple.append(')');
                    got = true;
                    return true;
                }))
                return fault(Error::Server, t, first.error());
    }
    if (!got || condition.isEmpty())
        return fault(Error::Server, t, QStringLiteral("no first row"));
    const QByteArray list = cols.join(u',').toUtf8();
    if (!source.execBytes("insert into " + into.toUtf8() + " (" + list + ") values " + tuple))
        return fault(Error::Server, t, source.lastError());
    const bool keyless = Stager::worthStripping(expected);
    if (keyless && !source.exec(QStringLiteral("ALTER TABLE ") + into + QStringLiteral(" DISABLE KEYS")))
        return fault(Error::Server, t, source.lastError());
    if (!source.execBytes("insert into " + into.toUtf8() + " (" + list + ") select " + list + " from " +
                          ident(t).toUtf8() + " where not (" + condition + ")"))
        return fault(Error::Server, t, source.lastError());
    if (keyless && !source.exec(QStringLiteral("ALTER TABLE ") + into + QStringLiteral(" ENABLE KEYS")))
        return fault(Error::Server, t, source.lastError());
    done = source.queryInt(QStringLiteral("SELECT COUNT(*) FROM ") + into);
    if (done != expected)
        return fault(Error::CountMismatch, t, QString::number(done) + QStringLiteral(" of ") + QString::number(expected));
    return Result();
}

} // namespace

void TableCopy::setCopiedOnServer(const QHash<QString, QStringList> &primaryKeys) { d->onServer = primaryKeys; }

QString TableCopy::qualifiedStagingName(const QString &table) const
{
    return ident(d->target.params().database) + u'.' + ident(stageName(table));
}

TableCopy::TableCopy(PrivateConnection &target) : d(std::make_unique<Impl>(target)) {}
TableCopy::~TableCopy() = default;

QString TableCopy::stagingName(const QString &table) { return stageName(table); }

Result TableCopy::prepare(const QStringList &tables, const QStringList &own)
{
    d->tables = tables;
    d->own = own;
    d->known.assign(size_t(tables.size()), {});
    for (int i = 0; i < tables.size(); ++i)
        if (!d->stager.columns(tables[i], d->known[size_t(i)]) || !d->stager.prepare(tables[i], false))
            return fault(Error::Server, tables[i], d->stager.error());
    for (const QString &t : own)
        if (!d->stager.prepare(t, false))
            return fault(Error::Server, t, d->stager.error());
    return Result();
}

Result TableCopy::fill(PrivateConnection &source, const Progress &progress, const FailHook &fail)
{
    if (progress.total) {
        qint64 total = 0;
        for (const QString &t : d->tables)
            total += source.queryInt(DbArchive::countStatement(t));
        progress.total(total);
    }
    d->records = 0;
    for (int i = 0; i < d->tables.size(); ++i) {
        const QString &t = d->tables[i];
        const qint64 expected = source.queryInt(DbArchive::countStatement(t));
        if (progress.tableStart)
            progress.tableStart(i, expected);
        if (const auto key = d->onServer.constFind(t); key != d->onServer.cend()) {
            qint64 done = 0;
            if (Result f = stageFromSource(source, t, qualifiedStagingName(t), *key, d->known[size_t(i)], expected, done);
                !f.ok())
                return f;
            if (progress.rows)
                progress.rows(i, done);
            if (fail && fail(Step::TableStaged, t))
                return fault(Error::Stopped, t);
            d->records += done;
            continue;
        }
        if (Stager::worthStripping(expected) &&
            !(d->target.params().host.isEmpty() ? d->stager.disableKeys(t) : d->stager.stripKeys(t)))
            return fault(Error::Server, t, d->stager.error());
        qint64 done = 0;
        if (Result f = stageRows(d->stager, source, i, t, d->known[size_t(i)], progress, fail, done); !f.ok())
            return f;
        d->records += done;
    }
    // The target's own tables: a copy of their rows, which the caller may then change.
    for (const QString &t : d->own)
        if (!d->target.exec(QStringLiteral("INSERT INTO ") + ident(stageName(t)) + QStringLiteral(" SELECT * FROM ") +
                            ident(t)))
            return fault(Error::Server, t, d->target.lastError());
    return Result();
}

Result TableCopy::swap(const Progress &progress, const FailHook &fail)
{
    return swapStaged(d->stager, d->records, progress, fail);
}

} // namespace DbTransfer
