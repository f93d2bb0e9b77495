/*
 * Builds and runs the modal dialog in which the user picks an object and links it to a source
 * object. InitPicker has to come before ShowModal: it stores both object kinds, fills the menus
 * and the folder tree, and restores the filters saved for that pair of kinds. From then on a
 * change of folder loads the list, a selected row fills the SelTsk fields, and Button1Click writes
 * the link from those fields. The loaders share ListQuery, so each result is copied out before the
 * next statement runs.
 */
#include "AddLinkObjectForm.h"

#include "BuildHelpers.h"
#include "DateText.h"
#include "DbSession.h"
#include "ImageList.h"
#include "ItemData.h"
#include "LevelExpand.h"
#include "LinkStore.h"
#include "Mainunit.h"
#include "MsgDlg.h"
#include "PickerFilters.h"
#include "PickerFolders.h"
#include "PickerListQuery.h"
#include "PickerListView.h"
#include "SqlText.h"
#include "Tmysqlqueryunit.h"

#include <QActionGroup>
#include <QComboBox>
#include <QDateTime>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <algorithm>

using namespace PickerRows;

namespace {
// The data of the combo's first entry, which stands for no next action. Button1Click compares with
// it and passes an empty result instead of this value.
const QString kNoNextAction = QStringLiteral("00000000000000000000");
// The link that could not be written: its message.
constexpr int kLinkWriteFailed = 2700;

QString lang(int n) { return FormMain ? FormMain->Lang(n) : QString(); }
// Without a main window or its image list the icon is empty, so the controls can still be built.
QIcon ctrlIcon(int n) { return FormMain && FormMain->ctrlImageList ? FormMain->ctrlImageList->icon(n) : QIcon(); }
QIcon usrIcon(int n) { return FormMain && FormMain->usrImageList ? FormMain->usrImageList->icon(n) : QIcon(); }

// The button of a drop-down command on the bar.
QAction *dropButton(QToolBar *bar, QObject *owner, const char *name, int image, QMenu *menu)
{
    QAction *a = Build::action(owner, name);
    a->setIcon(ctrlIcon(image));
    bar->addAction(a);
    Build::dropDown(bar, a, menu);
    return a;
}

// Checks entry k of a filter menu whose id followed by "|" is in the saved text; answers the captions checked.
QStringList restoreChecks(QMenu *menu, const QStringList &ids, const QString &saved)
{
    // Entry data k belongs to ids[k - 1]; data 0 is the entry for no filter and is never matched.
    // With ids A, B, C and the saved text "A|C|", entries 1 and 3 are checked and their two
    // captions returned.
    QStringList captions;
    const QList<QAction *> entries = menu->actions();
    for (QAction *a : entries) {
        const int k = a->data().toInt();
        if (k >= 1 && k - 1 < ids.size() && !saved.isEmpty() && saved.contains(ids[k - 1] + u'|')) {
            a->setChecked(true);
            captions << a->text();
        } else {
            a->setChecked(false);
        }
    }
    // When no saved id is in the menu any more, the first entry is checked, so a filled menu
    // always shows a choice. The returned list stays empty, which tells the caller that no filter
    // is active.
    if (captions.isEmpty() && !entries.isEmpty())
        entries.first()->setChecked(true);
    return captions;
}

// The ids of the checked entries after the first, in menu order; empty when the first is checked.
QStringList checkedIds(QMenu *menu, const QStringList &ids)
{
    QStringList out;
    for (QAction *a : menu->actions()) {
        const int k = a->data().toInt();
        if (!a->isChecked())
            continue;
        // An empty answer means no restriction, so a checked first entry outweighs the others.
        // With only entries 1 and 3 checked, the answer is ids[0] and ids[2].
        if (k == 0)
            return {};
        if (k - 1 < ids.size())
            out << ids[k - 1];
    }
    return out;
}
} // namespace

