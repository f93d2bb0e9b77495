// The MS Project 2002 CSV and classifier text file imports of the main window: each file is read and checked
// whole before its folder is made, then written into the new folder and ended with a summary.
#include "Mainunit.h"

#include "BuiltinIds.h"
#include "ClassifierImport.h"
#include "DiskSpace.h"
#include "ImportFolder.h"
#include "MsgDlg.h"
#include "OutlookWords.h"
#include "ProjectImport.h"
#include "TimerPauseGuard.h"
#include "TreePaths.h"
#include "Win1251.h"

#include <QFileInfo>

namespace {

constexpr int kLangColumns = 1227;
constexpr int kLangFolderGone = 1851;
constexpr int kLangWrongFile = 1228;
constexpr int kLangColumnsMessage = 1229;
constexpr int kLangKnownColumns = 1230;
constexpr int kLangLinkCode = 1231;
constexpr int kLangRowsRead = 2901;
constexpr int kLangTasksWritten = 2902;
constexpr int kLangBadDates = 2904;
constexpr int kLangTwoDigitYears = 2095;
constexpr int kLangRowsFailed = 2907;
constexpr int kLangReadFailed = 2913;
constexpr int kLangUnclosedQuote = 2914;
constexpr int kLangBadOutlineNumber = 2924;
constexpr int kLangBadLevel = 2925;
constexpr int kLangRepeatedNumber = 2926;
constexpr int kLangBadPriority = 2927;
constexpr int kLangBadPredecessor = 2928;
constexpr int kLangNothingToImport = 2929;
constexpr int kLangNoOutlineNumber = 2930;
constexpr int kLangLinksWritten = 2931;
constexpr int kLangReferencesNotTaken = 2932;
constexpr int kLangLinksFailed = 2933;
constexpr int kLangNotAClassifier = 2934;
constexpr int kLangObjectsWritten = 2935;
constexpr int kLangRepeatedCodes = 2936;
constexpr int kLangBadCodes = 2937;
constexpr int kLangClassifierFilter = 2938;
constexpr int kLangTextsCut = 2703;
constexpr int kLangOutOfRange = 2704;
constexpr int kLangLeftForRepair = 2705;
constexpr int kLangNotWritten = 2706;

const QString kProjectFilter = QStringLiteral("MS Project 2002 (*.csv)");

QString counted(TFormMain &w, int line, int n)
{
    return OutlookWords::fill(w.Lang(line), {{QStringLiteral("%n%"), QString::number(n)}});
}

// The lines of the chosen file; false (and told) when it cannot be read.
bool readFile(TFormMain &w, const QString &file, QStringList &lines)
{
    if (Win1251::readLines(file, lines))
        return true;
    MsgDlg::show(OutlookWords::fill(w.Lang(kLangReadFailed), {{QStringLiteral("%file%"), file}}), w.Lang(kLangWrongFile),
                 MsgDlg::Ok, MsgDlg::Error);
    return false;
}

// How a recorded run ended when it did not end whole; a full disk is named.
void endNotes(TFormMain &w, bool notWritten, bool leftForRepair, QStringList &summary, bool folderGone = false)
{
    if (folderGone)
        summary << w.Lang(kLangFolderGone);
    if (notWritten)
        summary << w.Lang(kLangNotWritten);
    if (DiskSpace::takeFull())
        summary << w.Lang(DiskSpace::fullLine()).replace(QStringLiteral("%1"), DiskSpace::fullPlace());
    if (leftForRepair)
        summary << w.Lang(kLangLeftForRepair);
}

// Only tells; the caller has to return by itself afterwards.
void refuse(TFormMain &w, const QString &text) { MsgDlg::show(text, w.Lang(kLangWrongFile), MsgDlg::Ok, MsgDlg::Error); }

// Tells why a file was refused; nothing has been written then.
void refuseProject(TFormMain &w, const ProjectImport::Plan &p)
{
    using R = ProjectImport::Refusal;
    if (p.refusal == R::Columns) {
        MsgDlg::show(ProjectImport::columnMessage(w.Lang(kLangColumnsMessage), w.Lang(kLangKnownColumns), w.Lang(kLangColumns)),
                     w.Lang(kLangWrongFile), MsgDlg::Ok);
        return;
    }
    if (p.refusal == R::Empty) {
        refuse(w, w.Lang(kLangNothingToImport));
        return;
    }
    // Also the text for a refusal without a case below, so a new Refusal value needs its own case
    // or is told as an unclosed quote.
    int line = kLangUnclosedQuote;
    switch (p.refusal) {
    case R::OutlineNumber: line = kLangBadOutlineNumber; break;
    case R::Level: line = kLangBadLevel; break;
    case R::Duplicate: line = kLangRepeatedNumber; break;
    case R::Priority: line = kLangBadPriority; break;
    case R::Predecessor: line = kLangBadPredecessor; break;
    default: break;
    }
    refuse(w, OutlookWords::fill(w.Lang(line), {{QStringLiteral("%line%"), QString::number(p.refusalLine)},
                                                {QStringLiteral("%value%"), p.refusalValue}}));
}

} // namespace

