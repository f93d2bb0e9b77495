// The card's alarm tab: the alarms of the object on the card, added and edited through the add-alarm dialog,
// renamed in place, switched off and on and deleted.
#include "Mainunit.h"

#include "AlarmAddForm.h"
#include "AlarmListView.h"
#include "AlarmLists.h"
#include "AlarmRows.h"
#include "DatePicker.h"
#include "DbSession.h"
#include "ItemData.h"
#include "MsgDlg.h"
#include "UserRights.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <limits>

namespace {

// Runs the alarm list of the object card, connects the alarm commands of both the card and the
// alarms page, and supplies the alarm clock and the shared dialog. LoadTskAlarms stores each
// alarm's number in its row; selecting a row copies that number to SelTskAlarmTAID, and the
// commands join it with CurrentTskID and CurrentObjectGR to form the key they write by. They check
// the edit right first and reload after the write, which sets the number back to -1. A rename in
// place keeps the row and updates only the message stored in it.
constexpr int kTaidRole = Qt::UserRole + 3;    // the row's alarm number
constexpr int kMessageRole = Qt::UserRole + 4; // the message as stored, for a refused rename

// Lines of the messages of a refused add (caption: the dialog's line).
constexpr int kLangNumberUnread = 2205;
constexpr int kLangAddFailed = 2206;
constexpr int kLangAddCaption = 675;
constexpr int kLangEditCaption = 942;

// The in-place editor of a message takes any length: the column's limit is checked on the write.
class TMessageDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *w = QStyledItemDelegate::createEditor(parent, option, index);
        // A QLineEdit stops at 32767 characters by default. An editor of another type, or none,
        // fails the cast and is returned as it came.
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->setMaxLength(std::numeric_limits<int>::max());
        return w;
    }
};

// The number is stored even when there is no image list, so a reader of ImageIndexRole does not
// depend on an icon having been set.
void setCellImage(QTreeWidgetItem *item, int column, const TImageList *images, int image)
{
    if (images)
        item->setIcon(column, images->icon(image));
    item->setData(column, ItemData::ImageIndexRole, image);
}

// Fourteen digits with the largest unit first, so stamps sort as text in order of time. They come
// from the system clock even when AlarmClock is set.
QString stampNow() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")); }

} // namespace

// AlarmClock, when set, replaces the system clock in deciding what is due, in snoozing and in the
// dialog's starting values.
QDateTime TFormMain::AlarmNow() const { return AlarmClock ? AlarmClock() : QDateTime::currentDateTime(); }

// Made on first use and kept for later calls. PrepareAlarmDialog comes through here, which is why
// the commands may use AlarmAddForm directly after calling it.
TAlarmAddForm &TFormMain::AlarmDialog()
{
    if (!AlarmAddForm)
        AlarmAddForm = new TAlarmAddForm(this);
    return *AlarmAddForm;
}

