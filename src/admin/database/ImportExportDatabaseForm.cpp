/*
 * Copies a database to or from another one, exports it to an archive file, imports or synchronises
 * such a file, and creates new databases. SetMode picks the operation and its captions, and
 * Button1Click starts it, pausing the main timer meanwhile. Each Run method asks its questions
 * first, then opens its connections and calls DbTransfer, with WorkDB naming the database that the
 * archive methods work on. DbTransfer reports back through callbacks that move the counters and
 * pass the work on each table through a step method. Failures end in LastResult and a message.
 */
#include "ImportExportDatabaseForm.h"
#include "DbSync.h"
#include "DiskSpace.h"
#include "LoginCore.h"

#include "Mainunit.h"
#include "MsgDlg.h"
#include "Passwords.h"
#include "ProgramDir.h"
#include "ProgressBoxes.h"
#include "SelectDatabaseForm.h"
#include "SynchronizeDatabaseForm.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

namespace {
QString lang(int n) { return FormMain ? FormMain->Lang(n) : QString(); }

// Title, phase box caption and done caption of each mode.
struct ModeTexts {
    int title, phase, done;
};
// Indexed by the mode, so a new mode needs a row here, a wider range check in SetMode and a case
// in Button1Click. Mode 3, for example, takes title 2379, phase 2383 and done caption 2387.
constexpr ModeTexts kModes[] = {{2376, 2382, 2386}, {2377, 2383, 2387}, {2378, 2382, 2386},
                                {2379, 2383, 2387}, {2380, 2384, 2388}, {2381, 2385, 2389}};

// Qt appends the suffix to a name typed without one, so a saved "backup" becomes "backup.dbz".
QFileDialog *fileDialog(QWidget *parent, const char *name, bool save)
{
    auto *d = new QFileDialog(parent);
    d->setObjectName(QLatin1String(name));
    d->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    d->setOption(QFileDialog::DontConfirmOverwrite, true);
    d->setDefaultSuffix(QStringLiteral("dbz"));
    return d;
}
} // namespace

TImportExportDatabaseForm::TImportExportDatabaseForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("ImportExportDatabaseForm"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    setWindowTitle(lang(2376));
    auto *top = new QVBoxLayout(this);
    RzGroupBox4 = new QGroupBox(this);
    RzGroupBox4->setObjectName(QStringLiteral("RzGroupBox4"));
    auto *phase = new QVBoxLayout(RzGroupBox4);
    // Builds one counter box and stores its widgets in the members passed by reference. The
    // callbacks use those members, so both calls must be made before a run can start.
    auto box = [&](const char *name, int caption, QProgressBar *&bar, const char *barName, QLabel *&label,
                   const char *labelName, QLabel *&done, const char *doneName, QLabel *&all, const char *allName) {
        const ProgressBoxes::Box b =
            ProgressBoxes::counters(RzGroupBox4, name, lang(caption), barName, labelName, lang(2393), doneName, allName);
        bar = b.bar;
        label = b.label;
        done = b.done;
        all = b.all;
        phase->addWidget(b.box);
        return b.box;
    };
    RzGroupBox5 = box("RzGroupBox5", 2391, RzProgressBar3, "RzProgressBar3", RzLabel7, "RzLabel7", RzStatusPane9,
                      "RzStatusPane9", RzStatusPane10, "RzStatusPane10");
    RzGroupBox6 = box("RzGroupBox6", 2392, RzProgressBar4, "RzProgressBar4", RzLabel10, "RzLabel10", RzStatusPane13,
                      "RzStatusPane13", RzStatusPane14, "RzStatusPane14");
    top->addWidget(RzGroupBox4);
    top->addLayout(ProgressBoxes::startClose(this, Button1, Button2, lang(2390), lang(2310)));
    top->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(460);
    SaveDialog = fileDialog(this, "SaveDialog", true);
    OpenDialog = fileDialog(this, "OpenDialog", false);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    // Takes the tag that DbArchive gives for its own format; ArcFormatTag holds the one read from
    // a file.
    FormatTag = DbArchive::formatTag();
}

