// The exchange commands of the main window: the MS Outlook 2002 tasks and calendar files written from the object
// list and read into new folders, and the cell parsers the imports and the attribute editors share.
#include "Mainunit.h"

#include "DiskSpace.h"
#include "FolderEdit.h"
#include "ImportFolder.h"
#include "ImportIds.h"
#include "ItemData.h"
#include "ImportParsers.h"
#include "LocaleProvider.h"
#include "MsgDlg.h"
#include "OutlookCsv.h"
#include "OutlookExport.h"
#include "OutlookImport.h"
#include "OutlookUpdate.h"
#include "OutlookWords.h"
#include "TimerPauseGuard.h"
#include "TraceLog.h"
#include "TreePaths.h"
#include "TskListView.h"
#include "Win1251.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTreeWidget>
#include <memory>

namespace {

// Numbers of lines in the language strings, read through Lang. Several of these texts hold marks
// such as %n% or %file% that are filled in before they are shown.
constexpr int kLangTasksHeader = 1242;
constexpr int kLangCalendarHeader = 1252;
constexpr int kLangTasksFileName = 1243;
constexpr int kLangCalendarFileName = 1253;
constexpr int kLangWrongFile = 1228;
// The summary of an exchange.
constexpr int kLangSummary = 2900;
constexpr int kLangRowsRead = 2901;
constexpr int kLangTasksWritten = 2902;
constexpr int kLangNoSubject = 2903;
constexpr int kLangBadDates = 2904;
constexpr int kLangTwoDigitYears = 2095;
constexpr int kLangUpdateDates = 2096;
constexpr int kLangBadTimes = 2905;
constexpr int kLangRemindersDropped = 2906;
constexpr int kLangRowsFailed = 2907;
constexpr int kLangAlarmsWritten = 2908;
constexpr int kLangStoppedAtLimit = 2909;
constexpr int kLangFolderGone = 1851;
constexpr int kLangLinesWritten = 2910;
constexpr int kLangUnencodable = 2911;
constexpr int kLangWriteFailed = 2912;
constexpr int kLangReadFailed = 2913;
constexpr int kLangUnclosedQuote = 2914;
constexpr int kLangNoFolder = 2915;
constexpr int kLangQueryFailed = 2916;
constexpr int kLangUpdateQuestion = 2917;
constexpr int kLangUpdateCaption = 1246;
constexpr int kLangUpdated = 2918;
constexpr int kLangUnchanged = 2919;
constexpr int kLangKeptByStatus = 2920;
constexpr int kLangDeclined = 2921;
constexpr int kLangDeletedSkipped = 2922;
constexpr int kLangCancelled = 2923;
constexpr int kLangTextsCut = 2715;
constexpr int kLangNoEditRight = 2716;
constexpr int kLangUpdateLocked = 2717;
constexpr int kLangUpdateFields = 2001;
constexpr int kLangUpdateDiffers = 2002;
constexpr int kLangKeptUnread = 2003;

const QString kTasksFilter = QStringLiteral("MS Outlook 2002 Tasks (*.csv)");
const QString kCalendarFilter = QStringLiteral("MS Outlook 2002 Calendar (*.csv)");

QStringList comboIds(const QComboBox *c)
{
    QStringList ids;
    if (c)
        for (int i = 0; i < c->count(); ++i)
            ids << c->itemData(i).toString();
    return ids;
}

} // namespace

double TFormMain::TextToNumber(const QString &text)
{
    return ImportParsers::textToNumber(text, LocaleProvider::decimalSeparator());
}

// A text that is no date gives the current date and time, not an invalid value, so a caller cannot
// tell the two apart.
QDateTime TFormMain::TextToDate(const QString &text)
{
    return ImportParsers::textToDate(text, QDateTime::currentDateTime());
}

int TFormMain::TextToPredecessorRow(const QString &text) { return ImportParsers::textToPredecessorRow(text, Lang(1231)); }

