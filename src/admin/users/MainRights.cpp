// Rights of the users on the current folder and object, the folder rights tab and the user pick dialog.
#include "Mainunit.h"

#include "DbSession.h"
#include "ImageList.h"
#include "ItemData.h"
#include "MsgDlg.h"
#include "SqlText.h"
#include "Tmysqlqueryunit.h"
#include "UserRights.h"
#include "UserSelectForm.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QHeaderView>
#include <QTreeWidget>

static_assert(UserRights::kUsers == kMaxUsers, "the rights tables hold one entry per uid of the main window's");

namespace {
// kImageSet is more than a picture: the click handlers compare a cell's stored image number with
// it to learn whether the right is set.
constexpr int kImageOwnRows = 25, kImageInherited = 24, kImageSet = 557, kImageClear = 558;

// Local time as 14 digits, year first, so stamps sort as text. The handlers take it on entry,
// before any dialog, so it marks the moment of the command and not the end of the user's choice.
QString nowStamp() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")); }

void setCellImage(QTreeWidgetItem *item, int column, const TImageList *images, int image)
{
    // The number is stored even without an image list, because the click handlers read the state
    // of the right from it.
    item->setData(column, ItemData::ImageIndexRole, image);
    if (images)
        item->setIcon(column, QIcon(images->pixmap(image)));
}

// Marks a cell whose right comes only from the folder or an ancestor object: drawn dimmed, with a hint.
constexpr int kInheritedRole = Qt::UserRole + 40;

void markInherited(QTreeWidgetItem *item, int column, const TImageList *images, const QString &hint)
{
    // Runs after setCellImage(): only the icon is replaced, and the stored image number stays
    // kImageSet, so the cell still counts as set.
    item->setData(column, kInheritedRole, true);
    item->setToolTip(column, hint);
    if (images) {
        const QPixmap dimmed = QIcon(images->pixmap(kImageSet)).pixmap(16, 16, QIcon::Disabled);
        item->setIcon(column, QIcon(dimmed));
    }
}

void prepareRightsColumns(QTreeWidget *list)
{
    // The columns are made once; later fills find six and leave the header, with its present
    // widths, alone.
    if (list->columnCount() >= 6)
        return;
    list->setColumnCount(6);
    QTreeWidgetItem *h = list->headerItem();
    const char *letters[] = {"V", "C", "D", "E", "P"};
    // Column c stands for bit 1 << (c - 1) throughout: column 1 is bit 1, column 3 is bit 4,
    // column 5 is bit 16. Column 0 holds the user's name.
    for (int c = 1; c <= 5; ++c) {
        h->setText(c, QLatin1String(letters[c - 1]));
        list->header()->resizeSection(c, 16 + 8);
    }
    list->header()->setStretchLastSection(false);
    list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
}
// Fills a rights list: one row per user who holds any right (rights), its picture by whether he has rows of his
// own (grants), a cell per right; inherited(uid, bit) tells a set right that does not come from the row's own.
template <class Inherited>
void fillRightsList(QTreeWidget *list, const std::array<TUserRights, kMaxUsers> &rights,
                    const std::array<TUserRights, kMaxUsers> &grants, const std::array<QString, kMaxUsers> &names,
                    int maxUid, const TImageList *images, const QString &inheritedHint, Inherited &&inherited)
{
    prepareRightsColumns(list);
    list->setUpdatesEnabled(false);
    {
        // Keeps the selection handler from running while the rows are being replaced. The callers
        // reset the selected uid themselves, since no signal tells of the lost selection.
        const QSignalBlocker block(list);
        list->clear();
        // Cuts the range to the tables' size, so a larger maxUid cannot index past their end; a
        // negative one leaves the list empty.
        const int last = qMin(maxUid, kMaxUsers - 1);
        for (int uid = 0; uid <= last; ++uid) {
            const int r = rights[size_t(uid)];
            if (r == 0)
                continue;
            auto *item = new QTreeWidgetItem(list);
            item->setText(0, names[size_t(uid)]);
            // The uid travels with the row as text, and the selection handlers turn it back into a
            // number. The row's position is no substitute, since users without rights are left
            // out.
            item->setData(0, ItemData::DataRole, QString::number(uid));
            ItemData::setImage(item, images, grants[size_t(uid)] != 0 ? kImageOwnRows : kImageInherited);
            // With r = 5, columns 1 and 3 show the set picture and columns 2, 4 and 5 the clear
            // one. inherited() is asked about set bits only.
            for (int c = 1; c <= 5; ++c) {
                const int bit = 1 << (c - 1);
                item->setText(c, QStringLiteral(" "));
                setCellImage(item, c, images, (r & bit) ? kImageSet : kImageClear);
                if ((r & bit) && inherited(uid, bit))
                    markInherited(item, c, images, inheritedHint);
            }
        }
    }
    list->setUpdatesEnabled(true);
}
// The cell of a rights list clicked to switch one right: its item and column (2 to 5), or nullptr after the
// message that says why the click changes nothing.
QTreeWidgetItem *clickedRightCell(TFormMain &w, QTreeWidget *list, int x, int y, int selectedUid, TUserRights rights,
                                  const QAction *deleteButton, int &column)
{
    if (!list)
        return nullptr;
    // x and y are viewport coordinates. column is written even when nullptr is returned, so
    // callers must test the item first.
    QTreeWidgetItem *item = list->itemAt(x, y);
    column = list->header()->logicalIndexAt(x);
    // A click outside the right cells, or without a selected user, ends without a message; the
    // refusals below each show one.
    if (selectedUid == -1 || !item || column < 1 || column > 5)
        return nullptr;
    if (!w.CheckRight(rights, urRights))
        return nullptr;
    // The delete button doubles as the sign that the selected user has a row of his own, as the
    // selection handlers enable it only then. A single right can therefore be switched only after
    // the user has been added.
    if (!deleteButton || !deleteButton->isEnabled()) {
        MsgDlg::show(w.Lang(239), w.Lang(237), MsgDlg::Ok);
        return nullptr;
    }
    if (selectedUid == 0) {
        MsgDlg::show(w.Lang(236), w.Lang(237), MsgDlg::Ok);
        return nullptr;
    }
    // The first right is refused here: it cannot be switched by a click, only the other four can.
    if (column == 1) {
        MsgDlg::show(w.Lang(238), w.Lang(237), MsgDlg::Ok);
        return nullptr;
    }
    return item;
}

} // namespace

