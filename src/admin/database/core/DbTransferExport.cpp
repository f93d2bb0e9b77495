// The export of a database into an archive file.
#include "DbTransfer.h"
#include "DbTransferStaging.h"
#include "DbTransferTableReader.h"

namespace DbTransfer {

using namespace detail;

// Writes the tables listed by DbArchive into one zip archive, a member per table and a header
// last. Each table passes from a TableReader through a memory buffer into a rows file in a
// temporary folder, then into a member file that starts with the row count, and from there into
// the zip. The zip grows under a ".part" name and takes the final name only after it has closed
// without error. headerOf fills in the values read from task_properties and leaves the record
// count to exportArchive.
DbArchive::Header headerOf(PrivateConnection &db)
{
    DbArchive::Header h;
    h.formatTag = DbArchive::formatTag();
    h.adminToken = db.queryString(QStringLiteral("select s1 from task_properties where objgr=1000 and objid=2"));
    h.dbUid = db.queryString(QStringLiteral("select s2 from task_properties where objgr=1000 and objid=0"));
    h.dbVersion = DbArchive::versionFromText(
        db.queryString(QStringLiteral("select s1 from task_properties where objgr=1000 and objid=1")));
    return h;
}

Result exportArchive(PrivateConnection &source, const QString &path, const Progress &progress)
{
    // Declared before zip, so the folder and its member files are removed only after zip has been
    // destroyed.
    QTemporaryDir work;
    if (!work.isValid())
        return fault(Error::WriteFailed, QString(), QStringLiteral("no temporary folder"));
    const QString part = path + QStringLiteral(".part");
    // A part file left by an earlier run is cleared first.
    QFile::remove(part);
    ZipArchive zip;
    if (!zip.open(part, ZipArchive::Create))
        return fault(Error::WriteFailed, QString(), zip.errorString());
    if (progress.total)
        progress.total(totalCount(source));
    const QStringList &tables = DbArchive::tables();
    qint64 written = 0;
    for (int i = 0; i < tables.size(); ++i) {
        const Result packed = tableStep(progress, i, [&]() -> Result {
            const QString &t = tables[i];
            if (progress.tableStart)
                progress.tableStart(i, source.queryInt(DbArchive::countStatement(t)));
            TableReader reader(source, t);
            if (!reader.ok())
                return fault(Error::Server, t, reader.error());
            // Every row is written as a complete insert statement on its own line, with this head
            // repeated in front of it.
            const QByteArray head = "insert into " + t.toUtf8() + " (" + reader.names().join(u',').toUtf8() + ") VALUES ";
            // The rows go to a file of their own as they come; the member is its count line and those rows.
            const QString rowsFile = work.filePath(DbArchive::memberName(t) + QStringLiteral(".rows"));
            QFile out(rowsFile);
            if (!out.open(QIODevice::WriteOnly))
                return fault(Error::WriteFailed, t, out.errorString());
            QByteArray body;
            // The buffer is written out only after a row has taken it to kWriteBytes, so the extra
            // 64 KiB lets that last row overshoot without a reallocation.
            body.reserve(kWriteBytes + (1 << 16));
            bool writeFailed = false;
            qint64 rows = 0;
            bool done = false;
            while (!done) {
                const bool ok = reader.next(
                    [&](const QByteArray &tuple) {
                        body.append(head);
                        body.append(tuple);
                        body.append("\r\n");
                        ++rows;
                        if (body.size() < kWriteBytes)
                            return true;
                        writeFailed = out.write(body) != body.size();
                        body.clear();
                        return !writeFailed;
                    },
                    done);
                // Tested before ok, so that a failed write is reported as WriteFailed and not as a
                // server fault.
                if (writeFailed)
                    return fault(Error::WriteFailed, t, out.errorString());
                if (!ok)
                    return fault(Error::Server, t, reader.error());
                if (progress.rows)
                    progress.rows(i, rows);
            }
            // Writes the remainder below kWriteBytes, which is empty for a table without rows. The
            // flush brings out write errors still held in QFile's buffer before the file is read
            // back.
            if (out.write(body) != body.size() || !out.flush())
                return fault(Error::WriteFailed, t, out.errorString());
            out.close();
            // Frees the buffer before the packing starts.
            body = QByteArray();
            if (progress.packing)
                progress.packing(i);
            const QString file = work.filePath(DbArchive::memberName(t));
            if (!writeMemberFile(file, rows, rowsFile))
                return fault(Error::WriteFailed, t, QStringLiteral("cannot write ") + file);
            if (!zip.addFile(DbArchive::memberName(t), file, kPackLevel))
                return fault(Error::WriteFailed, t, zip.errorString());
            written += rows;
            return Result();
        });
        if (!packed.ok())
            return packed;
    }
    if (progress.finished)
        progress.finished();
    // Added last because the record count is known only once the tables are written: members of 3,
    // 0 and 5 rows give 8.
    DbArchive::Header h = headerOf(source);
    h.recordCount = written;
    if (!zip.add(DbArchive::headerMember(), DbArchive::headerText(h)))
        return fault(Error::WriteFailed, DbArchive::headerMember(), zip.errorString());
    if (!zip.close()) {
        QFile::remove(part);
        return fault(Error::WriteFailed, QString(), zip.errorString());
    }
    // The archive holds the users' password hashes: for its owner only.
    QFile::setPermissions(part, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // std::rename replaces an existing archive in one step, where QFile::rename would refuse to
    // overwrite it.
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(part);
        return fault(Error::WriteFailed, QString(), QStringLiteral("cannot rename the new file"));
    }
    Result r;
    r.records = written;
    return r;
}

} // namespace DbTransfer
