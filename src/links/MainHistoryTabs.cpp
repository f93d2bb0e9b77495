// The card's five history tabs: the objects of one group that link to the current object, under the tab's
// type filter and history filter; their rows, status toggles and work-period menu.
#include "Mainunit.h"

#include "DateText.h"
#include "DbSession.h"
#include "HistoryFilter.h"
#include "HistoryItems.h"
#include "ItemData.h"
#include "LinkStore.h"
#include "PerformerRights.h"
#include "SelectWPForm.h"
#include "ViewOptions.h"

#include <QDateTime>

namespace {
// Local clock time as fourteen digits, year first, so that stamps compared as text fall in time
// order.
QString nowStamp() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")); }

// One tab's widgets, setting names and loader under a group number, so that the handlers below are
// written once for five tabs. It holds copies of the form's pointers; an entry may be null and is
// tested before use.
struct HistoryTab {
    QTreeWidget *list;
    QAction *del, *go, *wp;
    std::array<QAction *, 5> st;
    std::array<QAction *, 6> periods;
    // HistoryStatusToggle appends the switch number: "Tasks" with k = 2 gives bTskTasksHistorySt2.
    // The string is part of a stored name, so changing it cuts the tab off from the values saved
    // before.
    const char *column;  // the stored columns: bTsk<column>HistorySt0..4
    // With "TTH" the period functions build bTTHTskTreeWorkPeriodUsed and dtTTHTskWorkPeriodBegin.
    const char *tag;     // b<tag>TskTreeWorkPeriodUsed, dt<tag>TskWorkPeriodBegin/End
    void (TFormMain::*loader)();
};

// The case numbers must agree with the og constants: the loader of case 2 calls
// LoadHistoryTab(ogObjects), and if that were not 2 a toggle would refresh a different tab. The
// default case serves 4 but also takes any number outside 0 to 3, so LoadHistoryTab checks the
// range before asking.
HistoryTab historyTab(TFormMain &w, int g)
{
    switch (g) {
    case 0:
        return {w.ListViewTskTasksHistory, w.ToolButtonTskTaskHistoryDel, w.ToolButtonTskTaskHistoryGoto,
                w.ToolButtonTskTaskHistoryWP,
                {w.ToolButtonTskTaskHistorySt0, w.ToolButtonTskTaskHistorySt1, w.ToolButtonTskTaskHistorySt2,
                 w.ToolButtonTskTaskHistorySt3, w.ToolButtonTskTaskHistorySt4},
                {w.TTHTskWorkPeriod0, w.TTHTskWorkPeriod1, w.TTHTskWorkPeriod2, w.TTHTskWorkPeriod3,
                 w.TTHTskWorkPeriod4, w.TTHTskWorkPeriod5},
                "Tasks", "TTH", &TFormMain::LoadTskTasksHistory};
    case 1:
        return {w.ListViewTskContactsHistory, w.ToolButtonTskContactHistoryDel, w.ToolButtonTskContactHistoryGoto,
                w.ToolButtonTskContactHistoryWP,
                {w.ToolButtonTskContactHistorySt0, w.ToolButtonTskContactHistorySt1,
                 w.ToolButtonTskContactHistorySt2, w.ToolButtonTskContactHistorySt3,
                 w.ToolButtonTskContactHistorySt4},
                {w.TCHTskWorkPeriod0, w.TCHTskWorkPeriod1, w.TCHTskWorkPeriod2, w.TCHTskWorkPeriod3,
                 w.TCHTskWorkPeriod4, w.TCHTskWorkPeriod5},
                "Contacts", "TCH", &TFormMain::LoadTskContactsHistory};
    case 2:
        return {w.ListViewTskResourcesHistory, w.ToolButtonTskResourceHistoryDel,
                w.ToolButtonTskResourceHistoryGoto, w.ToolButtonTskResourceHistoryWP,
                {w.ToolButtonTskResourceHistorySt0, w.ToolButtonTskResourceHistorySt1,
                 w.ToolButtonTskResourceHistorySt2, w.ToolButtonTskResourceHistorySt3,
                 w.ToolButtonTskResourceHistorySt4},
                {w.TRHTskWorkPeriod0, w.TRHTskWorkPeriod1, w.TRHTskWorkPeriod2, w.TRHTskWorkPeriod3,
                 w.TRHTskWorkPeriod4, w.TRHTskWorkPeriod5},
                "Resources", "TRH", &TFormMain::LoadTskResourcesHistory};
    case 3:
        return {w.ListViewTskPerformersHistory, w.ToolButtonTskPerformerHistoryDel,
                w.ToolButtonTskPerformerHistoryGoto, w.ToolButtonTskPerformerHistoryWP,
                {w.ToolButtonTskPerformerHistorySt0, w.ToolButtonTskPerformerHistorySt1,
                 w.ToolButtonTskPerformerHistorySt2, w.ToolButtonTskPerformerHistorySt3,
                 w.ToolButtonTskPerformerHistorySt4},
                {w.TPHTskWorkPeriod0, w.TPHTskWorkPeriod1, w.TPHTskWorkPeriod2, w.TPHTskWorkPeriod3,
                 w.TPHTskWorkPeriod4, w.TPHTskWorkPeriod5},
                "Performers", "TPH", &TFormMain::LoadTskPerformersHistory};
    default:
        return {w.ListViewTskMailsHistory, w.ToolButtonTskMailHistoryDel, w.ToolButtonTskMailHistoryGoto,
                w.ToolButtonTskMailHistoryWP,
                {w.ToolButtonTskMailHistorySt0, w.ToolButtonTskMailHistorySt1, w.ToolButtonTskMailHistorySt2,
                 w.ToolButtonTskMailHistorySt3, w.ToolButtonTskMailHistorySt4},
                {w.TMHTskWorkPeriod0, w.TMHTskWorkPeriod1, w.TMHTskWorkPeriod2, w.TMHTskWorkPeriod3,
                 w.TMHTskWorkPeriod4, w.TMHTskWorkPeriod5},
                "Mails", "TMH", &TFormMain::LoadTskMailsHistory};
    }
}

// Accepts an action the form lacks, so callers can pass table entries unchecked.
void enable(QAction *a, bool on)
{
    if (a)
        a->setEnabled(on);
}

// The current object's group is part of the key, so a tab's filter is stored apart for each kind
// of object the card shows.
ViewOptions::TKey settingsKey(const TFormMain &w) { return {w.CurrentObjectGR, w.SettingsGrid, w.SettingsUserID}; }
} // namespace

