// The modules of the main window: opening an object module, the alarms page or the catalogs page reads
// everything the module shows afresh and selects its last folder and object again.
#include "Mainunit.h"

#include "AlarmListView.h"

#include "TskListView.h"
#include "AttrListView.h"
#include "BarItems.h"
#include "CatalogReads.h"
#include "ControlState.h"
#include "ItemData.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QResizeEvent>
#include <QSplitter>
#include <QStackedWidget>
#include "PageControl.h"
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Both numbers are lines for Lang(): the first becomes NewTskName, the second the tool tip of the
// performer filter button. The table is indexed by group number, so its rows follow the groups and
// not the line numbers: group 3 has 156 and 157, group 4 has 153 and 154.
struct ModuleIds {
    int newNameLine, performerHintLine;
};
// The new-object name line and the performer-filter hint line of each object group.
constexpr ModuleIds kModules[5] = {{144, 145}, {147, 148}, {150, 151}, {156, 157}, {153, 154}};
// The values are indexes into NotebookMain and must match the order in which buildNavigator() adds
// the pages.
enum NotebookPage { pageBusiness = 0, pageAlarms = 1, pageProperties = 2 };

// Items that are built by their own subsystems, found by name when they exist.
void showNamed(const QObject *owner, std::initializer_list<const char *> names, bool on)
{
    for (const char *n : names)
        if (auto *a = named<QAction>(owner, n))
            a->setVisible(on);
}

// An in-place editor still open in the view ends as when the user leaves it, before the switch reloads the
// view and would drop the editor with what was typed.
void leaveInPlaceEditor(QAbstractItemView *view)
{
    // indexWidget() also returns an editor that is open on the index. A missing view, or one
    // without a current item, gives null and there is nothing to end.
    QWidget *editor = view ? view->indexWidget(view->currentIndex()) : nullptr;
    if (!editor)
        return;
    // The focus may be in a child of the editor, such as the line edit inside a combo box, so
    // ancestors count as well. Moving the focus to the view then sends the editor a real FocusOut,
    // on which Qt's item delegates commit and close.
    QWidget *focus = QApplication::focusWidget();
    if (focus && (focus == editor || editor->isAncestorOf(focus)))
        view->setFocus();
    else {
        // The window without the focus: the editor never had it to lose.
        QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
        // sendEvent() delivers at once, so the editor has handled the event before the caller goes
        // on to reload the view.
        QApplication::sendEvent(editor, &out);
    }
}
} // namespace

// Runs after the buttons and menu actions are built, because their pointers are copied into the
// table here and a null one is skipped. The two arrays are parallel: row i of handlers serves row
// i of sections, so a change of order must be made in both. A section's button and its menu action
// end in the same handler.
void TFormMain::initModules()
{
    const std::pair<QToolButton *, QAction *> sections[] = {
        {btnSelectTask, MenuMainGotoTask},           {btnSelectContacts, MenuMainGotoContact},
        {btnSelectInformation, MenuMainGotoObject},  {btnSelectCompany, MenuMainGotoCompany},
        {btnSelectMail, MenuMainGotoCommunication},  {btnSelectAlarms, MenuMainGotoAlarms},
        {btnSelectProperties, MenuMainGotoDirectories}};
    void (TFormMain::*handlers[])() = {&TFormMain::btnSelectTaskClick,    &TFormMain::btnSelectContactsClick,
                                       &TFormMain::btnSelectInformationClick, &TFormMain::btnSelectCompanyClick,
                                       &TFormMain::btnSelectMailClick,    &TFormMain::btnSelectAlarmsClick,
                                       &TFormMain::btnSelectPropertiesClick};
    for (size_t i = 0; i < std::size(sections); ++i) {
        auto fn = handlers[i];
        if (sections[i].first)
            connect(sections[i].first, &QToolButton::clicked, this, [this, fn] { (this->*fn)(); });
        if (sections[i].second)
            connect(sections[i].second, &QAction::triggered, this, [this, fn] { (this->*fn)(); });
    }
    // The window's resize reopens the module once the size has settled, not at every step of a drag.
    ResizeReloadTimer = new QTimer(this);
    ResizeReloadTimer->setObjectName(QStringLiteral("ResizeReloadTimer"));
    // Each start() of a running timer begins the 250 ms again, so FormResize() runs once, after
    // the last resize of a drag.
    ResizeReloadTimer->setSingleShot(true);
    ResizeReloadTimer->setInterval(250);
    connect(ResizeReloadTimer, &QTimer::timeout, this, [this] { FormResize(); });
}