// Meant to run once: a second call would connect the lambdas again, and one click would then run
// its handler twice. Actions and lists that do not exist are passed over.
void TFormMain::initAlarmCommands()
{
    auto click = [this](QAction *a, void (TFormMain::*handler)()) {
        if (a)
            connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    click(ToolButtonTskAlarmsAdd, &TFormMain::ToolButtonTskAlarmsAddClick);
    click(ToolButtonTskAlarmsEdit, &TFormMain::ToolButtonTskAlarmsEditClick);
    click(ToolButtonTskAlarmsDel, &TFormMain::ToolButtonTskAlarmsDelClick);
    click(ToolButtonTskAlarmsExec, &TFormMain::ToolButtonTskAlarmsExecClick);
    click(ToolButtonTskAlarmsDone, &TFormMain::ToolButtonTskAlarmsDoneClick);
    click(ActionAddEvent, &TFormMain::ActionAddEventExecute);
    initAlarmScan();
    if (QTreeWidget *l = ListViewTskAlarms) {
        // setItemDelegate does not take ownership; the parent given here makes the delegate go
        // with the list.
        l->setItemDelegate(new TMessageDelegate(l));
        connect(l, &QTreeWidget::itemSelectionChanged, this, [this, l] {
            const QList<QTreeWidgetItem *> sel = l->selectedItems();
            ListViewTskAlarmsSelectItem(sel.isEmpty() ? nullptr : sel.first(), !sel.isEmpty());
        });
        // The signal also reports changed icons and roles, not only typed text. Only column 0 of a
        // row with an alarm number counts as a rename, and code that corrects such a row must
        // block the list's signals.
        connect(l, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
            if (column != 0 || item->data(0, kTaidRole).isNull())
                return;
            // A copy, because the handler takes it by reference and puts the old message into it
            // on a refusal.
            QString text = item->text(0);
            ListViewTskAlarmsEdited(item, text);
        });
    }
    // Add starts disabled as well; LoadTskAlarms enables it once an object is on the card.
    for (QAction *a : {ToolButtonTskAlarmsDel, ToolButtonTskAlarmsEdit, ToolButtonTskAlarmsExec,
                       ToolButtonTskAlarmsDone, ToolButtonTskAlarmsAdd})
        if (a)
            a->setEnabled(false);

    // The alarms page.
    if (TreeViewAlarms)
        connect(TreeViewAlarms, &QTreeWidget::currentItemChanged, this,
                [this](QTreeWidgetItem *node) { TreeViewAlarmsChange(node); });
    if (TAlarmListView *l = ListViewAlarms) {
        l->RowSelected = [this](int row) { ListViewAlarmsSelectItem(row); };
        l->Clicked = [this] { ListViewAlarmsClick(); };
        l->DoubleClicked = [this] { ListViewAlarmsDblClick(); };
    }
    click(MenuAlarmsObjectsDel, &TFormMain::ToolButtonAlarmsDelClick);
    click(MenuAlarmsObjectsOn, &TFormMain::ToolButtonAlarmsExecClick);
    click(MenuAlarmsObjectsOff, &TFormMain::ToolButtonAlarmsDoneClick);
    click(MenuAlarmsObjectsGoto, &TFormMain::ToolButtonAlarmsGoClick);
    click(N5min3, &TFormMain::N5min1Click);
    click(N10min3, &TFormMain::N10min1Click);
    click(N15min3, &TFormMain::N15min1Click);
    click(N30min3, &TFormMain::N30min1Click);
    click(N60min3, &TFormMain::N60min1Click);
    click(N5min4, &TFormMain::N5min2Click);
    click(N10min4, &TFormMain::N10min2Click);
    click(N15min4, &TFormMain::N15min2Click);
    click(N30min4, &TFormMain::N30min2Click);
    click(N60min4, &TFormMain::N60min2Click);
    // They stay disabled until ListViewAlarmsSelectItem receives a row with a key.
    for (QAction *a : {MenuAlarmsObjectsDel, MenuAlarmsObjectsOn, MenuAlarmsObjectsOff, MenuAlarmsObjectsShift,
                       MenuAlarmsObjectsShiftAll, MenuAlarmsObjectsSetStaus, MenuAlarmsObjectsGoto})
        if (a)
            a->setEnabled(false);
}

// ---- card tab ----

