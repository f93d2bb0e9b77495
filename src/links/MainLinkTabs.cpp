// The card's link tabs (what the current object links to), the rights of performers, and the connection of the
// handlers of every link, users and history tab.
#include "Mainunit.h"

#include "AddLinkObjectForm.h"
#include "BuildHelpers.h"
#include "DbSession.h"
#include "ItemData.h"
#include "LinkStore.h"
#include "MsgDlg.h"
#include "PerformerRights.h"
#include "WindowHooks.h"

#include <QDateTime>
#include <QDateTimeEdit>
#include <QEvent>
#include <QMouseEvent>

namespace {
// Local time, year first and without separators, so text order is time order.
QString nowStamp() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")); }

// A double click anywhere in a list, on a row or beside the rows.
class DoubleClicks : public QObject {
public:
    // The filter is a child of its owner and is deleted with it, so the list and its filter end
    // together.
    DoubleClicks(QObject *owner, std::function<void()> run) : QObject(owner), m_run(std::move(run)) {}
    // Returning true ends the event here, so the tree's own reaction to a double click, such as
    // expanding a row, does not follow. The first press has been delivered by then, so a row under
    // the pointer is already selected when m_run is called.
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::MouseButtonDblClick) {
            m_run();
            return true;
        }
        return QObject::eventFilter(o, e);
    }

private:
    std::function<void()> m_run;
};

// Widgets, selection key and loader of one link tab. key points at the form's own string, so
// writing through it changes the form, while the other pointers are plain copies.
struct LinkTab {
    QTreeWidget *list;
    QAction *add, *del, *go;
    QString *key;
    void (TFormMain::*loader)();
};

// The numbers must agree with the og constants, since the loader of case 3 calls
// LoadLinkTab(ogCompanies). A number outside 0 to 3 gives the mail tab, so LoadLinkTab turns away
// wrong ones before asking.
LinkTab linkTab(TFormMain &w, int target)
{
    switch (target) {
    case 0:
        return {w.ListViewTskTasks, w.ToolButtonTskTasksAdd, w.ToolButtonTskTasksDel, w.ToolButtonTskTasksGoto,
                &w.SelTskTaskKey, &TFormMain::LoadTskTasks};
    case 1:
        return {w.ListViewTskContacts, w.ToolButtonTskContactsAdd, w.ToolButtonTskContactsDel,
                w.ToolButtonTskContactsGoto, &w.SelTskContactKey, &TFormMain::LoadTskContacts};
    case 2:
        return {w.ListViewTskResources, w.ToolButtonTskResourcesAdd, w.ToolButtonTskResourcesDel,
                w.ToolButtonTskResourcesGoto, &w.SelTskResourceKey, &TFormMain::LoadTskResources};
    case 3:
        return {w.ListViewTskPerformers, w.ToolButtonTskPerformersAdd, w.ToolButtonTskPerformersDel,
                w.ToolButtonTskPerformersGoto, &w.SelTskPerformerKey, &TFormMain::LoadTskPerformers};
    default:
        return {w.ListViewTskMail, w.ToolButtonTskMailAdd, w.ToolButtonTskMailDel, w.ToolButtonTskMailGoto,
                &w.SelTskMailKey, &TFormMain::LoadTskMail};
    }
}

void enable(QAction *a, bool on)
{
    if (a)
        a->setEnabled(on);
}

// The date of a picker of the card; the zero date-time when the card has none.
TDateTime pickerDate(TFormMain &w, const char *name)
{
    // The casts give both branches one type, which the conditional operator needs. The search goes
    // by object name at any depth, so renaming a picker on the card makes its date come back
    // empty.
    QWidget *card = w.PageControl1 ? static_cast<QWidget *>(w.PageControl1) : static_cast<QWidget *>(&w);
    if (auto *p = card->findChild<QDateTimeEdit *>(QLatin1String(name)))
        return TDateTime::fromDate(p->date());
    return TDateTime();
}
} // namespace

// Created on first use and then kept, with the main window as parent. The same dialog serves one
// target after another, so LinkTabAdd sets it up anew before showing it.
TAddLinkObjectForm &TFormMain::LinkDialog()
{
    if (!AddLinkObjectForm)
        AddLinkObjectForm = new TAddLinkObjectForm(this);
    return *AddLinkObjectForm;
}

