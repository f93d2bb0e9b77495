// The help menu's commands that hand a file beside the program or an address to the desktop: the user guide,
// the list of changes, the support site and the support e-mail. A missing file or address does nothing.
#include "Mainunit.h"

#include "ProgramDir.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {

void openFileBeside(const QString &name)
{
    const QString path = ProgramDir::file(name);
    if (QFileInfo(path).isFile())
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace

void TFormMain::MenuUserGuideClick() { openFileBeside(QStringLiteral("vantrel.chm")); }

void TFormMain::N28Click() { openFileBeside(QStringLiteral("WhatsNew.txt")); }

void TFormMain::MenuSupportSiteClick()
{
    // Only a web address is opened: the setting never starts a program or opens a local file.
    const QUrl url(SystemLangID == 0 ? SupportSiteRussian : SupportSiteEnglish, QUrl::StrictMode);
    if (url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")))
        QDesktopServices::openUrl(url);
}

void TFormMain::MenuSupportEMailClick()
{
    const QString address = SupportEMail.trimmed();
    if (address.isEmpty())
        return;
    // The address is the whole path of the mail link: it cannot add headers or attachments to the message.
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address, QUrl::DecodedMode);
    QDesktopServices::openUrl(url);
}
