// The linked-history pane of the link pickers: the tasks that hold a live link to the object chosen in the
// picker's list, under the pane's own status toggles and work period. The toggles and the period live in the
// picker for the whole run and are saved nowhere; the custom period borrows the work-period dialog.
#include "AddLinkObjectForm.h"

#include "BuildHelpers.h"
#include "DateText.h"
#include "DbSession.h"
#include "HistoryFilter.h"
#include "HistoryItems.h"
#include "ImageList.h"
#include "ItemData.h"
#include "LinkStore.h"
#include "Mainunit.h"
#include "SelectWPForm.h"

#include <QActionGroup>
#include <QGroupBox>
#include <QHeaderView>
#include <QMenu>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Gives empty texts while FormMain is not set, so the pane can be built without the main form.
QString lang(int n) { return FormMain ? FormMain->Lang(n) : QString(); }
constexpr int kPeriodNone = 5;
} // namespace

// Builds the toolbar and the period menu and wires the history list, but loads no rows. GroupBox2
// and ListViewTskTasksHistory must exist before this runs, since both are used without a test.
void TAddLinkObjectForm::BuildHistoryPane()
{
    // The cast is unchecked, so the group box must already have a vertical box layout; index 0
    // then puts the toolbar above everything else in it.
    auto *lay = static_cast<QVBoxLayout *>(GroupBox2->layout());
    ToolBar11 = Build::toolBar(GroupBox2, "ToolBar11");
    lay->insertWidget(0, ToolBar11);
    // Entry k of the three arrays belongs together: the member that receives the action, its icon
    // and its handler. The members are held by address so that the loop can fill them.
    QAction **toggles[5] = {&ToolButtonTskTaskHistorySt0, &ToolButtonTskTaskHistorySt1, &ToolButtonTskTaskHistorySt2,
                            &ToolButtonTskTaskHistorySt3, &ToolButtonTskTaskHistorySt4};
    const char *glyphs[5] = {"media-playback-start", "object-select", "media-playback-pause", "process-stop",
                             "view-more"};
    void (TAddLinkObjectForm::*clicks[5])() = {
        &TAddLinkObjectForm::ToolButtonTskTaskHistorySt0Click, &TAddLinkObjectForm::ToolButtonTskTaskHistorySt1Click,
        &TAddLinkObjectForm::ToolButtonTskTaskHistorySt2Click, &TAddLinkObjectForm::ToolButtonTskTaskHistorySt3Click,
        &TAddLinkObjectForm::ToolButtonTskTaskHistorySt4Click};
    for (int k = 0; k < 5; ++k) {
        const QByteArray name = "ToolButtonTskTaskHistorySt" + QByteArray::number(k);
        QAction *a = Build::checkAction(this, name.constData(), nullptr, -1, glyphs[k]);
        // setChecked emits toggled but not triggered, so setting a check from code, here and
        // further down, does not run the click handlers or load the list.
        a->setChecked(true);
        a->setToolTip(lang(420 + k));
        ToolBar11->addAction(a);
        // The lambda keeps its own copy of the method pointer, because the array is gone once this
        // method returns.
        const auto click = clicks[k];
        connect(a, &QAction::triggered, this, [this, click] { (this->*click)(); });
        *toggles[k] = a;
    }
    ToolBar11->addSeparator();

    PopupMenuTskTaskHistoryWP = Build::menu(this, "PopupMenuTskTaskHistoryWP");
    QAction **periods[6] = {&TTHTskWorkPeriod0, &TTHTskWorkPeriod1, &TTHTskWorkPeriod2,
                            &TTHTskWorkPeriod3, &TTHTskWorkPeriod4, &TTHTskWorkPeriod5};
    void (TAddLinkObjectForm::*chosen[6])() = {
        &TAddLinkObjectForm::TTHTskWorkPeriod0Click, &TAddLinkObjectForm::TTHTskWorkPeriod1Click,
        &TAddLinkObjectForm::TTHTskWorkPeriod2Click, &TAddLinkObjectForm::TTHTskWorkPeriod3Click,
        &TAddLinkObjectForm::TTHTskWorkPeriod4Click, &TAddLinkObjectForm::TTHTskWorkPeriod5Click};
    // An action group is exclusive by default: checking one period unchecks the others. The
    // handlers rely on this and check only the entry they want.
    auto *group = new QActionGroup(this);
    for (int k = 0; k < 6; ++k) {
        const QByteArray name = "TTHTskWorkPeriod" + QByteArray::number(k);
        QAction *a = Build::checkAction(this, name.constData());
        // The captions are texts 638 to 643, in the order of the HistoryWorkPeriod values, so
        // entry k stands for period k.
        a->setText(lang(638 + k));
        group->addAction(a);
        // The separators split the menu into the custom period (0), the fixed periods (1 to 4) and
        // no period (5).
        if (k == 1 || k == 5)
            PopupMenuTskTaskHistoryWP->addSeparator();
        PopupMenuTskTaskHistoryWP->addAction(a);
        const auto click = chosen[k];
        connect(a, &QAction::triggered, this, [this, click] { (this->*click)(); });
        *periods[k] = a;
    }
    TTHTskWorkPeriod5->setChecked(true);
    ToolButtonTskTaskHistoryWP = Build::checkAction(this, "ToolButtonTskTaskHistoryWP", nullptr, -1, "x-office-calendar");
    ToolButtonTskTaskHistoryWP->setToolTip(lang(215) + lang(221));
    ToolBar11->addAction(ToolButtonTskTaskHistoryWP);
    Build::dropDown(ToolBar11, ToolButtonTskTaskHistoryWP, PopupMenuTskTaskHistoryWP);
    connect(ToolButtonTskTaskHistoryWP, &QAction::triggered, this, [this] { ToolButtonTskTaskHistoryWPClick(); });

    QTreeWidget *list = ListViewTskTasksHistory;
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    list->setColumnWidth(1, 16);
    list->setColumnWidth(2, 16);
    list->setColumnWidth(3, 102);
    list->setColumnWidth(4, 102);
    connect(list, &QTreeWidget::itemSelectionChanged, this, [this] { ListViewTskTasksHistorySelectItem(); });
    connect(list, &QTreeWidget::itemDoubleClicked, this, [this] { ListViewTskTasksHistoryDblClick(); });
}

