#pragma once
// ZIP archives over libzip: list members, read a member into memory, add a member from memory.
// Member names are bare relative paths; a name that could leave the folder it is unpacked into
// (absolute, "..", backslashes, drive letters) is refused.
#include <QByteArray>
#include <QString>
#include <QStringList>

struct zip;

class ZipArchive {
public:
    enum Mode {
        ReadOnly, // an existing archive
        Create,   // a new archive; an existing file is replaced when the archive is closed
        Update,   // an existing archive, or a new one; members can be added
    };

    ZipArchive() = default;
    ~ZipArchive();
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    bool open(const QString &path, Mode mode);
    bool isOpen() const { return m_zip != nullptr; }
    // Writes the changes (through a temporary file and a rename) and closes; false when writing failed,
    // in which case the file on disk is left as it was.
    bool close();
    // Closes without writing anything.
    void discard();

    QStringList members() const;
    bool contains(const QString &member) const;
    // The whole member; false when it is missing, unreadable or larger than maxBytes.
    bool read(const QString &member, QByteArray &out, qint64 maxBytes = qint64(512) * 1024 * 1024) const;
    // The member's unpacked size as the archive states it; -1 when it is missing or states none.
    qint64 size(const QString &member) const;
    // Adds the member, replacing one of the same name; refused for unsafe names.
    bool add(const QString &member, const QByteArray &data);
    // Adds the member from a file, read when the archive is closed (so the file must stay until then).
    // level: the deflate level, 1 (fastest) to 9 (smallest); 0 leaves the library's choice.
    bool addFile(const QString &member, const QString &path, int level = 0);

    QString errorString() const { return m_error; }

    // A relative name of plain path segments ("a/b.txt"): no empty, "." or ".." segment, no leading "/",
    // no backslash, no drive letter, no control character.
    static bool isSafeMemberName(const QString &member);
    // The file path of a member unpacked into folder; empty when the name is not safe.
    static QString pathInside(const QString &folder, const QString &member);

private:
    zip *m_zip = nullptr;
    mutable QString m_error;
};