// One dialog for saving and one for opening, each made on first use. d is a reference to the
// member, so the new dialog is stored there and serves later calls; the window is its parent and
// deletes it.
QFileDialog *TFormMain::ExchangeFileDialog(bool save)
{
    QFileDialog *&d = save ? FilesSaveDialog : FilesOpenDialog;
    if (!d) {
        d = new QFileDialog(this);
        d->setObjectName(save ? QStringLiteral("FilesSaveDialog") : QStringLiteral("FilesOpenDialog"));
        d->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        d->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        d->setOption(QFileDialog::DontConfirmOverwrite, true);
    }
    return d;
}

// Empty when the dialog was not accepted or gave no file, which the callers take as a silent
// cancel. Filter and name are set at each call because the commands share the dialogs.
QString TFormMain::ChooseExchangeFile(bool save, const QString &filter, const QString &proposed)
{
    QFileDialog *d = ExchangeFileDialog(save);
    d->setNameFilter(filter);
    d->selectFile(proposed);
    if (MsgDlg::execDialog(d) != QDialog::Accepted || d->selectedFiles().isEmpty())
        return QString();
    return d->selectedFiles().first();
}

// Collects the ids that exports and imports work with: priorities in the order of their combo box,
// results as pairs of id and shown text. The combo boxes must be filled before, since a missing or
// empty one leaves its list empty.
OutlookWords::Catalogs TFormMain::ExchangeCatalogs() const
{
    OutlookWords::Catalogs c;
    c.priorityIds = comboIds(cbeTskPriority);
    if (cbeTskResult)
        for (int i = 0; i < cbeTskResult->count(); ++i)
            c.results.emplace_back(cbeTskResult->itemData(i).toString(), cbeTskResult->itemText(i));
    c.statusAutoBegin = StatusAutoBeginID;
    c.statusExecution = StatusExecutionID;
    c.statusDone = StatusDoneID;
    c.statusRemitted = StatusRemittedID;
    c.statusCancelled = StatusCancelledID;
    c.defaultResultId = DefaultTypeIDs[4];
    return c;
}

// Makes a subfolder of the current folder through the button's own handler and names it. Success
// is read from CurrentTFID: if it is empty or unchanged afterwards, the result is false. On
// success the new folder is the current one, which PrepareImportTarget relies on.
bool TFormMain::AddImportSubfolder(const QString &name)
{
    const QString before = CurrentTFID;
    if (before.isEmpty() || !TreePaths::canHoldSubfolder(CurrentTFPath))
        return false;
    ImportFolderPending = true;
    ToolButtonTFAddSubfolderClick();
    ImportFolderPending = false;
    if (CurrentTFID.isEmpty() || CurrentTFID == before)
        return false;
    if (QTreeWidgetItem *node = TreeViewTaskFolders ? TreeViewTaskFolders->currentItem() : nullptr) {
        {
            // setText would make the tree emit itemChanged; with its signals blocked the rename
            // goes through the one direct call below.
            const QSignalBlocker block(TreeViewTaskFolders);
            node->setText(0, name);
        }
        TreeViewTaskFoldersEdited(node, name);
    }
    return true;
}

void TFormMain::ShowExchangeSummary(const QStringList &lines)
{
    MsgDlg::show(lines.join(u'\n'), Lang(kLangSummary), MsgDlg::Ok, MsgDlg::Information);
}

namespace {

QString counted(TFormMain &w, int line, int n) { return OutlookWords::fill(w.Lang(line), {{QStringLiteral("%n%"), QString::number(n)}}); }

// Acts only while the import folder is still the current one, because the tree item removed below
// is the current item. The folder is deleted in the database first; if that does not end in
// Deleted, the tree is left as it is.
void dropImportFolder(TFormMain &w, const QString &tfid)
{
    // The folder was made for this import alone and holds nothing: it goes, and its parent is current again.
    if (tfid.isEmpty() || tfid != w.CurrentTFID ||
        FolderEdit::deleteFolder(*w.Session, w.CurrentScope(), tfid, 0, [](int) { return true; },
                                 QDateTime::currentDateTime()) != FolderEdit::DeleteOutcome::Deleted)
        return;
    QTreeWidgetItem *node = w.TreeViewTaskFolders ? w.TreeViewTaskFolders->currentItem() : nullptr;
    QTreeWidgetItem *parent = node ? node->parent() : nullptr;
    // The id check keeps another folder's item from being deleted when the tree and CurrentTFID
    // differ. The parent was taken before, since a deleted item cannot be asked for it.
    if (node && ItemData::data(node) == tfid)
        delete node;
    if (parent)
        w.TreeViewTaskFolders->setCurrentItem(parent);
    w.TreeViewTaskFoldersChange(w.TreeViewTaskFolders ? w.TreeViewTaskFolders->currentItem() : nullptr);
}

} // namespace