TAddLinkObjectForm::TAddLinkObjectForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("AddLinkObjectForm"));
    // CustomizeWindowHint switches off the default title bar buttons, so the dialog shows a title
    // but no close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto *lay = new QVBoxLayout(this);

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *g1 = new QVBoxLayout(GroupBox1);
    ToolBar1 = Build::toolBar(GroupBox1, "ToolBar1");
    g1->addWidget(ToolBar1);
    ToolButtonTFViewSubfoldersFilter = Build::checkAction(this, "ToolButtonTFViewSubfoldersFilter");
    ToolButtonTFViewSubfoldersFilter->setIcon(ctrlIcon(4));
    tbTextSearchType = Build::checkAction(this, "tbTextSearchType");
    tbTextSearchType->setIcon(ctrlIcon(94));
    ToolBar1->addAction(ToolButtonTFViewSubfoldersFilter);
    ToolBar1->addAction(tbTextSearchType);
    cbSearchQuery = new QLineEdit(ToolBar1);
    cbSearchQuery->setObjectName(QStringLiteral("cbSearchQuery"));
    ToolBar1->addWidget(cbSearchQuery);
    ToolButton63 = Build::action(this, "ToolButton63");
    ToolButton63->setIcon(ctrlIcon(89));
    ToolBar1->addAction(ToolButton63);
    PopupMenuStatusFilter = Build::menu(this, "PopupMenuStatusFilter");
    PopupMenuTypeFilter = Build::menu(this, "PopupMenuTypeFilter");
    PopupMenuPerformerSelect = Build::menu(this, "PopupMenuPerformerSelect");
    PopupMenuTskPeriod = Build::menu(this, "PopupMenuTskPeriod");
    ToolButtonTskStatusFilter = dropButton(ToolBar1, this, "ToolButtonTskStatusFilter", 10, PopupMenuStatusFilter);
    ToolButtonTskTypeFilter = dropButton(ToolBar1, this, "ToolButtonTskTypeFilter", 97, PopupMenuTypeFilter);
    ToolButtonTskPerformerFilterSelect =
        dropButton(ToolBar1, this, "ToolButtonTskPerformerFilterSelect", 44, PopupMenuPerformerSelect);
    ToolButtonTskWorkPeriod = dropButton(ToolBar1, this, "ToolButtonTskWorkPeriod", 16, PopupMenuTskPeriod);
    // The pressed look of these buttons shows that a filter is active. Since a click flips a
    // checkable action by itself, the handlers set the state again after their work.
    for (QAction *a : {ToolButtonTskStatusFilter, ToolButtonTskTypeFilter, ToolButtonTskPerformerFilterSelect,
                       ToolButtonTskWorkPeriod})
        a->setCheckable(true);
    // An action group is exclusive by default: checking one entry unchecks the others.
    // ChoosePerformer and SaveFilterState depend on there being a single mark.
    auto *performers = new QActionGroup(this);
    for (int i = 0; i < 3; ++i) {
        PerformerSelect[i] = Build::checkAction(this, QStringLiteral("PerformerSelect%1").arg(i).toLatin1().constData());
        PerformerSelect[i]->setText(lang(599 + i));
        performers->addAction(PerformerSelect[i]);
        PopupMenuPerformerSelect->addAction(PerformerSelect[i]);
    }
    auto *periods = new QActionGroup(this);
    for (int i = 0; i < 6; ++i) {
        TskWorkPeriod[i] = Build::checkAction(this, QStringLiteral("TskWorkPeriod%1").arg(i).toLatin1().constData());
        TskWorkPeriod[i]->setText(lang(603 + i));
        periods->addAction(TskWorkPeriod[i]);
        PopupMenuTskPeriod->addAction(TskWorkPeriod[i]);
    }
    cbeTskNextaction = new QComboBox(ToolBar1);
    cbeTskNextaction->setObjectName(QStringLiteral("cbeTskNextaction"));
    cbeTskNextaction->setMinimumContentsLength(20);
    // A widget on a QToolBar is shown and hidden through the action that addWidget returns. The
    // action gets a name so that InitPicker can find it later.
    QAction *nextAction = ToolBar1->addWidget(cbeTskNextaction);
    nextAction->setObjectName(QStringLiteral("cbeTskNextactionItem"));
    // The performer filter comes only from the saved state; the user cannot choose it.
    ToolButtonTskPerformerFilterSelect->setVisible(false);

    auto *split = new QSplitter(Qt::Horizontal, GroupBox1);
    split->setObjectName(QStringLiteral("Splitter1"));
    TreeViewTaskFolders = new QTreeWidget(split);
    TreeViewTaskFolders->setObjectName(QStringLiteral("TreeViewTaskFolders"));
    TreeViewTaskFolders->setHeaderHidden(true);
    TreeViewTaskFolders->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeViewTaskFolders->setMinimumWidth(175);
    // The conversion to the settings base class keeps a null pointer null, so the list is also
    // built without a main window.
    const TUserSettings *settings = FormMain;
    ListViewTasks = new TPickerListView(settings, FormMain ? FormMain->usrImageList : nullptr, split);
    ListViewTasks->setObjectName(QStringLiteral("ListViewTasks"));
    // The column captions: name, folder, status, plan begin and end; the key columns keep their names.
    ListViewTasks->listModel()->setTitles({lang(425), QString(), lang(426), lang(427), lang(428), lang(429),
                                           QStringLiteral("TFID"), QStringLiteral("TSKTFPATH"),
                                           QStringLiteral("TSKHASCHILDREN"), QStringLiteral("TSKEXPANDED"),
                                           QStringLiteral("TSKPATH"), QStringLiteral("TSKTYPEID")});
    split->setStretchFactor(1, 1);
    split->setSizes({175, 525});
    g1->addWidget(split, 1);
    MainStatusBar = new QStatusBar(GroupBox1);
    MainStatusBar->setObjectName(QStringLiteral("MainStatusBar"));
    MainStatusBar->setSizeGripEnabled(false);
    MainStatusBarPanel0 = new QLabel(MainStatusBar);
    MainStatusBarPanel0->setObjectName(QStringLiteral("MainStatusBarPanel0"));
    MainStatusBar->addWidget(MainStatusBarPanel0, 1);
    g1->addWidget(MainStatusBar);
    lay->addWidget(GroupBox1, 1);

    GroupBox2 = new QGroupBox(this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto *g2 = new QVBoxLayout(GroupBox2);
    ListViewTskTasksHistory = Build::list(GroupBox2, "ListViewTskTasksHistory", 5);
    ListViewTskTasksHistory->setHeaderLabels({lang(425), lang(426), lang(427), lang(428), lang(429)});
    g2->addWidget(ListViewTskTasksHistory);
    GroupBox2->setTitle(lang(692));
    BuildHistoryPane();
    GroupBox2->setVisible(false);
    lay->addWidget(GroupBox2);

    auto *buttons = new QHBoxLayout;
    Button1 = new QPushButton(this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Buttons in a QDialog are auto-default unless told otherwise, and a focused one would then
    // react to Enter. Switching this off keeps Button2 as the default button even while Button1
    // has the focus.
    Button1->setAutoDefault(false);
    Button2 = new QPushButton(this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    lay->addLayout(buttons);
    resize(760, 520);

    setWindowTitle(lang(736));
    GroupBox1->setTitle(lang(739));
    Button1->setText(lang(737));
    Button2->setText(lang(738));
    ToolButtonTFViewSubfoldersFilter->setToolTip(lang(308));
    tbTextSearchType->setToolTip(lang(931));
    cbSearchQuery->setToolTip(lang(542));
    ToolButton63->setToolTip(lang(856));
    cbeTskNextaction->setToolTip(lang(54));
    ToolButtonTskWorkPeriod->setToolTip(lang(505));
    ToolButtonTskPerformerFilterSelect->setToolTip(lang(145));
    ToolButtonTskTypeFilter->setToolTip(lang(953) + u' ' + lang(954));
    ToolButtonTskStatusFilter->setToolTip(lang(955) + u' ' + lang(956));

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(TreeViewTaskFolders, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current, QTreeWidgetItem *) { TreeViewTaskFoldersChange(current); });
    connect(ListViewTasks->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection &selected, const QItemSelection &) {
                // Only the newly selected cells are looked at. A pure deselection gives row -1 and
                // false, which the handler ignores; in a selected row the cells share one row
                // number, so the first is enough.
                const QModelIndexList rows = selected.indexes();
                ListViewTasksSelectItem(rows.isEmpty() ? -1 : rows.first().row(), !rows.isEmpty());
            });
    connect(ListViewTasks, &QAbstractItemView::clicked, this, [this](const QModelIndex &) { ListViewTasksClick(); });
    connect(ListViewTasks, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &) { ListViewTasksDblClick(); });
    // An item view gets its mouse events on the viewport, not on the view itself, so the filter
    // has to sit there.
    ListViewTasks->viewport()->installEventFilter(this);
    // Comes last because it connects menus, actions and the search edit that must exist by now.
    ConnectFilterControls();
}

