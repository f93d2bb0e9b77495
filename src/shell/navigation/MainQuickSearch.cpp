// The quick text search box of the main tool bar and its buttons: a search opens the search results folder of
// the current group (or filters the current folder from the folder quick-search box), the universal search
// takes a filter expression, and the folder filter builder edits the current folder's expression.
#include "Mainunit.h"

#include "BarItems.h"
#include "FolderCommands.h"
#include "QuickSearch.h"
#include "TimerPauseGuard.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>

namespace {

QString searchBoxText(const TBarControlItem *box)
{
    if (!box)
        return QString();
    if (box->edit())
        return box->edit()->text();
    return box->combo() ? box->combo()->currentText() : QString();
}

// Makes the group's search results folder current and selects it; nothing is selected for a moment first, so
// that the selection loads the folder even when it is the one shown.
void openSearchResults(TFormMain &m)
{
    const QString results = QuickSearch::searchResultsFolderID(m.CurrentObjectGR);
    if (results.isEmpty())
        return;
    if (QTreeWidget *tree = m.TreeViewTaskFolders) {
        const QSignalBlocker block(tree);
        tree->setCurrentItem(nullptr);
        tree->clearSelection();
    }
    m.CurrentTFID = results;
    m.SelectCurrentTFNode();
}

} // namespace

void TFormMain::RunQuickSearch(bool fromSearchBox)
{
    if (fromSearchBox) {
        SearchText = searchBoxText(cbSearchQuery);
        if (dxBarButtonSearchSwichAllFolder)
            dxBarButtonSearchSwichAllFolder->setChecked(false);
    } else {
        SearchText = searchBoxText(dxBarEditFolderQuickSearch);
    }
    UniversalSearchMode = 0;
    if (SearchText.isEmpty())
        return;
    ActiveSearchText = SearchText;
    if (dxBarButtonSearchSwichAllFolder && dxBarButtonSearchSwichAllFolder->isEnabled() &&
        dxBarButtonSearchSwichAllFolder->isChecked()) {
        LoadTskList();
        SelectCurrentTskItem(false);
        return;
    }
    openSearchResults(*this);
}

void TFormMain::cbSearchQueryChange()
{
    if (DynamicQueryEnable == 1)
        RunQuickSearch(true);
}

void TFormMain::cbSearchQueryEnter()
{
    if (!searchBoxText(cbSearchQuery).isEmpty())
        cbSearchQueryChange();
}

void TFormMain::cbSearchQueryExit()
{
    QComboBox *box = cbSearchQuery ? cbSearchQuery->combo() : nullptr;
    if (!box)
        return;
    const QString text = box->currentText();
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    if (!FolderCommands::addToHistory(items, text))
        return;
    const QSignalBlocker block(box);
    box->insertItem(0, text);
    box->setEditText(text);
}

void TFormMain::cbSearchQueryKeyDown(int key)
{
    if (key != 13)
        return;
    cbSearchQueryExit();
    RunQuickSearch(true);
}

void TFormMain::ToolButton63Click() { cbSearchQueryKeyDown(13); }

void TFormMain::tbTextSearchTypeClick()
{
    TextSearchType = tbTextSearchType && tbTextSearchType->isChecked() ? 1 : 0;
    SaveUserINI();
    if (!searchBoxText(cbSearchQuery).isEmpty())
        cbSearchQueryChange();
}

void TFormMain::tbUniversalSearchClick()
{
    const bool tasks = CurrentObjectGR == ogTasks;
    if (tasks)
        LoadTskNextactionTypes(true);
    QueryEditLoadQuery(CurrentObjectGR, UniversalSearchExpr);
    bool accepted = false;
    {
        TimerPauseGuard pause(*this);
        accepted = QueryEditExecute();
    }
    if (accepted) {
        const QString expression = QuickSearch::oneLine(QueryEditResultText());
        UniversalSearchExpr = expression;
        UniversalSearchMode = 1;
        if (!expression.isEmpty())
            openSearchResults(*this);
    }
    if (tasks)
        LoadTskNextactionTypes(false);
}

void TFormMain::ToolButtonMakeFolderQueryClick()
{
    const bool tasks = CurrentObjectGR == ogTasks;
    if (tasks)
        LoadTskNextactionTypes(true);
    QueryEditLoadQuery(CurrentObjectGR, eTFFilter ? eTFFilter->toPlainText() : QString());
    bool accepted = false;
    {
        TimerPauseGuard pause(*this);
        accepted = QueryEditExecute();
    }
    if (accepted && eTFFilter) {
        {
            const QSignalBlocker block(eTFFilter);
            eTFFilter->setPlainText(QuickSearch::oneLine(QueryEditResultText()));
        }
        eTFFilter->document()->setModified(true);
        eTFFilterChange();
        eTFFilter->document()->setModified(false);
        if (TreeViewTaskFolders)
            TreeViewTaskFoldersChange(TreeViewTaskFolders->currentItem());
    }
    if (tasks)
        LoadTskNextactionTypes(false);
}