// Hands out a reference to the form's own filter, so what a handler writes is what the next load
// reads. A number outside 0 to 4 falls back to the first filter: g = 7 gives TTHFilter.
THistoryFilter &TFormMain::HistoryFilterOf(int g)
{
    THistoryFilter *filters[5] = {&TTHFilter, &TCHFilter, &TRHFilter, &TPHFilter, &TMHFilter};
    return *filters[g >= 0 && g < 5 ? g : 0];
}

// Today's date is read on each call, so a reload after midnight is built against the new day.
QString TFormMain::MakeHistoryWhere(int g)
{
    return HistoryFilter::where(HistoryFilterOf(g), g, QDate::currentDate());
}

// Refills one tab in a fixed order: point the shared type filter at it, forget the selection,
// empty the list, then query with the type condition and the history condition. The status and
// period handlers change the filter first and arrive here through the tab's loader.
void TFormMain::LoadHistoryTab(int g)
{
    if (g < 0 || g > 4)
        return;
    const HistoryTab t = historyTab(*this, g);
    // These three fields are shared with the link tabs and describe the tab loaded last. History
    // buttons sit at 5 to 9, slots are one higher, and the id list is the group itself: g = 2
    // gives button 7, slot 8, list 2.
    TypeFilterButton = tbTypeFilters[size_t(5 + g)];
    TypeFilterSlot = 6 + g;
    TypeFilterIDListIndex = g;
    // Done before the early returns, so that a tab left empty keeps no key of the previous object
    // for the delete and go buttons to act on.
    HistoryFilterOf(g).SelKey.clear();
    enable(t.del, false);
    enable(t.go, false);
    if (!t.list)
        return;
    // Painting is held back while the rows are replaced. Each way out after this point has to
    // switch it on again, or the list stops repainting.
    t.list->setUpdatesEnabled(false);
    t.list->clear();
    DbSession *db = LiveSession();
    if (CurrentTskID.isEmpty() || !db) {
        t.list->setUpdatesEnabled(true);
        return;
    }
    LinkStore::THistoryQuery q;
    q.group = g;
    q.objgr = CurrentObjectGR;
    q.tfid = CurrentTskTFID;
    q.tskid = CurrentTskID;
    // The same index as the button; TabTypeFilterIDs reduces 5 + g to the id list that link tab g
    // uses too.
    q.typeCondition = LinkStore::typeCondition(TabTypeFilterIDs(5 + g));
    q.fragment = MakeHistoryWhere(g);
    q.grid = CurrentGRID;
    q.uid = CurrentUID;
    // The tree takes ownership of the new items here.
    t.list->addTopLevelItems(HistoryItems(LinkStore::historyRows(*db, q), usrImageList));
    // The tab starts with no row chosen. Selection signals may have run HistoryTabSelect in the
    // meantime, so the key and both buttons are reset after the selection is cleared, not before.
    t.list->setCurrentItem(nullptr);
    t.list->clearSelection();
    HistoryFilterOf(g).SelKey.clear();
    enable(t.del, false);
    enable(t.go, false);
    t.list->setUpdatesEnabled(true);
}

