// The link and history pages of the object card.
#include "Mainunit.h"

#include "BuildHelpers.h"

#include <QActionGroup>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Makes a vertical layout with narrow margins and installs it on w. A widget takes only one
// layout, so this is called once for each page.
QVBoxLayout *column(QWidget *w)
{
    auto *lay = new QVBoxLayout(w);
    lay->setContentsMargins(2, 2, 2, 2);
    lay->setSpacing(2);
    return lay;
}
} // namespace

// Builds the contents of the link and history pages from two tables, one entry per page, and
// stores every created control in its member. The tab sheets must exist already, since the tables
// copy their pointers; the controls are given as addresses of members because they are still to be
// created. It is meant to run once: a second run would replace the pointers and try to put a
// second layout on each page.
void TFormMain::buildLinkTabs()
{
    using Build::action;

    // Link pages: add, delete, and the linked rows.
    struct Link {
        QWidget *page;
        // The address of the member to fill, as for the actions and the list below; the loop
        // writes the new control through it.
        QToolBar **bar;
        QAction **add, **del;
        QTreeWidget **list;
        // The names handed to the Build helpers, spelled like the members they belong to.
        const char *barName, *addName, *delName, *listName;
        int columns;
        // Null by default, so an entry that stops after the column count, as the users page does,
        // gets no go-to button.
        QAction **go = nullptr;
        const char *goName = nullptr;
    };
    // The entries are read by position, so members, names and column count must stay in the order
    // of the struct's fields.
    for (const Link &l :
         {Link{TabSheetTskPerformers, &ToolBarTskPerformers, &ToolButtonTskPerformersAdd, &ToolButtonTskPerformersDel,
               &ListViewTskPerformers, "ToolBarTskPerformers", "ToolButtonTskPerformersAdd", "ToolButtonTskPerformersDel",
               "ListViewTskPerformers", 1, &ToolButtonTskPerformersGoto, "ToolButtonTskPerformersGoto"},
          Link{TabSheetTskUsers, &ToolBarTskUsers, &ToolButtonTskUsersAdd, &ToolButtonTskUsersDel, &ListViewTskUsers,
               "ToolBarTskUsers", "ToolButtonTskUsersAdd", "ToolButtonTskUsersDel", "ListViewTskUsers", 1},
          Link{TabSheetTskContacts, &ToolBarTskContacts, &ToolButtonTskContactsAdd, &ToolButtonTskContactsDel,
               &ListViewTskContacts, "ToolBarTskContacts", "ToolButtonTskContactsAdd", "ToolButtonTskContactsDel",
               "ListViewTskContacts", 1, &ToolButtonTskContactsGoto, "ToolButtonTskContactsGoto"},
          Link{TabSheetTskResources, &ToolBarTskResources, &ToolButtonTskResourcesAdd, &ToolButtonTskResourcesDel,
               &ListViewTskResources, "ToolBarTskResources", "ToolButtonTskResourcesAdd", "ToolButtonTskResourcesDel",
               "ListViewTskResources", 1, &ToolButtonTskResourcesGoto, "ToolButtonTskResourcesGoto"},
          Link{TabSheetTskTasks, &ToolBarTskTasks, &ToolButtonTskTasksAdd, &ToolButtonTskTasksDel, &ListViewTskTasks,
               "ToolBarTskTasks", "ToolButtonTskTasksAdd", "ToolButtonTskTasksDel", "ListViewTskTasks", 2, &ToolButtonTskTasksGoto, "ToolButtonTskTasksGoto"},
          Link{TabSheetTskMail, &ToolBarTskMail, &ToolButtonTskMailAdd, &ToolButtonTskMailDel, &ListViewTskMail,
               "ToolBarTskMail", "ToolButtonTskMailAdd", "ToolButtonTskMailDel", "ListViewTskMail", 1, &ToolButtonTskMailGoto, "ToolButtonTskMailGoto"}}) {
        // The layout comes first, then the bar and the list are added to it from top to bottom.
        QVBoxLayout *c = column(l.page);
        *l.bar = Build::toolBar(l.page, l.barName);
        *l.add = action(this, l.addName, nullptr, -1, "list-add");
        *l.del = action(this, l.delName, nullptr, -1, "list-remove");
        (*l.bar)->addAction(*l.add);
        (*l.bar)->addAction(*l.del);
        // Without this test the users page would write through a null pointer.
        if (l.go) {
            *l.go = action(this, l.goName, nullptr, -1, "go-jump");
            (*l.bar)->addAction(*l.go);
        }
        c->addWidget(*l.bar);
        *l.list = Build::list(l.page, l.listName, l.columns);
        (*l.list)->setColumnWidth(0, 320);
        (*l.list)->header()->setStretchLastSection(true);
        // The stretch factor 1 gives the list all the height that the bar does not need.
        c->addWidget(*l.list, 1);
    }
    // Stands after the loop because the list does not exist earlier, and only this one has a
    // second column to size.
    ListViewTskTasks->setColumnWidth(1, 150);

    // History pages: five status filters, the period button and its menu, the linking-back rows.
    struct History {
        QWidget *page;
        QToolBar **bar;
        const char *barName;
        // Start of the period actions' names, which differs from the start of the button names
        // below.
        const char *tag;     // TTH, TCH, ...
        // Common start of the names of the page's tool buttons; the loop adds "Del", "Goto", "St0"
        // to "St4" and "WP".
        const char *button;  // ToolButtonTskTaskHistory, ...
        QAction **del, **go;
        // The index is the status number: it ends up in the action's name and chooses the picture
        // from statusGlyphs.
        QAction **st[5];
        QAction **wpButton;
        QMenu **wpMenu;
        const char *wpMenuName;
        // The index is the period number; it also decides where the menu gets its separators.
        QAction **wp[6];
        QTreeWidget **list;
        const char *listName;
    };
    // One entry per history page, in the order of the struct's fields. The entries differ only in
    // the page's own members and names, so an address copied from another page would compile and
    // leave one page's control unset and another's overwritten.
    const History histories[] = {
        {TabSheetTskTaskHistory, &ToolBar11, "ToolBar11", "TTH", "ToolButtonTskTaskHistory",
         &ToolButtonTskTaskHistoryDel, &ToolButtonTskTaskHistoryGoto,
         {&ToolButtonTskTaskHistorySt0, &ToolButtonTskTaskHistorySt1, &ToolButtonTskTaskHistorySt2,
          &ToolButtonTskTaskHistorySt3, &ToolButtonTskTaskHistorySt4},
         &ToolButtonTskTaskHistoryWP, &PopupMenuTskTaskHistoryWP, "PopupMenuTskTaskHistoryWP",
         {&TTHTskWorkPeriod0, &TTHTskWorkPeriod1, &TTHTskWorkPeriod2, &TTHTskWorkPeriod3, &TTHTskWorkPeriod4,
          &TTHTskWorkPeriod5},
         &ListViewTskTasksHistory, "ListViewTskTasksHistory"},
        {TabSheetTskContactHistory, &ToolBar12, "ToolBar12", "TCH", "ToolButtonTskContactHistory",
         &ToolButtonTskContactHistoryDel, &ToolButtonTskContactHistoryGoto,
         {&ToolButtonTskContactHistorySt0, &ToolButtonTskContactHistorySt1, &ToolButtonTskContactHistorySt2,
          &ToolButtonTskContactHistorySt3, &ToolButtonTskContactHistorySt4},
         &ToolButtonTskContactHistoryWP, &PopupMenuTskContactHistoryWP, "PopupMenuTskContactHistoryWP",
         {&TCHTskWorkPeriod0, &TCHTskWorkPeriod1, &TCHTskWorkPeriod2, &TCHTskWorkPeriod3, &TCHTskWorkPeriod4,
          &TCHTskWorkPeriod5},
         &ListViewTskContactsHistory, "ListViewTskContactsHistory"},
        {TabSheetTskResourceHistory, &ToolBar13, "ToolBar13", "TRH", "ToolButtonTskResourceHistory",
         &ToolButtonTskResourceHistoryDel, &ToolButtonTskResourceHistoryGoto,
         {&ToolButtonTskResourceHistorySt0, &ToolButtonTskResourceHistorySt1, &ToolButtonTskResourceHistorySt2,
          &ToolButtonTskResourceHistorySt3, &ToolButtonTskResourceHistorySt4},
         &ToolButtonTskResourceHistoryWP, &PopupMenuTskResourceHistoryWP, "PopupMenuTskResourceHistoryWP",
         {&TRHTskWorkPeriod0, &TRHTskWorkPeriod1, &TRHTskWorkPeriod2, &TRHTskWorkPeriod3, &TRHTskWorkPeriod4,
          &TRHTskWorkPeriod5},
         &ListViewTskResourcesHistory, "ListViewTskResourcesHistory"},
        {TabSheetTskPerformerHistory, &ToolBar14, "ToolBar14", "TPH", "ToolButtonTskPerformerHistory",
         &ToolButtonTskPerformerHistoryDel, &ToolButtonTskPerformerHistoryGoto,
         {&ToolButtonTskPerformerHistorySt0, &ToolButtonTskPerformerHistorySt1, &ToolButtonTskPerformerHistorySt2,
          &ToolButtonTskPerformerHistorySt3, &ToolButtonTskPerformerHistorySt4},
         &ToolButtonTskPerformerHistoryWP, &PopupMenuTskPerformerHistoryWP, "PopupMenuTskPerformerHistoryWP",
         {&TPHTskWorkPeriod0, &TPHTskWorkPeriod1, &TPHTskWorkPeriod2, &TPHTskWorkPeriod3, &TPHTskWorkPeriod4,
          &TPHTskWorkPeriod5},
         &ListViewTskPerformersHistory, "ListViewTskPerformersHistory"},
        {TabSheetTskMailHistory, &ToolBar16, "ToolBar16", "TMH", "ToolButtonTskMailHistory",
         &ToolButtonTskMailHistoryDel, &ToolButtonTskMailHistoryGoto,
         {&ToolButtonTskMailHistorySt0, &ToolButtonTskMailHistorySt1, &ToolButtonTskMailHistorySt2,
          &ToolButtonTskMailHistorySt3, &ToolButtonTskMailHistorySt4},
         &ToolButtonTskMailHistoryWP, &PopupMenuTskMailHistoryWP, "PopupMenuTskMailHistoryWP",
         {&TMHTskWorkPeriod0, &TMHTskWorkPeriod1, &TMHTskWorkPeriod2, &TMHTskWorkPeriod3, &TMHTskWorkPeriod4,
          &TMHTskWorkPeriod5},
         &ListViewTskMailsHistory, "ListViewTskMailsHistory"}};
    // Icon names by status number, the same for all five pages; the order must stay in step with
    // the st arrays.
    const char *statusGlyphs[5] = {"media-playback-start", "object-select", "media-playback-pause", "process-stop",
                                   "view-more"};
    // The bar is filled from left to right in the order of the calls: delete, go-to, the five
    // statuses, the period button, with separators between the groups.
    for (const History &h : histories) {
        QVBoxLayout *c = column(h.page);
        *h.bar = Build::toolBar(h.page, h.barName);
        // Kept in a variable so that the bytes behind constData() live through the call. For the
        // first page this gives "ToolButtonTskTaskHistoryDel".
        const QByteArray delName = QByteArray(h.button) + "Del";
        const QByteArray goName = QByteArray(h.button) + "Goto";
        *h.del = action(this, delName.constData(), nullptr, -1, "list-remove");
        *h.go = action(this, goName.constData(), nullptr, -1, "go-jump");
        (*h.bar)->addAction(*h.del);
        (*h.bar)->addSeparator();
        (*h.bar)->addAction(*h.go);
        (*h.bar)->addSeparator();
        // Each filter is a separate on-off button; no group is made for them, so switching one
        // leaves the others as they are.
        for (int k = 0; k < 5; ++k) {
            const QByteArray name = QByteArray(h.button) + "St" + QByteArray::number(k);
            *h.st[k] = Build::checkAction(this, name.constData(), nullptr, -1, statusGlyphs[k]);
            (*h.bar)->addAction(*h.st[k]);
        }
        (*h.bar)->addSeparator();
        *h.wpMenu = Build::menu(this, h.wpMenuName);
        // A QActionGroup is exclusive by default, so one period at a time is checked. A new group
        // for each page keeps the choices of the pages apart.
        auto *group = new QActionGroup(this);
        for (int k = 0; k < 6; ++k) {
            // For the first page and k = 3 this gives "TTHTskWorkPeriod3", the name of the member
            // that is filled.
            const QByteArray name = QByteArray(h.tag) + "TskWorkPeriod" + QByteArray::number(k);
            *h.wp[k] = Build::checkAction(this, name.constData());
            group->addAction(*h.wp[k]);
            // Added before the action itself, so the menu shows 0, a line, 1 to 4, a line, and 5.
            if (k == 1 || k == 5)
                (*h.wpMenu)->addSeparator();
            (*h.wpMenu)->addAction(*h.wp[k]);
        }
        (*h.wp[0])->setChecked(true);
        // The period button is checkable like the filters but stays outside the period group, so
        // its own state does not disturb the chosen period.
        const QByteArray wpName = QByteArray(h.button) + "WP";
        *h.wpButton = Build::checkAction(this, wpName.constData(), nullptr, -1, "x-office-calendar");
        (*h.bar)->addAction(*h.wpButton);
        // Comes after the action has been put on the bar and the menu has been filled, and joins
        // the two.
        Build::dropDown(*h.bar, *h.wpButton, *h.wpMenu);
        (*h.bar)->addSeparator();
        // The bar goes into the layout before the list, which puts it on top.
        c->addWidget(*h.bar);
        *h.list = Build::list(h.page, h.listName, 5);
        // Column 0 takes what the others leave; 1 and 2 show their icons only until widened.
        (*h.list)->header()->setSectionResizeMode(0, QHeaderView::Stretch);
        (*h.list)->setColumnWidth(1, 16);
        (*h.list)->setColumnWidth(2, 16);
        (*h.list)->setColumnWidth(3, 102);
        (*h.list)->setColumnWidth(4, 102);
        // As on the link pages, the list takes the remaining height.
        c->addWidget(*h.list, 1);
    }
}
