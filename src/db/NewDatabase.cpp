#include "NewDatabase.h"

#include "DbHooks.h"
#include "DbSession.h"
#include "Dbsqlwork2unit.h"
#include "SqlText.h"
#include "TableLock.h"
#include "Win1251.h"
#include "ZipArchive.h"

#include <QRegularExpression>
#include <mutex>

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

// The databases that their last ensureDatabase in this process made from the package, until taken.
std::mutex g_madeLock;
QStringList g_made;

void noteMade(const QString &dbName, bool made)
{
    const std::lock_guard<std::mutex> lock(g_madeLock);
    g_made.removeAll(dbName);
    if (made)
        g_made << dbName;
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

namespace {

// The length of "insert into <table> (<columns>) VALUES " when the statement is that followed by exactly one
// parenthesised row (quotes and nested parentheses minded); 0 otherwise.
qsizetype singleRowPrefix(const QString &st)
{
    static const QRegularExpression head(QStringLiteral("^insert into [A-Za-z0-9_]+ \\([A-Za-z0-9_,]+\\) VALUES "),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = head.match(st);
    if (!m.hasMatch())
        return 0;
    const qsizetype start = m.capturedEnd();
    if (start >= st.size() || st[start] != u'(')
        return 0;
    int depth = 0;
    QChar quote;
    for (qsizetype i = start; i < st.size(); ++i) {
        const QChar c = st[i];
        if (!quote.isNull()) {
            if (c == u'\\')
                ++i;
            else if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"')
            quote = c;
        else if (c == u'(')
            ++depth;
        else if (c == u')' && --depth == 0)
            return i == st.size() - 1 ? start : 0;
    }
    return 0;
}

} // namespace

QStringList batchedInserts(const QStringList &statements, qsizetype maxChars)
{
    QStringList out;
    QString prefix; // of the statement being extended; empty when the last one cannot take more rows
    for (const QString &st : statements) {
        const qsizetype n = singleRowPrefix(st);
        if (n > 0 && !prefix.isEmpty() && QStringView(st).left(n) == prefix &&
            out.last().size() + 1 + (st.size() - n) <= maxChars) {
            out.last() += QLatin1Char(',');
            out.last() += QStringView(st).mid(n);
            continue;
        }
        out << st;
        prefix = n > 0 ? st.left(n) : QString();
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
    // The rows go in under one write lock of every table: the engine then makes its log durable once at the
    // unlock instead of once per row. A run cut short leaves the database half-made either way, which the
    // next start makes again (ensureDatabase).
    TableLock lock(db, tableNames());
    for (const QString &table : tableNames()) {
        QByteArray member;
        if (!dbz.read(table + QStringLiteral(".sql"), member)) {
            say(package, QStringLiteral("New database: ") + path + QStringLiteral(" lacks ") + table +
                             QStringLiteral(".sql"));
            ok = false;
            continue;
        }
        // Many rows a statement: each statement costs far more than a row.
        for (const QString &st : batchedInserts(memberStatements(Win1251::decode(member))))
            ok = db.Exec(st) && ok;
    }
    lock.release();
    // Rows put into an empty table many at a time are not in the engine's log one by one; until its next
    // checkpoint a kill could lose or damage them at recovery. The new tables are written out now.
    return db.Exec(QStringLiteral("FLUSH TABLES")) && ok;
}

namespace {

// The package's tables of the database, dropped.
void dropTables(TMySQLDB &server, const QString &dbName)
{
    for (const QString &t : tableNames())
        server.ExecSQL(SqlText::sql(u"DROP TABLE IF EXISTS %1.%2",
                                    {SqlText::raw(SqlText::identifier(dbName)), SqlText::raw(SqlText::identifier(t))}));
}

int countIn(TMySQLDB &server, const QString &dbName, const char *table, QStringView where)
{
    return server.QueryInt(SqlText::sql(u"SELECT COUNT(*) FROM %1.%2 WHERE %3",
                                        {SqlText::raw(SqlText::identifier(dbName)),
                                         SqlText::raw(QLatin1String(table)), SqlText::raw(where.toString())}));
}

} // namespace

Missing missingRows(DbSession &db)
{
    Missing m;
    m.versionRow = db.QueryInt(QStringLiteral("SELECT COUNT(*) FROM task_properties WHERE objgr=1000 AND objid=1")) <= 0;
    m.administrator =
        db.QueryInt(QStringLiteral("SELECT COUNT(*) FROM task_users WHERE grid=0 AND uid=0 AND udeleted=0")) <= 0;
    return m;
}

Outcome ensureDatabase(const QString &dbName, const QString &user, const QString &password, const Package &package,
                       Missing *missing)
{
    Missing scratch;
    Missing &lacks = missing ? *missing : scratch;
    lacks = Missing();
    noteMade(dbName, false);
    TMySQLDB server(QString(), user, password, QString());
    if (!server.ConnectServer()) {
        say(package, QStringLiteral("New database: no connection to the embedded server: ") + server.LastError());
        return Outcome::Failed;
    }
    const QString schemaCount = SqlText::sql(u"SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME=%1", {dbName});
    const int exists = server.QueryInt(schemaCount);
    if (exists < 0) {
        server.Close();
        return Outcome::Failed;
    }
    bool remake = false;
    if (exists == 0) {
        server.ExecSQL(SqlText::sql(u"CREATE DATABASE %1 DEFAULT CHARACTER SET utf8mb4",
                                    {SqlText::raw(SqlText::identifier(dbName))}));
    } else if (server.QueryInt(SqlText::sql(u"SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA=%1",
                                            {dbName})) != 0) {
        // A statement on a missing table fails and counts as the row missing.
        lacks.versionRow = countIn(server, dbName, "task_properties", u"objgr=1000 AND objid=1") <= 0;
        lacks.administrator = countIn(server, dbName, "task_users", u"grid=0 AND uid=0 AND udeleted=0") <= 0;
        if (!lacks.any()) {
            server.Close();
            return Outcome::Existing;
        }
        // A table that is there but cannot be read may hold objects: only a missing one counts as empty.
        const int objects = countIn(server, dbName, "task_tasks", u"1=1");
        const bool unreadable =
            objects < 0 && server.QueryInt(SqlText::sql(u"SELECT COUNT(*) FROM information_schema.TABLES WHERE "
                                                         u"TABLE_SCHEMA=%1 AND TABLE_NAME='task_tasks'",
                                                         {dbName})) != 0;
        if (objects > 0 || unreadable) {
            say(package, QStringLiteral("New database: ") + dbName +
                             (unreadable ? QStringLiteral(" cannot be read and lacks ")
                                         : QStringLiteral(" holds objects but lacks ")) +
                             (lacks.versionRow ? QStringLiteral("its version row ") : QString()) +
                             (lacks.administrator ? QStringLiteral("its administrator") : QString()));
            server.Close();
            return Outcome::Damaged;
        }
        say(package, QStringLiteral("New database: ") + dbName +
                         QStringLiteral(" was left half-made; it is made again from the package"));
        dropTables(server, dbName);
        remake = true;
    }
    const bool made = server.QueryInt(schemaCount) == 1;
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
    bool ok = fillDatabase(db, package);
    if (ok) {
        const Missing after = missingRows(db);
        if (after.any()) {
            say(package, QStringLiteral("New database: the package gives ") + dbName +
                             QStringLiteral(" no version row or no administrator"));
            ok = false;
        }
    }
    db.Close();
    if (!ok) {
        // Nothing is left that a later start would take for a complete database.
        TMySQLDB again(QString(), user, password, QString());
        if (again.ConnectServer()) {
            dropTables(again, dbName);
            again.Close();
        }
        say(package, QStringLiteral("New database ") + dbName +
                         QStringLiteral(" could not be made from the package; its tables were removed"));
        return Outcome::Incomplete;
    }
    say(package, QStringLiteral("New database ") + dbName + QStringLiteral(" made from the package"));
    noteMade(dbName, true);
    return remake ? Outcome::Remade : Outcome::Created;
}

namespace {
struct AheadRun {
    QString dbName, user, password;
    Outcome outcome = Outcome::Failed;
    QStringList trace;
};
std::mutex g_aheadLock;
std::optional<AheadRun> g_ahead;
} // namespace

bool takeMadeFromPackage(const QString &dbName)
{
    const std::lock_guard<std::mutex> lock(g_madeLock);
    return g_made.removeAll(dbName) > 0;
}

Outcome ensureAhead(const QString &dbName, const QString &user, const QString &password, const QString &folder)
{
    AheadRun run{dbName, user, password};
    const auto keep = [&run](const QString &text) { run.trace << text; };
    Package package;
    package.folder = folder;
    package.trace = keep;
    {
        // A failed statement's entry too waits for the start-up sequence.
        const DbHooks::TraceHere here(keep);
        run.outcome = ensureDatabase(dbName, user, password, package);
    }
    const Outcome outcome = run.outcome;
    const std::lock_guard<std::mutex> lock(g_aheadLock);
    g_ahead = std::move(run);
    return outcome;
}

std::optional<Outcome> takeAhead(const QString &dbName, const QString &user, const QString &password,
                                 const std::function<void(const QString &)> &trace)
{
    std::optional<AheadRun> run;
    {
        const std::lock_guard<std::mutex> lock(g_aheadLock);
        run.swap(g_ahead);
    }
    if (!run)
        return std::nullopt;
    if (trace)
        for (const QString &text : run->trace)
            trace(text);
    if (run->dbName != dbName || run->user != user || run->password != password)
        return std::nullopt;
    return run->outcome;
}

} // namespace NewDatabase
