#include "EmbeddedRepair.h"

#include "EmbeddedServer.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

namespace EmbeddedRepair {

namespace {
constexpr char kOutcomeFile[] = "vantrel.repaired";

QString dataOf(const QString &programDir) { return QDir(programDir).filePath(QStringLiteral("data")); }

// The engine's log: its numbered files and its control file.
bool isLogFile(const QString &name)
{
    return name == QLatin1String("aria_log_control") || name.startsWith(QLatin1String("aria_log."));
}

// Runs the tool with the arguments; its output, or empty with ok false when it did not run to its end.
QString run(const QStringList &args, bool &ok, int &code)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(tool(), args);
    ok = p.waitForStarted(30000) && p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit;
    code = ok ? p.exitCode() : -1;
    return QString::fromLocal8Bit(p.readAll());
}

// The rows the table's header counts ("Data records: <n>" of aria_chk -d); -1 when it cannot be read.
qint64 records(const QString &table)
{
    bool ok = false;
    int code = 0;
    const QString out = run({QStringLiteral("-d"), QStringLiteral("--ignore-control-file"), table}, ok, code);
    static const QRegularExpression re(QStringLiteral("Data records:\\s+(\\d+)"));
    const QRegularExpressionMatch m = re.match(out);
    return ok && m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

bool copyTree(const QString &from, const QString &to, QString *error)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo fi = it.fileInfo();
        const QString rel = QDir(from).relativeFilePath(path);
        if (rel == EmbeddedServer::lockFileName())
            continue;
        const QString target = QDir(to).filePath(rel);
        if (fi.isDir() && !fi.isSymLink()) {
            if (!QDir().mkpath(target)) {
                if (error)
                    *error = target;
                return false;
            }
        } else if (fi.isFile() && !QFile::copy(path, target)) {
            if (error)
                *error = path;
            return false;
        }
    }
    return true;
}
} // namespace

QList<Table> Outcome::lost() const
{
    QList<Table> out;
    for (const Table &t : tables)
        if (t.before >= 0 && t.after >= 0 && t.after < t.before)
            out << t;
    return out;
}

QString tool()
{
    QString found = QStandardPaths::findExecutable(QStringLiteral("aria_chk"));
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(QStringLiteral("aria_chk"), {QStringLiteral("/usr/bin"),
                                                                           QStringLiteral("/usr/sbin")});
    return found;
}

QString keepCopy(const QString &programDir, QString *error)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString kept = QDir(programDir).filePath(QStringLiteral("data-kept-") + stamp);
    for (int n = 2; QFileInfo::exists(kept); ++n)
        kept = QDir(programDir).filePath(QStringLiteral("data-kept-%1-%2").arg(stamp).arg(n));
    QString failed;
    if (!copyTree(dataOf(programDir), kept, &failed)) {
        QDir(kept).removeRecursively();
        if (error)
            *error = failed;
        return QString();
    }
    return kept;
}

Outcome repair(const QString &programDir, const QString &kept)
{
    Outcome o;
    o.kept = kept;
    const QString data = dataOf(programDir);
    QDir dataDir(data);
    // The log goes first: the copy holds it, and the server makes a new one at its next start.
    for (const QString &f : dataDir.entryList(QDir::Files | QDir::Hidden))
        if (isLogFile(f))
            dataDir.remove(f);
    QStringList tables;
    for (const QString &db : dataDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        for (const QString &f : QDir(dataDir.filePath(db)).entryList({QStringLiteral("*.MAI")}, QDir::Files))
            tables << db + u'/' + f.chopped(4);
    for (const QString &t : tables) {
        Table r;
        r.name = QString(t).replace(u'/', u'.');
        const QString path = dataDir.filePath(t);
        r.before = records(path);
        bool ran = false;
        int code = 0;
        // Recovered, its unused space and the old log's marks cleared, so that the new log takes it as it is.
        const QString out = run({QStringLiteral("-r"), QStringLiteral("-z"), QStringLiteral("--ignore-control-file"),
                                 QStringLiteral("--tmpdir=") + data, path},
                                ran, code);
        r.after = records(path);
        if (!ran || code != 0 || r.after < 0)
            o.failed << r.name;
        o.tables << r;
    }
    return o;
}

bool save(const QString &programDir, const Outcome &o)
{
    QSaveFile f(QDir(dataOf(programDir)).filePath(QLatin1String(kOutcomeFile)));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray text = "kept\t" + o.kept.toUtf8() + '\n';
    for (const Table &t : o.tables)
        text += "table\t" + t.name.toUtf8() + '\t' + QByteArray::number(t.before) + '\t' + QByteArray::number(t.after) +
                '\t' + (o.failed.contains(t.name) ? "failed" : "ok") + '\n';
    f.write(text);
    return f.commit();
}

std::optional<Outcome> take(const QString &programDir)
{
    QFile f(QDir(dataOf(programDir)).filePath(QLatin1String(kOutcomeFile)));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    Outcome o;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QList<QByteArray> parts = line.split('\t');
        if (parts.size() == 2 && parts[0] == "kept") {
            o.kept = QString::fromUtf8(parts[1]);
        } else if (parts.size() == 5 && parts[0] == "table") {
            Table t;
            t.name = QString::fromUtf8(parts[1]);
            t.before = parts[2].toLongLong();
            t.after = parts[3].toLongLong();
            o.tables << t;
            if (parts[4] == "failed")
                o.failed << t.name;
        }
    }
    f.close();
    f.remove();
    return o;
}

} // namespace EmbeddedRepair