// Writes the rows of the query from BuildTskListSQL as an Outlook file. calendar chooses the
// proposed name, the filter, the header line and the function that builds the lines; all else is
// shared. The lines are complete before the file is written.
void TFormMain::ExportOutlookFile(bool calendar)
{
    TimerPauseGuard pause(*this);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy_MM_dd_HH_mm_ss"));
    QString folderName;
    if (auto *e = findChild<QLineEdit *>(QStringLiteral("eTFName")))
        folderName = e->text();
    const QString proposed =
        OutlookExport::proposedFileName(Lang(calendar ? kLangCalendarFileName : kLangTasksFileName), folderName, stamp);
    const QString file = ChooseExchangeFile(true, calendar ? kCalendarFilter : kTasksFilter, proposed);
    if (file.isEmpty() || CurrentTFID.isEmpty() || !CommandSession(false))
        return;
    const QString sql = BuildTskListSQL(QString(), false, false, QString());
    if (sql.isEmpty())
        return;
    OutlookExport::Options o;
    o.words = OutlookWords::Words::fromLines(LangStrings);
    o.catalogs = ExchangeCatalogs();
    o.pathAlign = ExportPathAlign;
    o.header = Lang(calendar ? kLangCalendarHeader : kLangTasksHeader);
    OutlookExport::Result r;
    // r is filled while the lines are built. A failed query does not stop the export: the lines
    // there are get written, and the summary says that the query failed.
    const QStringList lines = calendar ? OutlookExport::calendarLines(*Session, sql, o, r)
                                       : OutlookExport::taskLines(*Session, sql, o, r);
    // A file that cannot be written is reported with its path and gets no summary, as the counts
    // in r would describe lines that are not in the file.
    if (!Win1251::writeLines(file, lines)) {
        WriteTrace(QStringLiteral("Exchange file not written: ") + file);
        MsgDlg::show(OutlookWords::fill(Lang(kLangWriteFailed), {{QStringLiteral("%file%"), file}}), Lang(kLangSummary),
                     MsgDlg::Ok, MsgDlg::Error);
        return;
    }
    QStringList summary{QFileInfo(file).fileName(), counted(*this, kLangLinesWritten, r.rows)};
    if (r.queryFailed)
        summary << Lang(kLangQueryFailed);
    if (r.unencodable > 0)
        summary << counted(*this, kLangUnencodable, r.unencodable);
    ShowExchangeSummary(summary);
}

// Reads the file and checks it against the header expected for its kind. It tells the user about a
// refusal itself, so a caller only has to stop on false, and must not use table then.
bool TFormMain::ReadExchangeFile(const QString &file, const QString &header, OutlookCsv::Table &table)
{
    QStringList lines;
    if (!Win1251::readLines(file, lines)) {
        MsgDlg::show(OutlookWords::fill(Lang(kLangReadFailed), {{QStringLiteral("%file%"), file}}), Lang(kLangWrongFile),
                     MsgDlg::Ok, MsgDlg::Error);
        return false;
    }
    table = OutlookCsv::read(lines, header);
    if (table.error == OutlookCsv::ReadError::UnclosedQuote) {
        MsgDlg::show(OutlookWords::fill(Lang(kLangUnclosedQuote), {{QStringLiteral("%line%"), QString::number(table.errorLine)}}),
                     Lang(kLangWrongFile), MsgDlg::Ok, MsgDlg::Error);
        return false;
    }
    if (table.error != OutlookCsv::ReadError::None) {
        MsgDlg::show(OutlookCsv::refusalText(Lang(1229), Lang(1230), header), Lang(kLangWrongFile), MsgDlg::Ok);
        return false;
    }
    return true;
}

