/*
 * Writes a picture to a file and asks the desktop to use it as wallpaper, first over D-Bus through
 * the portal and then through a command-line tool. apply saves the file and hands its path to set,
 * which calls the portal and turns to commandFor and the runner only when the answer is NoPortal;
 * a Failed answer ends the attempt. The portal call blocks its caller in a local event loop until
 * the response or the time limit, and the tool is waited for as well. The steps of set are
 * replaceable through TServices.
 */
#include "DesktopWallpaper.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>

namespace DesktopWallpaper {

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kWallpaperInterface = QStringLiteral("org.freedesktop.portal.Wallpaper");
const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");

} // namespace

// Receives the Response signal of one portal request.
class PortalRequest : public QObject {
    Q_OBJECT

public:
    bool answered = false;
    // Starts at a non-zero code, since 0 is the portal's code for success and must come only from
    // a real response.
    uint response = 2;

public slots:
    // Connected by its text signature through SLOT, so a change to the name or the parameter types
    // must be repeated in the connect and disconnect calls, where the compiler does not check it.
    void Response(uint code, const QVariantMap &)
    {
        answered = true;
        response = code;
        emit done();
    }

signals:
    void done();
};

TCommand commandFor(const QString &desktopNames, const QString &imageFile)
{
    // The tools differ in what they accept: the picture-uri keys take a file URL, the others a
    // plain path, which is made absolute so that it does not depend on the tool's working
    // directory.
    const QString uri = QUrl::fromLocalFile(imageFile).toString();
    const QString file = QFileInfo(imageFile).absoluteFilePath();
    // The first name with a known tool wins and unknown names are passed over: "ubuntu:GNOME"
    // skips UBUNTU and yields the gsettings command for GNOME.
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
    // An empty program makes the command invalid, which set reports as NoService.
    return {};
}

bool runProcess(const TCommand &c)
{
    QProcess p;
    p.start(c.program, c.arguments);
    // False both when the program could not be started and when it is still running after 15
    // seconds. The short second wait lets the killed process end before the QProcess object is
    // destroyed.
    if (!p.waitForFinished(15000)) {
        p.kill();
        p.waitForFinished(1000);
        return false;
    }
    // Both checks are needed, because the exit code means nothing after a crash.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool installed(const QString &program) { return !QStandardPaths::findExecutable(program).isEmpty(); }

TPortalAnswer callPortalOn(const QDBusConnection &connection, const QString &imageFile, int timeoutMs)
{
    // A copy refers to the same bus connection; it is needed because connect and disconnect are
    // not const.
    QDBusConnection bus = connection;
    if (!bus.isConnected() || !bus.interface())
        return TPortalAnswer::NoPortal;
    QDBusConnectionInterface *names = bus.interface();
    // A portal that is not running yet still counts when the bus can start it on demand.
    if (!names->isServiceRegistered(kPortalService).value() &&
        !names->activatableServiceNames().value().contains(kPortalService))
        return TPortalAnswer::NoPortal;

    // The request's object path is known before the call, so its response cannot be missed.
    const QString token = QStringLiteral("vantrel%1").arg(QRandomGenerator::global()->generate());
    // The portal builds the request path from the caller's unique bus name, without the leading
    // colon and with dots as underscores, and the token: ":1.42" becomes "1_42", giving a path
    // that ends in /request/1_42/ and the token.
    QString sender = bus.baseService();
    sender.remove(0, sender.startsWith(u':') ? 1 : 0).replace(u'.', u'_');
    const QString requestPath = kPortalPath + QStringLiteral("/request/") + sender + u'/' + token;
    PortalRequest request;
    bus.connect(kPortalService, requestPath, kRequestInterface, QStringLiteral("Response"), &request,
                SLOT(Response(uint, QVariantMap)));

    QVariantMap options;
    // Must be the same token as in requestPath, or the response would be sent on a path nobody
    // listens to.
    options.insert(QStringLiteral("handle_token"), token);
    options.insert(QStringLiteral("show-preview"), false);
    options.insert(QStringLiteral("set-on"), QStringLiteral("background"));
    QDBusMessage call;
    QFile file(imageFile);
    // If the file cannot be opened here, the URI call is used even on a bus that passes
    // descriptors.
    if ((bus.connectionCapabilities() & QDBusConnection::UnixFileDescriptorPassing) && file.open(QIODevice::ReadOnly)) {
        call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kWallpaperInterface,
                                              QStringLiteral("SetWallpaperFile"));
        call << QString() << QVariant::fromValue(QDBusUnixFileDescriptor(file.handle())) << options;
    } else {
        call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kWallpaperInterface,
                                              QStringLiteral("SetWallpaperURI"));
        call << QString() << QUrl::fromLocalFile(QFileInfo(imageFile).absoluteFilePath()).toString() << options;
    }

    // The reply and the response arrive on a local loop that takes no user input.
    QEventLoop loop;
    QTimer limit;
    // One timer limits both waits below: if the reply takes 5 of 30 seconds, 25 remain for the
    // response.
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&request, &PortalRequest::done, &loop, &QEventLoop::quit);
    QDBusPendingCallWatcher watcher(bus.asyncCall(call, timeoutMs));
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
    limit.start(timeoutMs);
    if (!watcher.isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    TPortalAnswer answer = TPortalAnswer::Failed;
    const QDBusPendingReply<QDBusObjectPath> reply = watcher;
    if (!watcher.isFinished()) {
        answer = TPortalAnswer::Failed;
    } else if (reply.isError()) {
        // The distinction matters to set: NoPortal lets it go on to the settings tool, Failed does
        // not.
        const QDBusError::ErrorType e = reply.error().type();
        // A portal without a wallpaper back-end is no portal for this.
        answer = e == QDBusError::UnknownInterface || e == QDBusError::UnknownMethod || e == QDBusError::ServiceUnknown ||
                         e == QDBusError::UnknownObject
                     ? TPortalAnswer::NoPortal
                     : TPortalAnswer::Failed;
    } else {
        // The reply only confirms that the request was accepted; the result comes with the
        // Response signal, which may already have arrived during the first loop. Without the
        // isActive check, a loop entered after the timer had fired would have nothing left to end
        // it on time.
        if (!request.answered && limit.isActive())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        answer = request.answered && request.response == 0 ? TPortalAnswer::Set : TPortalAnswer::Failed;
    }
    bus.disconnect(kPortalService, requestPath, kRequestInterface, QStringLiteral("Response"), &request,
                   SLOT(Response(uint, QVariantMap)));
    return answer;
}

