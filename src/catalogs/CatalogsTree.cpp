// The catalogs tree, the entry list of the chosen catalog and the editor of the chosen entry; the status
// lists of the alarms page and the progress table of the task results.
#include "Mainunit.h"

#include "AttrTypeSettings.h"
#include "CatalogKey.h"
#include "CatalogStore.h"
#include "CatalogTables.h"
#include "DbHooks.h"
#include "DbSession.h"
#include "StartAhead.h"
#include "ImageList.h"
#include "ItemData.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// The same number as TIndentDelegate::IndentRole in CatalogsPage.cpp, which reads what
// AddTypeListRow stores here; change both together.
constexpr int IndentRole = Qt::UserRole + 3;

// One row of the tree's table: the catalog's type group, its caption per group (0: the group has none),
// whether it is a branch per group, and its images.
struct CatalogRow {
    int typegroup;
    int caption[3];
    bool branch[3];
    int image, selected;
};
// The order here is the order in the tree, not that of the type groups: 11 follows 1, and 7 comes
// last. Each triple is indexed by object group. The row of type group 6, for example, is a branch
// with a node per object type in group 0 and a single node in groups 1 and 2, while 9 and 10
// appear in group 1 alone.
constexpr CatalogRow kCatalogs[] = {
    {1, {9, 9, 9}, {false, false, false}, 643, 646},
    {11, {1316, 1316, 1316}, {false, false, false}, 645, 648},
    {2, {10, 19, 25}, {false, false, false}, 387, 387},
    {3, {11, 11, 11}, {false, false, false}, 405, 405},
    {4, {12, 12, 12}, {false, false, false}, 662, 664},
    {5, {13, 20, 26}, {false, false, false}, 154, 152},
    {6, {14, 21, 27}, {true, false, false}, 418, 418},
    {8, {15, 15, 15}, {true, true, true}, 9, 9},
    {9, {0, 22, 0}, {false, true, false}, 102, 102},
    {10, {0, 23, 0}, {false, true, false}, 36, 36},
    {7, {17, 17, 17}, {true, true, true}, 88, 88},
};
constexpr int kTopCaption[3] = {8, 18, 24};
constexpr int kTopImage[3][2] = {{364, 364}, {24, 25}, {582, 582}};

void enable(QAction *a, bool on)
{
    if (a)
        a->setEnabled(on);
}

// An empty result means there is no catalog to show: either no node at all or a mere heading.
QString key(const QTreeWidgetItem *node) { return node ? node->data(0, ItemData::DataRole).toString() : QString(); }

} // namespace

// Rebuilds the whole tree and leaves no catalog chosen. CatalogNodeKey is emptied on the way, so
// SelectCurrentPropertiesNode does nothing afterwards until the key has been set again.
void TFormMain::LoadPropertiesTree()
{
    QTreeWidget *tree = TreeViewProperties;
    if (!tree)
        return;
    tree->setUpdatesEnabled(false);
    {
        // Clearing changes the current item; unblocked, that would run TreeViewPropertiesChange in
        // the middle of the rebuild.
        const QSignalBlocker block(tree);
        tree->clear();
    }
    CatalogNodeKey.clear();
    // These point at nodes that clear() has just deleted.
    TypeLeafNodes = {};
    QAction *items[5] = {N165, N166, N167, N168, N169};
    for (QAction *a : items)
        if (a)
            a->setVisible(false);
    const QSignalBlocker block(tree);
    // Each shown menu item stores the position of its top node in this count. Group 0 has its top
    // node, nine rows and a common node in each of three branches, 13 in all, plus three nodes per
    // object type. With two object types the item of group 1 therefore gets 19.
    int absolute = 0; // nodes in tree order so far
    auto add = [&](QTreeWidgetItem *parent, const QString &caption, const QString &nodeKey, int image, int selected) {
        auto *node = parent ? new QTreeWidgetItem(parent, QStringList(caption))
                            : new QTreeWidgetItem(tree, QStringList(caption));
        node->setData(0, ItemData::DataRole, nodeKey);
        ItemData::setImages(node, usrImageList, image, selected);
        ++absolute;
        return node;
    };
    for (int g = 0; g < 3; ++g) {
        if (items[g]) {
            items[g]->setData(absolute);
            items[g]->setVisible(true);
        }
        QTreeWidgetItem *top = add(nullptr, Lang(kTopCaption[g]), QString(), kTopImage[g][0], kTopImage[g][1]);
        for (const CatalogRow &c : kCatalogs) {
            if (!c.caption[g])
                continue;
            const QString common = CatalogKey::common(g, c.typegroup);
            if (!c.branch[g]) {
                add(top, Lang(c.caption[g]), common, c.image, c.selected);
                continue;
            }
            // The branch itself has an empty key, so choosing it empties the editor; the catalog
            // common to all types sits in its first child.
            QTreeWidgetItem *branch = add(top, Lang(c.caption[g]), QString(), c.image, c.selected);
            add(branch, Lang(16), common, c.image, c.selected);
            // AddTypeNodesToPropertiesTree creates its nodes without the add helper, so they are
            // counted by the growth of the branch.
            const int before = branch->childCount();
            AddTypeNodesToPropertiesTree(branch, common, g);
            absolute += branch->childCount() - before;
        }
    }
    tree->setUpdatesEnabled(true);
}