// Only arms the timer; the reload itself happens in FormResize(). A widget's first resize event
// carries an invalid old size and is passed over.
void TFormMain::resizeEvent(QResizeEvent *e)
{
    QMainWindow::resizeEvent(e);
    // The sizes the window takes until it is first shown are no resize by the user: the start-up has opened
    // the module already.
    if (StartupComplete && !FirstShowPending && ResizeReloadTimer && e->oldSize().isValid() &&
        e->oldSize() != e->size())
        ResizeReloadTimer->start();
}

// The number alone is not enough: on the catalogs page CurrentObjectGR can name the group of the
// catalog shown, so the business page must be in front too. Without a notebook or page, the number
// decides.
bool TFormMain::ObjectModuleShown() const
{
    return CurrentObjectGR >= mmTasks && CurrentObjectGR <= mmMail &&
           (!NotebookMain || !NotebookPageBusiness || NotebookMain->currentWidget() == NotebookPageBusiness);
}

// Clicking the section that is already open is not filtered out: OpenObjectModule() runs in full
// and reads the module again.
void TFormMain::btnSelectTaskClick() { OpenObjectModule(ogTasks); }
void TFormMain::btnSelectContactsClick() { OpenObjectModule(ogContacts); }
void TFormMain::btnSelectInformationClick() { OpenObjectModule(ogObjects); }
void TFormMain::btnSelectCompanyClick() { OpenObjectModule(ogCompanies); }
void TFormMain::btnSelectMailClick() { OpenObjectModule(ogMail); }

// Call this before CurrentObjectGR changes, since the column widths are saved while it still has
// its old value. The views of the object and catalog pages are both listed, so the caller need not
// know which page it is leaving; leaveInPlaceEditor() accepts null.
void TFormMain::LeaveCurrentModule()
{
    for (QAbstractItemView *view : std::initializer_list<QAbstractItemView *>{
             TreeViewTaskFolders, ListViewTasks, ListViewTskAttributes, ListViewTskAttributes0, ListViewTskAttributes1,
             ListViewTskAttributes2, ListViewTypes})
        leaveInPlaceEditor(view);
    // The in-place editors have ended by now, so pending notes and duration or cost edits are
    // handled after them and before anything is reloaded.
    RichEditTskNotesChange();
    CommitDurationCostEdit();
    if (CurrentObjectGR >= 0 && CurrentObjectGR <= 4)
        SaveColumnWidths();
}

// setChecked() doesn't count as a click, so the click handler is called by hand, after the button
// is already off. Object modules keep the button visible; the alarms and catalogs pages hide it.
void TFormMain::CloseDockedLinking(bool keepButton)
{
    if (ToolButtonDDFormShow) {
        if (ToolButtonDDFormShow->isChecked()) {
            ToolButtonDDFormShow->setChecked(false);
            ToolButtonDDFormShowClick();
        }
        ToolButtonDDFormShow->setVisible(keepButton);
    }
}

