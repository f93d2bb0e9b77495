#pragma once
// The modal link picker: the folder tree of the target group limited to the user's folders, the objects of the
// chosen folder as a tree of levels, and the Add button that links the current object to the chosen one.
#include "DateValue.h"

#include <QDate>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TMySQLQuery;
class TPickerListView;

class TAddLinkObjectForm : public QDialog {
    Q_OBJECT

public:
    explicit TAddLinkObjectForm(QWidget *owner = nullptr);
    ~TAddLinkObjectForm() override;

    int PObjGR = 0; // target group
    int ObjGR = 0;  // the source object's group
    QStringList TypeFilterIDs, StatusFilterIDs;
    QString SelTFID, SelTFPath;   // the folder chosen in the tree
    QString SelTskID, SelTskTFID; // the object chosen in the list and its own folder
    QString SrcTskID, SrcTFID;
    bool QueriesCreated = false;
    std::unique_ptr<TMySQLQuery> FilterQuery, SpareQuery, ListQuery;
    int WorkPeriodFilter = 0;
    TDateTime WorkPeriodBegin, WorkPeriodEnd;
    int FoldersFilter = 0;
    bool PerformerUserOnly = false, PerformerUserAndSubusers = false;
    QString SearchQueryText, ActiveSearchQueryText;
    int SearchType = 0;
    int MouseX = 0, MouseY = 0;
    int SelTskHasChildren = 0, SelTskExpanded = 0;
    QString SelTskCaption;
    int HistorySt0 = 1, HistorySt1 = 1, HistorySt2 = 1, HistorySt3 = 1, HistorySt4 = 1;
    int HistoryWorkPeriod = 5;
    TDateTime HistoryPeriodBegin, HistoryPeriodEnd;
    QString PermittedPathsSQL;

    QGroupBox *GroupBox1 = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QAction *ToolButtonTFViewSubfoldersFilter = nullptr, *tbTextSearchType = nullptr, *ToolButton63 = nullptr;
    QLineEdit *cbSearchQuery = nullptr;
    QAction *ToolButtonTskStatusFilter = nullptr, *ToolButtonTskTypeFilter = nullptr;
    QAction *ToolButtonTskPerformerFilterSelect = nullptr, *ToolButtonTskWorkPeriod = nullptr;
    QMenu *PopupMenuStatusFilter = nullptr, *PopupMenuTypeFilter = nullptr;
    QMenu *PopupMenuPerformerSelect = nullptr, *PopupMenuTskPeriod = nullptr;
    QAction *PerformerSelect[3] = {};
    QAction *TskWorkPeriod[6] = {};
    QComboBox *cbeTskNextaction = nullptr;
    QTreeWidget *TreeViewTaskFolders = nullptr;
    TPickerListView *ListViewTasks = nullptr;
    QStatusBar *MainStatusBar = nullptr;
    QLabel *MainStatusBarPanel0 = nullptr;
    QGroupBox *GroupBox2 = nullptr; // the linked-history pane
    QTreeWidget *ListViewTskTasksHistory = nullptr;
    QPushButton *Button1 = nullptr; // Add
    QPushButton *Button2 = nullptr; // Close

    void InitPicker(int pobjgr, int objgr, const QString &tfid, const QString &tskid, TDateTime planBegin,
                    TDateTime planEnd);
    // Shows the dialog modally; answers 1 (OK) when it was closed with its Close button.
    int ShowModal();
    void Button1Click();
    void Button2Click();

    void CreateQueries();
    void FreeQueries();
    void LoadFilterMenus();
    void LoadFolderTree();
    void TreeViewTaskFoldersChange(QTreeWidgetItem *node);
    void RestoreFilterState();
    void SaveFilterState();

    QString BuildObjectListSQL();
    void LoadObjectList();
    bool ReselectObject();
    void SelectFolderNode();
    void LoadNextActions(const QString &typeId);
    // The id of the chosen next action; twenty zeros for none.
    QString SelectedNextAction() const;