// Builds the rows without a parent: the caller owns them until it adds them to a tree. An empty
// row list gives an empty result.
QList<QTreeWidgetItem *> HistoryItems(const QList<LinkStore::THistoryRow> &rows, const TImageList *images)
{
    QList<QTreeWidgetItem *> items;
    for (const LinkStore::THistoryRow &r : rows) {
        auto *item = new QTreeWidgetItem;
        for (int c = 0; c < 5; ++c)
            item->setText(c, r.cells[size_t(c)]);
        item->setData(0, ItemData::DataRole, r.key);
        ItemData::setImage(item, images, r.icons[0]);
        // Column 0 got its image above. Columns 1 and 2 keep the icon number in the item data even
        // when there is no image list to draw it from.
        for (int c = 1; c < 3; ++c) {
            item->setData(c, ItemData::ImageIndexRole, r.icons[size_t(c)]);
            if (images)
                item->setIcon(c, images->icon(r.icons[size_t(c)]));
        }
        items << item;
    }
    return items;
}

void TFormMain::LoadTskTasksHistory() { LoadHistoryTab(ogTasks); }
void TFormMain::LoadTskContactsHistory() { LoadHistoryTab(ogContacts); }
void TFormMain::LoadTskResourcesHistory() { LoadHistoryTab(ogObjects); }
void TFormMain::LoadTskPerformersHistory() { LoadHistoryTab(ogCompanies); }
void TFormMain::LoadTskMailsHistory() { LoadHistoryTab(ogMail); }

// Remembers the chosen row for the go and delete buttons. A lost selection is ignored, so the last
// key stays in force until another row is chosen or the tab is loaded again.
void TFormMain::HistoryTabSelect(int g, QTreeWidgetItem *item, bool selected)
{
    if (!selected)
        return;
    THistoryFilter &f = HistoryFilterOf(g);
    f.SelKey = ItemData::data(item);
    const HistoryTab t = historyTab(*this, g);
    enable(t.del, !f.SelKey.isEmpty());
    enable(t.go, !f.SelKey.isEmpty());
}

// Opens the linking object of the remembered row. A double click beside the rows also ends up
// here, so an empty key is an ordinary case.
void TFormMain::HistoryTabOpen(int g)
{
    const QString key = HistoryFilterOf(g).SelKey;
    if (key.isEmpty())
        return;
    // The key is two ids of 20 characters joined: characters 0 to 19 are the tfid, 20 to 39 the
    // tskid.
    GotoTsk(g, key.left(20), key.mid(20, 20), QString());
}

// Removes the link that leads from the row's object to the current one. It needs the edit right on
// the current object, a chosen row and a session; if one is lacking nothing happens.
void TFormMain::HistoryTabDelete(int g)
{
    const QString stamp = nowStamp();
    if (!CheckRight(CurrentTskRights(), urEdit))
        return;
    // A copy, since the loader at the end clears SelKey.
    const QString key = HistoryFilterOf(g).SelKey;
    DbSession *db = LiveSession();
    if (key.isEmpty() || !db)
        return;
    const QString tfid = key.left(20), tskid = key.mid(20, 20);
    // The row's object goes first, as the linking side, and the current object second.
    // LinkTabDelete passes them the other way round; swapped here, the call would address the
    // opposite link.
    LinkStore::removeLink(*db, g, tfid, tskid, CurrentObjectGR, CurrentTskTFID, CurrentTskID, stamp);
    // The current object was a performer of the linking object: its members' rights go with the link.
    if (CurrentObjectGR == ogCompanies)
        UpdatePerformerTUP(true, CurrentTskTFID, CurrentTskID, g, tfid, tskid);
    (this->*historyTab(*this, g).loader)();
}

