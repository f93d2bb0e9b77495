// The Gantt strip beside the object list: its columns, rows, selection, goto cycle, hint and menus.
#include "Mainunit.h"

#include "DateText.h"
#include "GanttStrip.h"
#include "TskListColumns.h"
#include "TskListView.h"
#include "WindowHooks.h"

#include <QAction>
#include <QActionGroup>
#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>

using namespace TskListColumns;

namespace {

// The row positions' hint lines: language line and the list's sub-item.
constexpr int kHintLines[7][2] = {{344, -1}, {346, tlcStatus}, {45, tlcResult}, {39, tlcPDB},
                                  {40, tlcPDE},  {41, tlcFDB},    {42, tlcFDE}};
// Language line of the note below the strip; its %1 is replaced by the number of periods laid out.
constexpr int kCappedNoteLine = 2515;

// The action belongs to the owner, not to the menu. The lookups by name later in this file search
// the main window's children, so the object name must stay exact.
QAction *namedAction(QObject *owner, QMenu *menu, const QString &name)
{
    auto *a = new QAction(owner);
    a->setObjectName(name);
    menu->addAction(a);
    return a;
}

// Owned like the actions, so that enableGotoMenus can find the sub-menu by its object name.
QMenu *namedMenu(QWidget *owner, QMenu *into, const QString &name)
{
    auto *m = new QMenu(owner);
    m->setObjectName(name);
    into->addMenu(m);
    return m;
}

// The strip's side of the hint: the hint card of the row under the mouse, headed by the period under it.
class GanttTipFilter : public QObject {
public:
    explicit GanttTipFilter(TFormMain *main) : QObject(main), m_main(main) {}
    bool eventFilter(QObject *o, QEvent *e) override
    {
        TGanttView *strip = m_main->lvGantt;
        if (!strip)
            return false;
        switch (e->type()) {
        case QEvent::ToolTip: {
            auto *he = static_cast<QHelpEvent *>(e);
            const QModelIndex at = strip->indexAt(he->pos());
            QString tip;
            // Must come before the period is worked out: besides the text it sets
            // GanttHintItemLeft, which the division below reads. No row under the mouse is passed
            // as -1 and comes back as "-", the sign for no hint.
            m_main->lvGanttInfoTip(at.isValid() ? at.row() : -1, tip);
            if (tip == QLatin1String("-")) {
                m_main->HideListHint();
                return true;
            }
            // GanttHintItemLeft is zero or negative once the strip is scrolled. With columns of 20
            // pixels, a scroll of 100 and the mouse at x = 50, (50 + 100) / 20 gives 7, the eighth
            // period, which is header section 8 because the periods start at section 1. The max
            // keeps a zero width from dividing.
            const int a = (he->pos().x() - m_main->GanttHintItemLeft) / std::max(m_main->GanttColumnWidth, 1);
            const QString period = strip->model()->headerData(a + 1, Qt::Horizontal, Qt::DisplayRole).toString();
            // The row's vertical band is kept for the mouse moves that follow: moving sideways
            // inside it leaves the hint up, leaving it upwards or downwards hides it.
            m_rowTop = strip->rowViewportPosition(at.row());
            m_rowHeight = strip->rowHeight(at.row());
            m_main->ShowListHint(period + QStringLiteral(" - ") + tip, he->globalPos(), 320, 0);
            return true;
        }
        case QEvent::MouseMove: {
            const int y = static_cast<QMouseEvent *>(e)->position().toPoint().y();
            // With the starting values -1 and 0 the test holds for any y, so before the first hint
            // a move just asks for hiding. The event is passed on, since the strip needs it too.
            if (y < m_rowTop || y >= m_rowTop + m_rowHeight)
                m_main->HideListHint();
            return false;
        }
        case QEvent::Leave:
            m_main->HideListHint();
            return false;
        default:
            return QObject::eventFilter(o, e);
        }
    }

private:
    TFormMain *m_main;
    int m_rowTop = -1, m_rowHeight = 0;
};

void enableNamed(QObject *owner, std::initializer_list<const char *> names, bool on)
{
    // A name without a matching action is skipped, so the call does no harm before the menus are
    // built.
    for (const char *n : names)
        if (auto *a = owner->findChild<QAction *>(QLatin1String(n)))
            a->setEnabled(on);
}

// The goto sub-menus of the pop-up and the bar, by their items in the menus above them.
void enableGotoMenus(QObject *owner, bool on)
{
    // A sub-menu is greyed through the action that stands for it in the menu above, not through
    // the QMenu itself.
    for (const char *n : {"pmDiagrammLinearGoto", "pmMenuDiagrammLinearGoto"})
        if (auto *m = owner->findChild<QMenu *>(QLatin1String(n)))
            m->menuAction()->setEnabled(on);
}

} // namespace

