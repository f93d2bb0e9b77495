#pragma once
// The system users window: lists the users of group 0 and adds, names, gives logins and passwords to and
// deletes them, on a connection of its own. Every change is written at once.
#include <QDialog>
#include <memory>

class DbSession;
class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class QGroupBox;

class TFormUsersManage : public QDialog {
    Q_OBJECT
public:
    explicit TFormUsersManage(QWidget *owner);
    ~TFormUsersManage() override;

    // Opens the window's connection with the main window's settings and loads the list; false when it
    // cannot be opened (the user was told).
    bool OpenDB();
    void CloseDB();
    void LoadUsers();

    std::unique_ptr<DbSession> UsersDB;
    int SelSysuserUID = -1;
    bool LoginChanged = false;
    bool PwdChanged = false;

    void ListViewSysusersSelectItem(QTreeWidgetItem *item, bool selected);
    void ListViewSysusersEdited(QTreeWidgetItem *item, const QString &caption);
    void EditSysusersLoginChange();
    void EditSysusersLoginExit();
    void EditSysusersPwdChange();
    // The typed password is hashed and stored when the edit is left, not at every key.
    void EditSysusersPwdExit();
    void EditSysusersNameChange();
    void ToolButtonSysusersAddClick();
    void ToolButtonSysusersDelClick();

    QGroupBox *RzGroupBox1;
    QToolBar *ToolBarSysusers;
    QAction *ToolButtonSysusersAdd, *ToolButtonSysusersDel;
    QTreeWidget *ListViewSysusers;
    QTabWidget *PageControl3;
    QWidget *TabSheetSysusers;
    QLabel *Panel9, *Panel20, *PanelSysusers;
    QLineEdit *EditSysusersLogin, *EditSysusersPwd, *EditSysusersName;
    QPushButton *Button2;

private:
    QTreeWidgetItem *selectedRow() const;
    void selectRow(int index);
    bool m_filling = false;
};
