#pragma once
// The catalogs page: the catalog menu and tool bar (bar 4), the entries of the chosen catalog and their
// editor, and the page's state. Also the catalog lists of the card and the menus made from catalog entries.
#include <QHash>
#include <QString>
#include <QStringList>
#include <array>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QSplitter;
class QTabWidget;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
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

    QWidget *PanelPropertiesEdit = nullptr;      // the bar dock and the entries with their editor
    QWidget *PanelPropertiesEditItems = nullptr;
    QTreeWidget *ListViewTypes = nullptr;        // name, closed icon, open icon and eight zero-width columns
    QSplitter *SplitterProperties = nullptr;     // entries | editor
    QTabWidget *PageControlProperties = nullptr;
    QWidget *TabSheetTypeProperties = nullptr;
    QLabel *LMDPanelFill28 = nullptr;            // icons (PanelTypeIconC, PanelTypeIconO)
    QLabel *LMDPanelFill26 = nullptr;            // name (PanelTypeName)
    QLabel *LMDPanelFill27 = nullptr;            // command line (PanelExecPath)
    QLabel *LMDPanelFill29 = nullptr;            // value settings
    QLineEdit *EditTypeName = nullptr;
    QComboBox *ComboBoxExTypeIconC = nullptr;
    QComboBox *ComboBoxExTypeIconO = nullptr;
    QLineEdit *EditExecPath = nullptr;
    QTreeWidget *lvTypeValuesList = nullptr;     // value, name, a hidden third column
    QComboBox *cbTypeValues = nullptr;           // the drop-down editor of a value setting
    QTreeWidget *tvTypeValues = nullptr;         // the folder picker of a reference

    // State of the page
    int SelectedTypeGroup = -1;
    QString CatalogNodeKey;
    QString SelectedPotTypeID;
    std::array<QTreeWidgetItem *, 4> TypeLeafNodes{}; // leaves of the selected object type: groups 8, 7, 9, 10
    int HeadingIndent = 0;
    QString SelectedTypeIDs;
    // The entry read last by ReadTypeEntry
    QString TypeEntryName, TypeEntryExecPath;
    int TypeEntryIconC = 0, TypeEntryIconO = 0;
    // The catalog clipboard (TypeClipboardMode is shared state)
    QString TypeClipboardIDs;
    int TypeClipboardObjectGR = -1, TypeClipboardTypeGroup = -1;
    // Tab layouts of object types whose file could not be written, by the file's relative path: in force
    // until the program ends or the file is written.
    QHash<QString, QStringList> UnsavedTypeTabLayouts;

    // The catalog lists of the card (filled at each module switch) and the menus of catalog entries.
    QComboBox *cbeTskType = nullptr;
    QComboBox *cbeTskPriority = nullptr;
    QComboBox *cbeTskStatus = nullptr;
    QComboBox *cbeTskResult = nullptr;
    QComboBox *cbeTskNextaction = nullptr;
    QMenu *PopupMenuTypeFilter = nullptr;         // drop-down of ToolButtonTskTypeFilter
    QMenu *dxBarPopupMenuAddObject = nullptr;     // add an object of a type in the level
    QMenu *dxBarPopupMenuSubAddObject = nullptr;  // add an object of a type in the sublevel
    std::array<QMenu *, 10> PopupMenuTypeFilters{};   // PopupMenuTypeFilter0 .. PopupMenuTypeFilter9
    std::array<QAction *, 10> tbTypeFilters{};        // tbTypeFilters0 .. tbTypeFilters9
    QAction *TypeFilterButton = nullptr;
    int TypeFilterIDListIndex = 0;
    QString TypeNextActionIDs, TypeNextActionNames;
};