    // The filter controls of the bar (each reloads the list and selects the remembered object again).
    void TypeFilterItemClick(QAction *entry);
    void StatusFilterItemClick(QAction *entry);
    void ToolButtonTskTypeFilterClick();
    void ToolButtonTskStatusFilterClick();
    void TskWorkPeriod0Click();
    void TskWorkPeriod1Click();
    void TskWorkPeriod2Click();
    void TskWorkPeriod3Click();
    void TskWorkPeriod4Click();
    void TskWorkPeriod5Click();
    void ToolButtonTskWorkPeriodClick();
    void ToolButtonTFViewSubfoldersFilterClick();
    void PerformerSelect0Click();
    void PerformerSelect1Click();
    void PerformerSelect2Click();
    void ToolButtonTskPerformerFilterSelectClick();
    void cbSearchQueryChange();
    void cbSearchQueryKeyDown(int key);
    void ToolButton63Click();
    void tbTextSearchTypeClick();
    void RunTextSearch();
    // The search's condition on one column; a malformed text shows its fault in the status bar.
    QString MakeTextSearchWhere(const QString &searchText, const QString &column);
    QString MakeTskIDInList(const QString &table, const QString &condition);
    // The text of the last search fault, kept in the status bar while no object is chosen.
    QString SearchFaultText;

    void ListViewTasksMouseMove(int x, int y);
    void ListViewTasksClick();
    void ListViewTasksDblClick();
    // row: the selected row, -1 for a selection lost.
    void ListViewTasksSelectItem(int row, bool selected);

    // ---- the linked-history pane: the tasks that link to the chosen object (PickerHistory.cpp) ----
    QToolBar *ToolBar11 = nullptr;
    QAction *ToolButtonTskTaskHistorySt0 = nullptr, *ToolButtonTskTaskHistorySt1 = nullptr,
            *ToolButtonTskTaskHistorySt2 = nullptr, *ToolButtonTskTaskHistorySt3 = nullptr,
            *ToolButtonTskTaskHistorySt4 = nullptr;
    QAction *ToolButtonTskTaskHistoryWP = nullptr;
    QMenu *PopupMenuTskTaskHistoryWP = nullptr;
    QAction *TTHTskWorkPeriod0 = nullptr, *TTHTskWorkPeriod1 = nullptr, *TTHTskWorkPeriod2 = nullptr,
            *TTHTskWorkPeriod3 = nullptr, *TTHTskWorkPeriod4 = nullptr, *TTHTskWorkPeriod5 = nullptr;
    // Today for the pane's periods; null: the local date (tests set a fixed one).
    std::function<QDate()> HistoryClock;
    void BuildHistoryPane();
    // The source object is a task: the card's plan dates become the pane's custom period.
    void PrepareHistoryPane(TDateTime planBegin, TDateTime planEnd);
    void LoadLinkedHistory();
    QString BuildHistoryFilterSQL();
    void ToolButtonTskTaskHistorySt0Click();
    void ToolButtonTskTaskHistorySt1Click();
    void ToolButtonTskTaskHistorySt2Click();
    void ToolButtonTskTaskHistorySt3Click();
    void ToolButtonTskTaskHistorySt4Click();
    void ToolButtonTskTaskHistoryWPClick();
    void TTHTskWorkPeriod0Click();
    void TTHTskWorkPeriod1Click();
    void TTHTskWorkPeriod2Click();
    void TTHTskWorkPeriod3Click();
    void TTHTskWorkPeriod4Click();
    void TTHTskWorkPeriod5Click();
    void ListViewTskTasksHistorySelectItem();
    void ListViewTskTasksHistoryDblClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ToggleSelectedBranch();
    void ClearSelection();
    void ShowStatus();
    void LayoutButtons(bool historyShown);
    void ConnectFilterControls();
    void Reload();
    void ChoosePeriod(int kind);
    void ChoosePerformer(int entry);
    void MenuEntryClick(QMenu *menu, QAction *button, QAction *entry, int prefixLine, int allLine);
    QString SearchCondition();
};
