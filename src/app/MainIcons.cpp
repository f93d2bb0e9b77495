// The image lists of the main window, the icon sets beside the program and the tray icon's picture.
#include "Mainunit.h"

#include "Formworkprocess.h"
#include "IconSets.h"
#include "ImageList.h"
#include "ProgramDir.h"

#include <QSystemTrayIcon>

namespace {
// The progress window of the icon loading.
std::unique_ptr<TProgressSteps> newIconProgress(const QString &caption, int maximum)
{
    return TWorkProcessForm::newProgress(caption, maximum);
}
} // namespace

TImageList *TFormMain::NewBuiltinImageList(bool user, QObject *owner)
{
    return IconSets::newBuiltinList(user ? IconSets::Builtin::User : IconSets::Builtin::Main, owner);
}

void TFormMain::LoadIconSets()
{
    IconSets::Choice choice;
    choice.keepUser = UseStdIconsUser == 1;
    choice.keepMain = UseStdIconsMain == 1;
    choice.programDir = ProgramDir::path();
    if (!choice.keepUser)
        choice.userCaption = Lang(1212);
    if (!choice.keepMain)
        choice.mainCaption = Lang(1210);
    IconSets::load(*usrImageList, *ctrlImageList, choice, newIconProgress);
}

void TFormMain::SetTrayIcon(bool ready)
{
    if (!LMDTrayIcon1) {
        LMDTrayIcon1 = new QSystemTrayIcon(this);
        LMDTrayIcon1->setObjectName(QStringLiteral("LMDTrayIcon1"));
    }
    LMDTrayIcon1->setIcon(ctrlImageList->icon(ready ? 14 : 99));
}
