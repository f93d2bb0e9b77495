// The folder tree of the module shown, and the folder picker of the query builder.
#include "Mainunit.h"

#include "DbSession.h"
#include "FolderTreeRows.h"
#include "ItemData.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QTreeWidget>

namespace {

// Adds the rows of one subtree to tree: each under its nearest shown folder, the first as a top-level node; a
// folder is expanded when its stored flag is 1 and it has child nodes.
void addRows(QTreeWidget *tree, const QList<FolderTree::TFolderRow> &rows, const TImageList *images, bool withPath)
{
    // For each row the index of its parent row, negative for none. Since nodes is filled in row
    // order, a parent has to stand before its children in rows.
    const QList<int> parents = FolderTree::parentIndexes(rows);
    QList<QTreeWidgetItem *> nodes;
    nodes.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        const FolderTree::TFolderRow &r = rows[i];
        QTreeWidgetItem *parent = parents[i] >= 0 ? nodes[parents[i]] : nullptr;
        auto *node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        node->setText(0, r.tfname);
        // The folder tree stores the bare id, which nodeOf compares; the query builder's picker
        // stores the id with the path joined to it.
        node->setData(0, ItemData::DataRole, withPath ? r.tfid + r.tfpath : r.tfid);
        ItemData::setImages(node, images, r.typeiconc, r.typeicono);
        nodes << node;
        if (parent)
            parent->setExpanded(rows[parents[i]].tfexpanded == 1);
    }
}

} // namespace

// Returns an empty condition when nothing is to be filtered: no menu, no items, or the first item
// checked, which stands for all statuses.
QString TFormMain::FolderStatusFilterCondition() const
{
    if (!pmTFStatusFilter)
        return QString();
    // Separators are left out so that positions match the status combo: item i belongs to combo
    // entry i - 1. With items 2 and 4 checked, the data of entries 1 and 3 is taken.
    QList<QAction *> items;
    for (QAction *a : pmTFStatusFilter->actions())
        if (!a->isSeparator())
            items << a;
    if (items.isEmpty() || items[0]->isChecked())
        return QString();
    const QComboBox *statuses = cbeTFStatus;
    QStringList ids;
    for (int i = 1; i < items.size(); ++i)
        if (items[i]->isChecked() && statuses && i - 1 < statuses->count())
            ids << statuses->itemData(i - 1).toString();
    return FolderTree::statusCondition(ids);
}

// Rebuilds the tree and leaves no node current, so callers go on with SelectCurrentTFNode. Without
// a live session the tree stays empty.
void TFormMain::LoadTFTree()
{
    const QString condition = FolderStatusFilterCondition();
    if (!TreeViewTaskFolders)
        return;
    TreeViewTaskFolders->setUpdatesEnabled(false);
    // Otherwise clearing would run the folder change handler, and each node expanded by addRows
    // would write its flag back to the database.
    const QSignalBlocker block(TreeViewTaskFolders);
    TreeViewTaskFolders->clear();
    if (DbSession *db = LiveSession()) {
        const FolderTree::TTreeLoad t = FolderTree::load(*db, CurrentScope(), condition);
        for (const auto &rows : t.subtrees)
            addRows(TreeViewTaskFolders, rows, usrImageList, false);
    }
    TreeViewTaskFolders->setUpdatesEnabled(true);
}

// Appends one subtree to the tree as it stands, without clearing it first.
void TFormMain::AddTFSubtree(const QString &root, const QString &condition)
{
    if (TreeViewTaskFolders && DBConnected())
        addRows(TreeViewTaskFolders, FolderTree::subtreeRows(*Session, CurrentObjectGR, root, condition), usrImageList,
                false);
}

// The picker gets its own rows and no status filter.
void TFormMain::LoadTFTreeForQueryBuilder(QTreeWidget *cbValueTree)
{
    if (!cbValueTree)
        return;
    cbValueTree->setUpdatesEnabled(false);
    cbValueTree->clear();
    if (DbSession *db = LiveSession())
        addRows(cbValueTree, FolderTree::queryBuilderRows(*db, CurrentScope()), usrImageList, true);
    cbValueTree->setUpdatesEnabled(true);
}

void TFormMain::AddTFSubtreeForQueryBuilder(QTreeWidget *cbValueTree, const QString &root)
{
    if (!cbValueTree || !DBConnected())
        return;
    QList<FolderTree::TFolderRow> rows;
    // Takes only the folders whose path begins with the common folder root, which is compared over
    // its first 12 characters.
    for (const FolderTree::TFolderRow &r : FolderTree::subtreeRows(*Session, CurrentObjectGR, root, QString()))
        if (r.tfpath.left(12) == FolderTree::kFolderRoot)
            rows << r;
    addRows(cbValueTree, rows, usrImageList, true);
}
