#pragma once
// The two image lists of the main window: their built-in pictures and the icon files that replace them.
#include "ProgressSteps.h"

#include <QString>

class QObject;
class TImageList;

namespace IconSets {

// usrImageList: folders, objects and catalog entries; ctrlImageList: commands and the tray icon.
enum class Builtin { User, Main };

// A new image list holding the built-in pictures of one set, owned by owner.
TImageList *newBuiltinList(Builtin set, QObject *owner);

// Puts folder/<n>.ico in place of image n for every n of the list that has a readable file (a missing or
// unreadable file leaves image n as it is). With extend, the files from the list's count on are then added while
// they exist; the first number without a readable file ends the adding. One progress step per number looked at.
void replaceFromFolder(TImageList &list, const QString &folder, bool extend, TProgressSteps *progress);

struct Choice {
    bool keepUser = true; // UseStdIconsUser is 1
    bool keepMain = true; // UseStdIconsMain is 1
    QString programDir;   // ends in "/"
    QString userCaption;  // captions of the progress windows
    QString mainCaption;
};

// The user set from images/ over usr (with further files added), then the main set from icons/main/ over ctrl,
// each behind its own progress window; a set that is kept reads nothing.
void load(TImageList &usr, TImageList &ctrl, const Choice &choice, const TProgressFactory &progress);

} // namespace IconSets