TAddLinkObjectForm::~TAddLinkObjectForm() { FreeQueries(); }

bool TAddLinkObjectForm::eventFilter(QObject *watched, QEvent *event)
{
    // Notes the position before the viewport handles the event, so the click and double-click
    // handlers find the current point. Presses are noted as well as moves, because moves without a
    // button arrive only with mouse tracking. The event is then passed on as usual.
    if (watched == ListViewTasks->viewport() &&
        (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress ||
         event->type() == QEvent::MouseButtonDblClick)) {
        const QPoint p = static_cast<QMouseEvent *>(event)->position().toPoint();
        ListViewTasksMouseMove(p.x(), p.y());
    }
    return QDialog::eventFilter(watched, event);
}

// Without a live session QueriesCreated stays false, and the next InitPicker tries again. The
// loaders test ListQuery for null and leave their lists without database rows until then.
void TAddLinkObjectForm::CreateQueries()
{
    DbSession *db = FormMain ? FormMain->LiveSession() : nullptr;
    if (!db)
        return;
    FilterQuery = std::make_unique<TMySQLQuery>(db->DBConnection);
    SpareQuery = std::make_unique<TMySQLQuery>(db->DBConnection);
    ListQuery = std::make_unique<TMySQLQuery>(db->DBConnection);
    QueriesCreated = true;
}

void TAddLinkObjectForm::FreeQueries()
{
    ListQuery.reset();
    SpareQuery.reset();
    FilterQuery.reset();
    QueriesCreated = false;
}