void TFormMain::buildGantt()
{
    // The strip is built on the list and inside the panel; without either one lvGantt is not made
    // here, which is why the other methods test it first.
    if (!PanelGantt || !ListViewTasks)
        return;
    auto *lay = new QVBoxLayout(PanelGantt);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lvGantt = new TGanttView(ListViewTasks, PanelGantt);
    lvGantt->setObjectName(QStringLiteral("lvGantt"));
    lay->addWidget(lvGantt, 1);
    auto *note = new QLabel(PanelGantt);
    note->setObjectName(QStringLiteral("lblGanttCapped"));
    note->setVisible(false);
    note->setWordWrap(true);
    lay->addWidget(note);
    // The strip is given the label here; BuildGanttColumns later sets its text through
    // setCappedNote.
    lvGantt->setNoteLabel(note);
    PanelGantt->setVisible(true);
    if (Splitter1) {
        // The strip's pane may shrink to nothing and starts that way: the list gets the whole
        // width until the sizes change.
        Splitter1->setCollapsible(1, true);
        Splitter1->setSizes({1000, 0});
    }

    // The pop-up menu and the bar's sub-menu offer the same commands.
    using Handler = void (TFormMain::*)();
    // The index in these tables is the number at the end of the item's object name, so the order
    // of the handlers must follow that of the names.
    const Handler gotoHandlers[4] = {&TFormMain::pmDiagrammLinearGoto0Click, &TFormMain::pmDiagrammLinearGoto1Click,
                                     &TFormMain::pmDiagrammLinearGoto2Click, &TFormMain::pmDiagrammLinearGoto3Click};
    const Handler typeHandlers[4] = {&TFormMain::MenuDiagrammLinear0Click, &TFormMain::MenuDiagrammLinear1Click,
                                     &TFormMain::MenuDiagrammLinear2Click, &TFormMain::MenuDiagrammLinear3Click};
    const Handler periodHandlers[4] = {&TFormMain::pmDiagrammLinearPeriod0Click, &TFormMain::pmDiagrammLinearPeriod1Click,
                                       &TFormMain::pmDiagrammLinearPeriod2Click, &TFormMain::pmDiagrammLinearPeriod3Click};
    struct Names {
        const char *gotoMenu, *gotoItem, *typeMenu, *typeItem, *periodMenu, *periodItem;
    };
    // The goto, type and period patterns are looked up again by enableNamed, enableGotoMenus,
    // SetGanttDiagrammType and SetGanttDiagrammPeriod; a name changed here has to be changed there
    // too.
    const Names popup{"pmDiagrammLinearGoto", "pmDiagrammLinearGoto%1", "pmDiagrammLinear", "pmDiagrammLinear%1",
                      "pmDiagrammLinearPeriod", "pmDiagrammLinearPeriod%1"};
    const Names bar{"pmMenuDiagrammLinearGoto", "pmMenuDiagrammLinearGoto%1", "N78", "MenuDiagrammLinear%1",
                    "pmMenuDiagrammLinearPeriod", "pmMenuDiagrammLinearPeriod%1"};
    auto fill = [&](QMenu *into, const Names &n, bool barMenu) {
        QMenu *go = namedMenu(this, into, QLatin1String(n.gotoMenu));
        // Greyed until lvGanttSelectItem gets a row, because a goto needs a selected row to work
        // on.
        go->menuAction()->setEnabled(false);
        // The handler is copied into the lambda: the tables are locals of this method and are gone
        // when the click comes.
        for (int k = 0; k < 4; ++k)
            connect(namedAction(this, go, QString::fromLatin1(n.gotoItem).arg(k)), &QAction::triggered, this,
                    [this, h = gotoHandlers[k]] { (this->*h)(); });
        if (barMenu)
            into->addSeparator();
        // The first pass makes the type sub-menu, the second the period sub-menu; both have four
        // checkable items.
        for (int g = 0; g < 2; ++g) {
            QMenu *sub = namedMenu(this, into, QLatin1String(g == 0 ? n.typeMenu : n.periodMenu));
            auto *group = new QActionGroup(sub);
            // Exclusive, so checking the new item from code also unchecks the former one in the
            // same sub-menu.
            group->setExclusive(true);
            for (int k = 0; k < 4; ++k) {
                QAction *a = namedAction(this, sub, QString::fromLatin1(g == 0 ? n.typeItem : n.periodItem).arg(k));
                a->setCheckable(true);
                group->addAction(a);
                // Connected to triggered, which setChecked does not emit. The setters check the
                // items of both menus themselves, and with toggled they would call themselves
                // again.
                connect(a, &QAction::triggered, this, [this, h = (g == 0 ? typeHandlers : periodHandlers)[k]] {
                    (this->*h)();
                });
            }
        }
    };
    PopupMenuGantt = new QMenu(this);
    PopupMenuGantt->setObjectName(QStringLiteral("PopupMenuGantt"));
    fill(PopupMenuGantt, popup, false);
    if (MenuDiagrammLinear) {
        auto *barMenu = new QMenu(this);
        barMenu->setObjectName(QStringLiteral("MenuDiagrammLinearItems"));
        fill(barMenu, bar, true);
        MenuDiagrammLinear->setMenu(barMenu);
    }
    lvGantt->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area the position comes in viewport coordinates, so the viewport does the
    // mapping, not the strip itself.
    connect(lvGantt, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenuGantt->popup(lvGantt->viewport()->mapToGlobal(p)); });
    connect(lvGantt, &TGanttView::rowSelected, this, [this](int row) { lvGanttSelectItem(row); });
    connect(lvGantt, &TGanttView::rowDoubleClicked, this, [this] { lvGanttDblClick(); });
    // Mouse and tool tip events of a scroll area arrive at its viewport, so the filter sits there;
    // its row lookups use the same coordinates.
    WindowHooks::install(this, lvGantt->viewport(), new GanttTipFilter(this));
    InitGanttColumns();
}

