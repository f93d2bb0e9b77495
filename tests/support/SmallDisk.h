#pragma once
// A small file system for the full-disk tests: a tmpfs mounted over a folder for the life of the object
// (mounting needs root; a test that cannot mount is skipped), and a file that fills the data folder's disk.
#include "DiskSpace.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <sys/mount.h>

class SmallDisk {
public:
    // size as mount takes it: "160m", "4m".
    SmallDisk(const QString &folder, const char *size) : m_at(QFile::encodeName(folder))
    {
        m_mounted = ::mount("tmpfs", m_at.constData(), "tmpfs", 0, (QByteArray("size=") + size).constData()) == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(m_at.constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;
    bool mounted() const { return m_mounted; }

    // Appends to the file at path until the disk of folder (the data folder's unless given) has about left
    // bytes free.
    static bool fillTo(const QString &path, qint64 left, const QString &folder = DiskSpace::dataFolder())
    {
        QFile f(path);
        if (!f.open(QIODevice::Append))
            return false;
        const QByteArray block(1 << 20, 'f');
        for (qint64 free = DiskSpace::freeBytes(folder); free > left; free -= block.size()) {
            const qint64 n = qMin<qint64>(block.size(), free - left);
            if (f.write(block.constData(), n) != n)
                return false;
        }
        return f.flush();
    }

private:
    QByteArray m_at;
    bool m_mounted = false;
};