// Takes over the plan dates of a new source object as the custom period. The list is not reloaded
// here, and under periods 1 to 5 the checked entry, the button and the hint stay as they are.
void TAddLinkObjectForm::PrepareHistoryPane(TDateTime planBegin, TDateTime planEnd)
{
    // Stored whatever period is in force, because the custom entry later opens its dialog on these
    // dates.
    HistoryPeriodBegin = planBegin;
    HistoryPeriodEnd = planEnd;
    if (HistoryWorkPeriod != 0)
        return;
    // A custom period chosen in an earlier use now runs over the new source object's plan dates.
    TTHTskWorkPeriod0->setChecked(true);
    ToolButtonTskTaskHistoryWP->setChecked(true);
    ToolButtonTskTaskHistoryWP->setToolTip(lang(215) + lang(216) + QStringLiteral(" (") +
                                           DateToDisplayText(HistoryPeriodBegin) + QStringLiteral(" - ") +
                                           DateToDisplayText(HistoryPeriodEnd) + u')');
}

QString TAddLinkObjectForm::BuildHistoryFilterSQL()
{
    // SelKey stays empty, as the condition does not use it. HistoryClock, when set, replaces the
    // system date as today, which moves the bounds of the periods that depend on it.
    THistoryFilter f;
    f.StShow = {HistorySt0, HistorySt1, HistorySt2, HistorySt3, HistorySt4};
    f.WorkPeriod = HistoryWorkPeriod;
    f.WPBegin = HistoryPeriodBegin;
    f.WPEnd = HistoryPeriodEnd;
    // The pane lists tasks whatever group the picker lists: the statuses of the task group.
    return HistoryFilter::where(f, 0, HistoryClock ? HistoryClock() : QDate::currentDate());
}

// Reloads the pane from the chosen object and the present toggles and period. With no object
// chosen or no live session the list ends up empty, and both ways out switch painting on again.
void TAddLinkObjectForm::LoadLinkedHistory()
{
    QTreeWidget *list = ListViewTskTasksHistory;
    list->setUpdatesEnabled(false);
    list->clear();
    DbSession *db = FormMain ? FormMain->LiveSession() : nullptr;
    if (SelTskID.isEmpty() || !db) {
        list->setUpdatesEnabled(true);
        return;
    }
    LinkStore::THistoryQuery q;
    q.group = 0;
    // The object chosen in the picker is the target of the links; group 0, set above, is the group
    // of the objects that hold them.
    q.objgr = PObjGR;
    q.tfid = SelTskTFID;
    q.tskid = SelTskID;
    q.fragment = BuildHistoryFilterSQL();
    q.grid = FormMain->CurrentGRID;
    q.uid = FormMain->CurrentUID;
    list->addTopLevelItems(HistoryItems(LinkStore::historyRows(*db, q), FormMain->usrImageList));
    list->setUpdatesEnabled(true);
}

namespace {
// Flips a status toggle and its button together.
void flip(int &shown, QAction *button)
{
    // Qt has already toggled the checkable button when the click arrives. The number decides, and
    // the button is then set to match it, so the two cannot drift apart. Any value other than 0
    // counts as shown and becomes 0.
    shown = shown == 0 ? 1 : 0;
    button->setChecked(shown == 1);
}
} // namespace

void TAddLinkObjectForm::ToolButtonTskTaskHistorySt0Click()
{
    flip(HistorySt0, ToolButtonTskTaskHistorySt0);
    LoadLinkedHistory();
}

void TAddLinkObjectForm::ToolButtonTskTaskHistorySt1Click()
{
    flip(HistorySt1, ToolButtonTskTaskHistorySt1);
    LoadLinkedHistory();
}