TPortalAnswer callPortal(const QString &imageFile) { return callPortalOn(QDBusConnection::sessionBus(), imageFile); }

TOutcome set(const QString &imageFile, const QString &desktopNames, const TServices &services)
{
    if (services.portal) {
        switch (services.portal(imageFile)) {
        case TPortalAnswer::Set: return TOutcome::Set;
        case TPortalAnswer::Failed: return TOutcome::Failed;
        case TPortalAnswer::NoPortal: break;
        }
    }
    const TCommand c = commandFor(desktopNames, imageFile);
    // An empty installed function skips the search and the program is simply tried, while an empty
    // run function means there is no tool to use.
    if (!c.valid() || !services.run || (services.installed && !services.installed(c.program)))
        return TOutcome::NoService;
    return services.run(c) ? TOutcome::Set : TOutcome::Failed;
}

TOutcome apply(const QImage &picture, const QString &imageFile, const QString &desktopNames,
               const std::function<void(const QString &)> &trace, const TServices &services)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an earlier picture in place.
    QSaveFile out(imageFile);
    QByteArray format = QFileInfo(imageFile).suffix().toLower().toLatin1();
    // The format follows the lower-cased extension: "a.JPG" gives jpeg, a name without an
    // extension gives png, and "a.bmp" stays bmp.
    if (format.isEmpty() || format == "jpg")
        format = format.isEmpty() ? QByteArrayLiteral("png") : QByteArrayLiteral("jpeg");
    bool written = !picture.isNull() && out.open(QIODevice::WriteOnly);
    if (written) {
        QImageWriter w(&out, format);
        written = w.write(picture) && out.commit();
    }
    if (!written) {
        if (trace)
            trace(QStringLiteral("Desktop picture not written: ") + imageFile);
        return TOutcome::NotWritten;
    }
    // Runs only after the commit, as the desktop opens the picture by its final path.
    const TOutcome o = set(imageFile, desktopNames, services);
    if (o != TOutcome::Set && trace)
        trace((o == TOutcome::NoService ? QStringLiteral("Desktop wallpaper not set (no portal or desktop tool); picture "
                                                         "written to ")
                                        : QStringLiteral("Desktop wallpaper not set (the desktop refused it); picture "
                                                         "written to ")) +
              imageFile);
    return o;
}

} // namespace DesktopWallpaper

#include "DesktopWallpaper.moc"