void TImportExportDatabaseForm::reject()
{
    // Escape does not end the window; "Close" and the close box do, never during a run.
}

// The event is ignored first, so that closing is decided in Button2Click, which knows through
// Running whether a run is going on.
void TImportExportDatabaseForm::closeEvent(QCloseEvent *e)
{
    e->ignore();
    Button2Click();
}

// Leaves the title of RzGroupBox4 alone, as it names the phase and is set by SetMode.
void TImportExportDatabaseForm::resetDisplay()
{
    RzGroupBox5->setTitle(lang(2391));
    RzProgressBar3->setValue(0);
    RzProgressBar4->setValue(0);
    for (QLabel *l : {RzStatusPane9, RzStatusPane10, RzStatusPane13, RzStatusPane14})
        l->setText(QStringLiteral("0"));
}

void TImportExportDatabaseForm::refresh() { ProgressBoxes::refresh(); }

// A mode outside 0 to 5 keeps the former captions, and Button1Click then does nothing for it.
// DoneCaption is only stored here; the finished callback shows it at the end of a transfer.
void TImportExportDatabaseForm::SetMode(int mode)
{
    resetDisplay();
    Mode = mode;
    if (mode >= 0 && mode <= 5) {
        setWindowTitle(lang(kModes[mode].title));
        RzGroupBox4->setTitle(lang(kModes[mode].phase));
        DoneCaption = lang(kModes[mode].done);
    }
    Button1->setEnabled(true);
}

// Pass false for a connection to the server alone, as needed where databases are created or
// dropped.
PrivateConnection::Params TImportExportDatabaseForm::currentParams(bool withDatabase) const
{
    return ProgressBoxes::currentParams(withDatabase);
}

// Builds the callbacks for one transfer. packingLine is the number of a text whose %1 takes the
// table caption, 2394 for packing and 2395 for unpacking. The callbacks point to this form, so it
// must outlive the transfer.
DbTransfer::Progress TImportExportDatabaseForm::progress(int packingLine)
{
    DbTransfer::Progress p;
    p.total = [this](qint64 total) {
        TotalRecords = total;
        DoneRecords = 0;
        RzStatusPane14->setText(QString::number(total));
        refresh();
    };
    // A negative row count means that the number is not known; the pane then shows 0. Setting
    // m_tableDone back to 0 is what lets the rows callback add up correctly across tables.
    p.tableStart = [this](int table, qint64 rows) {
        RzGroupBox5->setTitle(lang(DbArchive::captionLine(table)));
        RzProgressBar3->setValue(0);
        RzStatusPane9->setText(QStringLiteral("0"));
        RzStatusPane10->setText(rows >= 0 ? QString::number(rows) : QStringLiteral("0"));
        m_tableRows = rows;
        m_tableDone = 0;
        refresh();
    };
    p.rows = [this](int, qint64 done) {
        // done is the running count within one table, so only the growth since the last call is
        // added. Reports of 100 and then 250 add 100 and 150; after tableStart, a report of 40
        // from the next table brings the sum to 290.
        DoneRecords += done - m_tableDone;
        m_tableDone = done;
        RzStatusPane9->setText(QString::number(done));
        // With an empty table or an unknown row count there is nothing to divide by, so the bar is
        // shown full.
        RzProgressBar3->setValue(m_tableRows > 0 ? ProgressBoxes::percent(done, m_tableRows) : 100);
        RzStatusPane13->setText(QString::number(DoneRecords));
        RzProgressBar4->setValue(ProgressBoxes::percent(DoneRecords, TotalRecords));
        refresh();
    };
    p.packing = [this, packingLine](int table) {
        RzGroupBox5->setTitle(lang(packingLine).replace(QStringLiteral("%1"), lang(DbArchive::captionLine(table))));
        refresh();
    };
    p.finished = [this] {
        RzGroupBox5->setTitle(DoneCaption);
        RzProgressBar3->setValue(100);
        RzStatusPane9->setText(QStringLiteral("0"));
        RzStatusPane10->setText(QStringLiteral("0"));
        refresh();
    };
    return p;
}