void TAddLinkObjectForm::ToolButtonTskTaskHistorySt2Click()
{
    flip(HistorySt2, ToolButtonTskTaskHistorySt2);
    LoadLinkedHistory();
}

void TAddLinkObjectForm::ToolButtonTskTaskHistorySt3Click()
{
    flip(HistorySt3, ToolButtonTskTaskHistorySt3);
    LoadLinkedHistory();
}

void TAddLinkObjectForm::ToolButtonTskTaskHistorySt4Click()
{
    flip(HistorySt4, ToolButtonTskTaskHistorySt4);
    LoadLinkedHistory();
}

namespace {
// A period kind of the pane (1 today .. 5 none): the entry checked, the hint, the list, the button.
void choosePeriod(TAddLinkObjectForm &f, QAction *entry, int kind)
{
    entry->setChecked(true);
    f.HistoryWorkPeriod = kind;
    // The hint texts follow the period numbers: kind 1 takes text 210 and kind 5 takes text 214.
    // The period itself is stored before the load, because the filter reads it from the form.
    f.ToolButtonTskTaskHistoryWP->setToolTip(lang(209 + kind));
    f.LoadLinkedHistory();
    // A click on the button's face has already toggled it, so its state is set outright: with kind
    // 5 it ends up unchecked even if the click had just checked it.
    f.ToolButtonTskTaskHistoryWP->setChecked(kind != kPeriodNone);
}
} // namespace

void TAddLinkObjectForm::TTHTskWorkPeriod1Click() { choosePeriod(*this, TTHTskWorkPeriod1, 1); }
void TAddLinkObjectForm::TTHTskWorkPeriod2Click() { choosePeriod(*this, TTHTskWorkPeriod2, 2); }
void TAddLinkObjectForm::TTHTskWorkPeriod3Click() { choosePeriod(*this, TTHTskWorkPeriod3, 3); }
void TAddLinkObjectForm::TTHTskWorkPeriod4Click() { choosePeriod(*this, TTHTskWorkPeriod4, 4); }
void TAddLinkObjectForm::TTHTskWorkPeriod5Click() { choosePeriod(*this, TTHTskWorkPeriod5, kPeriodNone); }

// The face of the period button switches the period off; its arrow offers the kinds.
void TAddLinkObjectForm::ToolButtonTskTaskHistoryWPClick() { TTHTskWorkPeriod5Click(); }

// Asks for a custom period and applies it only when the dialog is accepted. The click has already
// moved the menu's check to this entry, so each refusal has to move it back to the period still in
// force.
void TAddLinkObjectForm::TTHTskWorkPeriod0Click()
{
    QAction *inForce[6] = {TTHTskWorkPeriod0, TTHTskWorkPeriod1, TTHTskWorkPeriod2,
                           TTHTskWorkPeriod3, TTHTskWorkPeriod4, TTHTskWorkPeriod5};
    // Kept as an index into the array above; a value outside 0..5 falls back to the entry for no
    // period.
    const int kept = HistoryWorkPeriod >= 0 && HistoryWorkPeriod <= 5 ? HistoryWorkPeriod : kPeriodNone;
    if (!FormMain || !SelectWPForm) {
        inForce[kept]->setChecked(true);
        return;
    }
    // The dialog answers into the object list's custom period: lent out here and given back on every path.
    TFormMain &w = *FormMain;
    // The destructor writes the saved dates back on return, so an early return needs no restoring
    // code of its own.
    struct Lend {
        TFormMain &w;
        TDateTime begin, end;
        ~Lend()
        {
            w.TskWorkPeriodBegin = begin;
            w.TskWorkPeriodEnd = end;
        }
    } lend{w, w.TskWorkPeriodBegin, w.TskWorkPeriodEnd};
    w.TskWorkPeriodBegin = HistoryPeriodBegin;
    w.TskWorkPeriodEnd = HistoryPeriodEnd;
    SelectWPForm->SetPeriod(HistoryPeriodBegin, HistoryPeriodEnd);
    if (!SelectWPForm->Execute()) {
        inForce[kept]->setChecked(true);
        return;
    }
    // The answer is read while the fields are still lent; after the return they hold the object
    // list's own period again.
    const TDateTime begin = w.TskWorkPeriodBegin, end = w.TskWorkPeriodEnd;
    TTHTskWorkPeriod0->setChecked(true);
    HistoryWorkPeriod = 0;
    ToolButtonTskTaskHistoryWP->setToolTip(lang(209) + DateToDisplayText(begin) + QStringLiteral(" - ") +
                                           DateToDisplayText(end) + u')');
    // Must come before the load, since BuildHistoryFilterSQL takes the custom bounds from these
    // two fields.
    HistoryPeriodBegin = begin;
    HistoryPeriodEnd = end;
    LoadLinkedHistory();
    ToolButtonTskTaskHistoryWP->setChecked(true);
}

// A row of the pane is only highlighted; a double click opens nothing.
void TAddLinkObjectForm::ListViewTskTasksHistorySelectItem() {}
void TAddLinkObjectForm::ListViewTskTasksHistoryDblClick() {}
