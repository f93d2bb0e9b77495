// The pop-up menu of the tray icon.
#include "Mainunit.h"

#include "BuildHelpers.h"

// Builds the tray menu from the top down: each action is stored in its member, then appended, so
// the order of the addAction calls is the order on screen. It has to run before initTrayIcon,
// which attaches the menu and connects N11 and N1 only when these pointers are already set.
void TFormMain::buildTrayMenu()
{
    using Build::action;
    PopupMenuTray = Build::menu(this, "PopupMenuTray");
    N11 = action(this, "N11");
    PopupMenuTray->addAction(N11);
    PopupMenuTray->addSeparator();
    QAction **items[] = {&MenuTBSF1, &MenuTBSF2, &MenuTBSF3, &MenuTBSF4, &MenuTBSF5,
                         &MenuTBSF6, &MenuTBSF7, &MenuTBSF8, &MenuTBSF9, &MenuTBSF0};
    for (int k = 0; k < 10; ++k) {
        // The digit runs 1 to 9 and then 0, while the data stays the zero-based position: k = 0
        // gives MenuTBSF1 with data 0, and k = 9 gives MenuTBSF0 with data 9.
        const QByteArray name = "MenuTBSF" + QByteArray::number((k + 1) % 10);
        *items[k] = action(this, name.constData());
        (*items[k])->setData(k);
        PopupMenuTray->addAction(*items[k]);
    }
    PopupMenuTray->addSeparator();
    pmCreateCurrentTask = action(this, "pmCreateCurrentTask", nullptr, -1, "appointment-new");
    pmCreateCurrentContact = action(this, "pmCreateCurrentContact", nullptr, -1, "contact-new");
    pmCreateCurrentNote = action(this, "pmCreateCurrentNote", nullptr, -1, "document-new");
    for (QAction *a : {pmCreateCurrentTask, pmCreateCurrentContact, pmCreateCurrentNote})
        PopupMenuTray->addAction(a);
    PopupMenuTray->addSeparator();
    pmMenuAnalyzeShow = action(this, "pmMenuAnalyzeShow");
    PopupMenuTray->addAction(pmMenuAnalyzeShow);
    PopupMenuTray->addSeparator();
    N1 = action(this, "N1", nullptr, -1, "application-exit");
    PopupMenuTray->addAction(N1);
    // Every item waits for the end of the start-up (or its own condition).
    for (QAction *a : PopupMenuTray->actions())
        a->setEnabled(false);
}