// The frame around every mode: it locks the buttons and pauses the main timer, lets one Run method
// work and undoes both afterwards. The Run methods return false for a failure and for a cancelled
// question alike, and show their own messages.
void TImportExportDatabaseForm::Button1Click()
{
    if (Running || !FormMain)
        return;
    Running = true;
    Button1->setEnabled(false);
    Button2->setEnabled(false);
    FormMain->PauseTimerMain();
    resetDisplay();
    LastResult = DbTransfer::Result();
    bool success = false;
    // Modes 0 and 1 are the two directions of the same copy; RunCopy reads Mode itself to tell
    // them apart.
    switch (Mode) {
    case 0:
    case 1: success = RunCopy(); break;
    case 2: success = RunImportArchive(); break;
    case 3: success = RunExportArchive(); break;
    case 4: success = RunCreateDatabase(); break;
    case 5: success = RunSynchronizeArchive(); break;
    default: break;
    }
    // WorkDB pointed to a connection that was local to the Run method and is gone by now.
    WorkDB = nullptr;
    FormMain->ResumeTimerMain();
    // Joined with the old value, so that a failed run does not cancel a reload that was already
    // due.
    FormMain->DBReloadNeeded = FormMain->DBReloadNeeded || success;
    // After a success Button1 stays disabled until the next SetMode, so the same run is not
    // started twice by mistake.
    if (success)
        FormMain->StartFlashWindow();
    else
        Button1->setEnabled(true);
    Button2->setEnabled(true);
    Running = false;
}

void TImportExportDatabaseForm::Button2Click() { ProgressBoxes::closeWindow(this, Running); }

// Returns an empty text when the user cancels; the callers take that as a quiet end without a
// message.
QString TImportExportDatabaseForm::chooseFile(QFileDialog *d, const QString &proposed)
{
    d->setNameFilter(lang(2396));
    d->selectFile(proposed);
    if (MsgDlg::execDialog(d) != QDialog::Accepted || d->selectedFiles().isEmpty())
        return QString();
    return d->selectedFiles().first();
}

// Stores the result, traces it and shows the message for its kind. It returns false for every real
// error, so a caller can end with "work || reportFailure(...)". The file name is used only in
// messages about a file and may be left out for a copy between databases.
bool TImportExportDatabaseForm::reportFailure(const DbTransfer::Result &r, const QString &file)
{
    using E = DbTransfer::Error;
    LastResult = r;
    if (FormMain)
        FormMain->WriteTrace(QStringLiteral("Database transfer failed: ") + r.describe());
    switch (r.error) {
    case E::None: return true;
    case E::NoFile:
        MsgDlg::show(lang(2399).replace(QStringLiteral("%1"), file), lang(1533), MsgDlg::Ok, MsgDlg::Error);
        break;
    case E::NotArchive: MsgDlg::show(lang(1534), lang(2353), MsgDlg::Ok, MsgDlg::Error); break;
    case E::Refused: MsgDlg::show(lang(1536), lang(2354), MsgDlg::Ok, MsgDlg::Error); break;
    case E::BadStatement:
        MsgDlg::show(lang(1541).replace(QStringLiteral("%1"), r.table).replace(QStringLiteral("%2"), QString::number(r.line)),
                     lang(1533), MsgDlg::Ok, MsgDlg::Error);
        break;
    // A table missing from the archive and one cut short share a message that names the table.
    case E::MissingMember:
    case E::Truncated:
        MsgDlg::show(lang(1542).replace(QStringLiteral("%1"), r.table), lang(1533), MsgDlg::Ok, MsgDlg::Error);
        break;
    case E::WriteFailed:
        MsgDlg::show(lang(1559).replace(QStringLiteral("%1"), file), lang(2353), MsgDlg::Ok, MsgDlg::Error);
        break;
    case E::SameDatabase: MsgDlg::show(lang(1560), lang(2353), MsgDlg::Ok, MsgDlg::Error); break;
    case E::DiskFull:
        DiskSpace::takeFull();
        MsgDlg::show(lang(DiskSpace::fullLine()).replace(QStringLiteral("%1"), DiskSpace::fullPlace()), lang(1945), MsgDlg::Ok,
                     MsgDlg::Error);
        break;
    case E::TooLong:
        MsgDlg::show(lang(2007).replace(QStringLiteral("%1"), r.table).replace(QStringLiteral("%2"), r.detail),
                     lang(1533), MsgDlg::Ok, MsgDlg::Error);
        break;
    default:
        MsgDlg::show(lang(1543).replace(QStringLiteral("%1"), r.describe()), lang(2353), MsgDlg::Ok, MsgDlg::Error);
        break;
    }
    return false;
}

