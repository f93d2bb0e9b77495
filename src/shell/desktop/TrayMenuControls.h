#pragma once
// The pop-up menu of the tray icon.
class QAction;
class QMenu;

struct TTrayMenuControls {
    QMenu *PopupMenuTray = nullptr;
    QAction *N11 = nullptr;  // show the main window
    QAction *MenuTBSF1 = nullptr, *MenuTBSF2 = nullptr, *MenuTBSF3 = nullptr, *MenuTBSF4 = nullptr;
    QAction *MenuTBSF5 = nullptr, *MenuTBSF6 = nullptr, *MenuTBSF7 = nullptr, *MenuTBSF8 = nullptr;
    QAction *MenuTBSF9 = nullptr, *MenuTBSF0 = nullptr;
    QAction *pmCreateCurrentTask = nullptr;
    QAction *pmCreateCurrentContact = nullptr;
    QAction *pmCreateCurrentNote = nullptr;
    QAction *pmMenuAnalyzeShow = nullptr;
    QAction *N1 = nullptr;  // exit
};