TUserRights TFormMain::CurrentTFRights() const
{
    // A uid within the tables reads its own entry. One outside them has no entry, so its rights
    // are kept apart in TFCurrentUserRights; the loaders must fill both.
    return UserRights::hasEntry(CurrentUID) ? TFUserRights[CurrentUID] : TFCurrentUserRights;
}

TUserRights TFormMain::CurrentTskRights() const
{
    return UserRights::hasEntry(CurrentUID) ? TskUserRights[CurrentUID] : TskCurrentUserRights;
}

bool TFormMain::CheckRight(TUserRights rights, int bit)
{
    // One common bit is enough, so a mask of several rights would pass with any of them. A refusal
    // opens a message box, which makes this a test for user commands and not for silent queries.
    if (rights & bit)
        return true;
    MsgDlg::show(Lang(163), Lang(164), MsgDlg::Ok);
    return false;
}

void TFormMain::LoadUserNames()
{
    if (DBConnected())
        UserRights::loadUserNames(*Session, CurrentGRID, UserNames, MaxUID);
}

void TFormMain::LoadTFPermission()
{
    // The refill drops the list's selection, so the remembered uid goes too; at -1 the delete and
    // switch commands do nothing.
    SelTFPermissionUID = -1;
    if (ToolButtonFUPDel)
        ToolButtonFUPDel->setEnabled(false);
    // Everything is zeroed before the read, so without a connection or folder the rights are none
    // and not those of the folder shown before.
    TFUserRights.fill(0);
    TFUserGrantBits.fill(0);
    TFCurrentUserRights = 0;
    // Without a current folder there are no rights: a path left from another folder grants nothing.
    if (DBConnected() && !CurrentTFID.isEmpty()) {
        const UserRights::Grants g = UserRights::folderRightsOf(*Session, CurrentScope(), CurrentTFID, true);
        TFUserRights = g.rights;
        TFUserGrantBits = g.grantBits;
        TFCurrentUserRights = g.current;
    }
    FillTFPermissionList();
}