// Appends one node per live object type of the group, keyed as prefix, colon and type id.
// ListViewTypesSelectItem looks such nodes up through CatalogKey::bound, so the two spellings have
// to agree. Without a session the branch gets no type nodes.
void TFormMain::AddTypeNodesToPropertiesTree(QTreeWidgetItem *parent, const QString &prefix, int objgr)
{
    if (!parent || !Session)
        return;
    for (const TTypeEntry &e : CatalogStore::liveEntries(*Session, objgr, CatalogKey::tgObjectTypes)) {
        auto *node = new QTreeWidgetItem(parent, QStringList(e.name));
        node->setData(0, ItemData::DataRole, prefix + QLatin1Char(':') + e.id);
        ItemData::setImages(node, usrImageList, e.iconC, e.iconO);
    }
}

QTreeWidgetItem *TFormMain::FindPropertiesNode(const QString &nodeKey)
{
    // Headings carry empty keys, so an empty key would match the first top node.
    if (nodeKey.isEmpty() || !TreeViewProperties)
        return nullptr;
    for (QTreeWidgetItemIterator it(TreeViewProperties); *it; ++it)
        if (key(*it) == nodeKey)
            return *it;
    return nullptr;
}

void TFormMain::SelectCurrentPropertiesNode()
{
    if (CatalogNodeKey.isEmpty() || !TreeViewProperties)
        return;
    if (QTreeWidgetItem *node = FindPropertiesNode(CatalogNodeKey)) {
        // Setting the node that is already current emits no signal, so the reload has to be called
        // directly.
        if (TreeViewProperties->currentItem() == node)
            TreeViewPropertiesChange(node);
        else
            TreeViewProperties->setCurrentItem(node);
    }
}

