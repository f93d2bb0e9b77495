/*
 * Copies a fixed list of settings files from one folder to another, going on after a failure so
 * that the result can name the files that were not copied.
 */
#include "SettingsBackup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <sys/stat.h>

namespace {

bool copyOne(const QString &from, const QString &to, bool ownerOnly)
{
    QFile src(from);
    if (!src.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = src.readAll();
    if (src.error() != QFileDevice::NoError)
        return false;
    QSaveFile dst(to);
    if (!dst.open(QIODevice::WriteOnly) || dst.write(data) != data.size())
        return false;
    // Done on the temporary file, before commit gives it the final name.
    if (ownerOnly)
        ::fchmod(dst.handle(), 0600);
    return dst.commit();
}

} // namespace

namespace SettingsBackup {

const QStringList &fileNames()
{
    static const QStringList names = {QStringLiteral("vantrel.ini"), QStringLiteral("vantrel.adm"),
                                      QStringLiteral("vantrel.sfg")};
    return names;
}

QStringList copyFiles(const QString &fromFolder, const QString &toFolder)
{
    QStringList failed;
    const QString from = QFileInfo(fromFolder).canonicalFilePath();
    const QString to = QFileInfo(toFolder).canonicalFilePath();
    // canonicalFilePath is empty for a folder that does not exist, so two missing folders are not
    // taken for the same one.
    if (!from.isEmpty() && from == to)
        return failed;
    for (const QString &name : fileNames()) {
        const QString source = QDir(fromFolder).filePath(name);
        if (!QFileInfo::exists(source))
            continue;
        // A missing target folder makes each existing source file a failure. Only the first name,
        // vantrel.ini, asks for mode 0600.
        if (to.isEmpty() || !copyOne(source, QDir(toFolder).filePath(name), name == fileNames().first()))
            failed << name;
    }
    return failed;
}

} // namespace SettingsBackup