// The folder is named after the file without its last four characters: "tasks.csv" gives "tasks".
// chopped must not be asked for more than the name holds, hence the minimum for names shorter than
// four.
bool TFormMain::PrepareImportFolder(const QString &file, OutlookImport::Target &to)
{
    const QString base = QFileInfo(file).fileName();
    return PrepareImportTarget(base.chopped(qMin<qsizetype>(4, base.size())), to);
}

// Makes the new folder and fills to with it. After true the caller must call ImportFolder::end
// when its writing is over; after false this has been done here and the user has been told.
bool TFormMain::PrepareImportTarget(const QString &name, OutlookImport::Target &to)
{
    // The folder is marked before it is made, so that a run cut short before it wrote leaves no empty folder.
    const bool marked = ImportFolder::begin(*Session, CurrentObjectGR, CurrentTFID, QDateTime::currentDateTime());
    if (!marked || !AddImportSubfolder(name)) {
        ImportFolder::end(*Session);
        MsgDlg::show(Lang(kLangNoFolder), Lang(kLangWrongFile), MsgDlg::Ok, MsgDlg::Error);
        return false;
    }
    // The id is known only once the folder is made, so the mark set by begin gets it here.
    ImportFolder::name(*Session, CurrentTFID);
    // CurrentTFID is now the new folder, moved there by AddImportSubfolder, so these copies must
    // be taken after that call and not before.
    to.objgr = CurrentObjectGR;
    to.tfid = CurrentTFID;
    to.tfpath = CurrentTFPath;
    to.uid = CurrentUID;
    to.grid = CurrentGRID;
    to.defaults = DefaultTypeIDs;
    return true;
}

// Loads the list of the folder that is current, which is the parent when the import folder was
// dropped before.
void TFormMain::ShowImportedFolder()
{
    LoadTskList();
    CurrentTskID.clear();
    if (!SelectCurrentTskItem(false) && ListViewTasks && ListViewTasks->topLevelItemCount() > 0)
        ListViewTasks->setCurrentItem(ListViewTasks->topLevelItem(0));
}

// Rows read, tasks written and alarms are told even when 0, the counts in the table below only
// when above 0. more holds a caller's own lines and stands between the rows read and the tasks
// written. Call this after any dropImportFolder, since it loads whatever folder is current.
void TFormMain::FinishImport(const QString &file, const OutlookImport::Summary &s, QStringList more)
{
    ShowImportedFolder();
    QStringList summary{QFileInfo(file).fileName(), counted(*this, kLangRowsRead, s.rowsRead)};
    summary << more << counted(*this, kLangTasksWritten, s.written) << counted(*this, kLangAlarmsWritten, s.alarms);
    const std::pair<int, int> counts[] = {{kLangNoSubject, s.noSubject}, {kLangBadDates, s.badDates},
                                          {kLangBadTimes, s.badTimes}, {kLangRemindersDropped, s.remindersDropped},
                                          {kLangRowsFailed, s.failed}, {kLangTextsCut, s.textsCut},
                                          {kLangTwoDigitYears, s.twoDigitYears}};
    for (const auto &[line, n] : counts)
        if (n > 0)
            summary << counted(*this, line, n);
    // The line is filled with the limit kMaxRows, not with a count of this run.
    if (s.stoppedAtLimit)
        summary << counted(*this, kLangStoppedAtLimit, OutlookImport::kMaxRows);
    if (DiskSpace::takeFull())
        summary << Lang(DiskSpace::fullLine()).replace(QStringLiteral("%1"), DiskSpace::fullPlace());
    if (s.folderGone)
        summary << Lang(kLangFolderGone);
    ShowExchangeSummary(summary);
}

// Builds what a run needs besides its table and target. Call it once for each import: every call
// starts an empty set of taken ids.
OutlookImport::Options TFormMain::ImportOptions()
{
    OutlookImport::Options o;
    o.words = OutlookWords::Words::fromLines(LangStrings);
    o.catalogs = ExchangeCatalogs();
    o.decimalSeparator = LocaleProvider::decimalSeparator();
    // Ids made within one hundredth of a second repeat every 10000 rows: each import keeps its own apart (and
    // past the stored ones, under its lock).
    auto taken = std::make_shared<QSet<QString>>();
    // The set is held by a shared pointer, so copies of the options go on sharing one set. The
    // function also keeps this and must not outlive the window.
    o.makeId = [this, taken](int n) { return ImportIds::unique(MakeTskID(n), *taken); };
    return o;
}

