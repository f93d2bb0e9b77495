#pragma once
// The folder pane of the object modules: its bars, the folder tree and the folder property pages.
class QAction;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QLabel;
class QMenu;
class QSplitter;
class TPageControl;
class QToolBar;
class QTreeWidget;
class QWidget;
class TBarControlItem;

struct TFolderPaneControls {
    QToolBar *ToolBarTF = nullptr;         // folder commands (bar 2 of the bar manager)
    QToolBar *ToolBarTFSearch = nullptr;   // quick search and folder filters, under it
    QAction *ToolButtonTFAddFolder = nullptr;
    QAction *ToolButtonTFAddSubfolder = nullptr;
    QAction *ToolButtonTFDelFolder = nullptr;
    QAction *ToolButtonTFUpFolder = nullptr;
    QAction *ToolButtonTFDnFolder = nullptr;
    QAction *ToolButtonTFViewSubfoldersFilter = nullptr;
    QAction *ToolButtonTFApplyFilter = nullptr;
    QAction *ToolButtonMakeFolderQuery = nullptr;
    QAction *ToolButtonTFStatusFilter = nullptr;
    QMenu *pmTFStatusFilter = nullptr;
    QAction *dxBarButtonSearchSwichAllFolder = nullptr;
    TBarControlItem *dxBarEditFolderQuickSearch = nullptr;
    TBarControlItem *dxBarComboFolderObjectsFilter = nullptr;
    QAction *dxBarButtonManageFolderFilters = nullptr;

    QSplitter *SplitterTF = nullptr;       // tree | property pages
    QTreeWidget *TreeViewTaskFolders = nullptr;
    TPageControl *PageControl2 = nullptr;    // pages 0 properties, 1 filter, 2 privileges
    QWidget *TabSheetTFProperties = nullptr;
    QWidget *TabSheet3 = nullptr;
    QWidget *TabSheetTFPermission = nullptr;
    QLabel *LMDPanelFill21 = nullptr;
    QLabel *LMDPanelFill22 = nullptr;
    QLabel *LMDPanelFill23 = nullptr;
    QLabel *LMDPanelFill24 = nullptr;
    QLabel *LMDPanelFill25 = nullptr;
    QComboBox *cbeTFType = nullptr;   // folder types of the group: data the id, images typeiconc / typeicono
    QComboBox *cbeTFStatus = nullptr; // folder statuses
    QLineEdit *eTFName = nullptr;
    QPlainTextEdit *eTFComment = nullptr;
    QPlainTextEdit *eTFFilter = nullptr;
    QToolBar *ToolBarFUP = nullptr;
    QAction *ToolButtonFUPAdd = nullptr;
    QAction *ToolButtonFUPDel = nullptr;
    QTreeWidget *ListViewTFPermission = nullptr;
};
