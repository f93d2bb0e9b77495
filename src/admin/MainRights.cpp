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

#include <QComboBox>
#include <QDateTime>
#include <QHeaderView>
#include <QTreeWidget>

// Shows and changes what each user may do in the current folder and object. Rights are bit masks
// held in tables indexed by uid, with a separate value for the current user when his uid has no
// entry there. LoadTFPermission reads the folder's rights and redraws the tab; LoadTskPermission
// starts from the rights of the object's folder and adds the object's own rows. The tab's handlers
// check the rights bit, write to task_fupermission and then reload, so the list is redrawn from
// the database and not patched in place. Selecting a row must come before deleting it or toggling
// a cell.
static_assert(UserRights::kUsers == kMaxUsers, "the rights tables hold one entry per uid of the main window's");

namespace {
constexpr int kImageOwnRows = 25, kImageInherited = 24, kImageSet = 557, kImageClear = 558;

// Local time with a fixed width and the year first, so comparing two stamps as text also orders
// them by time.
QString nowStamp() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")); }

UserRights::Scope scopeOf(const TFormMain &m) { return {m.CurrentObjectGR, m.CurrentGRID, m.CurrentUID}; }

// The image number is stored beside the icon, and even without an image list, because
// ListViewTFPermissionClick reads it back to learn whether a right is set.
void setCellImage(QTreeWidgetItem *item, int column, const TImageList *images, int image)
{
    item->setData(column, ItemData::ImageIndexRole, image);
    if (images)
        item->setIcon(column, QIcon(images->pixmap(image)));
}
} // namespace

// A uid without an entry in the table must not index it; the rights of such a user are kept in the
// single current value.
TUserRights TFormMain::CurrentTFRights() const
{
    return UserRights::hasEntry(CurrentUID) ? TFUserRights[CurrentUID] : TFCurrentUserRights;
}

TUserRights TFormMain::CurrentTskRights() const
{
    return UserRights::hasEntry(CurrentUID) ? TskUserRights[CurrentUID] : TskCurrentUserRights;
}

// The refusal message is shown here, so a caller only has to return on false. If bit holds several
// flags, one of them is enough to pass.
bool TFormMain::CheckRight(TUserRights rights, int bit)
{
    if (rights & bit)
        return true;
    MsgDlg::show(Lang(163), Lang(164), MsgDlg::Ok);
    return false;
}

void TFormMain::LoadUserNames()
{
    if (Session && Session->DBConnected)
        UserRights::loadUserNames(*Session, CurrentGRID, UserNames, MaxUID);
}

// The old selection and rights are dropped before anything is read, so with no connection or no
// folder the tab ends up empty instead of showing the previous folder's users.
void TFormMain::LoadTFPermission()
{
    // -1 stands for no selected user; the delete and click handlers stop on it.
    SelTFPermissionUID = -1;
    if (ToolButtonFUPDel)
        ToolButtonFUPDel->setEnabled(false);
    TFUserRights.fill(0);
    TFUserGrantBits.fill(0);
    TFCurrentUserRights = 0;
    // Without a current folder there are no rights: a path left from another folder grants nothing.
    if (Session && Session->DBConnected && !CurrentTFID.isEmpty()) {
        const UserRights::Grants g = UserRights::folderRights(*Session, scopeOf(*this), CurrentTFPath, true);
        TFUserRights = g.rights;
        TFUserGrantBits = g.grantBits;
        TFCurrentUserRights = g.current;
    }
    FillTFPermissionList();
}

// The folder's rights are cached under its id, so moving between objects of one folder does not
// query them again. Clearing TskFolderRightsTFID forces a fresh read when the current folder id is
// not empty.
void TFormMain::LoadTskFolderRights()
{
    if (CurrentTskTFID != TskFolderRightsTFID) {
        TskFolderRightsTFID = CurrentTskTFID;
        TskFolderUserRights.fill(0);
        TskFolderCurrentUserRights = 0;
        if (Session && Session->DBConnected) {
            const UserRights::Grants g = UserRights::folderRights(*Session, scopeOf(*this), CurrentTskTFPath, false);
            TskFolderUserRights = g.rights;
            TskFolderCurrentUserRights = g.current;
        }
    }
    // The object gets a copy, because LoadTskPermission lays the object's own rows over it; the
    // cached folder values must stay free of them for the next object.
    TskUserRights = TskFolderUserRights;
    TskCurrentUserRights = TskFolderCurrentUserRights;
}