// The steps of the runs, by the names of their operations; the core hands each its work.

bool TImportExportDatabaseForm::runStep(const std::function<bool()> &work, const std::function<bool()> &step)
{
    // The former work is put back afterwards, so a step may run inside another one. m_work holds
    // only the address of the function passed in, which is why it must not outlive this call.
    const std::function<bool()> *outer = m_work;
    m_work = &work;
    const bool ok = step();
    m_work = outer;
    return ok;
}

// Does the work that runStep has set; outside runStep there is none and the answer is false.
bool TImportExportDatabaseForm::tableWork(const QString &caption)
{
    RzGroupBox5->setTitle(caption);
    return m_work && (*m_work)();
}

bool TImportExportDatabaseForm::CopyTable(const QString &caption, const QString &) { return tableWork(caption); }
bool TImportExportDatabaseForm::PackTable(const QString &caption, const QString &) { return tableWork(caption); }
bool TImportExportDatabaseForm::UnpackTable(const QString &caption, const QString &) { return tableWork(caption); }
bool TImportExportDatabaseForm::CreateTablesFromPackage() { return m_work && (*m_work)(); }

// Adds the step callback to progress. For a packed table the path is: DbTransfer calls step with
// the table number and its work, runStep stores the work, PackTable receives the caption and the
// table name, and tableWork runs the stored work. Its answer goes back to DbTransfer the same way.
DbTransfer::Progress TImportExportDatabaseForm::tableSteps(int packingLine,
                                                           bool (TImportExportDatabaseForm::*step)(const QString &,
                                                                                                   const QString &))
{
    DbTransfer::Progress p = progress(packingLine);
    p.step = [this, step](int table, const std::function<bool()> &work) {
        return runStep(work, [&] {
            return (this->*step)(lang(DbArchive::captionLine(table)), DbArchive::tables().value(table));
        });
    };
    return p;
}

// On failure the Arc members keep the values of the file read before, so use them only after a
// true result.
bool TImportExportDatabaseForm::ReadArchiveHeader(const QString &fileName)
{
    DbArchive::Header h;
    if (!DbTransfer::readHeader(fileName, h))
        return false;
    ArcFormatTag = h.formatTag;
    ArcRecordCount = h.recordCount;
    ArcAdminToken = h.adminToken;
    ArcDBUID = h.dbUid;
    ArcDBVersion = h.dbVersion;
    return true;
}

// Needs WorkDB, which openWork sets. The details of a failure are in LastResult, and showing them
// is left to the caller.
bool TImportExportDatabaseForm::ExportArchive(const QString &fileName)
{
    if (!WorkDB)
        return false;
    LastResult = DbTransfer::exportArchive(*WorkDB, fileName, tableSteps(2394, &TImportExportDatabaseForm::PackTable));
    return LastResult.ok();
}