// Counterpart of HidePageMenus(): it shows again what that one hid and hides the menus of the
// other pages. Each item is set for both outcomes where it matters, so the result does not depend
// on which module was open before.
void TFormMain::SetModuleMenus(int g)
{
    const bool tasks = g == ogTasks;
    showNamed(this, {"N135"}, tasks);
    for (QAction *a : {MenuTaskNetCalc, MenuShiftTask, MenuTaskDurationRecalc, MenuFolderWorkCalendar,
                       MenuTskProjectStart, MenuDiagrammLinear, MenuBreakAndContinueTask, MenuBreakAndStartTask})
        showItem(a, tasks);
    showItem(MenuGanttDiagrammReports, tasks);
    // Only the handle between the list and the Gantt strip: the list itself stays usable.
    if (QSplitterHandle *handle = Splitter1 && Splitter1->count() > 1 ? Splitter1->handle(1) : nullptr)
        handle->setEnabled(tasks);
    // In the other groups these fields are made editable with the normal background. For tasks
    // they are left as they are here.
    if (!tasks)
        for (const char *n : {"ePDuration", "eFDuration", "ePCost", "eFCost", "cbeTskResult"})
            if (auto *w = named<QWidget>(this, n)) {
                w->setEnabled(true);
                w->setBackgroundRole(QPalette::Base);
            }
    for (QMenu *m : {MenuFolders, MenuObjects, MenuReportSelect})
        showItem(m, true);
    for (QMenu *m : {MenuPRP, MenuPRPFolders, MenuAlarmsFolders, MenuAlarmsObjects})
        showItem(m, false);
    enable(MenuSynchronizeFolder, true);
    showItem(MenuImportDataClassificator, true);
    // The entry is visible but grayed. The exchange entries below are treated the same way, except
    // that they are visible only for tasks.
    enable(MenuImportDataClassificator, false);
    for (QAction *a : {MenuImportDataMSProject2002, MenuSynhronizeMSOutlook2002, MenuImportDataMSOutlook2002,
                       MenuImportDataMSOutlook2002Calendar, MenuExportDataTaskMSOutlook2002,
                       MenuExportDataTaskMSOutlook2002Calendar}) {
        showItem(a, tasks);
        enable(a, false);
    }
    // These are looked up by name, and one that does not exist is skipped.
    if (tasks)
        for (const char *n : {"MenuGanttDiagrammReport1", "MenuGanttDiagrammReport2", "MenuGanttDiagrammReport3"})
            if (auto *a = named<QAction>(this, n))
                a->setEnabled(false);
    SetQuickSearchEnabled(true);
}

void TFormMain::SetQuickSearchEnabled(bool on)
{
    enable(static_cast<QAction *>(cbSearchQuery), on);
    enable(ToolButton63, on);
    enable(tbTextSearchType, on);
}

// The flag picks which pair of menus is shown. With catalogs false, MenuPRP and MenuPRPFolders are
// hidden and MenuAlarmsFolders and MenuAlarmsObjects shown; with true it is the other way round.
// The object menus, the exchange entries and the quick search go off in both cases.
void TFormMain::HidePageMenus(bool catalogs)
{
    for (QMenu *m : {MenuFolders, MenuObjects, MenuReportSelect})
        showItem(m, false);
    showItem(catalogs ? MenuAlarmsFolders : MenuPRP, false);
    showItem(catalogs ? MenuAlarmsObjects : MenuPRPFolders, false);
    showItem(catalogs ? MenuPRP : MenuAlarmsFolders, true);
    showItem(catalogs ? MenuPRPFolders : MenuAlarmsObjects, true);
    if (catalogs)
        showItem(MenuTypeProperties, false);
    for (QAction *a : {MenuImportDataMSProject2002, MenuSynhronizeMSOutlook2002, MenuImportDataMSOutlook2002,
                       MenuImportDataMSOutlook2002Calendar, MenuExportDataTaskMSOutlook2002,
                       MenuExportDataTaskMSOutlook2002Calendar}) {
        showItem(a, false);
        enable(a, false);
    }
    showItem(MenuImportDataClassificator, false);
    enable(MenuImportDataClassificator, false);
    enable(MenuSynchronizeFolder, false);
    SetQuickSearchEnabled(false);
}

void TFormMain::ClearStatusPane1()
{
    if (RzStatusPane1) {
        RzStatusPane1->clear();
        RzStatusPane1->setToolTip(QString());
    }
}

// Takes a module number; 0 to 4 are the object groups, which share one folder panel that moves to
// the chosen button. The alarms and catalogs panels stay in place and are only shown or hidden.
void TFormMain::LayoutNavigator(int module)
{
    auto *col = LeftPanel ? qobject_cast<QVBoxLayout *>(LeftPanel->layout()) : nullptr;
    if (!col)
        return;
    const bool object = module >= 0 && module <= 4;
    // The folder pane opens directly under the chosen section's button; the buttons below sit at the bottom.
    if (object) {
        // In group order, which differs from the order on screen: the company button stands below
        // the mail button, but its group comes before mail.
        QFrame *selectors[5] = {PanelSelectTask, PanelSelectContatcts, PanelSelectInformation, PanelSelectCompany,
                                PanelSelectMail};
        // The panel has to be removed before indexOf() is asked. From tasks, panel, contacts,
        // information, removal leaves contacts at 1 and the panel goes in at 2. Asked beforehand,
        // contacts would be at 2 and the panel would land at 3, below information. The stretch of
        // 1 is given again because it is lost with the removal.
        col->removeWidget(PanelTaskFolders);
        col->insertWidget(col->indexOf(selectors[module]) + 1, PanelTaskFolders, 1);
    }
    PanelTaskFolders->setVisible(object);
    PanelPropertiesAlarms->setVisible(module == mmAlarms);
    PanelPropertiesFolders->setVisible(module == mmCatalogs);
    // Without a content panel shown (no section open) the buttons stay at the top.
    if (QLayoutItem *last = col->itemAt(col->count() - 1); last && !last->spacerItem())
        col->addStretch(0);
    // The spacer at the end is added once and then reused. Its factor is 0 while a content panel
    // takes the free height, and 1 when none does.
    if (QLayoutItem *last = col->itemAt(col->count() - 1); last && last->spacerItem())
        col->setStretch(col->count() - 1, object || module == mmAlarms || module == mmCatalogs ? 0 : 1);
}