void TFormMain::LoadTskPermission()
{
    if (ListViewTskPermission)
        ListViewTskPermission->clear();
    if (CurrentTskID.isEmpty()) {
        if (ToolButtonTUPAdd)
            ToolButtonTUPAdd->setEnabled(false);
        return;
    }
    if (ToolButtonTUPAdd)
        ToolButtonTUPAdd->setEnabled(true);
    LoadTskFolderRights();
    TskUserGrantBits.fill(0);
    if (!Session || !Session->DBConnected)
        return;
    // The grants start out with the folder's rights so that the object's rows are applied on top
    // of them. The grant bits start at zero and thus do not carry over the folder's own.
    UserRights::Grants g;
    g.rights = TskUserRights;
    g.current = TskCurrentUserRights;
    UserRights::addObjectRows(*Session, scopeOf(*this), CurrentTskTFID, CurrentTskPath, g);
    TskUserRights = g.rights;
    TskUserGrantBits = g.grantBits;
    TskCurrentUserRights = g.current;
}

// The answer is left in CurUserRights and not returned; without a connection it is 0, which grants
// nothing.
void TFormMain::CalcUserTFRights(const QString &tfid, const QString &tfpath)
{
    Q_UNUSED(tfid); // the rights follow from the path
    CurUserRights = 0;
    if (Session && Session->DBConnected)
        CurUserRights = UserRights::currentUserFolderRights(*Session, scopeOf(*this), tfpath);
}

void TFormMain::CalcUserTskRights(const QString &tfid, const QString &tfpath, const QString &tskpath)
{
    CurUserRights = 0;
    // User 0 has every right, so no query is made and the answer holds without a connection too.
    if (CurrentUID == 0) {
        CurUserRights = urAll;
        return;
    }
    if (Session && Session->DBConnected)
        CurUserRights = UserRights::currentUserObjectRights(*Session, scopeOf(*this), tfid, tfpath, tskpath);
}

// ---- folder rights tab ----