// Puts the strip back to no periods at the standard column width. The start date is a mere filler,
// and the flag set at the end makes the next BuildGanttColumns lay the columns out even if its
// dates happen to match.
void TFormMain::InitGanttColumns()
{
    GanttColumnWidth = Gantt::kColumnWidth;
    GanttStartDate = TDateTime::fromDate(QDate(2000, 1, 1));
    GanttPeriodCount = 0;
    if (lvGantt) {
        if (ListViewTasks)
            lvGantt->setFont(ListViewTasks->font());
        lvGantt->applyLayout(Gantt::TLayout(), GanttColumnWidth);
    }
    GanttRebuildColumns = true;
}

void TFormMain::BuildGanttColumns(TDateTime begin, TDateTime end)
{
    // Same dates and no flag mean the present columns still fit. The period kind is not compared,
    // so whoever changes it must set GanttRebuildColumns.
    if (!GanttRebuildColumns && begin == GanttStartDate && end == GanttEndDate)
        return;
    GanttRebuildColumns = false;
    GanttStartDate = begin;
    GanttEndDate = end;
    // The corrected period is stored back, so later readers of the field see the value the columns
    // were laid out with.
    GanttDiagrammPeriod = Gantt::validPeriod(GanttDiagrammPeriod);
    const Gantt::TLayout layout = Gantt::layout(GanttDiagrammPeriod, begin.date(), end.date(), [](const QDate &d) {
        return DateToDisplayText(TDateTime::fromDate(d));
    });
    // Set before the strip is tested, so the count is right even when there is no strip to show
    // it.
    GanttPeriodCount = layout.count();
    if (!lvGantt)
        return;
    lvGantt->applyLayout(layout, GanttColumnWidth);
    // A layout that was not capped sends an empty text, which replaces a note left from an earlier
    // range.
    lvGantt->setCappedNote(layout.capped ? Lang(kCappedNoteLine).replace(QStringLiteral("%1"), QString::number(layout.count()))
                                         : QString());
}

int TFormMain::GanttUnitsBetween(TDateTime date, TDateTime rangeBegin)
{
    // Counted with the same checked period as the columns, so the result is in column units: days,
    // weeks, months or years.
    return Gantt::unitsBetween(Gantt::validPeriod(GanttDiagrammPeriod), date.date(), rangeBegin.date());
}