void TFormMain::LoadTskAlarms()
{
    // -1 means that no alarm is chosen. It is set before the first return, so a number from the
    // previous object cannot reach a command.
    SelTskAlarmTAID = -1;
    for (QAction *a : {ToolButtonTskAlarmsDel, ToolButtonTskAlarmsDone, ToolButtonTskAlarmsExec, ToolButtonTskAlarmsEdit})
        if (a)
            a->setEnabled(false);
    QTreeWidget *list = ListViewTskAlarms;
    if (!list)
        return;
    // Clearing and refilling must not reach the selection and rename handlers. The block covers
    // the list alone, not its model, so the view still follows the changes, and it lasts to the
    // end of the method.
    const QSignalBlocker quiet(list);
    list->setUpdatesEnabled(false);
    list->clear();
    const bool object = !CurrentTskID.isEmpty();
    // Depends on the object only; the session and the edit right are checked when the command
    // runs.
    if (ToolButtonTskAlarmsAdd)
        ToolButtonTskAlarmsAdd->setEnabled(object);
    DbSession *db = LiveSession();
    if (object && db) {
        const QString action = Lang(254), on = Lang(255), off = Lang(256);
        QList<QTreeWidgetItem *> rows;
        for (const AlarmLists::TObjectAlarm &a : AlarmLists::objectAlarms(*db, CurrentObjectGR, CurrentTskID, AlarmNow())) {
            auto *item = new QTreeWidgetItem;
            // Needed for the rename in place, since a new item is not editable by default.
            item->setFlags(item->flags() | Qt::ItemIsEditable);
            item->setText(0, a.message);
            item->setData(0, kTaidRole, a.taid);
            item->setData(0, kMessageRole, a.message);
            ItemData::setImage(item, usrImageList, AlarmLists::imgMessage);
            item->setText(1, AlarmLists::momentText(a.date, a.time));
            setCellImage(item, 1, usrImageList, a.viewed ? AlarmLists::imgSeen : AlarmLists::imgUnseen);
            item->setText(2, action);
            setCellImage(item, 2, usrImageList, AlarmLists::imgAction);
            // Any state but Off reads as on; the image is chosen from the state itself.
            item->setText(3, a.state == AlarmLists::State::Off ? off : on);
            setCellImage(item, 3, usrImageList, AlarmLists::stateImage(a.state));
            // An addressee number outside the table of names shows as an empty cell.
            item->setText(4, a.uid >= 0 && a.uid < kMaxUsers ? UserNames[size_t(a.uid)] : QString());
            setCellImage(item, 4, usrImageList, AlarmLists::imgAddressee);
            rows << item;
        }
        list->addTopLevelItems(rows);
    }
    // Has to be reached on every path after the updates were turned off, or the list would stop
    // repainting. A new return added in between must turn them on again.
    list->setUpdatesEnabled(true);
}

// A deselection changes nothing, so the last number stays until another row is chosen or the list
// is reloaded. A row without a readable number gives -1 and disables the commands.
void TFormMain::ListViewTskAlarmsSelectItem(QTreeWidgetItem *item, bool selected)
{
    if (!selected)
        return;
    bool ok = false;
    const int taid = item ? item->data(0, kTaidRole).toInt(&ok) : -1;
    SelTskAlarmTAID = ok ? taid : -1;
    for (QAction *a : {ToolButtonTskAlarmsDel, ToolButtonTskAlarmsDone, ToolButtonTskAlarmsExec, ToolButtonTskAlarmsEdit})
        if (a)
            a->setEnabled(SelTskAlarmTAID >= 0);
}

// Resets the shared dialog to the starting values of a new alarm, so nothing of its last use
// shows. The edit command calls it too and then puts the stored alarm over these values.
void TFormMain::PrepareAlarmDialog(int captionLine)
{
    TAlarmAddForm &d = AlarmDialog();
    d.setWindowTitle(Lang(captionLine));
    d.GroupBox1->setTitle(Lang(captionLine));
    d.cbUsers->clear();
    // The user's number is kept as text, and the edit command searches for it in the same form.
    // Without a session the box stays empty and its index becomes -1.
    if (DbSession *db = LiveSession())
        for (const UserRights::GroupUser &u : UserRights::groupUsers(*db, CurrentGRID))
            d.cbUsers->addItem(u.name, QString::number(u.uid));
    d.cbUsers->setCurrentIndex(d.cbUsers->count() > 0 ? 0 : -1);
    const QDateTime now = AlarmNow();
    d.dtDate->setDateTime(now);
    d.dtTime->setDateTime(now);
    d.Edit1->setText(Lang(257));
    d.TskNameText = eTskName ? eTskName->text() : QString();
    d.TskFullText = TskStatusText;
    // The value for an unset dtpPTB or dtpPTE: 00:00 on a fixed day. An unset dtpPDB or dtpPDE
    // gets the current moment instead.
    const QDateTime midnight(QDate(1899, 12, 30), QTime(0, 0));
    const auto shown = [](const TDatePicker *p) { return p && p->isSet(); };
    d.TskPDB = shown(dtpPDB) ? dtpPDB->dateTime() : now;
    d.TskPDE = shown(dtpPDE) ? dtpPDE->dateTime() : now;
    d.TskPTB = shown(dtpPTB) ? dtpPTB->dateTime() : midnight;
    d.TskPTE = shown(dtpPTE) ? dtpPTE->dateTime() : midnight;
}