void TFormMain::FillTFPermissionList()
{
    QTreeWidget *list = ListViewTFPermission;
    if (!list)
        return;
    // The columns are set up on the first fill only; later fills find six columns and skip this.
    if (list->columnCount() < 6) {
        list->setColumnCount(6);
        QTreeWidgetItem *h = list->headerItem();
        const char *letters[] = {"V", "C", "D", "E", "P"};
        for (int c = 1; c <= 5; ++c) {
            h->setText(c, QLatin1String(letters[c - 1]));
            list->header()->resizeSection(c, 16 + 8);
        }
        list->header()->setStretchLastSection(false);
        list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    list->setUpdatesEnabled(false);
    {
        // Clearing the list can change its selection; with signals blocked no handler runs on a
        // half-filled list.
        const QSignalBlocker block(list);
        list->clear();
        // MaxUID may lie beyond the tables, so the last index is capped at their size.
        const int last = qMin(MaxUID, kMaxUsers - 1);
        for (int uid = 0; uid <= last; ++uid) {
            const int rights = TFUserRights[uid];
            if (rights == 0)
                continue;
            auto *item = new QTreeWidgetItem(list);
            item->setText(0, UserNames[uid]);
            // The uid travels with the row as text; ListViewTFPermissionSelectItem turns it back
            // into a number.
            item->setData(0, ItemData::DataRole, QString::number(uid));
            // A nonzero grant mask gives the user the image for own rows, otherwise the one for
            // inherited rights.
            ItemData::setImage(item, usrImageList, TFUserGrantBits[uid] != 0 ? kImageOwnRows : kImageInherited);
            for (int c = 1; c <= 5; ++c) {
                item->setText(c, QStringLiteral(" "));
                // Column c shows bit c - 1. With rights 5 (binary 101), columns 1 and 3, V and D,
                // get the set image and the other three the clear one.
                setCellImage(item, c, usrImageList, (rights & (1 << (c - 1))) ? kImageSet : kImageClear);
            }
        }
    }
    list->setUpdatesEnabled(true);
}

// Enables the delete button only if the user has a live row of his own in this folder.
// ListViewTFPermissionClick relies on that state to refuse changes to rights that are merely
// inherited.
void TFormMain::ListViewTFPermissionSelectItem(QTreeWidgetItem *item, bool selected)
{
    if (!selected || !item)
        return;
    bool ok = false;
    const int uid = ItemData::data(item).toInt(&ok);
    SelTFPermissionUID = ok ? uid : -1;
    // The query returns the uid itself, so the test is against -1 and not 0: user 0 is a valid
    // hit.
    const int own = QueryInt(SqlText::sql(u"select uid from task_fupermission where objgr=%1 and grid=%2 and uid=%3 and "
                                          u"tfid=%4 and fudeleted=0",
                                          {CurrentObjectGR, CurrentGRID, SelTFPermissionUID, CurrentTFID}));
    if (ToolButtonFUPDel)
        ToolButtonFUPDel->setEnabled(own != -1);
}

// Returns the uid chosen in the dialog, or -1 if it was cancelled. The form is created once and
// reused, so its user list is rebuilt on every call.
int TFormMain::PickUser()
{
    if (!UserSelectForm)
        UserSelectForm = new TUserSelectForm(this);
    QComboBox *users = UserSelectForm->cbUsers;
    users->clear();
    if (Session && Session->DBConnected) {
        TMySQLQuery q(Session->DBConnection);
        q.SQL << SqlText::sql(u"select uname,uid from task_users where grid=%1 and udeleted=0 order by uid", {CurrentGRID});
        Session->OpenQuery(q);
        for (; !q.Eof; q.Next())
            users->addItem(q.FieldByName(QStringLiteral("uname")).AsString(),
                           QString::number(q.FieldByName(QStringLiteral("uid")).AsInteger()));
    }
    // With no users the edit text is emptied as well, or a name from an earlier call could remain.
    users->setCurrentIndex(users->count() > 0 ? 0 : -1);
    if (users->count() == 0)
        users->setEditText(QString());
    if (MsgDlg::execDialog(UserSelectForm) != QDialog::Accepted)
        return -1;
    return SelectedUID;
}

// Gives a picked user a row of his own in the folder. User 0 and users who already have a live row
// are refused with a message.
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
    // Looks for the user's row by its deleted flag: row(0) finds a live one, row(1) one that was
    // removed earlier.
    const auto row = [this, uid](int deleted) {
        return SqlText::sql(u"select uid from task_fupermission where objgr=%1 and grid=%2 and uid=%3 and tfid=%4 "
                            u"and fudeleted=%5",
                            {CurrentObjectGR, CurrentGRID, uid, CurrentTFID, deleted});
    };
    if (QueryInt(row(0)) != -1) {
        MsgDlg::show(Lang(233), Lang(232), MsgDlg::Ok);
        return;
    }
    // His present rights on the folder, inherited ones included, or the view right alone.
    int bits = UserRights::entry(TFUserRights, uid);
    // A uid outside the table is looked up on its own, with that user in the scope, so his rights
    // arrive in the current value.
    if (!UserRights::hasEntry(uid) && Session)
        bits = UserRights::folderRights(*Session, {CurrentObjectGR, CurrentGRID, uid}, CurrentTFPath, true).current;
    if (bits == 0)
        bits = urView;
    auto b = [bits](int bit) { return (bits & bit) ? 1 : 0; };
    // A removed row is revived with fresh bits instead of inserting a second one for the same user
    // and folder.
    if (QueryInt(row(1)) != -1)
        ExecSQL(SqlText::sql(u"update task_fupermission set fudeleted=0, bv=%1, bc=%2, bd=%3, be=%4, bp=%5, "
                             u"fulastmodifyed=%6 where objgr=%7 and grid=%8 and uid=%9 and tfid=%10",
                             {b(urView), b(urCreate), b(urDelete), b(urEdit), b(urRights), stamp, CurrentObjectGR,
                              CurrentGRID, uid, CurrentTFID}));
    else
        ExecSQL(SqlText::sql(u"insert into task_fupermission (objgr,tfid,grid,uid,bv,bc,bd,be,bp,fulastmodifyed,fudeleted) "
                             u"values (%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,0)",
                             {CurrentObjectGR, CurrentTFID, CurrentGRID, uid, b(urView), b(urCreate), b(urDelete),
                              b(urEdit), b(urRights), stamp}));
    LoadTFPermission();
}