// Flips one of the five status switches, saves it and reloads the tab. The value in memory changes
// first, because both the saved setting and the new condition are taken from it.
void TFormMain::HistoryStatusToggle(int g, int k)
{
    if (k < 0 || k > 4)
        return;
    THistoryFilter &f = HistoryFilterOf(g);
    int &v = f.StShow[size_t(k)];
    // A value other than 0 counts as on and becomes 0.
    v = v == 0 ? 1 : 0;
    const HistoryTab t = historyTab(*this, g);
    ExecSQL(ViewOptions::updateSql(settingsKey(*this),
                                   QStringLiteral("bTsk") + QLatin1String(t.column) + QStringLiteral("HistorySt") + QString::number(k), v));
    (this->*t.loader)();
}

// Applies a ready-made period. k serves as menu index, filter value and stored number at once, so
// it must lie within 0 to 5, the entries of periods.
void TFormMain::HistoryPeriod(int g, int k)
{
    const HistoryTab t = historyTab(*this, g);
    if (t.periods[size_t(k)])
        t.periods[size_t(k)]->setChecked(true);
    // Set before the loader runs, which builds its condition from this filter.
    HistoryFilterOf(g).WorkPeriod = k;
    ExecSQL(ViewOptions::updateSql(settingsKey(*this),
                                   QStringLiteral("b") + QLatin1String(t.tag) + QStringLiteral("TskTreeWorkPeriodUsed"), k));
    // The captions follow one another from 209, so k = 2 shows Lang(211).
    if (t.wp)
        t.wp->setToolTip(Lang(209 + k));
    (this->*t.loader)();
    // Qt ignores setChecked on an action that is not checkable, hence the order. The button stays
    // pressed while a period is in force and comes up for wpNone.
    if (t.wp) {
        t.wp->setCheckable(true);
        t.wp->setChecked(k != wpNone);
    }
}

// Asks for a begin and an end, offering the tab's last own period. The answer arrives in
// TskWorkPeriodBegin and TskWorkPeriodEnd and is copied into the tab's filter, saved, and used for
// the reload.
void TFormMain::HistoryCustomPeriod(int g)
{
    if (!SelectWPForm)
        return;
    THistoryFilter &f = HistoryFilterOf(g);
    const HistoryTab t = historyTab(*this, g);
    SelectWPForm->SetPeriod(f.WPBegin, f.WPEnd);
    // The dialog answers into the object list's own period: it is put back afterwards on every path.
    const TDateTime listBegin = TskWorkPeriodBegin, listEnd = TskWorkPeriodEnd;
    // The destructor runs at each return below, on the accepted path after the reload. The answer
    // therefore has to be copied out before the function ends.
    struct Restore {
        TFormMain &w;
        TDateTime b, e;
        ~Restore()
        {
            w.TskWorkPeriodBegin = b;
            w.TskWorkPeriodEnd = e;
        }
    } restore{*this, listBegin, listEnd};
    if (!SelectWPForm->Execute()) {
        // The menu item keeps the mark of the period in force.
        const int k = f.WorkPeriod;
        // The click has already moved the mark to the custom item. WorkPeriod is checked against 0
        // to 5 before it serves as an index.
        if (k >= 0 && k <= 5 && t.periods[size_t(k)])
            t.periods[size_t(k)]->setChecked(true);
        return;
    }
    const TDateTime begin = TskWorkPeriodBegin, end = TskWorkPeriodEnd;
    if (t.periods[0])
        t.periods[0]->setChecked(true);
    f.WorkPeriod = wpCustom;
    const ViewOptions::TKey key = settingsKey(*this);
    const QString tag = QLatin1String(t.tag);
    // Stored as 0, the place of the custom item in periods, with the two bounds beside it. The
    // settings get the calendar date of each bound; the filter in memory keeps the full values.
    ExecSQL(ViewOptions::updateSql(key, QStringLiteral("b") + tag + QStringLiteral("TskTreeWorkPeriodUsed"), 0));
    ExecSQL(ViewOptions::updateSql(key, QStringLiteral("dt") + tag + QStringLiteral("TskWorkPeriodBegin"), begin.date()));
    ExecSQL(ViewOptions::updateSql(key, QStringLiteral("dt") + tag + QStringLiteral("TskWorkPeriodEnd"), end.date()));
    if (t.wp)
        t.wp->setToolTip(Lang(209) + DateToDisplayText(begin) + QStringLiteral(" - ") + DateToDisplayText(end) +
                         QLatin1Char(')'));
    // Both bounds must be in the filter before the reload, which reads them from there.
    f.WPBegin = begin;
    f.WPEnd = end;
    (this->*t.loader)();
    if (t.wp) {
        t.wp->setCheckable(true);
        t.wp->setChecked(true);
    }
}