void TFormMain::ToolButtonTskAlarmsAddClick()
{
    const QString stamp = stampNow();
    if (!CheckRight(CurrentTskRights(), urEdit))
        return;
    DbSession *db = LiveSession();
    if (!db || CurrentTskID.isEmpty())
        return;
    // The same number as kLangAddCaption, just as the edit command's 942 equals kLangEditCaption;
    // a changed caption line has to be changed in both places.
    PrepareAlarmDialog(675);
    // The dialog's answer is read from SelectedUID, AlarmDate, AlarmTime and AlarmMsg. Accepting
    // without an addressee, a negative SelectedUID, ends the command like a cancel.
    if (MsgDlg::execDialog(AlarmAddForm) != QDialog::Accepted || SelectedUID < 0)
        return;
    if (!TextFitsColumn(QStringLiteral("task_alarms"), QStringLiteral("tamsg"), AlarmMsg, kLangAddCaption))
        return;
    AlarmRows::TNewAlarm a;
    a.objgr = CurrentObjectGR;
    a.tskid = CurrentTskID;
    a.grid = CurrentGRID;
    a.uid = SelectedUID;
    a.date = AlarmDate.date();
    a.time = AlarmTime.time();
    a.message = AlarmMsg;
    // Locked and NumberUnread share one message, and NoAddressee passes without any. The list is
    // reloaded after each outcome, so it shows what is really stored.
    switch (AlarmRows::add(*db, a, stamp)) {
    case AlarmRows::AddResult::Added:
    case AlarmRows::AddResult::NoAddressee:
        break;
    case AlarmRows::AddResult::Locked:
    case AlarmRows::AddResult::NumberUnread:
        MsgDlg::show(Lang(kLangNumberUnread), Lang(kLangAddCaption), MsgDlg::Ok, MsgDlg::Warning);
        break;
    case AlarmRows::AddResult::WriteFailed:
        MsgDlg::show(Lang(kLangAddFailed), Lang(kLangAddCaption), MsgDlg::Ok, MsgDlg::Warning);
        break;
    }
    LoadTskAlarms();
}

// Tested before the call, so that without an object on the card not even the edit right is
// checked.
void TFormMain::ActionAddEventExecute()
{
    if (!CurrentTskID.isEmpty())
        ToolButtonTskAlarmsAddClick();
}

void TFormMain::ToolButtonTskAlarmsEditClick()
{
    const QString stamp = stampNow();
    if (!CheckRight(CurrentTskRights(), urEdit))
        return;
    DbSession *db = LiveSession();
    if (!db || SelTskAlarmTAID < 0)
        return;
    PrepareAlarmDialog(942);
    TAlarmAddForm &d = *AlarmAddForm;
    // Filled before the dialog opens, so the write goes to this alarm even if the selection
    // changes meanwhile.
    AlarmRows::Key key;
    key.objgr = CurrentObjectGR;
    key.tskid = CurrentTskID;
    key.number = SelTskAlarmTAID;
    int uid = -1;
    QDate date;
    QTime time;
    QString message;
    // If the alarm cannot be read, the dialog keeps the values from PrepareAlarmDialog.
    if (AlarmLists::readAlarm(*db, key, &uid, &date, &time, &message)) {
        d.dtDate->setDate(date);
        d.dtTime->setTime(time);
        d.Edit1->setText(message);
        const int i = d.cbUsers->findData(QString::number(uid));
        // An addressee who is not among the group's users gives -1 from findData, and the first
        // user is shown instead; with an empty box the index stays -1.
        d.cbUsers->setCurrentIndex(i >= 0 ? i : (d.cbUsers->count() > 0 ? 0 : -1));
    }
    if (MsgDlg::execDialog(AlarmAddForm) != QDialog::Accepted || SelectedUID < 0)
        return;
    if (!TextFitsColumn(QStringLiteral("task_alarms"), QStringLiteral("tamsg"), AlarmMsg, kLangEditCaption))
        return;
    AlarmRows::edit(*db, key, SelectedUID, AlarmDate.date(), AlarmTime.time(), AlarmMsg, stamp);
    LoadTskAlarms();
}

