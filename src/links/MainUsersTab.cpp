// The card's users tab: the system users linked to the current object (for a unit, its members).
#include "Mainunit.h"

#include "DbSession.h"
#include "ItemData.h"
#include "LinkStore.h"
#include "MsgDlg.h"

#include <QDateTime>

namespace {
// Year first and fixed width, so stamps compared as text also compare by time: 5 March 2024,
// 09:07:02 gives 20240305090702.
QString nowStamp() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")); }
} // namespace

// Rebuilds the list from the database and drops the selection, so SelTskUserUID and the remove
// button do not outlive the rows they refer to. Without a current object or a live session the
// list stays empty and the add button is off.
void TFormMain::LoadTskUsers()
{
    SelTskUserUID = -1;
    if (ToolButtonTskUsersDel)
        ToolButtonTskUsersDel->setEnabled(false);
    if (!ListViewTskUsers)
        return;
    ListViewTskUsers->setUpdatesEnabled(false);
    ListViewTskUsers->clear();
    DbSession *db = LiveSession();
    const bool current = !CurrentTskID.isEmpty() && db;
    if (ToolButtonTskUsersAdd)
        ToolButtonTskUsersAdd->setEnabled(current);
    if (current) {
        QList<QTreeWidgetItem *> items;
        for (int uid : LinkStore::linkedUsers(*db, CurrentObjectGR, CurrentGRID, CurrentTskTFID, CurrentTskID)) {
            auto *item = new QTreeWidgetItem;
            // A uid without an entry in the name table shows its number.
            item->setText(0, uid >= 0 && uid < kMaxUsers ? UserNames[size_t(uid)] : QString::number(uid));
            // The uid travels as text in the item; ListViewTskUsersSelectItem parses it back into
            // SelTskUserUID.
            item->setData(0, ItemData::DataRole, QString::number(uid));
            ItemData::setImage(item, usrImageList, 24);
            items << item;
        }
        ListViewTskUsers->addTopLevelItems(items);
        ListViewTskUsers->setCurrentItem(nullptr);
        ListViewTskUsers->clearSelection();
        SelTskUserUID = -1;
        if (ToolButtonTskUsersDel)
            ToolButtonTskUsersDel->setEnabled(false);
    }
    ListViewTskUsers->setUpdatesEnabled(true);
}

void TFormMain::ListViewTskUsersSelectItem(QTreeWidgetItem *item, bool selected)
{
    // A deselection leaves SelTskUserUID as it was, until another row is selected or LoadTskUsers
    // resets it.
    if (!selected)
        return;
    bool ok = false;
    const int uid = ItemData::data(item).toInt(&ok);
    SelTskUserUID = ok ? uid : -1;
    if (ToolButtonTskUsersDel)
        ToolButtonTskUsersDel->setEnabled(SelTskUserUID >= 0);
}

void TFormMain::ToolButtonTskUsersAddClick()
{
    const QString stamp = nowStamp();
    if (!CheckRight(CurrentTskRights(), urEdit))
        return;
    const int uid = PickUser();
    // The session and the current object are tested after PickUser returns, so the test holds for
    // the moment of the write.
    DbSession *db = LiveSession();
    if (uid < 0 || !db || CurrentTskID.isEmpty())
        return;
    // A revived link and a new one are treated alike: both fall through to the reload that shows
    // the user.
    if (LinkStore::addUserLink(*db, CurrentObjectGR, CurrentGRID, CurrentTskTFID, CurrentTskID, uid, stamp) ==
        LinkStore::TUserAdd::AlreadyLinked) {
        MsgDlg::show(Lang(240), Lang(232), MsgDlg::Ok);
        return;
    }
    LoadTskUsers();
}

void TFormMain::ToolButtonTskUsersDelClick()
{
    const QString stamp = nowStamp();
    if (!CheckRight(CurrentTskRights(), urEdit))
        return;
    DbSession *db = LiveSession();
    if (SelTskUserUID < 0 || !db)
        return;
    LinkStore::removeUserLink(*db, CurrentObjectGR, CurrentGRID, CurrentTskTFID, CurrentTskID, SelTskUserUID, stamp);
    LoadTskUsers();
}