void TFormMain::LoadTskFolderRights()
{
    // The folder's rights are read once per folder and reused while objects in the same folder are
    // visited. A change of those rights must clear TskFolderRightsTFID, as
    // ListViewTFPermissionClick() does, or the old ones stay in use.
    if (CurrentTskTFID != TskFolderRightsTFID) {
        TskFolderRightsTFID = CurrentTskTFID;
        TskFolderUserRights.fill(0);
        TskFolderCurrentUserRights = 0;
        if (DBConnected()) {
            const UserRights::Grants g = UserRights::folderRightsOf(*Session, CurrentScope(), CurrentTskTFID, false);
            TskFolderUserRights = g.rights;
            TskFolderCurrentUserRights = g.current;
        }
    }
    // The object tables are working copies: LoadTskPermission() adds the object's rows to them,
    // and the folder's tables must stay unchanged for the next object.
    TskUserRights = TskFolderUserRights;
    TskCurrentUserRights = TskFolderCurrentUserRights;
}

void TFormMain::LoadTskPermission()
{
    SelTskPermissionUID = -1;
    if (ToolButtonTUPDel)
        ToolButtonTUPDel->setEnabled(false);
    if (ListViewTskPermission)
        ListViewTskPermission->clear();
    if (CurrentTskID.isEmpty()) {
        if (ToolButtonTUPAdd)
            ToolButtonTUPAdd->setEnabled(false);
        return;
    }
    if (ToolButtonTUPAdd)
        ToolButtonTUPAdd->setEnabled(true);
    // The folder's rights come first, being the base the object rows are added to.
    LoadTskFolderRights();
    TskUserGrantBits.fill(0);
    if (!DBConnected())
        return;
    // Only rights and current are carried in from the folder. The grant bits thus come from
    // addObjectRows() alone, and they choose the row's picture in the list.
    UserRights::Grants g;
    g.rights = TskUserRights;
    g.current = TskCurrentUserRights;
    UserRights::addObjectRows(*Session, CurrentScope(), CurrentTskTFID, CurrentTskPath, g);
    TskUserRights = g.rights;
    TskUserGrantBits = g.grantBits;
    TskCurrentUserRights = g.current;
    FillTskPermissionList();
}

void TFormMain::CalcUserTFRights(const QString &tfid, const QString &tfpath)
{
    // By the folder's id: another user may have moved it since its path was read.
    Q_UNUSED(tfpath);
    // The answer goes into CurUserRights, which CalcUserTskRights() overwrites too, so it must be
    // read before the next calculation. It starts at 0: without a connection nothing is allowed.
    CurUserRights = 0;
    if (DBConnected())
        CurUserRights = UserRights::currentUserFolderRightsOf(*Session, CurrentScope(), tfid);
}

void TFormMain::CalcUserTskRights(const QString &tfid, const QString &tfpath, const QString &tskpath)
{
    CurUserRights = 0;
    // User 0 has every right, without a query and even without a connection.
    if (CurrentUID == 0) {
        CurUserRights = urAll;
        return;
    }
    if (DBConnected())
        CurUserRights = UserRights::currentUserObjectRights(*Session, CurrentScope(), tfid, tfpath, tskpath);
}

// ---- folder rights tab ----

void TFormMain::FillTFPermissionList()
{
    // This list dims nothing: the predicate is always false, so the empty hint is never shown. An
    // inherited right is told only by the row's picture.
    if (ListViewTFPermission)
        fillRightsList(ListViewTFPermission, TFUserRights, TFUserGrantBits, UserNames, MaxUID, usrImageList, QString(),
                       [](int, int) { return false; });
}

void TFormMain::ListViewTFPermissionSelectItem(QTreeWidgetItem *item, bool selected)
{
    if (!selected || !item)
        return;
    bool ok = false;
    const int uid = ItemData::data(item).toInt(&ok);
    // A row whose data is no number counts as no selection.
    SelTFPermissionUID = ok ? uid : -1;
    // Rights alone do not enable the button, because inherited ones have no row here to delete.
    // The same state decides in clickedRightCell() whether a cell may be switched.
    const bool own = UserRights::hasFolderRow(*Session, CurrentScope(), CurrentTFID, SelTFPermissionUID, false);
    if (ToolButtonFUPDel)
        ToolButtonFUPDel->setEnabled(own);
}

int TFormMain::PickUser()
{
    // The dialog is made once and kept, so its user list is emptied and read again at each call.
    if (!UserSelectForm)
        UserSelectForm = new TUserSelectForm(this);
    QComboBox *users = UserSelectForm->cbUsers;
    users->clear();
    // Without a live session the dialog still opens, with an empty list.
    if (DbSession *db = LiveSession())
        for (const UserRights::GroupUser &u : UserRights::groupUsers(*db, CurrentGRID))
            users->addItem(u.name, QString::number(u.uid));
    users->setCurrentIndex(users->count() > 0 ? 0 : -1);
    if (users->count() == 0)
        users->setEditText(QString());
    if (MsgDlg::execDialog(UserSelectForm) != QDialog::Accepted)
        return -1;
    // Any negative result means that nobody was picked. User 0 can come back from here; the
    // callers refuse him.
    return SelectedUID;
}