// Fills WorkDB from the archive once its header has been accepted. An empty adminToken turns the
// token check off, as for a new database; accept, where given, is asked in addition.
bool TImportExportDatabaseForm::ImportArchive(const QString &fileName, const QString &adminToken,
                                              const std::function<bool(const DbArchive::Header &)> &accept)
{
    if (!WorkDB)
        return false;
    LastResult = DbTransfer::importArchive(
        *WorkDB, fileName,
        [&](const DbArchive::Header &h) {
            // An archive without a token fails as well when one is demanded.
            if (!adminToken.isEmpty() && (h.adminToken.isEmpty() || h.adminToken != adminToken))
                return false;
            return !accept || accept(h);
        },
        tableSteps(2395, &TImportExportDatabaseForm::UnpackTable));
    return LastResult.ok();
}

// Copies from work to target. In mode 0 the chosen database is the source and the current one is
// overwritten; in mode 1 it is the other way round.
bool TImportExportDatabaseForm::RunCopy()
{
    auto *chooser = FormMain->chooserForm();
    chooser->LoadServerList(1);
    // Set before the chooser is shown, so that it knows the direction of the copy.
    chooser->ImportExportMode = Mode;
    if (MsgDlg::execDialog(chooser) != QDialog::Accepted)
        return false;
    PrivateConnection::Params chosen;
    chosen.host = chooser->SelHost;
    chosen.user = chooser->SelUser;
    chosen.password = chooser->SelPassword;
    chosen.database = chooser->SelDatabase;
    chosen.port = chooser->SelPort;
    const PrivateConnection::Params current = currentParams();
    PrivateConnection work, target;
    const PrivateConnection::Params &workParams = Mode == 0 ? chosen : current;
    const PrivateConnection::Params &targetParams = Mode == 0 ? current : chosen;
    // Both connections are opened before anything is copied, so a wrong login on either side
    // leaves both databases as they were.
    for (auto [c, p] : {std::pair{&work, &workParams}, std::pair{&target, &targetParams}})
        if (!c->open(*p)) {
            MsgDlg::show(lang(1544).replace(QStringLiteral("%1"), p->database), lang(2353), MsgDlg::Ok, MsgDlg::Error);
            return false;
        }
    const DbTransfer::Result r =
        DbTransfer::copyDatabase(work, target, tableSteps(2394, &TImportExportDatabaseForm::CopyTable));
    if (!r.ok())
        return reportFailure(r);
    // An exported copy starts as a synchronised one: the first synchronisation keeps what a pack removed since.
    if (Mode != 0 && !DbSync::recordCopy(work, target))
        FormMain->WriteTrace(QStringLiteral("Export: the record of the copy could not be written: ") + target.lastError());
    // A copy record that could not be written is only traced: the copy itself is complete and
    // counts as a success.
    return true;
}

// The run's connection to the current database as WorkDB; false, with the message, when it cannot be opened.
bool TImportExportDatabaseForm::openWork(PrivateConnection &work, const PrivateConnection::Params &p)
{
    if (!work.open(p)) {
        MsgDlg::show(lang(1544).replace(QStringLiteral("%1"), p.database), lang(2353), MsgDlg::Ok, MsgDlg::Error);
        return false;
    }
    // Only borrowed: the connection belongs to the caller, so WorkDB has to be cleared no later
    // than when that connection goes. Button1Click does this at the end of each run.
    WorkDB = &work;
    return true;
}

bool TImportExportDatabaseForm::RunExportArchive()
{
    // A title "Plans" gives "Plans_", then the date and the time of day in 24-hour form, then
    // ".dbz". It is only a proposal that the user can change in the dialog.
    const QString proposed = FormMain->DBTitle + u'_' +
                             QDateTime::currentDateTime().toString(QStringLiteral("yyyy_MM_dd__hh_mm_ss")) +
                             QStringLiteral(".dbz");
    const QString file = chooseFile(SaveDialog, proposed);
    if (file.isEmpty())
        return false;
    PrivateConnection work;
    if (!openWork(work, currentParams()))
        return false;
    // The message is reached only if the export failed, and its false then becomes the result of
    // the run.
    return ExportArchive(file) || reportFailure(LastResult, file);
}

