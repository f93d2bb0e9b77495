#include "InstanceLock.h"

#include <QDir>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

InstanceLock::InstanceLock(const QString &folder) : m_folder(folder)
{
    if (m_folder.isEmpty()) {
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        m_folder = !runtime.isEmpty() ? runtime : QDir::tempPath() + QStringLiteral("/vantrel-%1").arg(::getuid());
    }
}

InstanceLock::~InstanceLock()
{
    release();
}

QString InstanceLock::lockName(int n)
{
    return QStringLiteral("vantrel_some_big_big_unique_mutex_name_%1.lock").arg(n);
}

int InstanceLock::acquire()
{
    release();
    QDir().mkpath(m_folder);
    for (int n = 0; n <= 9; ++n) {
        const QByteArray p = QDir(m_folder).filePath(lockName(n)).toLocal8Bit();
        const int fd = ::open(p.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (n == 9)
                return m_number = -1;
            continue;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            m_fd = fd;
            return m_number = n;
        }
        ::close(fd);
    }
    // Every number is taken: share the last one.
    return m_number = 9;
}

void InstanceLock::release()
{
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
        m_fd = -1;
    }
}
