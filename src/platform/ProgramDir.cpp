#include "ProgramDir.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString g_override;

QString withSlash(QString p)
{
    p.replace(u'\\', u'/');
    if (!p.endsWith(u'/'))
        p += u'/';
    return p;
}
} // namespace

namespace ProgramDir {

QString path()
{
    if (!g_override.isEmpty())
        return g_override;
    return withSlash(QCoreApplication::applicationDirPath());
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