void TAddLinkObjectForm::InitPicker(int pobjgr, int objgr, const QString &tfid, const QString &tskid,
                                    TDateTime planBegin, TDateTime planEnd)
{
    // The queries outlive one use of the dialog; they are made once and freed by FreeQueries.
    if (!QueriesCreated)
        CreateQueries();
    PObjGR = pobjgr;
    ObjGR = objgr;
    SrcTFID = tfid;
    SrcTskID = tskid;
    if (auto *nextAction = ToolBar1->findChild<QAction *>(QStringLiteral("cbeTskNextactionItem")))
        nextAction->setVisible(PObjGR == 0 && ObjGR == 0);
    ListViewTskTasksHistory->clear();
    if (ObjGR == 0)
        PrepareHistoryPane(planBegin, planEnd);
    LayoutButtons(ObjGR == 0);
    Button1->setEnabled(false);
    int x;
    // Picks the language line for the kind of target. Kind 0 gives 959 for a source of kind 0 and
    // 960 for other sources; kinds 1 to 4 give 961 to 964, so kind 3 gives 963, and a kind above 4
    // is held at 964.
    if (PObjGR == 0)
        x = ObjGR == 0 ? 959 : 960;
    else
        x = 960 + std::clamp(PObjGR, 1, 4);
    setWindowTitle(lang(957) + u' ' + lang(x));
    GroupBox1->setTitle(lang(958) + u' ' + lang(x));
    // The menus must be filled before RestoreFilterState, which checks entries by their loaded
    // ids. The restore also sets SelTFID, which is then looked up in the tree loaded here.
    LoadFilterMenus();
    PermittedPathsSQL.clear();
    LoadFolderTree();
    RestoreFilterState();
    // The folder and object of the last use: a folder no longer in the tree shows nothing, an object no longer
    // listed is not chosen.
    ClearSelection();
    ListViewTasks->listModel()->setRows({});
    // With no saved folder the first top-level one is chosen. The tree has no current item at this
    // point, so the change is reported and its handler loads the list and selects the first row.
    if (SelTFID.isEmpty()) {
        if (QTreeWidgetItem *first = TreeViewTaskFolders->topLevelItem(0))
            TreeViewTaskFolders->setCurrentItem(first);
        return;
    }
    // SelectFolderNode sets off the folder handler, which selects the first row and so overwrites
    // SelTskID. The saved id has to be put aside before that.
    const QString kept = SelTskID;
    SelectFolderNode();
    if (!TreeViewTaskFolders->currentItem()) {
        SelTFID.clear();
        SelTFPath.clear();
        SelTskID.clear();
        return;
    }
    // If the saved object is not in the list, ReselectObject clears the choice instead of leaving
    // the first row selected.
    if (!kept.isEmpty()) {
        SelTskID = kept;
        ReselectObject();
    }
}

void TAddLinkObjectForm::LayoutButtons(bool historyShown)
{
    // The pane below the list: only while the source object is a task.
    GroupBox2->setVisible(historyShown);
}

// Answers 1 when the dialog was accepted, as Button2Click does, and 2 for any other way of
// closing, such as Escape.
int TAddLinkObjectForm::ShowModal() { return MsgDlg::execDialog(this) == QDialog::Accepted ? 1 : 2; }

void TAddLinkObjectForm::LoadFilterMenus()
{
    // Rebuilds one menu together with its id list. The entry for no filter is added first and
    // checked, so without a query the menu still has a valid choice.
    auto fill = [this](QMenu *menu, QStringList &ids, int allLine, int typegroup) {
        menu->clear();
        ids.clear();
        QAction *all = menu->addAction(lang(allLine));
        all->setCheckable(true);
        all->setChecked(true);
        all->setData(0);
        if (!ListQuery)
            return;
        ListQuery->SQL.clear();
        ListQuery->SQL << SqlText::sql(u"select typeid, typename, typeiconc, typeicono from task_types where "
                                       u"typegroup=%1 and typedeleted=0 and objgr=%2 order by typesortorder",
                                       {typegroup, PObjGR});
        FormMain->Session->OpenQuery(*ListQuery);
        // k and ids grow together: the first row gets data 1 and ids[0], the second data 2 and
        // ids[1]. restoreChecks and checkedIds rely on this, so a row must not be left out of only
        // one of the two.
        for (int k = 1; !ListQuery->Eof; ListQuery->Next(), ++k) {
            ids << ListQuery->FieldByName(QStringLiteral("typeid")).AsString();
            QAction *a = menu->addAction(usrIcon(ListQuery->FieldByName(QStringLiteral("typeiconc")).AsInteger()),
                                         ListQuery->FieldByName(QStringLiteral("typename")).AsString());
            a->setCheckable(true);
            a->setData(k);
        }
        ListQuery->Close();
    };
    fill(PopupMenuTypeFilter, TypeFilterIDs, 954, 2);
    ToolButtonTskTypeFilter->setToolTip(lang(953) + u' ' + lang(954));
    fill(PopupMenuStatusFilter, StatusFilterIDs, 956, 4);
    // A null type asks for the next actions of all types, as no object has been chosen yet.
    LoadNextActions(QString());
}

void TAddLinkObjectForm::LoadNextActions(const QString &typeId)
{
    // Clearing and refilling a combo box changes its current index several times; the blocker
    // keeps these steps from being reported as choices.
    const QSignalBlocker block(cbeTskNextaction);
    cbeTskNextaction->setUpdatesEnabled(false);
    cbeTskNextaction->clear();
    cbeTskNextaction->addItem(usrIcon(643), lang(933), kNoNextAction);
    if (ListQuery) {
        // Without a type: every next action of the group; with one: those of every type and of that type.
        ListQuery->SQL.clear();
        // The test is for null, not for empty: an empty type id that is not null takes the second
        // statement and is compared with pottypeid.
        ListQuery->SQL << (typeId.isNull()
                               ? SqlText::sql(u"select typeid, typename, typeiconc, typeicono from task_types where "
                                              u"typegroup=6 and typedeleted=0 and objgr=%1 order by typesortorder",
                                              {PObjGR})
                               : SqlText::sql(u"select typeid, typename, typeiconc, typeicono from task_types where "
                                              u"typegroup=6 and typedeleted=0 and objgr=%1 and (pottypeid IS NULL or "
                                              u"pottypeid=%2) order by typesortorder",
                                              {PObjGR, typeId}));
        FormMain->Session->OpenQuery(*ListQuery);
        for (; !ListQuery->Eof; ListQuery->Next())
            cbeTskNextaction->addItem(usrIcon(ListQuery->FieldByName(QStringLiteral("typeiconc")).AsInteger()),
                                      ListQuery->FieldByName(QStringLiteral("typename")).AsString(),
                                      ListQuery->FieldByName(QStringLiteral("typeid")).AsString());
        ListQuery->Close();
    }
    // Each refill returns to the first entry, so selecting another object drops the next action
    // chosen for the previous one.
    cbeTskNextaction->setCurrentIndex(0);
    cbeTskNextaction->setUpdatesEnabled(true);
}