// Imports a tasks or calendar file into a new subfolder. The steps go from cheap to lasting: the
// kind of folder and the create right are checked before the file dialog, and the file is read and
// checked before anything is made for it.
void TFormMain::ImportOutlookFile(bool calendar)
{
    if (TreePaths::folderKind(CurrentTFPath) != TreePaths::FolderKind::Ordinary)
        return;
    if (!CheckRight(CurrentTFRights(), urCreate))
        return;
    TimerPauseGuard pause(*this);
    const QString file = ChooseExchangeFile(false, calendar ? kCalendarFilter : kTasksFilter, QString());
    if (file.isEmpty() || !CommandSession(true))
        return;
    OutlookCsv::Table table;
    OutlookImport::Target to;
    // The order in this condition matters: a refused file stops it before PrepareImportFolder, so
    // it leaves no folder behind.
    if (!ReadExchangeFile(file, Lang(calendar ? kLangCalendarHeader : kLangTasksHeader), table) ||
        !PrepareImportFolder(file, to))
        return;
    const OutlookImport::Options o = ImportOptions();
    const OutlookImport::Summary s = calendar ? OutlookImport::importCalendar(*Session, table, to, o)
                                              : OutlookImport::importTasks(*Session, table, to, o);
    ImportFolder::end(*Session);
    // A file with a good header but no row that could be written ends here, and the summary then
    // appears over the parent folder's list.
    if (s.written == 0)
        dropImportFolder(*this, to.tfid);
    FinishImport(file, s, {});
}

QString TFormMain::ParseOutlookSubject(const QString &subject) { return OutlookUpdate::parseSubject(subject); }

