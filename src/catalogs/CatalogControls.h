#pragma once
// The catalogs page: the catalog menu and tool bar (bar 4), the rows of a catalog and their properties.
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QSplitter;
class QTabWidget;
class QToolBar;
class QTreeWidget;
class QWidget;

struct TCatalogControls {
    QMenu *MenuPRPFolders = nullptr;
    QMenu *MenuPRP = nullptr;
    QAction *MenuPRPAdd = nullptr;
    QAction *MenuPRPDel = nullptr;
    QAction *MenuPRPUp = nullptr;
    QAction *MenuPRPDn = nullptr;
    QAction *MenuPRPCut = nullptr;
    QAction *MenuPRPCopy = nullptr;
    QAction *MenuPRPPaste = nullptr;
    QAction *MenuTypeProperties = nullptr;
    QToolBar *ToolBarPRP = nullptr;

    QSplitter *RzSplitter1 = nullptr;  // catalog rows | row properties
    QTreeWidget *ListViewTypes = nullptr;
    QWidget *PanelPropertiesEdit = nullptr;
    QTabWidget *PageControlTypes = nullptr;
    QWidget *TabSheetTypeProperties = nullptr;
    QLabel *LMDPanelFill28 = nullptr;
    QLabel *LMDPanelFill26 = nullptr;
    QLabel *LMDPanelFill27 = nullptr;
    QLabel *LMDPanelFill29 = nullptr;
    QLineEdit *EditTypeName = nullptr;
    QComboBox *ComboBoxExTypeIconC = nullptr;
    QComboBox *ComboBoxExTypeIconO = nullptr;
    QLineEdit *EditExecPath = nullptr;
    QTreeWidget *lvTypeValuesList = nullptr;  // value, name, a hidden third column
};
