#pragma once
// The frame of the main window: the section navigator on the left and the notebook of module pages.
class QFrame;
class QSplitter;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QWidget;

struct TNavigatorControls {
    QSplitter *SplitterMain = nullptr;        // navigator | notebook
    QWidget *LeftPanel = nullptr;
    QStackedWidget *NotebookMain = nullptr;   // pages "Business", "Alarms", "Properties"
    QWidget *NotebookPageBusiness = nullptr;
    QWidget *NotebookPageAlarms = nullptr;
    QWidget *NotebookPageProperties = nullptr;

    // Selector panels, each holding its section's button, and the section contents.
    QFrame *PanelSelectTask = nullptr;
    QFrame *PanelTaskFolders = nullptr;
    QFrame *PanelSelectContatcts = nullptr;
    QFrame *PanelSelectInformation = nullptr;
    QFrame *PanelSelectMail = nullptr;
    QFrame *PanelSelectCompany = nullptr;
    QFrame *PanelSelectAlarms = nullptr;
    QFrame *PanelPropertiesAlarms = nullptr;
    QFrame *PanelSelectProperties = nullptr;
    QFrame *PanelPropertiesFolders = nullptr;

    QToolButton *btnSelectTask = nullptr;
    QToolButton *btnSelectContacts = nullptr;
    QToolButton *btnSelectInformation = nullptr;
    QToolButton *btnSelectMail = nullptr;
    QToolButton *btnSelectCompany = nullptr;
    QToolButton *btnSelectAlarms = nullptr;
    QToolButton *btnSelectProperties = nullptr;

    QTreeWidget *TreeViewAlarms = nullptr;      // the alarm-list tree
    QTreeWidget *TreeViewProperties = nullptr;  // the catalogs tree
};