void TFormMain::ToolButtonFUPAddClick()
{
    const QString stamp = nowStamp();
    if (!CheckRight(CurrentTFRights(), urRights))
        return;
    if (CurrentTFID.isEmpty())
        return;
    const int uid = PickUser();
    if (uid < 0)
        return;
    if (uid == 0) {
        MsgDlg::show(Lang(231), Lang(232), MsgDlg::Ok);
        return;
    }
    const UserRights::Scope scope = CurrentScope();
    // A user has one row per folder; an existing one is changed through its cells and not added
    // again.
    if (UserRights::hasFolderRow(*Session, scope, CurrentTFID, uid, false)) {
        MsgDlg::show(Lang(233), Lang(232), MsgDlg::Ok);
        return;
    }
    // His present rights on the folder, inherited ones included, or the view right alone.
    int bits = UserRights::entry(TFUserRights, uid);
    // The rights table cannot answer for a uid outside it, so the folder is read with that user's
    // id in the scope, and current then holds his rights.
    if (!UserRights::hasEntry(uid) && Session)
        bits = UserRights::folderRightsOf(*Session, {scope.objgr, scope.grid, uid}, CurrentTFID, true).current;
    // A user with no rights yet starts with the view right, so the new grant is never empty.
    if (bits == 0)
        bits = urView;
    UserRights::grantFolderRights(*Session, scope, CurrentTFID, uid, bits, stamp);
    // The tables and the list are read again from the database after each write, not patched in
    // memory.
    LoadTFPermission();
}

void TFormMain::ToolButtonFUPDelClick()
{
    const QString stamp = nowStamp();
    if (!CheckRight(CurrentTFRights(), urRights))
        return;
    if (SelTFPermissionUID < 0)
        return;
    // The row of user 0 is never deleted.
    if (SelTFPermissionUID == 0) {
        MsgDlg::show(Lang(234), Lang(235), MsgDlg::Ok);
        return;
    }
    UserRights::deleteFolderRow(*Session, CurrentScope(), CurrentTFID, SelTFPermissionUID, stamp);
    LoadTFPermission();
}

void TFormMain::ListViewTFPermissionMouseMove(int x, int y)
{
    // Remembered for ListViewTFPermissionClick(), which receives no position of its own.
    TFPermissionMouseX = x;
    TFPermissionMouseY = y;
}

void TFormMain::ListViewTFPermissionClick()
{
    const QString stamp = nowStamp();
    int column = 0;
    QTreeWidgetItem *item = clickedRightCell(*this, ListViewTFPermission, TFPermissionMouseX, TFPermissionMouseY,
                                             SelTFPermissionUID, CurrentTFRights(), ToolButtonFUPDel, column);
    if (!item)
        return;
    // The click writes the opposite of what the cell shows. A clear cell in column 4 gives on =
    // true with bit 1 << 3 = 8; a set one gives on = false with the same bit.
    const bool on = item->data(column, ItemData::ImageIndexRole).toInt() != kImageSet;
    UserRights::setFolderRight(*Session, CurrentScope(), CurrentTFID, SelTFPermissionUID, 1 << (column - 1), on, stamp);
    LoadTFPermission();
    // Object rights are built on the folder's, and the current object may lie in this very folder.
    // Emptying the remembered id makes LoadTskPermission() read the folder again and not reuse the
    // rights from before the click.
    TskFolderRightsTFID.clear();
    LoadTskPermission();
}

// ---- object rights tab ----

void TFormMain::FillTskPermissionList()
{
    if (!ListViewTskPermission)
        return;
    // The object's own rows are read apart from the summed rights, to tell the two sources of a
    // set right from each other. With rights 5 and an own row of 1, the cell of bit 1 is drawn
    // normally and that of bit 4 dimmed. A user without an own row has all his set rights dimmed.
    const UserRights::Table own = DBConnected() && !CurrentTskID.isEmpty()
                                      ? UserRights::objectOwnRows(*Session, CurrentScope(), CurrentTskTFID, CurrentTskID)
                                      : UserRights::Table{};
    // Set by the folder or an ancestor object, not by this object's own row.
    fillRightsList(ListViewTskPermission, TskUserRights, TskUserGrantBits, UserNames, MaxUID, usrImageList, Lang(2300),
                   [&own](int uid, int bit) { return !(own[uid] > 0 && (own[uid] & bit)); });
}