// Updates tasks from an Outlook tasks file and asks about differences; a new subfolder is made
// first, as for an import. Both the create and the edit right are needed, since one run may do
// either.
void TFormMain::MenuSynhronizeMSOutlook2002Click()
{
    if (TreePaths::folderKind(CurrentTFPath) != TreePaths::FolderKind::Ordinary)
        return;
    if (!CheckRight(CurrentTFRights(), urCreate))
        return;
    if (!CheckRight(CurrentTFRights(), urEdit)) {
        TFCardLoading = true;
        LoadTFProperties();
        TFCardLoading = false;
        return;
    }
    TimerPauseGuard pause(*this);
    const QString file = ChooseExchangeFile(false, kTasksFilter, QString());
    if (file.isEmpty() || !CommandSession(true))
        return;
    OutlookCsv::Table table;
    OutlookImport::Target to;
    if (!ReadExchangeFile(file, Lang(kLangTasksHeader), table) || !PrepareImportFolder(file, to))
        return;
    // The names are separated by '|' and found by the number of the Field value, so their order in
    // the language line must follow the enum. A missing name comes out empty.
    const QStringList fieldNames = Lang(kLangUpdateFields).split(u'|');
    // update puts its questions through this function. The question names every field that
    // differs, and adds a line with both values for a planned begin or end.
    const auto ask = [this, fieldNames](const QString &rowName, const QString &taskName,
                                        const std::vector<OutlookUpdate::Field> &differs,
                                        const OutlookUpdate::Dates &dates) {
        QStringList names, compared;
        // A planned date that differs is shown with its whole year on both sides (a two-digit year was placed).
        const auto full = [](const QDate &d) { return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString(); };
        for (OutlookUpdate::Field f : differs) {
            names << fieldNames.value(int(f));
            if (f == OutlookUpdate::Field::PlanBegin || f == OutlookUpdate::Field::PlanEnd) {
                const bool begin = f == OutlookUpdate::Field::PlanBegin;
                compared << OutlookWords::fill(Lang(kLangUpdateDates),
                                               {{QStringLiteral("%field%"), fieldNames.value(int(f))},
                                                {QStringLiteral("%file%"), full(begin ? dates.rowBegin : dates.rowEnd)},
                                                {QStringLiteral("%task%"), full(begin ? dates.taskBegin : dates.taskEnd)}});
            }
        }
        QString question =
            OutlookWords::fill(Lang(kLangUpdateQuestion), {{QStringLiteral("%outlook%"), rowName},
                                                          {QStringLiteral("%task%"), taskName}}) +
            u'\n' + OutlookWords::fill(Lang(kLangUpdateDiffers), {{QStringLiteral("%fields%"), names.join(QStringLiteral(", "))}});
        for (const QString &line : std::as_const(compared))
            question += u'\n' + line;
        const int b = MsgDlg::show(question, Lang(kLangUpdateCaption),
                                   MsgDlg::Yes | MsgDlg::No | MsgDlg::YesToAll | MsgDlg::NoToAll | MsgDlg::Cancel,
                                   MsgDlg::Question);
        // Whatever is not one of the four other buttons counts as Cancel, such as a box closed
        // without a choice.
        switch (b) {
        case MsgDlg::Yes: return OutlookUpdate::Answer::Yes;
        case MsgDlg::YesToAll: return OutlookUpdate::Answer::YesToAll;
        case MsgDlg::NoToAll: return OutlookUpdate::Answer::NoToAll;
        case MsgDlg::No: return OutlookUpdate::Answer::No;
        default: return OutlookUpdate::Answer::Cancel;
        }
    };
    const OutlookUpdate::Summary s = OutlookUpdate::update(*Session, table, to, ImportOptions(), ask);
    ImportFolder::end(*Session);
    // Refused by a full disk, the run leaves no empty folder made for its new tasks.
    if (s.written == 0 && DiskSpace::fullSeen())
        dropImportFolder(*this, to.tfid);
    QStringList more;
    if (!s.locked)
        more << Lang(kLangUpdateLocked);
    more << counted(*this, kLangUpdated, s.updated);
    const std::pair<int, int> counts[] = {{kLangUnchanged, s.unchanged}, {kLangKeptByStatus, s.keptByStatus},
                                          {kLangDeclined, s.declined}, {kLangDeletedSkipped, s.deletedSkipped},
                                          {kLangNoEditRight, s.noEditRight}, {kLangKeptUnread, s.keptUnread}};
    for (const auto &[line, n] : counts)
        if (n > 0)
            more << counted(*this, line, n);
    if (s.cancelled)
        more << Lang(kLangCancelled);
    // The update's summary also serves as an import summary, so rows, new tasks and refused values
    // are told as after an import.
    FinishImport(file, s, more);
}

void TFormMain::MenuExportDataTaskMSOutlook2002Click() { ExportOutlookFile(false); }
void TFormMain::MenuExportDataTaskMSOutlook2002CalendarClick() { ExportOutlookFile(true); }
void TFormMain::MenuImportDataMSOutlook2002Click() { ImportOutlookFile(false); }
void TFormMain::MenuImportDataMSOutlook2002CalendarClick() { ImportOutlookFile(true); }

// Connects the menu actions to their handlers; an action that is null is skipped. Call it once, as
// a second call would connect each action again and run its command twice.
void TFormMain::initExchangeCommands()
{
    auto handle = [this](QAction *a, void (TFormMain::*fn)()) {
        if (a)
            connect(a, &QAction::triggered, this, [this, fn] { (this->*fn)(); });
    };
    handle(MenuExportDataTaskMSOutlook2002, &TFormMain::MenuExportDataTaskMSOutlook2002Click);
    handle(MenuExportDataTaskMSOutlook2002Calendar, &TFormMain::MenuExportDataTaskMSOutlook2002CalendarClick);
    handle(MenuImportDataMSOutlook2002, &TFormMain::MenuImportDataMSOutlook2002Click);
    handle(MenuImportDataMSOutlook2002Calendar, &TFormMain::MenuImportDataMSOutlook2002CalendarClick);
    handle(MenuSynhronizeMSOutlook2002, &TFormMain::MenuSynhronizeMSOutlook2002Click);
    handle(MenuImportDataMSProject2002, &TFormMain::MenuImportDataMSProject2002Click);
    handle(MenuImportDataClassificator, &TFormMain::MenuImportDataClassificatorClick);
}