QString TAddLinkObjectForm::SelectedNextAction() const
{
    const int i = cbeTskNextaction->currentIndex();
    // A combo without a current entry has index -1 and counts as no next action.
    return i < 0 ? kNoNextAction : cbeTskNextaction->itemData(i).toString();
}

void TAddLinkObjectForm::LoadFolderTree()
{
    {
        // The old tree is removed before the session is checked, so a lost connection leaves an
        // empty tree and not outdated folders. Blocking the signals keeps the clearing from
        // loading lists.
        const QSignalBlocker block(TreeViewTaskFolders);
        TreeViewTaskFolders->setUpdatesEnabled(false);
        TreeViewTaskFolders->clear();
        TreeViewTaskFolders->setUpdatesEnabled(true);
    }
    PermittedPathsSQL.clear();
    DbSession *db = FormMain ? FormMain->LiveSession() : nullptr;
    if (!db)
        return;
    const PickerFolders::TTree tree = PickerFolders::load(*db, PObjGR, FormMain->CurrentGRID, FormMain->CurrentUID);
    PermittedPathsSQL = tree.permittedPathsSQL;
    const QSignalBlocker block(TreeViewTaskFolders);
    TreeViewTaskFolders->setUpdatesEnabled(false);
    std::vector<QTreeWidgetItem *> items;
    items.reserve(tree.nodes.size());
    // A parent must come before its children, since items[n.parent] has to exist already. Parents
    // -1, 0, 0 give one top-level folder with two children; a negative parent means top level.
    for (const PickerFolders::TNode &n : tree.nodes) {
        QTreeWidgetItem *item = n.parent >= 0 ? new QTreeWidgetItem(items[size_t(n.parent)])
                                              : new QTreeWidgetItem(TreeViewTaskFolders);
        item->setText(0, n.name);
        // Id and path are stored as one string. The readers cut it after 20 characters, so the
        // folder id must have exactly that length.
        item->setData(0, ItemData::DataRole, n.tfid + n.path);
        ItemData::setImages(item, FormMain->usrImageList, n.image, n.selectedImage);
        items.push_back(item);
    }
    // Expansion waits for the whole tree, because an item's children are added in later rounds of
    // the loop above and childCount would still be 0.
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i]->childCount() > 0)
            items[i]->setExpanded(tree.nodes[i].expanded);
    // With no current item left, the next setCurrentItem is a real change and loads a list.
    TreeViewTaskFolders->setCurrentItem(nullptr);
    TreeViewTaskFolders->setUpdatesEnabled(true);
}

// Takes over the folder of the given node and loads its objects. A node without data, or none at
// all, clears the folder fields, and LoadObjectList then empties the list. Because the first row
// is selected here, callers that want another object must remember its id beforehand.
void TAddLinkObjectForm::TreeViewTaskFoldersChange(QTreeWidgetItem *node)
{
    ToolButtonTskPerformerFilterSelect->setEnabled(false);
    const QString data = ItemData::data(node);
    if (data.isEmpty()) {
        SelTFID.clear();
        SelTFPath.clear();
    } else {
        SelTFID = data.left(20);
        SelTFPath = data.mid(20);
        // The performer button is disabled for the search results and while no folder is chosen.
        ToolButtonTskPerformerFilterSelect->setEnabled(SelTFPath != PickerFolders::kSearchResults);
    }
    LoadObjectList();
    // An empty list reports no selection, so the fields of the previous object have to be cleared
    // by hand.
    if (ListViewTasks->listModel()->rowCount() == 0) {
        SelTskID.clear();
        ClearSelection();
        ListViewTskTasksHistory->clear();
        return;
    }
    // Selecting through the selection model runs ListViewTasksSelectItem, which fills the SelTsk
    // fields and enables Button1.
    const QModelIndex first = ListViewTasks->listModel()->index(0, 0);
    ListViewTasks->selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect |
                                                                QItemSelectionModel::Rows);
}