void TFormMain::ListViewTskPermissionSelectItem(QTreeWidgetItem *item, bool selected)
{
    if (!selected || !item)
        return;
    bool ok = false;
    const int uid = ItemData::data(item).toInt(&ok);
    SelTskPermissionUID = ok ? uid : -1;
    // The session and the uid are tested before the query, so a row without a valid uid only
    // disables the button.
    const bool own = Session && SelTskPermissionUID >= 0 &&
                     UserRights::hasObjectRow(*Session, CurrentScope(), CurrentTskTFID, CurrentTskID,
                                              SelTskPermissionUID, false);
    if (ToolButtonTUPDel)
        ToolButtonTUPDel->setEnabled(own);
}

void TFormMain::ToolButtonTUPAddClick()
{
    const QString stamp = nowStamp();
    if (!CheckRight(CurrentTskRights(), urRights))
        return;
    // Tested before PickUser(), so no dialog opens for a command that could not be carried out.
    if (CurrentTskID.isEmpty() || !CommandSession(true))
        return;
    const int uid = PickUser();
    if (uid < 0)
        return;
    if (uid == 0) {
        MsgDlg::show(Lang(231), Lang(232), MsgDlg::Ok);
        return;
    }
    const UserRights::Scope scope = CurrentScope();
    if (UserRights::hasObjectRow(*Session, scope, CurrentTskTFID, CurrentTskID, uid, false)) {
        MsgDlg::show(Lang(233), Lang(232), MsgDlg::Ok);
        return;
    }
    // His present rights on the object (from its folder and the objects above it), or the view right alone.
    int bits = UserRights::entry(TskUserRights, uid);
    // Inherited rights go into the new grant: a user who has 5 from the folder is granted 5 on the
    // object itself, and only one with nothing gets the view right.
    if (bits == 0)
        bits = urView;
    UserRights::grantObjectRights(*Session, scope, CurrentTskTFID, CurrentTskID, uid, bits, stamp);
    LoadTskPermission();
}

void TFormMain::ToolButtonTUPDelClick()
{
    const QString stamp = nowStamp();
    if (!CheckRight(CurrentTskRights(), urRights))
        return;
    // A uid of -1 means no row has been selected since the last load.
    if (SelTskPermissionUID < 0 || !CommandSession(true))
        return;
    if (SelTskPermissionUID == 0) {
        MsgDlg::show(Lang(234), Lang(235), MsgDlg::Ok);
        return;
    }
    UserRights::deleteObjectRow(*Session, CurrentScope(), CurrentTskTFID, CurrentTskID, SelTskPermissionUID, stamp);
    // The user may stay in the list after this: rights from the folder or an object above still
    // apply and are then shown dimmed.
    LoadTskPermission();
}

void TFormMain::ListViewTskPermissionMouseMove(int x, int y)
{
    // Called by the event filter for both moves and presses, so the position is current even for a
    // click without a move before it.
    TskPermissionMouseX = x;
    TskPermissionMouseY = y;
}

void TFormMain::ListViewTskPermissionClick()
{
    const QString stamp = nowStamp();
    if (!CommandSession(true))
        return;
    int column = 0;
    QTreeWidgetItem *item = clickedRightCell(*this, ListViewTskPermission, TskPermissionMouseX, TskPermissionMouseY,
                                             SelTskPermissionUID, CurrentTskRights(), ToolButtonTUPDel, column);
    if (!item)
        return;
    // A right the folder or an ancestor object grants is not this row's to clear: nothing is written.
    if (item->data(column, kInheritedRole).toBool()) {
        MsgDlg::show(Lang(2301), Lang(237), MsgDlg::Ok, MsgDlg::Information);
        return;
    }
    // Only a clear cell or a right of the object's own row gets here. A clear cell in column 2
    // gives on = true with bit 1 << 1 = 2.
    const bool on = item->data(column, ItemData::ImageIndexRole).toInt() != kImageSet;
    UserRights::setObjectRight(*Session, CurrentScope(), CurrentTskTFID, CurrentTskID, SelTskPermissionUID,
                               1 << (column - 1), on, stamp);
    // The reload rebuilds the rows, so item is no longer valid after it, and the selected uid is
    // back at -1 until a row is selected again.
    LoadTskPermission();
}