// Switches everything off first, then turns on what the node allows. A node with a key loads its
// catalog and selects the first entry, which enables the entry actions; a heading clears and
// disables the editor. For a null node it stops after the switching off and leaves the list as it
// is.
void TFormMain::TreeViewPropertiesChange(QTreeWidgetItem *node)
{
    for (QAction *a : {MenuPRPAdd, MenuPRPDel, MenuPRPUp, MenuPRPDn, MenuPRPCut, MenuPRPCopy, MenuPRPPaste})
        enable(a, false);
    if (MenuTypeProperties) {
        MenuTypeProperties->setVisible(false);
        MenuTypeProperties->setEnabled(false);
    }
    CatalogNodeKey.clear();
    if (!node)
        return;
    auto clearValueCaptions = [this] {
        if (lvTypeValuesList)
            for (int i = 0; i < lvTypeValuesList->topLevelItemCount(); ++i)
                lvTypeValuesList->topLevelItem(i)->setText(0, QString());
    };
    const QString nodeKey = key(node);
    if (!nodeKey.isEmpty()) {
        const TCatalogKey k = TCatalogKey::parse(nodeKey);
        if (PanelPropertiesEdit)
            PanelPropertiesEdit->setEnabled(true);
        // LoadTypeList and AddTypeListRow read these fields instead of taking arguments, so they
        // must be set before the load.
        CatalogNodeKey = nodeKey;
        CurrentObjectGR = k.objgr;
        SelectedTypeGroup = k.typegroup;
        SelectedPotTypeID = k.potTypeId;
        // An empty catalog selects no row, and the captions of the previous catalog would
        // otherwise stay.
        clearValueCaptions();
        LoadTypeList(QString());
        if (ListViewTypes && ListViewTypes->topLevelItemCount() > 0)
            SelectTypeListItem(0);
        if (SelectedTypeGroup == CatalogKey::tgObjectTypes && MenuTypeProperties)
            MenuTypeProperties->setVisible(true);
        enable(MenuPRPAdd, true);
        enable(MenuPRPPaste, TypeClipboardMode > 0);
    } else {
        if (ListViewTypes) {
            const QSignalBlocker block(ListViewTypes);
            ListViewTypes->clear();
        }
        for (QComboBox *c : {ComboBoxExTypeIconC, ComboBoxExTypeIconO})
            if (c)
                c->setCurrentIndex(-1);
        if (EditTypeName)
            EditTypeName->clear();
        if (EditExecPath)
            EditExecPath->clear();
        if (PanelPropertiesEdit)
            PanelPropertiesEdit->setEnabled(false);
        clearValueCaptions();
        // Set before the resize below, which decides by this group which fields are visible.
        SelectedTypeGroup = -1;
    }
    TabSheetTypePropertiesResize();
}

// Reloads the chosen catalog and selects the entries named in ids, a run of 20-character ids
// without separators, as CollectSelectedTypeIDs builds it. An incomplete tail is ignored: 45
// characters give two ids. With empty ids no row is selected, and the caller picks one.
void TFormMain::LoadTypeList(const QString &ids)
{
    QTreeWidget *list = ListViewTypes;
    if (!list)
        return;
    QStringList wanted;
    for (int i = 0; i + 20 <= ids.size(); i += 20)
        wanted << ids.mid(i, 20);
    // AddTypeListRow carries this level from row to row, so each load has to start from 0.
    HeadingIndent = 0;
    QTreeWidgetItem *first = nullptr;
    {
        // Filling the cells would otherwise emit itemChanged for the names and be taken for edits
        // by the user.
        const QSignalBlocker block(list);
        list->setUpdatesEnabled(false);
        list->clear();
        for (QComboBox *c : {ComboBoxExTypeIconC, ComboBoxExTypeIconO})
            if (c)
                c->setCurrentIndex(-1);
        if (EditTypeName)
            EditTypeName->clear();
        if (Session) {
            TCatalogKey k;
            k.objgr = CurrentObjectGR;
            k.typegroup = SelectedTypeGroup;
            k.potTypeId = SelectedPotTypeID;
            for (const TTypeEntry &e : CatalogStore::catalogEntries(*Session, k)) {
                const int row = AddTypeListRow(e);
                const int at = wanted.indexOf(e.id);
                if (at >= 0) {
                    list->topLevelItem(row)->setSelected(true);
                    // The first id in ids becomes the current row, even if another wanted row
                    // stands higher in the list.
                    if (at == 0)
                        first = list->topLevelItem(row);
                }
            }
        }
        if (first) {
            // NoUpdate moves the current row without dropping the other rows selected above.
            list->setCurrentItem(first, 0, QItemSelectionModel::NoUpdate);
            first->setSelected(true);
        }
        list->setUpdatesEnabled(true);
    }
    if (first) {
        list->scrollToItem(first);
        list->setFocus();
        // The signals were blocked during the selection, so the editor is filled by a direct call.
        ListViewTypesSelectItem(first, true);
    }
}

