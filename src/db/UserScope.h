#pragma once
// Whom a core call acts for: the object group of the module shown, the current user and his user group, and the
// key of his view-option rows. The main window builds it in one place (TFormMain::CurrentScope); core functions
// take it instead of loose parameters.
#include <QString>

struct TUserScope {
    int objgr = 0;
    int grid = 0;
    int currentUid = 0;
    QString settingsGrid = QStringLiteral("0000");
    QString settingsUserId = QStringLiteral("0000");
};