// Thin handlers of one tab. Tabs is the plural in the list names, Tab the singular in the button
// names, Tag the prefix of the period menu. Item 0 opens the dialog, 1 to 4 set a period, and 5
// turns it off, as does the period button itself. The wp constants must equal these item numbers,
// or HistoryPeriod would mark another item than the one clicked.
#define VANTREL_HISTORY_TAB(Tabs, Tab, Tag, g)                                                                         \
    QString TFormMain::MakeTsk##Tabs##HistoryWhere() { return MakeHistoryWhere(g); }                                  \
    void TFormMain::ListViewTsk##Tabs##HistorySelectItem(QTreeWidgetItem *item, bool selected)                        \
    {                                                                                                                  \
        HistoryTabSelect(g, item, selected);                                                                           \
    }                                                                                                                  \
    void TFormMain::ListViewTsk##Tabs##HistoryDblClick() { HistoryTabOpen(g); }                                       \
    void TFormMain::ToolButtonTsk##Tab##HistoryGotoClick() { ListViewTsk##Tabs##HistoryDblClick(); }                  \
    void TFormMain::ToolButtonTsk##Tab##HistoryDelClick() { HistoryTabDelete(g); }                                    \
    void TFormMain::ToolButtonTsk##Tab##HistorySt0Click() { HistoryStatusToggle(g, 0); }                              \
    void TFormMain::ToolButtonTsk##Tab##HistorySt1Click() { HistoryStatusToggle(g, 1); }                              \
    void TFormMain::ToolButtonTsk##Tab##HistorySt2Click() { HistoryStatusToggle(g, 2); }                              \
    void TFormMain::ToolButtonTsk##Tab##HistorySt3Click() { HistoryStatusToggle(g, 3); }                              \
    void TFormMain::ToolButtonTsk##Tab##HistorySt4Click() { HistoryStatusToggle(g, 4); }                              \
    void TFormMain::Tag##TskWorkPeriod0Click() { HistoryCustomPeriod(g); }                                            \
    void TFormMain::Tag##TskWorkPeriod1Click() { HistoryPeriod(g, wpToday); }                                         \
    void TFormMain::Tag##TskWorkPeriod2Click() { HistoryPeriod(g, wpWeek); }                                          \
    void TFormMain::Tag##TskWorkPeriod3Click() { HistoryPeriod(g, wpMonth); }                                         \
    void TFormMain::Tag##TskWorkPeriod4Click() { HistoryPeriod(g, wpYear); }                                          \
    void TFormMain::Tag##TskWorkPeriod5Click() { HistoryPeriod(g, wpNone); }                                          \
    void TFormMain::ToolButtonTsk##Tab##HistoryWPClick() { Tag##TskWorkPeriod5Click(); }
VANTREL_HISTORY_TAB(Tasks, Task, TTH, ogTasks)
VANTREL_HISTORY_TAB(Contacts, Contact, TCH, ogContacts)
VANTREL_HISTORY_TAB(Resources, Resource, TRH, ogObjects)
VANTREL_HISTORY_TAB(Performers, Performer, TPH, ogCompanies)
VANTREL_HISTORY_TAB(Mails, Mail, TMH, ogMail)
#undef VANTREL_HISTORY_TAB