void TAddLinkObjectForm::RestoreFilterState()
{
    if (!FormMain)
        return;
    const TFormMain &w = *FormMain;
    // The saved state is kept per pair of source and target kind. Both indexes are held within 0
    // to 4, and SaveFilterState must use the same order, source first.
    const size_t o = size_t(std::clamp(ObjGR, 0, 4)), p = size_t(std::clamp(PObjGR, 0, 4));
    FoldersFilter = w.LinkFoldersFilter[o][p];
    ToolButtonTFViewSubfoldersFilter->setChecked(FoldersFilter == 1);
    SearchType = w.LinkSearchType[o][p];
    tbTextSearchType->setChecked(SearchType == 1);
    // Sets marks, button and hint together from one saved text. It calls nothing that reloads the
    // list; InitPicker does that afterwards by choosing the folder.
    auto menu = [](QMenu *m, QAction *button, const QStringList &ids, const QString &saved, int prefix, int all) {
        const QStringList captions = restoreChecks(m, ids, saved);
        button->setChecked(!captions.isEmpty());
        button->setToolTip(lang(prefix) + u' ' + (captions.isEmpty() ? lang(all) : captions.join(QStringLiteral(", "))));
    };
    menu(PopupMenuStatusFilter, ToolButtonTskStatusFilter, StatusFilterIDs, w.LinkStatusFilters[o][p], 955, 956);
    menu(PopupMenuTypeFilter, ToolButtonTskTypeFilter, TypeFilterIDs, w.LinkTypeFilters[o][p], 953, 954);
    // A saved performer filter narrows the list only while its button is there to undo it.
    int performer = w.LinkPerformersFilter[o][p];
    if (performer < 0 || performer >= PickerFilters::kPerformerEntries)
        performer = 0;
    // The button is hidden in the constructor, so a saved 1 or 2 is traced and falls back to 0.
    // The next SaveFilterState then stores the 0.
    if (performer != 0 && !ToolButtonTskPerformerFilterSelect->isVisible()) {
        FormMain->WriteTrace(QStringLiteral("Link picker: the saved performer filter %1 is reset, its button is hidden")
                                 .arg(performer));
        performer = 0;
    }
    PerformerSelect[performer]->setChecked(true);
    PerformerUserOnly = performer == 1;
    PerformerUserAndSubusers = performer == 2;
    const PickerFilters::TButton performerButton = PickerFilters::performerButton(performer, lang);
    ToolButtonTskPerformerFilterSelect->setChecked(performerButton.pressed);
    ToolButtonTskPerformerFilterSelect->setToolTip(performerButton.hint);
    int period = w.LinkWorkPeriodFilter[o][p];
    // A saved value outside the known kinds would index past the menu entries, so it is replaced
    // by the kind for no period.
    if (period < 0 || period >= PickerFilters::kPeriodKinds)
        period = PickerFilters::kNoPeriod;
    TskWorkPeriod[period]->setChecked(true);
    WorkPeriodBegin = w.LinkWorkPeriodBegin[o][p];
    WorkPeriodEnd = w.LinkWorkPeriodEnd[o][p];
    const PickerFilters::TButton periodButton =
        PickerFilters::periodButton(period, WorkPeriodBegin, WorkPeriodEnd, lang);
    ToolButtonTskWorkPeriod->setToolTip(periodButton.hint);
    WorkPeriodFilter = period;
    ToolButtonTskWorkPeriod->setChecked(periodButton.pressed);
    // These are only the remembered ids; InitPicker still has to find the folder in the tree and
    // the object in its list.
    SelTFID = w.LinkTFID[o][p];
    SelTskID = w.LinkTskID[o][p];
}

void TAddLinkObjectForm::SaveFilterState()
{
    if (!FormMain)
        return;
    TFormMain &w = *FormMain;
    const size_t o = size_t(std::clamp(ObjGR, 0, 4)), p = size_t(std::clamp(PObjGR, 0, 4));
    w.LinkFoldersFilter[o][p] = FoldersFilter;
    w.LinkSearchType[o][p] = SearchType;
    // Writes each checked id followed by "|", the form restoreChecks searches for: ids A and C
    // become "A|C|". With the first entry checked the text is empty.
    auto saved = [](QMenu *m, const QStringList &ids) {
        QString out;
        for (const QString &id : checkedIds(m, ids))
            out += id + u'|';
        return out;
    };
    w.LinkStatusFilters[o][p] = saved(PopupMenuStatusFilter, StatusFilterIDs);
    w.LinkTypeFilters[o][p] = saved(PopupMenuTypeFilter, TypeFilterIDs);
    // The group is exclusive, so the first checked entry found is the only one. If none were
    // checked, the stored value would stay unchanged.
    for (int i = 0; i < 3; ++i)
        if (PerformerSelect[i]->isChecked()) {
            w.LinkPerformersFilter[o][p] = i;
            break;
        }
    for (int i = 0; i < 6; ++i)
        if (TskWorkPeriod[i]->isChecked()) {
            w.LinkWorkPeriodFilter[o][p] = i;
            break;
        }
    w.LinkWorkPeriodBegin[o][p] = WorkPeriodBegin;
    w.LinkWorkPeriodEnd[o][p] = WorkPeriodEnd;
    w.LinkTFID[o][p] = SelTFID;
    w.LinkTskID[o][p] = SelTskID;
    w.SaveUserINI();
}

void TAddLinkObjectForm::Button2Click()
{
    // Saved before the dialog closes, so that the next InitPicker for the same pair of kinds
    // starts with these filters, folder and object.
    SaveFilterState();
    accept();
}