// Collects what the model needs to draw the rows into one set of rules: type, period, first date,
// today and the status ids. BuildGanttColumns should have run for the present range, since its
// start date is taken as the beginning of the strip.
void TFormMain::ShowGanttRows()
{
    if (!lvGantt)
        return;
    TGanttModel::TRules rules;
    rules.type = GanttDiagrammType;
    rules.period = Gantt::validPeriod(GanttDiagrammPeriod);
    rules.begin = GanttStartDate.date();
    rules.today = QDate::currentDate();
    rules.statusExecution = StatusExecutionID;
    rules.statusAutoBegin = StatusAutoBeginID;
    rules.statusHandBegin = StatusHandBeginID;
    lvGantt->followRowHeight();
    lvGantt->ganttModel()->showRows(rules);
}

// The dates are accepted but not used; the model fills the row again from its number alone.
void TFormMain::FillGanttRow(int row, TDateTime begin, TDateTime end)
{
    Q_UNUSED(begin);
    Q_UNUSED(end);
    if (lvGantt)
        lvGantt->ganttModel()->refillRow(row);
}

void TFormMain::GanttFollowCardRow(int row)
{
    // Reset before the tests, so even when the strip is not moved, the next goto step starts its
    // cycle from the beginning.
    GanttGotoMode = 0;
    // The strip follows for object 0 alone, with a diagram type chosen and a pane that is not
    // collapsed; a row outside the model is ignored.
    if (CurrentObjectGR != 0 || GanttDiagrammType <= 0 || !lvGantt || lvGantt->width() <= 0 || row < 0 ||
        row >= lvGantt->ganttModel()->rowCount())
        return;
    if (lvGantt->currentRow() != row)
        lvGantt->selectRow(row);
    const QString text = lvGantt->ganttModel()->gotoText(row);
    if (text.isEmpty())
        return;
    // The leading number of the text is a period counted from 1. For "12 ..." and columns of 20
    // pixels the strip scrolls to 11 * 20 = 220. Text without a number gives 0, and the max turns
    // that into the strip's start.
    const int n = text.section(QLatin1Char(' '), 0, 0).toInt();
    lvGantt->horizontalScrollBar()->setValue(std::max(n - 1, 0) * GanttColumnWidth);
}

void TFormMain::lvGanttSelectItem(int row)
{
    // Disabled first and enabled again at the end, so a call with row -1 leaves the goto and "as
    // is" report commands greyed.
    enableNamed(this, {"pmDiagrammLinearGoto", "pmMenuDiagrammLinearGoto", "MenuGanttDiagrammReport0"}, false);
    enableGotoMenus(this, false);
    if (row < 0 || !lvGantt)
        return;
    // The list is moved only if it stands on another row; a selection that came from the list is
    // therefore not sent back to it.
    if (ListViewTasks && row < ListViewTasks->topLevelItemCount() &&
        row != ListViewTasks->indexOfTopLevelItem(ListViewTasks->currentItem()))
        ListViewTasks->setCurrentItem(ListViewTasks->topLevelItem(row));
    // Into view vertically only: the strip keeps its horizontal position.
    const int x = lvGantt->horizontalScrollBar()->value();
    lvGantt->scrollTo(lvGantt->ganttModel()->index(row, 0), QAbstractItemView::EnsureVisible);
    // scrollTo aims at column 0 and can pull the strip back to its first period, so the position
    // read before it is restored.
    lvGantt->horizontalScrollBar()->setValue(x);
    enableNamed(this, {"pmDiagrammLinearGoto", "pmMenuDiagrammLinearGoto", "MenuGanttDiagrammReport0"}, true);
    enableGotoMenus(this, true);
}

// One step of the goto cycle: the current mode and the row's positions give the first period to
// show and the mode for the next call. Because that mode is stored, repeated double clicks walk
// through the row's positions. A row without positions changes neither the scroll nor the mode.
void TFormMain::GanttGotoStep()
{
    if (!lvGantt || CurrentObjectGR != 0 || GanttDiagrammType == Gantt::gdtNone)
        return;
    const int row = lvGantt->currentRow();
    TGanttModel *model = lvGantt->ganttModel();
    if (row < 0 || row >= model->rowCount())
        return;
    const Gantt::TPositions &p = model->positionsOf(row);
    if (p.empty())
        return;
    // The last argument is how many periods fit: a strip 600 pixels wide with columns of 20 holds
    // 30.
    const Gantt::TGotoStep step = Gantt::gotoStep(GanttGotoMode, Gantt::gotoNumbers(GanttDiagrammType, p),
                                                  lvGantt->width() / std::max(GanttColumnWidth, 1));
    lvGantt->horizontalScrollBar()->setValue(step.firstPeriod * GanttColumnWidth);
    GanttGotoMode = step.nextMode;
}

