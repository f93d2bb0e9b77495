// The folder navigation history of the main window: a visit recorded at each folder change, the back and
// forward buttons with their drop-down lists, and the moves through the history.
#include "Mainunit.h"

#include "FolderHistory.h"
#include "ItemData.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// The group names of the history captions, groups 0 to 4.
constexpr int kHistoryGroupLines[5] = {48, 69, 90, 111, 132};

// The text of the folder node shown: the current node when it is that folder, else the node of that folder.
QString folderNodeText(QTreeWidget *tree, const QString &tfid)
{
    if (!tree)
        return QString();
    if (QTreeWidgetItem *n = tree->currentItem(); n && ItemData::data(n) == tfid)
        return n->text(0);
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (ItemData::data(*it) == tfid)
            return (*it)->text(0);
    return QString();
}

// Menu items disappear when their menu is rebuilt; one may be the item being clicked, so it goes later.
void emptyMenu(QMenu *menu)
{
    for (QAction *a : menu->actions()) {
        menu->removeAction(a);
        a->deleteLater();
    }
}

// Menu captions show an ampersand as it is.
QString menuText(QString text) { return text.replace(QLatin1Char('&'), QLatin1String("&&")); }

} // namespace

void TFormMain::RecordFolderVisit()
{
    if (FolderHistoryNavigating) {
        FolderHistoryNavigating = false;
    } else {
        if (tbFolderForward)
            tbFolderForward->setEnabled(false);
        const int g = CurrentObjectGR;
        if (g >= 0 && g <= 4 && !CurrentTFID.isEmpty()) {
            const QString caption = Lang(kHistoryGroupLines[g]) + QStringLiteral(" :: ") +
                                    folderNodeText(TreeViewTaskFolders, CurrentTFID);
            FolderHistory::recordVisit({FolderHistoryGR, FolderHistoryTFID, FolderHistoryCaption, FolderHistoryCount,
                                        FolderHistoryPos},
                                       g, CurrentTFID, caption);
        }
    }
    RebuildFolderHistoryMenus();
}

void TFormMain::RebuildFolderHistoryMenus()
{
    auto fill = [this](QMenu *menu, const QList<int> &entries) {
        if (!menu)
            return;
        emptyMenu(menu);
        for (int e : entries) {
            QAction *item = menu->addAction(menuText(FolderHistoryCaption[size_t(e - 1)]));
            item->setData(e - 1);
            connect(item, &QAction::triggered, this, [this, item] { FolderHistoryItemClick(item); });
        }
    };
    fill(pmFolderBack, FolderHistory::backEntries(FolderHistoryPos));
    fill(pmFolderForward, FolderHistory::forwardEntries(FolderHistoryPos, FolderHistoryCount));
    if (tbFolderBack) {
        const bool back = FolderHistoryPos >= 2;
        tbFolderBack->setEnabled(back);
        tbFolderBack->setToolTip(back ? FolderHistoryCaption[size_t(FolderHistoryPos - 2)] : QString());
    }
    if (tbFolderForward) {
        const bool forward = FolderHistoryPos >= 0 && FolderHistoryPos < FolderHistoryCount;
        tbFolderForward->setEnabled(forward);
        tbFolderForward->setToolTip(forward ? FolderHistoryCaption[size_t(FolderHistoryPos)] : QString());
    }
}

void TFormMain::ShowRenamedFolder(const QString &name)
{
    const QString shown = PathToOutlineNumber(CurrentTFPath.mid(12)) + QLatin1Char(' ') + name;
    if (RzStatusPane1 && RzStatusPane1->text() == NoTskStatusText) {
        RzStatusPane1->setText(shown);
        RzStatusPane1->setToolTip(shown);
    }
    NoTskStatusText = shown;
    const int g = CurrentObjectGR;
    if (g < 0 || g > 4 || CurrentTFID.isEmpty())
        return;
    const QString caption = Lang(kHistoryGroupLines[g]) + QStringLiteral(" :: ") + name;
    for (int i = 0; i < FolderHistoryCount; ++i)
        if (FolderHistoryGR[size_t(i)] == g && FolderHistoryTFID[size_t(i)] == CurrentTFID)
            FolderHistoryCaption[size_t(i)] = caption;
    RebuildFolderHistoryMenus();
}

void TFormMain::OpenFolderHistoryEntry(int entry)
{
    if (entry < 1 || entry > FolderHistoryCount)
        return;
    const size_t i = size_t(entry - 1);
    const int g = FolderHistoryGR[i];
    if (g < 0 || g > 4 || !CommandSession(false))
        return;
    FolderHistoryNavigating = true;
    FolderHistoryPos = entry;
    LastTFID[size_t(g)] = FolderHistoryTFID[i];
    LastTskID[size_t(g)].clear();
    OpenObjectModule(g);
    // The folder is no longer in the user's tree: the module is open without a folder, so nothing works on the
    // one that is gone, and the next folder the user chooses is recorded as usual.
    if (FolderHistoryNavigating) {
        FolderHistoryNavigating = false;
        if (TreeViewTaskFolders)
            TreeViewTaskFolders->setCurrentItem(nullptr);
        TreeViewTaskFoldersChange(nullptr);
        ClearStatusPane1();
        RebuildFolderHistoryMenus();
    }
}

void TFormMain::tbFolderBackClick() { OpenFolderHistoryEntry(FolderHistoryPos - 1); }

void TFormMain::tbFolderForwardClick() { OpenFolderHistoryEntry(FolderHistoryPos + 1); }

void TFormMain::FolderHistoryItemClick(QAction *item)
{
    if (item)
        OpenFolderHistoryEntry(item->data().toInt() + 1);
}