// The order matters: the old module is left while CurrentObjectGR still names it, then the group
// and its status ids change, then texts, lists and tree are loaded for the new group, and the last
// folder and object are selected at the end. A group outside 0 to 4 changes nothing.
void TFormMain::OpenObjectModule(int g)
{
    if (g < 0 || g > 4)
        return;
    const ModuleIds &m = kModules[g];
    LeaveCurrentModule();
    // Outside tasks the list takes the whole width and the Gantt strip none: 700 pixels with a
    // handle of 5 gives 695 and 0. The std::max keeps a panel narrower than the handle from giving
    // a negative size.
    if (g != ogTasks && ListViewTasks && PanelTaskView && Splitter1) {
        const int w = PanelTaskView->contentsRect().width() - Splitter1->handleWidth();
        Splitter1->setSizes({std::max(w, 0), 0});
    }
    CloseDockedLinking(true);
    ApplyModuleBars(0);
    SetModuleMenus(g);
    ClearStatusPane1();
    // The clipboard mode ends only when the group changes, so a reopening of the same group by
    // FormResize() keeps it.
    if (CurrentObjectGR != g)
        TskClipMode = 0;
    CurrentObjectGR = g;
    // The ids must be set before ApplyModuleTexts(), which turns them into the names of the status
    // menu.
    const BuiltinIds::GroupStatuses &st = BuiltinIds::kGroupStatuses[g];
    StatusExecutionID = QLatin1String(st.execution);
    StatusDoneID = QLatin1String(st.done);
    StatusRemittedID = QLatin1String(st.postponed);
    StatusCancelledID = QLatin1String(st.cancelled);
    NewTskName = Lang(m.newNameLine);
    LayoutNavigator(g);
    if (NotebookMain)
        NotebookMain->setCurrentIndex(pageBusiness);
    // Copies, taken before the loading below, so that the remembered folder and object survive if
    // the reload overwrites them.
    const QString keptFolder = LastTFID[size_t(g)], keptObject = LastTskID[size_t(g)];

    ApplyGroupLayout();
    ApplyModuleTexts();
    // The record's widths once more, widened to this module's own captions rather than the last module's.
    RestoreColumnWidths();
    LoadUserNames();
    LoadModuleTypeLists();
    LoadTskSettings();
    // The filter flags, the menu check and the button are reset together, so what is displayed
    // agrees with the filter in force.
    PerformerFilterCurUser = false;
    PerformerFilterSubusers = false;
    if (MenuPerformerSelect0)
        MenuPerformerSelect0->setChecked(true);
    if (ToolButtonTskPerformerFilterSelect) {
        ToolButtonTskPerformerFilterSelect->setToolTip(Lang(m.performerHintLine));
        ToolButtonTskPerformerFilterSelect->setChecked(false);
    }
    LoadReportMenus(g);
    LoadTFTree();
    // A remembered folder wins over whatever LoadTFTree() left in the table; with none remembered,
    // the table's value is used.
    if (!keptFolder.isEmpty())
        LastTFID[size_t(g)] = keptFolder;
    CurrentTFID = LastTFID[size_t(g)];
    ShowCardPage(g);
    SelectCurrentTFNode();
    // Comes after the folder has been selected. With no remembered object this step is skipped.
    if (!keptObject.isEmpty()) {
        CurrentTskID = keptObject;
        SelectCurrentTskItem(false);
    }
    // An empty tree, like a folder the tree does not hold, has left no current folder (SelectCurrentTFNode).
}

