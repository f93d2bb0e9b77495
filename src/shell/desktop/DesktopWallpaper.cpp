/*
 * Saves a picture to disk, then picks a command line by desktop name and runs it to make that
 * picture the wallpaper. The picture must be committed before the command starts, because the tool
 * receives only its path or URI. The runner is passed in, so the choice of command and the
 * handling of its result do not depend on a real process.
 */
#include "DesktopWallpaper.h"

#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QSaveFile>
#include <QUrl>

namespace DesktopWallpaper {

TCommand commandFor(const QString &desktopNames, const QString &imageFile)
{
    const QString uri = QUrl::fromLocalFile(imageFile).toString();
    const QString file = QFileInfo(imageFile).absoluteFilePath();
    // The first known name wins and unknown ones are skipped: "ubuntu:GNOME" passes over UBUNTU
    // and returns the GNOME command.
    for (const QString &raw : desktopNames.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QString d = raw.trimmed().toUpper();
        if (d == QLatin1String("GNOME") || d == QLatin1String("UNITY") || d == QLatin1String("BUDGIE"))
            return {QStringLiteral("gsettings"),
                    {QStringLiteral("set"), QStringLiteral("org.gnome.desktop.background"), QStringLiteral("picture-uri"), uri}};
        if (d == QLatin1String("X-CINNAMON") || d == QLatin1String("CINNAMON"))
            return {QStringLiteral("gsettings"),
                    {QStringLiteral("set"), QStringLiteral("org.cinnamon.desktop.background"), QStringLiteral("picture-uri"), uri}};
        if (d == QLatin1String("MATE"))
            return {QStringLiteral("gsettings"),
                    {QStringLiteral("set"), QStringLiteral("org.mate.background"), QStringLiteral("picture-filename"), file}};
        if (d == QLatin1String("KDE"))
            return {QStringLiteral("plasma-apply-wallpaperimage"), {file}};
        if (d == QLatin1String("XFCE"))
            return {QStringLiteral("xfconf-query"),
                    {QStringLiteral("-c"), QStringLiteral("xfce4-desktop"), QStringLiteral("-p"),
                     QStringLiteral("/backdrop/screen0/monitor0/workspace0/last-image"), QStringLiteral("-s"), file}};
        if (d == QLatin1String("LXQT"))
            return {QStringLiteral("pcmanfm-qt"), {QStringLiteral("--set-wallpaper"), file}};
    }
    return {};
}

bool runProcess(const TCommand &c)
{
    QProcess p;
    p.start(c.program, c.arguments);
    // This is also false when the program could not be started, so a tool that is not installed
    // ends here. The caller is blocked for up to 15 seconds.
    if (!p.waitForFinished(15000)) {
        p.kill();
        p.waitForFinished(1000);
        return false;
    }
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool apply(const QImage &picture, const QString &imageFile, const QString &desktopNames,
           const std::function<void(const QString &)> &trace, const TRunner &run)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the former picture intact.
    QSaveFile out(imageFile);
    bool written = !picture.isNull() && out.open(QIODevice::WriteOnly);
    if (written) {
        // The format is fixed here and not taken from the file name: SetDesktopWallpaper passes
        // desktop.bmp, and the data is still PNG.
        QImageWriter w(&out, QByteArrayLiteral("png"));
        written = w.write(picture) && out.commit();
    }
    if (!written) {
        if (trace)
            trace(QStringLiteral("Desktop picture not written: ") + imageFile);
        return false;
    }
    const TCommand c = commandFor(desktopNames, imageFile);
    if (c.valid() && run && run(c))
        return true;
    if (trace)
        trace(QStringLiteral("Desktop wallpaper not set; picture written to ") + imageFile);
    return false;
}

} // namespace DesktopWallpaper