// The cell already shows the new text when this runs. A refusal for lack of the edit right or for
// length therefore puts the message from kMessageRole back into both the cell and the caller's
// text.
void TFormMain::ListViewTskAlarmsEdited(QTreeWidgetItem *item, QString &text)
{
    const QString stamp = stampNow();
    if (!CheckRight(CurrentTskRights(), urEdit)) {
        text = item ? item->data(0, kMessageRole).toString() : text;
        if (item && ListViewTskAlarms) {
            // Without the block setText would raise itemChanged and enter this method again.
            const QSignalBlocker quiet(ListViewTskAlarms);
            item->setText(0, text);
        }
        return;
    }
    DbSession *db = LiveSession();
    if (!db || CurrentTskID.isEmpty() || SelTskAlarmTAID < 0)
        return;
    AlarmRows::Key key;
    key.objgr = CurrentObjectGR;
    key.tskid = CurrentTskID;
    // The number comes from the selection and not from the item, so the edited row has to be the
    // selected one.
    key.number = SelTskAlarmTAID;
    if (!TextFitsColumn(QStringLiteral("task_alarms"), QStringLiteral("tamsg"), text, kLangEditCaption)) {
        text = item ? item->data(0, kMessageRole).toString() : text;
        if (item && ListViewTskAlarms) {
            const QSignalBlocker quiet(ListViewTskAlarms);
            item->setText(0, text);
        }
        return;
    }
    // The stored message moves on only after a successful write, so a later refusal brings back
    // what the database holds. Setting the role raises itemChanged too, hence the block.
    if (AlarmRows::setMessage(*db, key, text, stamp) && item) {
        const QSignalBlocker quiet(ListViewTskAlarms);
        item->setData(0, kMessageRole, text);
    }
}

void TFormMain::ToolButtonTskAlarmsDelClick()
{
    const QString stamp = stampNow();
    if (!CheckRight(CurrentTskRights(), urEdit))
        return;
    DbSession *db = LiveSession();
    if (!db || SelTskAlarmTAID < 0)
        return;
    // The braces fill the key by position: an empty first text, the object's number text, its
    // group, the alarm number. The first two are both strings, so swapping those fields in Key
    // would still compile.
    AlarmRows::remove(*db, {QString(), CurrentTskID, CurrentObjectGR, SelTskAlarmTAID}, stamp);
    LoadTskAlarms();
}

// Unlike its counterpart on the alarms page, this command does not stop a signal that is sounding.
void TFormMain::ToolButtonTskAlarmsDoneClick()
{
    const QString stamp = stampNow();
    if (!CheckRight(CurrentTskRights(), urEdit))
        return;
    DbSession *db = LiveSession();
    if (!db || CurrentTskID.isEmpty() || SelTskAlarmTAID < 0)
        return;
    AlarmRows::switchOff(*db, {QString(), CurrentTskID, CurrentObjectGR, SelTskAlarmTAID}, stamp);
    LoadTskAlarms();
}

void TFormMain::ToolButtonTskAlarmsExecClick()
{
    const QString stamp = stampNow();
    if (!CheckRight(CurrentTskRights(), urEdit))
        return;
    DbSession *db = LiveSession();
    if (!db || CurrentTskID.isEmpty() || SelTskAlarmTAID < 0)
        return;
    // Passes false where the alarms page passes true to the same call, so the two switch-on
    // commands are not interchangeable.
    AlarmRows::switchOn(*db, {QString(), CurrentTskID, CurrentObjectGR, SelTskAlarmTAID}, false, stamp);
    LoadTskAlarms();
}