// Collects the type ids ticked in the filter menu of tab s, 0 to 4 for link tabs and 5 to 9 for
// history tabs. A missing menu, a disabled button and a menu with nothing ticked all give an empty
// list, so a caller cannot tell them apart.
QStringList TFormMain::TabTypeFilterIDs(int s) const
{
    if (s < 0 || s > 9)
        return {};
    QMenu *menu = PopupMenuTypeFilters[size_t(s)];
    QAction *button = tbTypeFilters[size_t(s)];
    if (!menu || (button && !button->isEnabled()))
        return {};
    // The link tab and the history tab of a group share one id list: s = 2 and s = 7 both read
    // list 2.
    const QStringList &ids = TypeFilterIDLists[size_t(s % 5)];
    QStringList out;
    for (QAction *a : menu->actions()) {
        // Items carry a position counted from 1: ticked items 1 and 3 give ids[0] and ids[2], and
        // a position past the end of the list is passed over.
        const int i = a->data().toInt();
        // Tested before the 0 below, because an entry without data, such as a separator, reads as
        // 0 too and must not empty the result.
        if (!a->isChecked())
            continue;
        // A ticked item 0 overrides the others, and ids already gathered are dropped.
        if (i == 0)
            return {};
        if (i - 1 < ids.size())
            out << ids[i - 1];
    }
    return out;
}

// The unit is the performer; objgr, tfid and tskid name the object it is attached to.
// LinkTabDelete passes the chosen row as the unit, HistoryTabDelete the current object. Without a
// session nothing is done.
void TFormMain::UpdatePerformerTUP(bool revoke, const QString &unitTFID, const QString &unitID, int objgr,
                                   const QString &tfid, const QString &tskid)
{
    if (DbSession *db = LiveSession())
        PerformerRights::update(*db, CurrentGRID, revoke, unitTFID, unitID, objgr, tfid, tskid, nowStamp());
}

// Refills one tab with the objects the current one links to: the shared type filter, the key and
// the buttons are reset first, then the list is emptied and queried again.
void TFormMain::LoadLinkTab(int target)
{
    if (target < 0 || target > 4)
        return;
    const LinkTab t = linkTab(*this, target);
    // Slots count from 1, link tabs taking 1 to 5 and history tabs 6 to 10. Target 3 gives button
    // 3, slot 4 and id list 3.
    TypeFilterButton = tbTypeFilters[size_t(target)];
    TypeFilterSlot = target + 1;
    TypeFilterIDListIndex = target;
    // Empties the form's string through the pointer, ahead of the early returns, so that no key of
    // the previous object survives a load that finds nothing.
    t.key->clear();
    enable(t.del, false);
    enable(t.go, false);
    if (!t.list)
        return;
    t.list->setUpdatesEnabled(false);
    t.list->clear();
    DbSession *db = LiveSession();
    // Without a current object or a session there is nothing to link from, so adding is switched
    // off as well.
    if (CurrentTskID.isEmpty() || !db) {
        enable(t.add, false);
        t.list->setUpdatesEnabled(true);
        return;
    }
    enable(t.add, true);
    LinkStore::TLinkQuery q;
    q.objgr = CurrentObjectGR;
    q.tfid = CurrentTskTFID;
    q.tskid = CurrentTskID;
    q.target = target;
    q.typeCondition = LinkStore::typeCondition(TabTypeFilterIDs(target));
    // Set for one pairing alone, a task that links to tasks.
    q.resultColumn = target == 0 && CurrentObjectGR == ogTasks;
    q.grid = CurrentGRID;
    q.uid = CurrentUID;
    QList<QTreeWidgetItem *> items;
    for (const LinkStore::TLinkRow &r : LinkStore::linkRows(*db, q, Lang(933))) {
        auto *item = new QTreeWidgetItem;
        item->setText(0, r.caption);
        item->setData(0, ItemData::DataRole, r.key);
        ItemData::setImage(item, usrImageList, r.icon);
        // A row without a second part leaves column 1 empty.
        if (r.hasSub) {
            item->setText(1, r.subText);
            item->setData(1, ItemData::ImageIndexRole, r.subIcon);
            item->setIcon(1, usrImageList->icon(r.subIcon));
        }
        items << item;
    }
    // One call adds the finished rows, and the tree owns them from here on.
    t.list->addTopLevelItems(items);
    // With no row left selected, the next click on a row is a change of selection and so reaches
    // LinkTabSelect.
    t.list->setCurrentItem(nullptr);
    t.list->clearSelection();
    t.list->setUpdatesEnabled(true);
}

