// The operational-analysis command, the report option toggles, and the menu shortcuts that select a node of
// the catalogs tree or of the alarm-list tree.
#include "Mainunit.h"

#include "TimerPauseGuard.h"

#include <QAction>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// The node at an absolute index: all nodes counted in tree order, collapsed branches included.
QTreeWidgetItem *nodeAt(QTreeWidget *tree, int index)
{
    if (!tree || index < 0)
        return nullptr;
    int i = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it, ++i)
        if (i == index)
            return *it;
    return nullptr;
}

void selectNode(QTreeWidget *tree, int index)
{
    if (QTreeWidgetItem *node = nodeAt(tree, index))
        tree->setCurrentItem(node);
}

// The catalogs tree node that the catalog rebuild stored in the item (-1 while it stored none).
void selectCatalogNode(QTreeWidget *tree, const QAction *item)
{
    bool ok = false;
    const int index = item ? item->data().toInt(&ok) : -1;
    if (ok)
        selectNode(tree, index);
}

} // namespace

void TFormMain::N157Click()
{
    TimerPauseGuard pause(*this);
    SummuryOpenAnalysis(QString());
    SummuryShowModal();
    SummuryCloseAnalysis();
}

void TFormMain::MenuGenerateReportOptions1Click()
{
    GenerateReportsOption1 = MenuGenerateReportOptions1 && MenuGenerateReportOptions1->isChecked();
    SaveUserINI();
}

void TFormMain::MenuGenerateReportOptions2Click()
{
    GenerateReportsOption2 = MenuGenerateReportOptions2 && MenuGenerateReportOptions2->isChecked();
    SaveUserINI();
}

void TFormMain::MenuGenerateReportOptions3Click()
{
    GenerateReportsOption3 = MenuGenerateReportOptions3 && MenuGenerateReportOptions3->isChecked();
    SaveUserINI();
}

void TFormMain::N165Click() { selectCatalogNode(TreeViewProperties, N165); }
void TFormMain::N166Click() { selectCatalogNode(TreeViewProperties, N166); }
void TFormMain::N167Click() { selectCatalogNode(TreeViewProperties, N167); }
void TFormMain::N168Click() { selectCatalogNode(TreeViewProperties, N168); }
void TFormMain::N169Click() { selectCatalogNode(TreeViewProperties, N169); }

void TFormMain::N170Click() { selectNode(TreeViewAlarms, 0); }
void TFormMain::N171Click() { selectNode(TreeViewAlarms, 1); }
void TFormMain::N172Click() { selectNode(TreeViewAlarms, 2); }