// Copies the current filter fields into a plain structure from which PickerListQuery builds the
// statement. Handlers must therefore update their field or menu before they reload. Without a live
// session the answer is empty, and LoadObjectList empties the list.
QString TAddLinkObjectForm::BuildObjectListSQL()
{
    DbSession *db = FormMain ? FormMain->LiveSession() : nullptr;
    if (!db)
        return QString();
    PickerListQuery::TFilter f;
    f.pobjgr = PObjGR;
    f.selTFID = SelTFID;
    f.selTFPath = SelTFPath;
    f.workPeriod = WorkPeriodFilter;
    // Only the dates are passed on; a time of day in the two period fields has no effect on the
    // filter.
    f.periodBegin = WorkPeriodBegin.date();
    f.periodEnd = WorkPeriodEnd.date();
    f.statusIds = checkedIds(PopupMenuStatusFilter, StatusFilterIDs);
    f.typeIds = checkedIds(PopupMenuTypeFilter, TypeFilterIDs);
    f.foldersFilter = FoldersFilter;
    f.performerUserOnly = PerformerUserOnly;
    f.performerUserAndSubusers = PerformerUserAndSubusers;
    f.grid = FormMain->CurrentGRID;
    f.uid = FormMain->CurrentUID;
    f.today = QDate::currentDate();
    // Cleared before the search condition is built, since that step may store a new fault; an old
    // message would otherwise stay in the status line.
    SearchFaultText.clear();
    if (SelTFPath == PickerFolders::kSearchResults)
        f.searchCondition = SearchCondition();
    return PickerListQuery::statement(*db, f);
}

void TAddLinkObjectForm::LoadObjectList()
{
    TPickerListModel *model = ListViewTasks->listModel();
    // With the selection signals blocked, replacing the rows is not taken for a choice by the
    // user. Callers must select a row or clear the selection afterwards, or the SelTsk fields
    // would still describe the old list.
    const QSignalBlocker block(ListViewTasks->selectionModel());
    // No folder, no query object and no session all lead to the same result, an empty list.
    // ListQuery is tested here because it is used without a check below.
    const QString statement = SelTFID.isEmpty() || !ListQuery ? QString() : BuildObjectListSQL();
    if (statement.isEmpty()) {
        model->setRows({});
        return;
    }
    ListQuery->SQL.clear();
    ListQuery->SQL << statement;
    FormMain->Session->OpenQuery(*ListQuery);
    PickerRows::TInputs in;
    in.alignMethod = FormMain->ObjTreeAlignMethod;
    in.alignCount = FormMain->ObjTreeAlignCount;
    in.dateText = [](const QDate &d) { return DateToDisplayText(TDateTime::fromDate(d)); };
    model->setRows(PickerRows::fill(*ListQuery, in));
}

bool TAddLinkObjectForm::ReselectObject()
{
    // Looks the object up by id, because its row number may have changed with the reload. An empty
    // id counts as not found.
    const int row = SelTskID.isEmpty() ? -1 : ListViewTasks->listModel()->rowOf(SelTskID);
    if (row < 0) {
        SelTskID.clear();
        ClearSelection();
        return false;
    }
    const QModelIndex i = ListViewTasks->listModel()->index(row, 0);
    // The selection handler runs from here and reads the row again, so values such as
    // SelTskExpanded match the reloaded list.
    ListViewTasks->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ListViewTasks->scrollTo(i, QAbstractItemView::EnsureVisible);
    return true;
}

// Resets the selection and what was derived from it, but not SelTskID. InitPicker needs the saved
// id after this call, so a caller that wants the object forgotten clears SelTskID itself.
void TAddLinkObjectForm::ClearSelection()
{
    {
        // The signals are blocked because the fields are reset directly below; the selection
        // handler ignores a deselection anyway.
        const QSignalBlocker block(ListViewTasks->selectionModel());
        ListViewTasks->selectionModel()->clear();
    }
    Button1->setEnabled(false);
    SelTskTFID.clear();
    SelTskCaption.clear();
    SelTskHasChildren = SelTskExpanded = 0;
    ShowStatus();
}

// Making the node current runs the folder handler, which loads the list and selects its first row.
// If the id is empty or not in the tree, the current item stays as it was.
void TAddLinkObjectForm::SelectFolderNode()
{
    for (QTreeWidgetItemIterator it(TreeViewTaskFolders); *it; ++it)
        if (ItemData::data(*it).left(20) == SelTFID && !SelTFID.isEmpty()) {
            TreeViewTaskFolders->setCurrentItem(*it);
            return;
        }
}

void TAddLinkObjectForm::ListViewTasksMouseMove(int x, int y)
{
    MouseX = x;
    MouseY = y;
}

void TAddLinkObjectForm::ToggleSelectedBranch()
{
    DbSession *db = FormMain ? FormMain->LiveSession() : nullptr;
    if (!db || SelTskID.isEmpty())
        return;
    // Passes the opposite of the present state: 1 asks for collapsed, anything else for expanded.
    // The list is then loaded again, since the rows to show depend on the stored state, and the
    // object is selected once more.
    LevelExpand::setObjectExpanded(*db, PObjGR, SelTskID, SelTskExpanded != 1);
    LoadObjectList();
    ReselectObject();
}

void TAddLinkObjectForm::ListViewTasksClick()
{
    const QModelIndex hit = ListViewTasks->indexAt(QPoint(MouseX, MouseY));
    // Reacts only in the expand column and only for an object with children. The cell comes from
    // the last noted mouse position, while the branch switched is that of the selected object.
    if (!hit.isValid() || hit.column() != pcExpand || SelTskHasChildren != 1)
        return;
    ToggleSelectedBranch();
}