void TFormMain::LoadTskPerformers() { LoadLinkTab(ogCompanies); }
void TFormMain::LoadTskContacts() { LoadLinkTab(ogContacts); }
void TFormMain::LoadTskResources() { LoadLinkTab(ogObjects); }
void TFormMain::LoadTskTasks() { LoadLinkTab(ogTasks); }
void TFormMain::LoadTskMail() { LoadLinkTab(ogMail); }

// Runs the picker for one target and reloads that tab once it is accepted. When both sides are
// tasks it goes on to the start status; other pairings stop after the reload.
void TFormMain::LinkTabAdd(int target)
{
    if (!CheckRight(CurrentTskRights(), urEdit))
        return;
    TAddLinkObjectForm &dlg = LinkDialog();
    dlg.InitPicker(target, CurrentObjectGR, CurrentTskTFID, CurrentTskID, pickerDate(*this, "dtpPDB"),
                   pickerDate(*this, "dtpPDE"));
    // The dialog reports acceptance with 1; after another result the tab and the status stay as
    // they are.
    if (dlg.ShowModal() != 1)
        return;
    (this->*linkTab(*this, target).loader)();
    if (target != ogTasks || CurrentObjectGR != ogTasks || !cbeTskStatus)
        return;
    // A task in manual start whose predecessors were chosen starts automatically.
    const int current = cbeTskStatus->currentIndex();
    // An index below 0 means that the combo box has no choice. The status is compared by the id
    // stored with the item, not by the text shown.
    if (current < 0 || cbeTskStatus->itemData(current).toString() != StatusHandBeginID)
        return;
    // findData returns the position in the combo box, which is what ChangeTskStatus is given. It
    // is -1 when the status is not offered, and the task then keeps its present one.
    const int autoBegin = cbeTskStatus->findData(StatusAutoBeginID);
    if (autoBegin < 0)
        return;
    // The status change selects the row again, which reloads the card: the roll-up takes the object it started from.
    const QString tfid = CurrentTskTFID, path = CurrentTskPath;
    ChangeTskStatus(autoBegin);
    // The task list is read again if the roll-up returns true; the reload replaces the rows, so
    // the current one is selected afresh afterwards.
    if (RollUpStartStatus(tfid, path)) {
        LoadTskList();
        SelectCurrentTskItem(false);
    }
}

// Removes the link from the current object to the chosen one. It needs the edit right, a key and a
// session, and otherwise leaves everything as it is.
void TFormMain::LinkTabDelete(int target)
{
    const QString stamp = nowStamp();
    if (!CheckRight(CurrentTskRights(), urEdit))
        return;
    const LinkTab t = linkTab(*this, target);
    // Copied by value, because the loader empties the form's string.
    const QString key = *t.key;
    DbSession *db = LiveSession();
    if (key.isEmpty() || !db)
        return;
    // Characters 0 to 19 of the key are the first id, 20 to 39 the second.
    const QString ptfid = key.left(20), ptskid = key.mid(20, 20);
    LinkStore::removeLink(*db, CurrentObjectGR, CurrentTskTFID, CurrentTskID, target, ptfid, ptskid, stamp);
    // Losing a performer also withdraws the rights tied to the link. The permission list is loaded
    // after that step; loaded earlier it would still show the old state.
    if (target == ogCompanies) {
        UpdatePerformerTUP(true, ptfid, ptskid, CurrentObjectGR, CurrentTskTFID, CurrentTskID);
        LoadTskPerformers();
        LoadTskPermission();
        return;
    }
    (this->*t.loader)();
}

// Keeps the chosen key in the form for the delete and go buttons. A call with selected false
// changes nothing, so clearing the selection leaves the key and the buttons as they were.
void TFormMain::LinkTabSelect(int target, QTreeWidgetItem *item, bool selected)
{
    if (!selected)
        return;
    const LinkTab t = linkTab(*this, target);
    *t.key = ItemData::data(item);
    enable(t.del, !t.key->isEmpty());
    enable(t.go, !t.key->isEmpty());
}

// Goes to the linked object. Double clicks beside the rows arrive here as well: without a key they
// do nothing, with one they open the row chosen last.
void TFormMain::LinkTabOpen(int target)
{
    const QString key = *linkTab(*this, target).key;
    if (key.isEmpty())
        return;
    GotoTsk(target, key.left(20), key.mid(20, 20), QString());
}