// Imports an MS Project file in two stages: read turns the lines into a plan or a refusal without
// using the session, and write puts an accepted plan into the database. The folder is made between
// the two, so a refused file leaves none. Once PrepareImportFolder has returned true,
// ImportFolder::end must be reached.
void TFormMain::MenuImportDataMSProject2002Click()
{
    // This import takes object group 0 alone, besides the demand for an ordinary folder; otherwise
    // it ends without a message.
    if (TreePaths::folderKind(CurrentTFPath) != TreePaths::FolderKind::Ordinary || CurrentObjectGR != 0)
        return;
    if (!CheckRight(CurrentTFRights(), urCreate))
        return;
    TimerPauseGuard pause(*this);
    const QString file = ChooseExchangeFile(false, kProjectFilter, QString());
    if (file.isEmpty() || !CommandSession(true))
        return;
    QStringList lines;
    if (!readFile(*this, file, lines))
        return;
    const ProjectImport::Plan plan = ProjectImport::read(lines, Lang(kLangColumns), Lang(kLangLinkCode));
    // The plan replaces the lines; clearing them frees their memory before the write.
    lines.clear();
    if (plan.refusal != ProjectImport::Refusal::None) {
        refuseProject(*this, plan);
        return;
    }
    OutlookImport::Target to;
    if (!PrepareImportFolder(file, to))
        return;
    // Already 0 by the check at the top, as PrepareImportTarget copies CurrentObjectGR; set here
    // so that the tasks go to that group whatever the window holds by now.
    to.objgr = 0;
    const ProjectImport::Summary s = ProjectImport::write(*Session, plan, to, ImportOptions());
    // Ends the mark begun in PrepareImportTarget, whatever the outcome of write, before the list
    // is loaded again.
    ImportFolder::end(*Session);
    ShowImportedFolder();
    QStringList summary{QFileInfo(file).fileName(), counted(*this, kLangRowsRead, s.rowsRead),
                        counted(*this, kLangTasksWritten, s.written), counted(*this, kLangLinksWritten, s.links)};
    // noSubject counts the rows told here as lacking an outline number. Counts of 0 are left out,
    // while rows, tasks and links are always listed.
    const std::pair<int, int> counts[] = {{kLangNoOutlineNumber, s.noSubject}, {kLangBadDates, s.badDates},
                                          {kLangReferencesNotTaken, s.referencesNotTaken},
                                          {kLangOutOfRange, s.outOfRange}, {kLangTextsCut, s.textsCut},
                                          {kLangRowsFailed, s.failed}, {kLangLinksFailed, s.linksFailed},
                                          {kLangTwoDigitYears, s.twoDigitYears}};
    for (const auto &[line, n] : counts)
        if (n > 0)
            summary << counted(*this, line, n);
    // The notes follow the counts, so the way the run ended stands last.
    endNotes(*this, s.notWritten, s.leftForRepair, summary, s.folderGone);
    ShowExchangeSummary(summary);
}

// Follows the same two stages as the MS Project import, with differences: object groups 0 to 4 are
// taken, the file filter is a language line, and the target keeps the current object group.
void TFormMain::MenuImportDataClassificatorClick()
{
    if (CurrentObjectGR < 0 || CurrentObjectGR > 4 ||
        TreePaths::folderKind(CurrentTFPath) != TreePaths::FolderKind::Ordinary)
        return;
    if (!CheckRight(CurrentTFRights(), urCreate))
        return;
    TimerPauseGuard pause(*this);
    const QString file = ChooseExchangeFile(false, Lang(kLangClassifierFilter), QString());
    if (file.isEmpty() || !CommandSession(true))
        return;
    QStringList lines;
    if (!readFile(*this, file, lines))
        return;
    const ClassifierImport::Plan plan = ClassifierImport::read(lines);
    lines.clear();
    if (plan.refusal != ClassifierImport::Refusal::None) {
        // Two texts cover all refusals: a bad title says the file is no classifier, and anything
        // else says there is nothing to import.
        refuse(*this, Lang(plan.refusal == ClassifierImport::Refusal::Title ? kLangNotAClassifier : kLangNothingToImport));
        return;
    }
    OutlookImport::Target to;
    // The folder's name comes from the content of the file, so PrepareImportFolder, which would
    // use the file name, is passed over.
    if (!PrepareImportTarget(plan.name, to))
        return;
    const ClassifierImport::Summary s = ClassifierImport::write(*Session, plan, to, ImportOptions());
    ImportFolder::end(*Session);
    ShowImportedFolder();
    QStringList summary{QFileInfo(file).fileName(), counted(*this, kLangRowsRead, plan.linesRead),
                        counted(*this, kLangObjectsWritten, s.written)};
    // Repeated and bad codes were counted by read, cut texts and failed rows by write, so the plan
    // is still needed here.
    const std::pair<int, int> counts[] = {{kLangRepeatedCodes, plan.duplicates}, {kLangBadCodes, plan.badCodes},
                                          {kLangTextsCut, s.textsCut}, {kLangRowsFailed, s.failed}};
    for (const auto &[line, n] : counts)
        if (n > 0)
            summary << counted(*this, line, n);
    endNotes(*this, s.notWritten, s.leftForRepair, summary, s.folderGone);
    ShowExchangeSummary(summary);
}
