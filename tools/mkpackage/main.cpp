// Builds the new-database package from the readable schema script:
//   db.tsf  a ZIP holding db.sql, the CREATE TABLE statements
//   db.dbz  a database archive holding the seed rows, one member per table and the header task_id.sql
// Usage: mkpackage <db.sql> <output folder>
#include "NewDatabase.h"
#include "Win1251.h"
#include "ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <cstdio>

namespace {

int fail(const QString &text)
{
    std::fprintf(stderr, "mkpackage: %s\n", text.toLocal8Bit().constData());
    return 1;
}

QByteArray withCrLf(const QStringList &lines)
{
    QString out;
    for (const QString &l : lines)
        out += l + QStringLiteral("\r\n");
    return Win1251::encode(out);
}

bool writeZip(const QString &path, const QMap<QString, QByteArray> &members, const QStringList &order)
{
    QFile::remove(path);
    ZipArchive zip;
    if (!zip.open(path, ZipArchive::Create))
        return false;
    for (const QString &m : order)
        if (!zip.add(m, members.value(m)))
            return false;
    return zip.close();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        return fail(QStringLiteral("usage: mkpackage <db.sql> <output folder>"));
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read ") + in.fileName());
    const QStringList lines = Win1251::splitLines(QString::fromUtf8(in.readAll()));
    const qsizetype marker = lines.indexOf(QStringLiteral("-- seed rows"));
    if (marker < 0)
        return fail(QStringLiteral("no '-- seed rows' line"));

    // The schema: comment lines dropped, statement ends without their semicolon.
    QStringList schema;
    for (qsizetype i = 0; i < marker; ++i) {
        QString l = lines[i];
        if (l.startsWith(QLatin1String("--")) || l.trimmed().isEmpty())
            continue;
        if (l.endsWith(u';'))
            l.chop(1);
        if (!Win1251::canEncode(l))
            return fail(QStringLiteral("schema line not in Windows-1251: ") + l);
        schema << l;
    }
    const QByteArray script = withCrLf(schema);
    const QStringList statements = NewDatabase::schemaStatements(script);
    const QStringList &tables = NewDatabase::tableNames();
    QStringList created;
    static const QRegularExpression createRe(QStringLiteral("^CREATE TABLE (\\w+) \\("));
    for (const QString &st : statements) {
        const auto m = createRe.match(st);
        if (!m.hasMatch())
            return fail(QStringLiteral("a statement that is not CREATE TABLE: ") + st.left(60));
        created << m.captured(1);
    }
    if (created != tables)
        return fail(QStringLiteral("the script must create the fourteen tables in archive order: ") +
                    created.join(u','));

    // The seed rows, grouped by table as archive row statements.
    static const QRegularExpression insertRe(QStringLiteral("^INSERT INTO (\\w+) \\((.*)\\) VALUES \\((.*)\\);$"));
    static const QRegularExpression versionRe(QStringLiteral("'Версия ([^,']*),"));
    QMap<QString, QStringList> rows;
    QString version;
    for (qsizetype i = marker + 1; i < lines.size(); ++i) {
        const QString &l = lines[i];
        if (l.startsWith(QLatin1String("--")) || l.trimmed().isEmpty())
            continue;
        const auto m = insertRe.match(l);
        if (!m.hasMatch())
            return fail(QStringLiteral("a seed line that is not one INSERT INTO: ") + l.left(60));
        const QString table = m.captured(1);
        if (!tables.contains(table))
            return fail(QStringLiteral("seed row for an unknown table: ") + table);
        if (!Win1251::canEncode(l))
            return fail(QStringLiteral("seed line not in Windows-1251: ") + l.left(60));
        rows[table] << QStringLiteral("insert into ") + table + QStringLiteral(" (") + m.captured(2) +
                           QStringLiteral(") VALUES (") + m.captured(3) + u')';
        if (table == QLatin1String("task_properties")) {
            const auto v = versionRe.match(l);
            if (v.hasMatch())
                version = v.captured(1);
        }
    }
    if (version.isEmpty())
        return fail(QStringLiteral("no version row in the seed"));

    QMap<QString, QByteArray> members;
    QStringList order;
    long long total = 0;
    for (const QString &table : tables) {
        const QStringList &r = rows[table];
        QStringList member{QString::number(r.size())};
        member += r;
        const QString name = table + QStringLiteral(".sql");
        members[name] = withCrLf(member);
        order << name;
        total += r.size();
        // The archive reader must give back exactly these statements.
        if (NewDatabase::memberStatements(Win1251::decode(members[name])) != r)
            return fail(QStringLiteral("member does not read back: ") + name);
    }
    members[QStringLiteral("task_id.sql")] =
        withCrLf({QStringLiteral(".1.0"), QString::number(total), QString(), QString(), version});
    order << QStringLiteral("task_id.sql");

    const QString out = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(out);
    if (!writeZip(out + QStringLiteral("/db.tsf"), {{QStringLiteral("db.sql"), script}}, {QStringLiteral("db.sql")}))
        return fail(QStringLiteral("cannot write db.tsf"));
    if (!writeZip(out + QStringLiteral("/db.dbz"), members, order))
        return fail(QStringLiteral("cannot write db.dbz"));
    return 0;
}