// Thin handlers of one link tab. The word given as Tab becomes part of the names, so Mail yields
// ToolButtonTskMailAddClick. The go button calls the double-click handler, so both open a row in
// the same way.
#define VANTREL_LINK_TAB(Tab, target)                                                                                  \
    void TFormMain::ToolButtonTsk##Tab##AddClick() { LinkTabAdd(target); }                                            \
    void TFormMain::ToolButtonTsk##Tab##DelClick() { LinkTabDelete(target); }                                         \
    void TFormMain::ListViewTsk##Tab##SelectItem(QTreeWidgetItem *item, bool selected)                                \
    {                                                                                                                  \
        LinkTabSelect(target, item, selected);                                                                         \
    }                                                                                                                  \
    void TFormMain::ListViewTsk##Tab##DblClick() { LinkTabOpen(target); }                                             \
    void TFormMain::ToolButtonTsk##Tab##GotoClick() { ListViewTsk##Tab##DblClick(); }
// Performers belong to ogCompanies and Resources to ogObjects. A wrong pair would make a tab's
// buttons act on the list and key of another.
VANTREL_LINK_TAB(Performers, ogCompanies)
VANTREL_LINK_TAB(Contacts, ogContacts)
VANTREL_LINK_TAB(Resources, ogObjects)
VANTREL_LINK_TAB(Tasks, ogTasks)
VANTREL_LINK_TAB(Mail, ogMail)
#undef VANTREL_LINK_TAB