// All checks and questions come before the connection is opened: file, header, version, login,
// password and the final warning. Leaving at any of them changes nothing in the database.
bool TImportExportDatabaseForm::RunImportArchive()
{
    const QString file = chooseFile(OpenDialog, QString());
    if (file.isEmpty())
        return false;
    if (!ReadArchiveHeader(file)) {
        MsgDlg::show(lang(1534), lang(2353), MsgDlg::Ok, MsgDlg::Error);
        return false;
    }
    // Versions compare as plain texts.
    if (ArcDBVersion.toUtf8() > FormMain->DBVersion.toUtf8()) {
        // Archives of an equal or lower version go on; only a greater one is refused.
        MsgDlg::show(lang(1535), lang(2353), MsgDlg::Ok, MsgDlg::Error);
        return false;
    }
    QString login, password;
    // An empty login ends the import as quietly as Cancel does, and so does an empty password
    // below.
    if (!MsgDlg::inputBox(lang(2354), lang(2355), login) || login.isEmpty())
        return false;
    if (!MsgDlg::passwordBox(lang(2354), lang(2356), password) || password.isEmpty())
        return false;
    if (MsgDlg::show(lang(1537), lang(2308), MsgDlg::Yes | MsgDlg::No, MsgDlg::Warning) != MsgDlg::Yes)
        return false;
    PrivateConnection work;
    if (!openWork(work, currentParams()))
        return false;
    // The token is the one-way digest of the administrator's login and password.
    return ImportArchive(file, Passwords::adminTokenDigest(login, password)) || reportFailure(LastResult, file);
}

// Supplies the two parts of createDatabase that go through this form: making the tables, and
// filling them from the archive that comes with the program. startingRows false leaves the new
// tables empty.
DbTransfer::CreateSteps TImportExportDatabaseForm::createSteps(bool startingRows)
{
    DbTransfer::CreateSteps steps;
    steps.tables = [this](const std::function<bool()> &work) {
        return runStep(work, [this] { return CreateTablesFromPackage(); });
    };
    // A temporary database of an archive synchronisation gets the archive's rows, not the starting ones.
    steps.import = [this, startingRows](PrivateConnection &db, const QString &archive) {
        if (!startingRows)
            return DbTransfer::Result();
        // ImportArchive writes to WorkDB, so that is pointed at the new database for this one call
        // and then put back. The empty token lets the archive in without a login. Its bool result
        // is not needed, because LastResult is returned.
        PrivateConnection *outer = WorkDB;
        WorkDB = &db;
        ImportArchive(archive, QString());
        WorkDB = outer;
        return LastResult;
    };
    return steps;
}