void TAddLinkObjectForm::ListViewTasksDblClick()
{
    const QModelIndex hit = ListViewTasks->indexAt(QPoint(MouseX, MouseY));
    // A double click in the folder column jumps to the object's own folder when another one is
    // shown, for instance from the search results. The id is put aside because the change of
    // folder selects the first row.
    if (SelTFID != SelTskTFID && hit.isValid() && hit.column() == pcFolder) {
        const QString kept = SelTskID;
        SelTFID = SelTskTFID;
        SelectFolderNode();
        if (!kept.isEmpty()) {
            SelTskID = kept;
            ReselectObject();
        }
        return;
    }
    // Elsewhere in the row, or when the object's folder is already shown, a double click opens or
    // closes its branch.
    if (SelTskHasChildren == 1)
        ToggleSelectedBranch();
}

void TAddLinkObjectForm::ListViewTasksSelectItem(int row, bool selected)
{
    // A deselection alone changes nothing; code that empties the selection calls ClearSelection
    // for the fields.
    if (!selected)
        return;
    // Everything that belongs to the previous object is reset first, so a row the model does not
    // know leaves Button1 disabled and no folder id behind.
    Button1->setEnabled(false);
    SelTskHasChildren = SelTskExpanded = 0;
    SelTskTFID.clear();
    if (const TRow *r = ListViewTasks->listModel()->row(row)) {
        SelTskID = r->id;
        Button1->setEnabled(!SelTskID.isEmpty());
        SelTskCaption = r->cells[pcName] + QStringLiteral(" (") + r->cells[pcFolder] + u')';
        SelTskHasChildren = r->cells[pcHasChildren].toInt();
        SelTskExpanded = r->cells[pcExpanded].toInt();
        SelTskTFID = r->cells[pcTFID];
        // Must come before ShowStatus, which reads the combo's current text. It reuses ListQuery,
        // which is possible because the list's rows are already in the model.
        if (ObjGR == 0 && PObjGR == 0)
            LoadNextActions(r->cells[pcTypeID]);
    } else {
        SelTskID.clear();
        SelTskCaption.clear();
    }
    if (ObjGR == 0)
        LoadLinkedHistory();
    ShowStatus();
}

// Shows the chosen object as "name (folder)", followed by " :: " and the next action when both
// kinds are 0. A search fault appears only while no object is chosen, so it never hides a caption.
void TAddLinkObjectForm::ShowStatus()
{
    QString text = SelTskCaption;
    if (ObjGR == 0 && PObjGR == 0 && !text.isEmpty())
        text += QStringLiteral(" :: ") + cbeTskNextaction->currentText();
    if (text.isEmpty() && SelTFPath == PickerFolders::kSearchResults)
        text = SearchFaultText;
    MainStatusBarPanel0->setText(text);
}

void TAddLinkObjectForm::Button1Click()
{
    TFormMain *w = FormMain;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    if (!w || !w->LiveSession() || SelTskTFID.isEmpty() || SelTskID.isEmpty())
        return;
    // Only the object shown as chosen is linked.
    const TRow *shown = ListViewTasks->listModel()->row(ListViewTasks->currentRow());
    // The row on screen must agree with the remembered ids in both object and folder. After a
    // change that left them different, nothing is written.
    if (!shown || shown->id != SelTskID || shown->cells[pcTFID] != SelTskTFID)
        return;
    const QString next = SelectedNextAction();
    // A next action is passed on only when both kinds are 0 and an entry other than the first is
    // chosen; in all other cases the result is a null string.
    const QString result = ObjGR == 0 && PObjGR == 0 && next != kNoNextAction ? next : QString();
    const LinkStore::TLinkWrite written =
        LinkStore::writeLink(*w->LiveSession(), ObjGR, SrcTFID, SrcTskID, PObjGR, SelTskTFID, SelTskID, result, stamp);
    // For an existing link, as for a failed write, the method ends before the main window reloads,
    // and Button1 stays enabled so the user can try again or choose another object.
    if (written == LinkStore::TLinkWrite::Exists) {
        MsgDlg::show(w->Lang(250), w->Lang(251), MsgDlg::Ok);
        return;
    }
    if (written == LinkStore::TLinkWrite::Failed) {
        MsgDlg::show(w->Lang(kLinkWriteFailed), w->Lang(251), MsgDlg::Ok, MsgDlg::Error);
        return;
    }
    // Only the main window's list for the linked kind is loaded again. Kind 3 needs more: the
    // performer update gets both ends of the new link, and the permissions are loaded after it.
    switch (PObjGR) {
    case 0: w->LoadTskTasks(); break;
    case 1: w->LoadTskContacts(); break;
    case 2: w->LoadTskResources(); break;
    case 3:
        w->LoadTskPerformers();
        w->UpdatePerformerTUP(false, SelTskTFID, SelTskID, ObjGR, SrcTFID, SrcTskID);
        w->LoadTskPermission();
        break;
    case 4: w->LoadTskMail(); break;
    default: break;
    }
    // The dialog stays open for further links. The button is enabled again by the next selected
    // row, so a second click does not repeat the same write.
    Button1->setEnabled(false);
}
