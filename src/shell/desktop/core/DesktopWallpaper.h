#pragma once
// Setting the desktop wallpaper: through the XDG desktop portal's wallpaper call where a portal runs, else
// through the running desktop's own settings tool (started with an argument list) where one is installed.
#include <QString>
#include <QStringList>
#include <functional>

class QDBusConnection;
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
// Whether a program is found on the search path.
bool installed(const QString &program);

// The portal's answer: none runs (or it has no wallpaper interface), it set the picture, or it refused.
enum class TPortalAnswer { NoPortal, Set, Failed };
using TPortalCall = std::function<TPortalAnswer(const QString &imageFile)>;
// org.freedesktop.portal.Wallpaper on the bus: SetWallpaperFile when the bus passes file descriptors, else
// SetWallpaperURI; waits for the request's response (user input held back) at most timeoutMs.
TPortalAnswer callPortalOn(const QDBusConnection &bus, const QString &imageFile, int timeoutMs = 30000);
// The same on the session bus.
TPortalAnswer callPortal(const QString &imageFile);

struct TServices {
    TPortalCall portal = callPortal;
    TRunner run = runProcess;
    std::function<bool(const QString &)> installed = DesktopWallpaper::installed;
};

enum class TOutcome {
    Set,        // the desktop took the picture
    NoService,  // neither a portal nor a settings tool is there
    Failed,     // the portal or the tool refused or failed
    NotWritten, // the picture file could not be written
};

// Makes the picture file the wallpaper.
TOutcome set(const QString &imageFile, const QString &desktopNames, const TServices &services = {});

// Writes the picture to imageFile (its format by the extension) and makes it the wallpaper; when that fails
// the picture stays written and one trace entry tells where.
TOutcome apply(const QImage &picture, const QString &imageFile, const QString &desktopNames,
               const std::function<void(const QString &)> &trace, const TServices &services = {});

} // namespace DesktopWallpaper
