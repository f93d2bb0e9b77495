#pragma once
// The import/export window: one modal window for the whole-database runs of the database menu, chosen by
// its mode: 0 import from another database, 1 export to another database, 2 import from an archive file,
// 3 export to an archive file, 4 a new database from the installation package, 5 synchronisation with an
// archive file (through a temporary database that the synchronisation window merges with the current one).
#include "DbArchive.h"
#include "DbTransfer.h"

#include <QDialog>
#include <QString>
#include <functional>

class QFileDialog;
class QCloseEvent;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;

class TImportExportDatabaseForm : public QDialog {
    Q_OBJECT
public:
    explicit TImportExportDatabaseForm(QWidget *owner);

    void SetMode(int mode);
    void Button1Click();
    void Button2Click();

    // The runs of the modes; true on success.
    bool RunCopy();
    bool RunImportArchive();
    bool RunExportArchive();
    bool RunCreateDatabase();
    bool RunSynchronizeArchive();

    // The operations of the runs, each the step the run takes for it; the work itself is the core's.
    bool CopyTable(const QString &caption, const QString &table);
    bool CreateTablesFromPackage();
    bool ExportArchive(const QString &fileName);
    // adminToken: the token the archive's header must hold (empty: no check); accept, when given, decides further.
    bool ImportArchive(const QString &fileName, const QString &adminToken,
                       const std::function<bool(const DbArchive::Header &)> &accept = {});
    bool PackTable(const QString &caption, const QString &table);
    bool ReadArchiveHeader(const QString &fileName);
    bool UnpackTable(const QString &caption, const QString &table);

    // The parameters of the main window's connection (with its database, or without for the server only).
    PrivateConnection::Params currentParams(bool withDatabase = true) const;
    // The progress display bound to this window; packing names the caption line shown while a member is
    // packed (2394) or unpacked (2395).
    DbTransfer::Progress progress(int packingLine);

    QPushButton *Button1, *Button2;
    QGroupBox *RzGroupBox4, *RzGroupBox5, *RzGroupBox6;
    QProgressBar *RzProgressBar3, *RzProgressBar4;
    QLabel *RzStatusPane9, *RzStatusPane10, *RzStatusPane13, *RzStatusPane14;
    QLabel *RzLabel7, *RzLabel10;
    QFileDialog *SaveDialog, *OpenDialog;

    int Mode = 0;
    qint64 DoneRecords = 0;
    qint64 TotalRecords = 0;
    QString DoneCaption;
    QString NewDBName;
    // The connections of a run, while it lasts.
    PrivateConnection *WorkDB = nullptr;
    QString FormatTag;
    QString ArcFormatTag, ArcAdminToken, ArcDBUID, ArcDBVersion;
    qint64 ArcRecordCount = 0;
    // The last run's outcome, for the trace and for tests.
    DbTransfer::Result LastResult;
    bool Running = false;

protected:
    // Only "Close" leaves the window.
    void reject() override;
    // The close box closes the window as "Close" does, and not while the run lasts.
    void closeEvent(QCloseEvent *e) override;

private:
    void resetDisplay();
    void refresh();
    // Shows the message of a failed transfer; false.
    bool reportFailure(const DbTransfer::Result &r, const QString &file = QString());
    QString chooseFile(QFileDialog *d, const QString &proposed);
    bool openWork(PrivateConnection &work, const PrivateConnection::Params &p);
    // Runs step with work as the work it is handed.
    bool runStep(const std::function<bool()> &work, const std::function<bool()> &step);
    bool tableWork(const QString &caption);
    DbTransfer::Progress tableSteps(int packingLine, bool (TImportExportDatabaseForm::*step)(const QString &,
                                                                                             const QString &));
    DbTransfer::CreateSteps createSteps(bool startingRows);
    const std::function<bool()> *m_work = nullptr;
    qint64 m_tableRows = 0;
    qint64 m_tableDone = 0;
};
