#pragma once
// The synchronisation window: the progress of both phases of a synchronisation of two copies of one database.
// Mode 0: the current database and one chosen in the database chooser (Start, then the chooser); mode 1: the
// current database as master and the temporary database of a synchronisation with an archive file as slave,
// run by the import/export window without buttons.
#include "DbSync.h"
#include "DbTransfer.h"

#include <QDialog>
#include <memory>

class QCloseEvent;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;

class TSynchronizeDatabaseForm : public QDialog {
    Q_OBJECT
public:
    explicit TSynchronizeDatabaseForm(QWidget *owner);
    ~TSynchronizeDatabaseForm() override;

    void SetMode(int mode);
    // The run; returns when it is over. In mode 1 the slave is the database SlaveDBName of the current server.
    void Button1Click();
    void Button2Click();
    // The steps of phase 1 within the run, one merge entry each: a plain table (its index in the merge list),
    // the folders and the objects of one object group. False when the run stopped.
    bool MergeTable(int entry);
    bool MergeFolders(int group);
    bool MergeTasks(int group);

    QGroupBox *RzGroupBox1, *RzGroupBox2, *RzGroupBox3, *RzGroupBox4, *RzGroupBox5, *RzGroupBox6;
    QProgressBar *RzProgressBar1, *RzProgressBar2, *RzProgressBar3, *RzProgressBar4;
    QLabel *RzLabel1, *RzLabel2, *RzLabel3, *RzLabel4, *RzLabel5, *RzLabel6, *RzLabel7, *RzLabel10;
    QLabel *RzStatusPane1, *RzStatusPane2, *RzStatusPane3, *RzStatusPane4, *RzStatusPane5, *RzStatusPane6,
        *RzStatusPane7, *RzStatusPane8, *RzStatusPane9, *RzStatusPane10, *RzStatusPane13, *RzStatusPane14;
    QPushButton *Button1, *Button2;

    int Mode = 0;
    std::unique_ptr<PrivateConnection> SlaveDB, MasterDB;
    qint64 DoneRecords = 0, TotalRecords = 0, UpdatedRecords = 0, AddedRecords = 0;
    QString SlaveDBName;
    // The last run: whether one was started (not cancelled) and its outcome.
    bool RunStarted = false;
    DbSync::Result LastResult;
    bool Running = false;
    // Tests stop a run at a chosen point.
    DbSync::Hooks TestHooks;

protected:
    void reject() override;
    // The close box closes the window as "Close" does, and not while the run lasts.
    void closeEvent(QCloseEvent *e) override;

private:
    void resetDisplay();
    void refresh();
    DbSync::Progress progress();
    DbSync::Run *m_run = nullptr;
    // Opens both connections and runs; false with a message when it failed.
    // currentIsMaster: the database the user is logged in to is the master (his rights are read there).
    bool run(const PrivateConnection::Params &master, const PrivateConnection::Params &slave, bool currentIsMaster);
};
