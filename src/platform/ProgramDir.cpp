#include "ProgramDir.h"

#include <QDir>
#include <QFileInfo>

namespace {
QString g_override;

QString withSlash(QString p)
{
    p.replace(u'\\', u'/');
    if (!p.endsWith(u'/'))
        p += u'/';
    return p;
}

// The executable's folder as the kernel names it, resolved as QCoreApplication::applicationDirPath resolves
// it, but readable before the application object exists (the server's start begins before it).
QString executableFolder()
{
    static const QString folder = [] {
        const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        return exe.isEmpty() ? QDir::currentPath() + u'/' : withSlash(QFileInfo(exe).path());
    }();
    return folder;
}
} // namespace

namespace ProgramDir {

QString path()
{
    if (!g_override.isEmpty())
        return g_override;
    return executableFolder();
}

QString file(const QString &relative)
{
    QString r = relative;
    r.replace(u'\\', u'/');
    return path() + r;
}

void setOverride(const QString &folder)
{
    g_override = folder.isEmpty() ? QString() : withSlash(QDir(folder).absolutePath());
}

} // namespace ProgramDir