// Picks the remembered card page if it is still on for the group, otherwise the first page that
// is. If page 3 was remembered but is off, and 0 is off and 1 on, page 1 opens. With no page on,
// -1 is passed.
void TFormMain::ShowCardPage(int g)
{
    if (!PageControl1 || g < 0 || g >= kAdminGroups)
        return;
    const int remembered = LastCardPage[size_t(g)];
    // A page needs both its flag and its permission. The lambda indexes the tables directly, so
    // the range of the remembered page is tested before it is called.
    auto on = [this, g](int t) { return CardTabFlags[size_t(g)][size_t(t)] && CardTabAllowed[size_t(g)][size_t(t)]; };
    int page = -1;
    if (remembered >= 0 && remembered < kCardTabs && on(remembered))
        page = remembered;
    for (int i = 0; page < 0 && i < kCardTabs; ++i)
        if (on(i))
            page = i;
    PageControl1->setActivePage(page);
}

void TFormMain::ApplyModuleTexts()
{
    const int g = CurrentObjectGR;
    if (g < 0 || g > 4)
        return;
    // Each group has a block of 21 lines starting at 39; group 2 starts at 39 + 42 = 81. Within
    // the block, offsets 0 to 8 are the labels, 10 to 15 the list columns 6 to 11, 16 is column 4,
    // and 17 to 20 are columns 12 to 15.
    const int b = 39 + 21 * g;
    // A width of 0 hides the column outside tasks.
    if (ListViewTskTasks)
        ListViewTskTasks->setColumnWidth(1, g == ogTasks ? 150 : 0);
    // Array order is line order: LMDPanelFill10 comes last and takes offset 8.
    QLabel *labels[] = {LMDPanelFill13, LMDPanelFill14, LMDPanelFill15, LMDPanelFill16, LMDPanelFill17,
                        LMDPanelFill18, LMDPanelFill19, LMDPanelFill20, LMDPanelFill10};
    for (int i = 0; i < int(std::size(labels)); ++i)
        if (labels[i])
            labels[i]->setText(Lang(b + i));
    if (MenuObjects)
        MenuObjects->setTitle(Lang(1287));
    if (ListViewTasks) {
        TTskListHeaderItem *h = ListViewTasks->headerItem();
        for (int c = 6; c <= 11; ++c)
            h->setText(c, Lang(b + 10 + c - 6));
        h->setText(4, Lang(b + 16));
        for (int c = 12; c <= 15; ++c)
            h->setText(c, Lang(b + 17 + c - 12));
    }
    if (MenuTFMarkCurrentFolder) {
        MenuTFMarkCurrentFolder->setVisible(g <= ogObjects);
        if (g <= ogObjects)
            MenuTFMarkCurrentFolder->setText(Lang(914 + g));
    }
    const QString ids[4] = {StatusExecutionID, StatusDoneID, StatusRemittedID, StatusCancelledID};
    QAction *items[4] = {MenuTskStatus0, MenuTskStatus1, MenuTskStatus2, MenuTskStatus3};
    for (int i = 0; i < 4; ++i) {
        if (!items[i])
            continue;
        // The status names come from the session's catalog rather than from Lang(), so the ids
        // must already belong to group g.
        const QString name = CatalogReads::typeName(*Session, g, CatalogReads::ObjectStatuses, ids[i]);
        items[i]->setText(name);
        items[i]->setToolTip(Lang(500 + i) + QStringLiteral(" '") + name + QLatin1Char('\''));
    }
    for (QAction *a : {MenuTskStatus5, MenuTskStatus6}) {
        if (!a)
            continue;
        a->setVisible(g == ogTasks);
        if (g == ogTasks)
            a->setToolTip(Lang(503) + QStringLiteral(" '") + a->text() + QLatin1Char('\''));
    }
    AttrTypeComboTypeID[0] = QStringLiteral("-");
    AttrTypeComboTypeID[1] = QStringLiteral("-");
    FillStandardFolderFilterCombo();
}