void TFormMain::lvGanttDblClick() { GanttGotoStep(); }

void TFormMain::lvGanttInfoTip(int row, QString &infoTip)
{
    // "-" is the answer for no hint; the event filter compares with exactly this text.
    infoTip = QStringLiteral("-");
    if (row < 0 || !lvGantt)
        return;
    // Set even when the row turns out to be missing from the list, as the left edge depends on the
    // scroll alone.
    GanttHintItemLeft = -lvGantt->horizontalScrollBar()->value();
    if (!ListViewTasks || row >= ListViewTasks->topLevelItemCount())
        return;
    TTskListItem *item = ListViewTasks->topLevelItem(row);
    infoTip.clear();
    // Sub-item s is in column 1 + s, and -1 stands for the name in column 0. So sub-item 0 is read
    // from column 1.
    for (const auto &[line, subItem] : kHintLines)
        infoTip += Lang(line) + QStringLiteral(": ") + item->text(subItem < 0 ? 0 : 1 + subItem) + QStringLiteral("\r\n");
}

void TFormMain::SetGanttDiagrammType(int type)
{
    // The type value becomes the number in the item's name, and the item is checked in both the
    // bar and the pop-up menu, whichever was clicked.
    for (const char *p : {"MenuDiagrammLinear%1", "pmDiagrammLinear%1"})
        if (auto *a = findChild<QAction *>(QString::fromLatin1(p).arg(type)))
            a->setChecked(true);
    // The field must change before the settings are saved and the list is loaded, as both run
    // after it without being passed the type. The list is loaded anew, so the current task is
    // selected again afterwards.
    GanttDiagrammType = type;
    SaveUserINI();
    LoadTskList();
    SelectCurrentTskItem(false);
}

void TFormMain::SetGanttDiagrammPeriod(int period)
{
    for (const char *p : {"pmDiagrammLinearPeriod%1", "pmMenuDiagrammLinearPeriod%1"})
        if (auto *a = findChild<QAction *>(QString::fromLatin1(p).arg(period)))
            a->setChecked(true);
    GanttDiagrammPeriod = period;
    SaveUserINI();
    // A new period usually comes with unchanged dates, and without the flag BuildGanttColumns
    // would return early and keep the old columns.
    GanttRebuildColumns = true;
    LoadTskList();
    SelectCurrentTskItem(false);
}

void TFormMain::MenuDiagrammLinear0Click() { SetGanttDiagrammType(Gantt::gdtNone); }
void TFormMain::MenuDiagrammLinear1Click() { SetGanttDiagrammType(Gantt::gdtPlan); }
void TFormMain::MenuDiagrammLinear2Click() { SetGanttDiagrammType(Gantt::gdtFact); }
void TFormMain::MenuDiagrammLinear3Click() { SetGanttDiagrammType(Gantt::gdtPlanFact); }
void TFormMain::pmDiagrammLinearPeriod0Click() { SetGanttDiagrammPeriod(Gantt::gdpDay); }
void TFormMain::pmDiagrammLinearPeriod1Click() { SetGanttDiagrammPeriod(Gantt::gdpWeek); }
void TFormMain::pmDiagrammLinearPeriod2Click() { SetGanttDiagrammPeriod(Gantt::gdpMonth); }
void TFormMain::pmDiagrammLinearPeriod3Click() { SetGanttDiagrammPeriod(Gantt::gdpYear); }

void TFormMain::pmDiagrammLinearGoto0Click()
{
    // The mode is set and one step is made, so a double click afterwards goes on from this
    // position. Items 0, 1, 2 and 3 start the step at modes 3, 0, 1 and 2.
    GanttGotoMode = 3;
    GanttGotoStep();
}
void TFormMain::pmDiagrammLinearGoto1Click()
{
    GanttGotoMode = 0;
    GanttGotoStep();
}
void TFormMain::pmDiagrammLinearGoto2Click()
{
    GanttGotoMode = 1;
    GanttGotoStep();
}
void TFormMain::pmDiagrammLinearGoto3Click()
{
    GanttGotoMode = 2;
    GanttGotoStep();
}