// Returns true with the new name in NewDBName. The current database is not switched here.
bool TImportExportDatabaseForm::RunCreateDatabase()
{
    QString typed;
    if (!MsgDlg::inputBox(lang(2384), lang(1538), typed) || typed.isEmpty())
        return false;
    if (!DbTransfer::isValidNewName(typed)) {
        MsgDlg::show(lang(1539), lang(2384), MsgDlg::Ok, MsgDlg::Error);
        return false;
    }
    PrivateConnection server;
    // Connects without naming a database, as the one wanted does not exist yet.
    if (!server.open(currentParams(false))) {
        MsgDlg::show(lang(1540), lang(2384), MsgDlg::Ok, MsgDlg::Error);
        return false;
    }
    const DbTransfer::CreateResult r = DbTransfer::createDatabase(server, typed, ProgramDir::path(), progress(2395),
                                                                  createSteps(true));
    switch (r.error) {
    case DbTransfer::CreateError::None: NewDBName = r.dbName; return true;
    case DbTransfer::CreateError::BadName: MsgDlg::show(lang(1539), lang(2384), MsgDlg::Ok, MsgDlg::Error); break;
    // A name already taken and an unreachable server give the user the same message.
    case DbTransfer::CreateError::Exists:
    case DbTransfer::CreateError::NoServer: MsgDlg::show(lang(1540), lang(2384), MsgDlg::Ok, MsgDlg::Error); break;
    case DbTransfer::CreateError::Package:
        FormMain->WriteTrace(QStringLiteral("New database from the package failed: ") + r.detail);
        MsgDlg::show(lang(1543).replace(QStringLiteral("%1"), r.detail), lang(2384), MsgDlg::Ok, MsgDlg::Error);
        break;
    case DbTransfer::CreateError::Import:
        // The import has a result of its own inside r; it is kept in LastResult as for other
        // failed transfers.
        LastResult = r.import;
        FormMain->WriteTrace(QStringLiteral("New database from the package failed: ") + r.import.describe());
        MsgDlg::show(lang(1543).replace(QStringLiteral("%1"), r.import.describe()), lang(2384), MsgDlg::Ok,
                     MsgDlg::Error);
        break;
    }
    return false;
}

