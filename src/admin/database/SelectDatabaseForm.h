#pragma once
// The database chooser: the current server and the servers of vantrel.dsl as a tree, the program's
// databases of the selected server as a list. A server's databases are listed on a worker thread while the
// window stays responsive and can stop the listing; the add-server dialog edits one line of the list.
#include "DbChooser.h"

#include <QDialog>
#include <QList>
#include <memory>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

class TAddServerToListForm : public QDialog {
    Q_OBJECT
public:
    explicit TAddServerToListForm(QWidget *owner);
    void Button1Click();
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5;
    QCheckBox *CheckBox1;
    QPushButton *Button1, *Button2;
};

class TFormSelectConnectToDatabase : public QDialog {
    Q_OBJECT
public:
    explicit TFormSelectConnectToDatabase(QWidget *owner);
    ~TFormSelectConnectToDatabase() override;

    // Sets the mode (0 synchronisation, 1 import or export, 2 change, 3 deletion), rebuilds the tree from the
    // main window's connection and the server list, and lists the current server's databases.
    void LoadServerList(int mode);
    void LoadDatabases();
    // The connection to the selected server (SelHost, SelUser, SelPassword, SelPort) that lists its databases;
    // ConnectServer answers whether it answered (false too when the wait was stopped).
    bool ConnectServer();
    void CloseServer();

    int Mode = 2;
    // In mode 1: 0 import from the chosen database, 1 export to it.
    int ImportExportMode = 0;
    QString ServerNo = QStringLiteral("0");
    QString SelHost, SelDatabase, SelUser, SelPassword;
    unsigned SelPort = 3306;
    QStringList ServerList;
    QString ServerListFile;
    // The listing of the last LoadDatabases.
    DbChooser::Listing LastListing;

    void RzTreeView1Change(QTreeWidgetItem *node);
    void lvDBSelectItem(QTreeWidgetItem *item, bool selected);
    void ToolButton1Click();
    void Button1Click();
    void RzToolButton1Click();
    void RzToolButton2Click();
    void RzToolButton3Click();
    // Stops a listing that runs: the window no longer waits for it.
    void StopListingClick();

    QTreeWidget *RzTreeView1, *lvDB;
    QToolBar *ToolBar1, *RzToolbar1;
    QAction *ToolButton1, *RzToolButton1, *RzToolButton2, *RzToolButton3;
    QLabel *RzStatusPane1, *RzStatusPane2, *RzStatusPane3;
    QPushButton *Button1, *Button2, *ButtonStopListing;
    TAddServerToListForm *AddServerForm;

private:
    struct Node {
        QString number; // ServerNo
        DbChooser::Server server;
    };
    QList<Node> m_nodes;
    DbChooser::ServerIdentity m_current;
    std::unique_ptr<DbChooser::ServerLink> ServerDB;
    std::shared_ptr<std::atomic<bool>> m_cancel;
    // Waits for a call of the server link while the window's events run; false when stopped.
    bool waitFor(const DbChooser::ServerLink::Done &done);
    bool m_listing = false;
    bool m_stop = false;
    void saveList(const QStringList &lines);
};