// The row is only flagged as deleted, which lets ToolButtonFUPAddClick revive it later. User 0
// cannot be removed.
void TFormMain::ToolButtonFUPDelClick()
{
    const QString stamp = nowStamp();
    if (!CheckRight(CurrentTFRights(), urRights))
        return;
    if (SelTFPermissionUID < 0)
        return;
    if (SelTFPermissionUID == 0) {
        MsgDlg::show(Lang(234), Lang(235), MsgDlg::Ok);
        return;
    }
    ExecSQL(SqlText::sql(u"update task_fupermission set fudeleted=1, fulastmodifyed=%1 where objgr=%2 and grid=%3 and "
                         u"uid=%4 and tfid=%5",
                         {stamp, CurrentObjectGR, CurrentGRID, SelTFPermissionUID, CurrentTFID}));
    LoadTFPermission();
}

// The click handler receives no coordinates, so the last mouse position is kept for it to find the
// cell.
void TFormMain::ListViewTFPermissionMouseMove(int x, int y)
{
    TFPermissionMouseX = x;
    TFPermissionMouseY = y;
}

// Flips one right of the selected user when its cell is clicked. Column 0 holds the name and is
// ignored.
void TFormMain::ListViewTFPermissionClick()
{
    const QString stamp = nowStamp();
    QTreeWidget *list = ListViewTFPermission;
    if (!list)
        return;
    QTreeWidgetItem *item = list->itemAt(TFPermissionMouseX, TFPermissionMouseY);
    const int column = list->header()->logicalIndexAt(TFPermissionMouseX);
    if (SelTFPermissionUID == -1 || !item || column < 1 || column > 5)
        return;
    if (!CheckRight(CurrentTFRights(), urRights))
        return;
    // A disabled delete button means the user has no own row here, so the update below would have
    // nothing to change.
    if (!ToolButtonFUPDel || !ToolButtonFUPDel->isEnabled()) {
        MsgDlg::show(Lang(239), Lang(237), MsgDlg::Ok);
        return;
    }
    if (SelTFPermissionUID == 0) {
        MsgDlg::show(Lang(236), Lang(237), MsgDlg::Ok);
        return;
    }
    // The view right is not toggled by a click.
    if (column == 1) {
        MsgDlg::show(Lang(238), Lang(237), MsgDlg::Ok);
        return;
    }
    // Picks the last letter of the database column: column 3 gives index 2, 'd', so the update
    // sets bd. The order must match the header letters and the bit order of the fill.
    const char letter = "vcdep"[column - 1];
    const int value = item->data(column, ItemData::ImageIndexRole).toInt() == kImageSet ? 0 : 1;
    ExecSQL(SqlText::sql(u"update task_fupermission set b%1=%2, fulastmodifyed=%3 where objgr=%4 and grid=%5 and uid=%6 "
                         u"and tfid=%7",
                         {SqlText::raw(QString(QLatin1Char(letter))), value, stamp, CurrentObjectGR, CurrentGRID,
                          SelTFPermissionUID, CurrentTFID}));
    LoadTFPermission();
    // The object's rights build on the folder's, so the cached folder id is cleared first;
    // otherwise LoadTskPermission could reuse the rights from before the change.
    TskFolderRightsTFID.clear();
    LoadTskPermission();
}