void TFormMain::initLinkTabs()
{
    // The wiring has to run once, after the actions and lists exist. Null pointers are passed
    // over, and a second run would connect each handler twice, so that one click on a status
    // button flips the switch and flips it back. setChecked does not emit triggered, so ticking a
    // menu item from code starts no handler.
    auto click = [this](QAction *a, void (TFormMain::*handler)()) {
        if (a)
            connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    // A list's selection and double clicks; a row losing the selection calls with selected false.
    auto list = [this](QTreeWidget *l, void (TFormMain::*select)(QTreeWidgetItem *, bool), void (TFormMain::*dbl)()) {
        if (!l)
            return;
        // The signal carries no item, so the row is read from the list's selection; if several are
        // selected, the first one counts.
        connect(l, &QTreeWidget::itemSelectionChanged, this, [this, l, select] {
            const QList<QTreeWidgetItem *> sel = l->selectedItems();
            (this->*select)(sel.isEmpty() ? nullptr : sel.first(), !sel.isEmpty());
        });
        // A scroll area receives its mouse events at the viewport, so the filter is installed
        // there and not on the list.
        if (dbl)
            WindowHooks::install(this, l->viewport(), new DoubleClicks(l, [this, dbl] { (this->*dbl)(); }));
    };
    // The type-filter button of a tab, on the tab's tool bar.
    auto typeFilter = [this](QToolBar *bar, int s) {
        if (!bar || !tbTypeFilters[size_t(s)])
            return;
        // The action is added first, since the tool bar has no button for it until then.
        bar->addAction(tbTypeFilters[size_t(s)]);
        Build::dropDown(bar, tbTypeFilters[size_t(s)], PopupMenuTypeFilters[size_t(s)]);
    };

// s is the index in tbTypeFilters and must equal the group of the tab, 3 for Performers. Another
// number would put a different tab's type filter on this bar.
#define VANTREL_CONNECT_LINK_TAB(Tab, bar, s)                                                                          \
    click(ToolButtonTsk##Tab##Add, &TFormMain::ToolButtonTsk##Tab##AddClick);                                         \
    click(ToolButtonTsk##Tab##Del, &TFormMain::ToolButtonTsk##Tab##DelClick);                                         \
    click(ToolButtonTsk##Tab##Goto, &TFormMain::ToolButtonTsk##Tab##GotoClick);                                       \
    list(ListViewTsk##Tab, &TFormMain::ListViewTsk##Tab##SelectItem, &TFormMain::ListViewTsk##Tab##DblClick);          \
    typeFilter(bar, s);
    VANTREL_CONNECT_LINK_TAB(Performers, ToolBarTskPerformers, 3)
    VANTREL_CONNECT_LINK_TAB(Contacts, ToolBarTskContacts, 1)
    VANTREL_CONNECT_LINK_TAB(Resources, ToolBarTskResources, 2)
    VANTREL_CONNECT_LINK_TAB(Tasks, ToolBarTskTasks, 0)
    VANTREL_CONNECT_LINK_TAB(Mail, ToolBarTskMail, 4)
#undef VANTREL_CONNECT_LINK_TAB

    click(ToolButtonDDFormShow, &TFormMain::ToolButtonDDFormShowClick);
    click(ToolButtonTskUsersAdd, &TFormMain::ToolButtonTskUsersAddClick);
    click(ToolButtonTskUsersDel, &TFormMain::ToolButtonTskUsersDelClick);
    // The null handler means that no double-click filter is installed on the users list.
    list(ListViewTskUsers, &TFormMain::ListViewTskUsersSelectItem, nullptr);

// Here s is 5 plus the group, the index LoadHistoryTab uses for its button: Resources is group 2,
// so 7. The status and period actions are connected one by one, and one the form lacks is skipped.
#define VANTREL_CONNECT_HISTORY_TAB(Tabs, Tab, Tag, bar, s)                                                            \
    click(ToolButtonTsk##Tab##HistoryDel, &TFormMain::ToolButtonTsk##Tab##HistoryDelClick);                           \
    click(ToolButtonTsk##Tab##HistoryGoto, &TFormMain::ToolButtonTsk##Tab##HistoryGotoClick);                         \
    list(ListViewTsk##Tabs##History, &TFormMain::ListViewTsk##Tabs##HistorySelectItem,                                \
         &TFormMain::ListViewTsk##Tabs##HistoryDblClick);                                                             \
    click(ToolButtonTsk##Tab##HistorySt0, &TFormMain::ToolButtonTsk##Tab##HistorySt0Click);                           \
    click(ToolButtonTsk##Tab##HistorySt1, &TFormMain::ToolButtonTsk##Tab##HistorySt1Click);                           \
    click(ToolButtonTsk##Tab##HistorySt2, &TFormMain::ToolButtonTsk##Tab##HistorySt2Click);                           \
    click(ToolButtonTsk##Tab##HistorySt3, &TFormMain::ToolButtonTsk##Tab##HistorySt3Click);                           \
    click(ToolButtonTsk##Tab##HistorySt4, &TFormMain::ToolButtonTsk##Tab##HistorySt4Click);                           \
    click(Tag##TskWorkPeriod0, &TFormMain::Tag##TskWorkPeriod0Click);                                                 \
    click(Tag##TskWorkPeriod1, &TFormMain::Tag##TskWorkPeriod1Click);                                                 \
    click(Tag##TskWorkPeriod2, &TFormMain::Tag##TskWorkPeriod2Click);                                                 \
    click(Tag##TskWorkPeriod3, &TFormMain::Tag##TskWorkPeriod3Click);                                                 \
    click(Tag##TskWorkPeriod4, &TFormMain::Tag##TskWorkPeriod4Click);                                                 \
    click(Tag##TskWorkPeriod5, &TFormMain::Tag##TskWorkPeriod5Click);                                                 \
    click(ToolButtonTsk##Tab##HistoryWP, &TFormMain::ToolButtonTsk##Tab##HistoryWPClick);                             \
    typeFilter(bar, s);
    VANTREL_CONNECT_HISTORY_TAB(Tasks, Task, TTH, ToolBar11, 5)
    VANTREL_CONNECT_HISTORY_TAB(Contacts, Contact, TCH, ToolBar12, 6)
    VANTREL_CONNECT_HISTORY_TAB(Resources, Resource, TRH, ToolBar13, 7)
    VANTREL_CONNECT_HISTORY_TAB(Performers, Performer, TPH, ToolBar14, 8)
    VANTREL_CONNECT_HISTORY_TAB(Mails, Mail, TMH, ToolBar16, 9)
#undef VANTREL_CONNECT_HISTORY_TAB

    click(MenuPerformerSelect0, &TFormMain::PerformerSelect0Click);
    click(MenuPerformerSelect1, &TFormMain::PerformerSelect1Click);
    click(MenuPerformerSelect2, &TFormMain::PerformerSelect2Click);
    click(ToolButtonTskPerformerFilterSelect, &TFormMain::ToolButtonTskPerformerFilterSelectClick);
    // The face of the performer button turns the filter off; its arrow offers the modes.
    if (ToolBarTskFilter && ToolButtonTskPerformerFilterSelect && PopupMenuPerformerSelect)
        Build::dropDown(ToolBarTskFilter, ToolButtonTskPerformerFilterSelect, PopupMenuPerformerSelect);

    // Every list and button that acts on a row starts without one.
    for (int target = 0; target < 5; ++target) {
        // This lasts until the first load: LoadLinkTab turns adding on once there is an object and
        // a session, and LinkTabSelect turns on the other two when a row with a key is chosen.
        const LinkTab t = linkTab(*this, target);
        enable(t.add, false);
        enable(t.del, false);
        enable(t.go, false);
    }
    enable(ToolButtonTskUsersAdd, false);
    enable(ToolButtonTskUsersDel, false);
}