// Synchronises the current database with an archive by way of a temporary database: check the
// header, create the database, import the file into it, synchronise the two, write the temporary
// database back over the file and drop it. Until the export starts, the archive file is only read,
// so an earlier failure leaves it unchanged.
bool TImportExportDatabaseForm::RunSynchronizeArchive()
{
    const QString file = chooseFile(OpenDialog, QString());
    if (file.isEmpty())
        return false;
    if (!ReadArchiveHeader(file)) {
        MsgDlg::show(lang(1534), lang(2353), MsgDlg::Ok, MsgDlg::Error);
        return false;
    }
    // Put back into a header so that one test serves twice: here, and again inside ImportArchive
    // when the file is opened for the import.
    DbArchive::Header h;
    h.adminToken = ArcAdminToken;
    h.dbUid = ArcDBUID;
    h.dbVersion = ArcDBVersion;
    // Only an archive of this very database: its UID, version and administrator token.
    if (FormMain->Session)
        LoginCore::settleAdminToken(*FormMain->Session, FormMain->DBAdminToken, true);
    auto same = [](const DbArchive::Header &a) {
        // Empty UIDs or tokens match nothing, so an archive and a database that both lack them are
        // not taken for the same one.
        return !a.dbUid.isEmpty() && a.dbUid == FormMain->DBUID && a.dbVersion == FormMain->DBVersion &&
               !a.adminToken.isEmpty() && a.adminToken == FormMain->DBAdminToken;
    };
    if (!same(h)) {
        MsgDlg::show(lang(1624), lang(2353), MsgDlg::Ok, MsgDlg::Error);
        return false;
    }

    RzGroupBox4->setTitle(lang(1620));
    refresh();
    // server creates and drops the temporary database. Both connections must be declared before
    // drop below, whose destructor still uses them: locals are destroyed in reverse order.
    PrivateConnection server, current;
    if (!server.open(currentParams(false)) || !current.open(currentParams())) {
        MsgDlg::show(lang(1544).replace(QStringLiteral("%1"), FormMain->DBName), lang(2353), MsgDlg::Ok, MsgDlg::Error);
        return false;
    }
    // A name of the current second; one taken (by another run in the same second) waits for the next second.
    DbTransfer::CreateResult created;
    // Only a taken name leads to another attempt, with ten at most; any other error ends the loop
    // and is reported below.
    for (int attempt = 0; attempt < 10; ++attempt) {
        const QString name = QStringLiteral("tmp") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
        created = DbTransfer::createDatabase(server, name, ProgramDir::path(), progress(2395), createSteps(false));
        if (created.error != DbTransfer::CreateError::Exists)
            break;
        const QTime started = QTime::currentTime();
        // Ends as soon as the clock shows another second: when started 700 ms into a second, after
        // about 300 ms. The limit of 1100 ms ends the wait even if the second has not changed by
        // then.
        while (QTime::currentTime().second() == started.second() && started.msecsTo(QTime::currentTime()) < 1100)
            QThread::msleep(20);
    }
    if (created.error != DbTransfer::CreateError::None) {
        FormMain->WriteTrace(QStringLiteral("Temporary database not made: ") + created.detail + created.import.describe());
        MsgDlg::show(lang(1632), lang(2353), MsgDlg::Ok, MsgDlg::Error);
        return false;
    }
    // drop reads this member when it runs, so it must keep the temporary name until the end of the
    // method.
    NewDBName = created.dbName;
    // The temporary database goes on every way out; one that stays is named to the user.
    struct Drop {
        TImportExportDatabaseForm *w;
        PrivateConnection &server, &current;
        bool done = false;
        ~Drop() { run(); }
        void run()
        {
            if (done)
                return;
            // Set before the attempt, so the database is dropped once at most, even when the
            // destructor follows a direct call or the attempt fails.
            done = true;
            w->RzGroupBox4->setTitle(lang(1623));
            w->refresh();
            QString error;
            if (!DbTransfer::dropDatabase(server, w->NewDBName, &current, &error)) {
                FormMain->WriteTrace(QStringLiteral("Temporary database not deleted: ") + w->NewDBName + QStringLiteral(": ") + error);
                MsgDlg::show(lang(1631).replace(QStringLiteral("%1"), w->NewDBName), lang(2353), MsgDlg::Ok,
                             MsgDlg::Error);
            }
        }
    } drop{this, server, current};

    PrivateConnection::Params tempParams = currentParams();
    tempParams.database = NewDBName;
    {
        // The inner block closes this connection before the synchronisation form opens its own to
        // the same database.
        PrivateConnection work;
        if (!openWork(work, tempParams))
            return false;
        RzGroupBox4->setTitle(lang(1621));
        refresh();
        // Replaces the done caption of the mode for this part only, because the finished callback
        // shows it after every transfer.
        DoneCaption = lang(2386);
        // Every member is checked as an import checks it; the header once more, as the file is read now.
        const bool imported = ImportArchive(file, QString(), same);
        // Cleared here and not left to Button1Click, because the connection ends with this block
        // while the method goes on.
        WorkDB = nullptr;
        if (!imported)
            return reportFailure(LastResult, file);
    }

    TSynchronizeDatabaseForm *sync = FormMain->synchronizeForm();
    // The order counts: SetMode may hide the window by changing its flags, so show comes after it,
    // and SlaveDBName must be set before Button1Click, which returns only when the run is over.
    sync->SetMode(1);
    sync->SlaveDBName = NewDBName;
    sync->show();
    sync->Button1Click();
    if (!sync->LastResult.ok())
        return false; // the synchronisation window told the user; the archive file stays as it was

    PrivateConnection work;
    // A new connection to the temporary database, which now holds what the synchronisation left in
    // it; that is what the archive file receives.
    if (!openWork(work, tempParams))
        return false;
    RzGroupBox4->setTitle(lang(1622));
    refresh();
    DoneCaption = lang(2387);
    const bool exported = ExportArchive(file);
    WorkDB = nullptr;
    // Closed by hand because work stays in scope while drop.run() deletes the database it is
    // connected to.
    work.close();
    if (!exported)
        return reportFailure(LastResult, file);
    // Run here and not left to the destructor, so that the final captions below are set after the
    // one for dropping; the destructor then finds done set and does nothing.
    drop.run();
    RzGroupBox4->setTitle(lang(2385));
    RzGroupBox5->setTitle(lang(2389));
    refresh();
    return true;
}