// Appends one entry and returns its row index. Rows must be added in catalog order, since the
// indent depends on the headings before them, and with the list's signals blocked.
int TFormMain::AddTypeListRow(const TTypeEntry &e)
{
    using AttrTypeSettings::decodeMarkers;
    QTreeWidget *list = ListViewTypes;
    auto *row = new QTreeWidgetItem(list);
    row->setFlags(row->flags() | Qt::ItemIsEditable);
    row->setText(0, e.name);
    row->setData(0, ItemData::DataRole, e.id);
    ItemData::setImage(row, usrImageList, e.iconC);
    row->setText(1, QString::number(e.iconC));
    row->setIcon(1, usrImageList->icon(e.iconC));
    row->setText(2, QString::number(e.iconO));
    row->setIcon(2, usrImageList->icon(e.iconO));
    row->setText(3, decodeMarkers(e.execPath));
    row->setText(4, e.valType);
    row->setText(5, decodeMarkers(e.valDefault));
    row->setText(6, decodeMarkers(e.valErrMsg));
    row->setText(7, decodeMarkers(e.valRowSrc));
    row->setText(8, e.valFormat);
    row->setText(9, e.valFlags);
    row->setText(10, decodeMarkers(e.valRules));
    int indent = 0;
    if (CatalogKey::isAttrGroup(SelectedTypeGroup) && !e.valType.isEmpty()) {
        // Type 12 is a heading whose format is its own level; the rows after it stand one level
        // deeper. A heading with format 1 gets indent 1 and the following attributes 2, until a
        // heading with format 0 brings them back to 1.
        if (e.valType.toInt() == 12) {
            indent = e.valFormat.toInt();
            HeadingIndent = indent + 1;
        } else {
            indent = HeadingIndent;
        }
    }
    row->setData(0, IndentRole, indent);
    return list->indexOfTopLevelItem(row);
}

void TFormMain::SelectTypeListItem(int index)
{
    QTreeWidget *list = ListViewTypes;
    if (!list || index < 0 || index >= list->topLevelItemCount())
        return;
    QTreeWidgetItem *row = list->topLevelItem(index);
    {
        const QSignalBlocker block(list);
        list->clearSelection();
        list->setCurrentItem(row, 0, QItemSelectionModel::NoUpdate);
        row->setSelected(true);
    }
    list->scrollToItem(row);
    list->setFocus();
    ListViewTypesSelectItem(row, true);
}

// Fills the editor from the cells of the row, not from the database, so the row must hold current
// values. With no selected row it only disables the actions, and the fields keep their contents.
void TFormMain::ListViewTypesSelectItem(QTreeWidgetItem *row, bool selected)
{
    for (QAction *a : {MenuPRPDel, MenuPRPUp, MenuPRPDn, MenuPRPCut, MenuPRPCopy, MenuTypeProperties})
        enable(a, false);
    if (!row || !selected)
        return;
    const QString id = row->data(0, ItemData::DataRole).toString();
    if (SelectedTypeGroup == CatalogKey::tgObjectTypes) {
        // This order fixes the slots of TypeLeafNodes: 0 for type group 8, 1 for 7, 2 for 9 and 3
        // for 10. A slot is null where the tree has no such node; kCatalogs gives 9 and 10 nodes
        // only in object group 1.
        const int groups[4] = {8, 7, 9, 10};
        for (int i = 0; i < 4; ++i)
            TypeLeafNodes[size_t(i)] = FindPropertiesNode(CatalogKey::bound(CurrentObjectGR, groups[i], id));
    }
    {
        const QSignalBlocker b1(ComboBoxExTypeIconC), b2(ComboBoxExTypeIconO), b3(EditTypeName), b4(EditExecPath);
        if (ComboBoxExTypeIconC)
            ComboBoxExTypeIconC->setCurrentIndex(row->text(1).toInt());
        if (ComboBoxExTypeIconO)
            ComboBoxExTypeIconO->setCurrentIndex(row->text(2).toInt());
        if (EditTypeName) {
            EditTypeName->setText(row->text(0));
            EditTypeName->setModified(false);
        }
        if (EditExecPath) {
            EditExecPath->setText(row->text(3));
            EditExecPath->setModified(false);
        }
    }
    for (QAction *a : {MenuPRPDel, MenuPRPUp, MenuPRPDn, MenuPRPCut, MenuPRPCopy})
        enable(a, true);
    if (SelectedTypeGroup == CatalogKey::tgObjectTypes)
        enable(MenuTypeProperties, CurrentUID == 0);
    if (CatalogKey::isAttrGroup(SelectedTypeGroup) && lvTypeValuesList && lvTypeValuesList->topLevelItemCount() >= 6) {
        const int kind = row->text(4).toInt();
        const int format = row->text(8).toInt();
        // The list of a kind holds its own name at index 0 and the name of format f at f + 1, so
        // kind 2 with format 1 shows items 0 and 2. An unknown kind or format gives empty
        // captions, as value() tolerates a bad index.
        const QStringList names = kind >= 0 && kind < int(ValTypeFormats.size()) ? ValTypeFormats[size_t(kind)]
                                                                                 : QStringList();
        const QString rowSource = row->text(7);
        const QString values[6] = {names.value(0), names.value(format + 1), row->text(10),
                                   kind == 10 && format == 0 ? AttrTypeSettings::referencePath(rowSource) : rowSource,
                                   row->text(5), row->text(6)};
        for (int i = 0; i < 6; ++i)
            lvTypeValuesList->topLevelItem(i)->setText(0, values[i]);
    }
}