// Follows the order of OpenObjectModule(): leave the old module first, then change
// CurrentObjectGR, then fill the page.
void TFormMain::btnSelectAlarmsClick()
{
    LeaveCurrentModule();
    CloseDockedLinking(false);
    ApplyModuleBars(1);
    HidePageMenus(false);
    ClearStatusPane1();
    CurrentObjectGR = mmAlarms;
    LayoutNavigator(mmAlarms);
    LoadStatusListsByGroup();
    if (NotebookMain)
        NotebookMain->setCurrentIndex(pageAlarms);
    if (ListViewAlarms) {
        // The position in the array is the column number, so a new column needs its line at the
        // same place.
        const int lines[] = {524, 525, 526, 527, 823, 934, 935};
        for (int c = 0; c < int(std::size(lines)); ++c)
            ListViewAlarms->headerItem()->setText(c, Lang(lines[c]));
    }
    QTreeWidgetItem *first = TreeViewAlarms ? TreeViewAlarms->topLevelItem(0) : nullptr;
    if (first) {
        // The signals are blocked so that the handler runs once, through the call below. That call
        // also covers a first item that was already current, for which no change would be
        // signalled, and an empty tree, where it gets null.
        const QSignalBlocker block(TreeViewAlarms);
        TreeViewAlarms->setCurrentItem(first);
    }
    TreeViewAlarmsChange(first);
}

// Opens the page with no catalog chosen: the entry list, icon boxes and name are emptied, the edit
// panel is disabled and the tree has no current item.
void TFormMain::btnSelectPropertiesClick()
{
    // The clipboard of the entries ends whenever the page is opened this way. FormResize() returns
    // early on this page and so keeps it.
    TypeClipboardMode = 0;
    LeaveCurrentModule();
    CloseDockedLinking(false);
    ApplyModuleBars(2);
    HidePageMenus(true);
    ClearStatusPane1();
    CurrentObjectGR = mmCatalogs;
    LayoutNavigator(mmCatalogs);
    if (NotebookMain)
        NotebookMain->setCurrentIndex(pageProperties);
    if (ListViewTypes)
        for (int c = 0; c < 3; ++c)
            ListViewTypes->headerItem()->setText(c, Lang(514 + c));
    for (QAction *a : {MenuPRPAdd, MenuPRPDel, MenuPRPUp, MenuPRPDn, MenuPRPCut, MenuPRPCopy, MenuPRPPaste})
        enable(a, false);
    LoadPropertiesTree();
    if (SplitterProperties && PanelPropertiesEdit) {
        PanelPropertiesEdit->setEnabled(true);
        QList<int> sizes = SplitterProperties->sizes();
        if (sizes.size() == 2) {
            // Moves the handle by one pixel and back, so both panes are laid out anew and end at
            // their old widths: 300 and 500 become 301 and 499, then 300 and 500 again. The edit
            // panel is enabled only for this step.
            SplitterProperties->setSizes({sizes[0] + 1, sizes[1] - 1});
            SplitterProperties->setSizes(sizes);
        }
        PanelPropertiesEdit->setEnabled(false);
    }
    if (ListViewTypes)
        ListViewTypes->clear();
    for (QComboBox *c : {ComboBoxExTypeIconC, ComboBoxExTypeIconO})
        if (c)
            c->setCurrentIndex(-1);
    if (EditTypeName)
        EditTypeName->clear();
    if (TreeViewProperties) {
        // Clearing the current item would otherwise signal a change of catalog.
        const QSignalBlocker block(TreeViewProperties);
        TreeViewProperties->clearSelection();
        TreeViewProperties->setCurrentItem(nullptr);
    }
}

// The object module numbers are passed on unchanged as group numbers, so the two must stay equal.
// A number of no module is ignored.
void TFormMain::OpenModule(int module)
{
    switch (module) {
    case mmTasks:
    case mmContacts:
    case mmObjects:
    case mmCompanies:
    case mmMail:
        OpenObjectModule(module);
        break;
    case mmCatalogs:
        btnSelectPropertiesClick();
        break;
    case mmAlarms:
        btnSelectAlarmsClick();
        break;
    default:
        break;
    }
}

// Does nothing while the window is hidden. Otherwise the open module goes through its normal
// opening, which ends open edits first and, for an object module, selects the last folder and
// object again.
void TFormMain::FormResize()
{
    if (WindowHidden)
        return;
    // The catalogs page keeps its catalog, entries and clipboard: CurrentObjectGR then names the group of the
    // catalog shown, not a module to open.
    if (NotebookMain && NotebookPageProperties && NotebookMain->currentWidget() == NotebookPageProperties)
        return;
    OpenModule(CurrentObjectGR);
}
