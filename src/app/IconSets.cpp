/*
 * Fills two image lists from numbered pictures compiled into the program, then lets numbered icon
 * files on disk take their place. An image's number is its position in the list, so the built-in
 * list has to be filled before the replacement, which takes its range from the list's count.
 */
#include "IconSets.h"

#include "ImageList.h"

#include <QFileInfo>

// Registers the resource compiled from icons/map.tsv, once.
static void initBuiltinIcons()
{
    static const bool registered = [] {
        // The macro declares a function at its place of use, so it must stay outside any
        // namespace.
        Q_INIT_RESOURCE(builtin_icons);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace IconSets {

TImageList *newBuiltinList(Builtin set, QObject *owner)
{
    initBuiltinIcons();
    auto *list = new TImageList(owner);
    // Each picture is decoded when it is first shown: most of them never are in a run.
    const QString folder = set == Builtin::User ? QStringLiteral(":/builtin/usr/") : QStringLiteral(":/builtin/ctrl/");
    // The first gap in the numbers ends the list, keeping file number and index equal.
    for (int n = 0;; ++n) {
        const QString file = folder + QString::number(n) + QStringLiteral(".png");
        if (!QFileInfo(file).isFile())
            break;
        list->add(TImageList::fileIcon(file));
    }
    return list;
}

void replaceFromFolder(TImageList &list, const QString &folder, bool extend, TProgressSteps *progress)
{
    const auto file = [&folder](int n) { return folder + QString::number(n) + QStringLiteral(".ico"); };
    const int count = list.count();
    for (int n = 0; n < count; ++n) {
        const QIcon picture = TImageList::readIconFile(file(n));
        if (!picture.isNull())
            list.replace(n, picture);
        if (progress)
            progress->step();
    }
    if (!extend)
        return;
    // With 3 images and files 0, 2, 3 and 5, images 0 and 2 are replaced, 3 is added, and 5 is
    // never reached.
    for (int n = count;; ++n) {
        const QIcon picture = TImageList::readIconFile(file(n));
        if (picture.isNull())
            return;
        list.add(picture);
        if (progress) {
            progress->raiseMaximum();
            progress->step();
        }
    }
}

namespace {
void loadSet(TImageList &list, const QString &folder, bool extend, const QString &caption,
             const TProgressFactory &progress)
{
    // Stays null without a factory; otherwise the window is destroyed on return, before the next
    // set's opens.
    std::unique_ptr<TProgressSteps> window;
    if (progress)
        window = progress(caption, list.count());
    replaceFromFolder(list, folder, extend, window.get());
}
} // namespace

void load(TImageList &usr, TImageList &ctrl, const Choice &choice, const TProgressFactory &progress)
{
    if (!choice.keepUser)
        loadSet(usr, choice.programDir + QStringLiteral("images/"), true, choice.userCaption, progress);
    if (!choice.keepMain)
        loadSet(ctrl, choice.programDir + QStringLiteral("icons/main/"), false, choice.mainCaption, progress);
}

} // namespace IconSets
