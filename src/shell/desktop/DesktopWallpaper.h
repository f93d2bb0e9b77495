#pragma once
// Setting the desktop wallpaper through the running desktop's own tool, started with an argument list.
#include <QString>
#include <QStringList>
#include <functional>

class QImage;

namespace DesktopWallpaper {

struct TCommand {
    QString program;
    QStringList arguments;
    bool valid() const { return !program.isEmpty(); }
};

// The command that sets imageFile as wallpaper on the desktop named by desktopNames (the value of
// XDG_CURRENT_DESKTOP, names separated by ":"); none for a desktop without a known tool.
TCommand commandFor(const QString &desktopNames, const QString &imageFile);

// Runs a command and answers whether it ended with code 0.
using TRunner = std::function<bool(const TCommand &)>;
bool runProcess(const TCommand &c);

// Writes the picture to imageFile and hands it to the desktop's tool; without a tool, or when the tool
// fails, the picture stays written and one trace entry tells where. Answers whether the wallpaper was set.
bool apply(const QImage &picture, const QString &imageFile, const QString &desktopNames,
           const std::function<void(const QString &)> &trace, const TRunner &run = runProcess);

} // namespace DesktopWallpaper
