// The help menu's commands that hand a file beside the program or an address to the desktop: the user guide,
// the list of changes, the support site and the support e-mail. What cannot be opened is told to the user.
#include "Mainunit.h"

#include "MsgDlg.h"
#include "ProgramDir.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {

// Messages of the help commands, with %1 for the file or the address.
constexpr int kFileMissing = 1390;
constexpr int kNoViewer = 1391;
constexpr int kNoBrowser = 1392;
constexpr int kNoMailProgram = 1393;
// Captions of the commands, the captions of their boxes.
constexpr int kUserGuideCaption = 631;
constexpr int kChangesCaption = 633;
constexpr int kSupportSiteCaption = 634;
constexpr int kSupportEMailCaption = 635;

void tell(TFormMain &m, int line, const QString &what, int captionLine)
{
    QString caption = m.Lang(captionLine);
    caption.remove(QLatin1Char('&'));
    MsgDlg::show(m.Lang(line).replace(QLatin1String("%1"), what), caption, MsgDlg::Ok, MsgDlg::Warning);
}

void openFileBeside(TFormMain &m, const QString &name, int captionLine)
{
    const QString path = ProgramDir::file(name);
    if (!QFileInfo(path).isFile()) {
        tell(m, kFileMissing, path, captionLine);
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        tell(m, kNoViewer, path, captionLine);
}

} // namespace

// The guide is an HTML page in both languages, opened in the desktop's browser.
void TFormMain::MenuUserGuideClick() { openFileBeside(*this, QStringLiteral("vantrel.html"), kUserGuideCaption); }

void TFormMain::N28Click() { openFileBeside(*this, QStringLiteral("WhatsNew.txt"), kChangesCaption); }

void TFormMain::MenuSupportSiteClick()
{
    // Only a web address is opened: the setting never starts a program or opens a local file.
    const QUrl url(SystemLangID == 0 ? SupportSiteRussian : SupportSiteEnglish, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return;
    if (!QDesktopServices::openUrl(url))
        tell(*this, kNoBrowser, url.toDisplayString(), kSupportSiteCaption);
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
    if (!QDesktopServices::openUrl(url))
        tell(*this, kNoMailProgram, address, kSupportEMailCaption);
}