// Joins the ids from top to bottom, whatever the order of selecting, with no separator;
// LoadTypeList can cut them apart only because it counts 20 characters for each. Returns false
// when nothing is selected.
bool TFormMain::CollectSelectedTypeIDs()
{
    SelectedTypeIDs.clear();
    if (!ListViewTypes)
        return false;
    for (int i = 0; i < ListViewTypes->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = ListViewTypes->topLevelItem(i);
        if (row->isSelected())
            SelectedTypeIDs += row->data(0, ItemData::DataRole).toString();
    }
    return !SelectedTypeIDs.isEmpty();
}

void TFormMain::TabSheetTypePropertiesResize()
{
    const bool attr = CatalogKey::isAttrGroup(SelectedTypeGroup);
    for (QWidget *w : std::initializer_list<QWidget *>{LMDPanelFill27, EditExecPath, LMDPanelFill29, lvTypeValuesList})
        if (w)
            w->setVisible(attr);
    lvTypeValuesListResize();
    PanelPropertiesEditResize();
}

void TFormMain::PanelPropertiesEditResize()
{
    if (!SplitterProperties || !PageControlProperties || !PanelPropertiesEditItems)
        return;
    // The editor takes what its fields need; the entry list takes the rest.
    const int total = PanelPropertiesEditItems->height() - SplitterProperties->handleWidth();
    const bool attr = CatalogKey::isAttrGroup(SelectedTypeGroup);
    // The editor gets a third of the height up to a cap. With 1200 pixels an attribute group gets
    // 330 and the list 870; another group gets 110 and the list 1090. The lower bound of 1 covers
    // a panel that has no height yet.
    const int editor = std::min(std::max(total / 3, 1), attr ? 330 : 110);
    SplitterProperties->setSizes({std::max(total - editor, 1), editor});
}

void TFormMain::LoadStatusListsByGroup()
{
    // Without a session the lists are emptied, so no lines of an earlier one remain.
    for (int g = 0; g < 5; ++g)
        StatusLists[size_t(g)] = Session ? CatalogTables::statusLines(*Session, g) : QStringList();
}

void TFormMain::LoadProgressValues()
{
    // Read right after the normalisation run ahead, when the start-up took that run; a later call reads anew.
    const std::optional<StartAhead::FollowingRun> ahead = StartAhead::takeTaskResults();
    // The result read ahead has been taken by now, even if this check ends the call.
    if (!Session || !Session->DBConnected)
        return;
    QList<TTypeEntry> results;
    if (ahead && ahead->resultsRead) {
        // The trace lines kept from the early read are passed on here, before its results are
        // used.
        for (const QString &t : ahead->resultsTrace)
            DbHooks::trace(t);
        results = ahead->results;
    } else {
        results = CatalogTables::taskResults(*Session);
    }
    if (results.isEmpty())
        return; // a failed read leaves the table as it was
    ProgressResultIDs = CatalogTables::progressTable(results);
}
