// The project start command of the main window: the template chosen in its dialog, the project started by the
// core, the tasks module reopened on the new folders, and a summary of what was copied.
#include "Mainunit.h"
#include "RepairTrace.h"

#include "DiskSpace.h"
#include "MsgDlg.h"
#include "ProjectStart.h"
#include "SelectProjectForm.h"
#include "TimerPauseGuard.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

constexpr int kLangSummary = 2813;
constexpr int kLangFolders = 2814;
constexpr int kLangObjects = 2815;
constexpr int kLangTasks = 2816;
constexpr int kLangFailed = 2817;
constexpr int kLangDependents = 2820;

// Works on a copy because QString::replace edits in place; a text without %n% comes back
// unchanged.
QString counted(const QString &text, int n)
{
    QString t = text;
    return t.replace(QStringLiteral("%n%"), QString::number(n));
}

} // namespace

void TFormMain::initTemplateCommands()
{
    if (!FormSelectProject) {
        FormSelectProject = new TFormSelectProject(this);
        // Qt deletes the dialog with its owner window; clearing the global keeps later code from
        // reaching a dead object.
        connect(FormSelectProject, &QObject::destroyed, [] { FormSelectProject = nullptr; });
    }
    if (MenuTskProjectStart)
        connect(MenuTskProjectStart, &QAction::triggered, this, [this] { MenuTskProjectStartClick(); });
}

// The caption number 1945 is the one diskFull() in ProjectStart.cpp pairs with its text, so the
// two must change together.
void TFormMain::ShowProjectStartMessage(int text, int caption)
{
    QString shown = Lang(text);
    // The full-disk line names the place found full.
    if (caption == 1945) {
        DiskSpace::takeFull();
        shown.replace(QStringLiteral("%1"), DiskSpace::fullPlace());
    }
    MsgDlg::show(shown, Lang(caption), MsgDlg::Ok, MsgDlg::Warning);
}

void TFormMain::MenuTskProjectStartClick()
{
    CommitDurationCostEdit();
    TimerPauseGuard pause(*this);
    DbSession *db = LiveSession();
    if (!db || !FormSelectProject)
        return;
    if (!CheckRight(CurrentTFRights(), urCreate))
        return;
    ProjectStart::Request q;
    // With no combo or no chosen type projectType stays empty, and the run gives the new top
    // folder the type of the destination folder.
    if (auto *type = findChild<QComboBox *>(QStringLiteral("cbeTFType")); type && type->currentIndex() >= 0)
        q.projectType = type->itemData(type->currentIndex()).toString();
    q.destTfid = CurrentTFID;
    q.destTfpath = CurrentTFPath;
    if (q.destTfid.isEmpty())
        return;

    TFormSelectProject &d = *FormSelectProject;
    d.Reset();
    bool ok = false;
    const QList<ProjectStart::Template> templates = ProjectStart::listTemplates(*db, CurrentScope(), &ok);
    for (const ProjectStart::Template &t : templates)
        d.ListBox1->addItem(t.name);
    if (templates.isEmpty()) {
        MsgDlg::show(Lang(ProjectStart::kNoTemplates.text), Lang(ProjectStart::kNoTemplates.caption), MsgDlg::Ok);
        return;
    }
    d.ListBox1->setCurrentRow(0);
    if (!d.Execute())
        return;
    // The list was filled in the order of templates, so the row is also the index there; sorting
    // the list box would pick the wrong template.
    const int row = d.ListBox1->currentRow();
    if (row < 0 || row >= templates.size())
        return;
    q.templateTfid = templates[row].tfid;
    q.templateTfpath = templates[row].tfpath;
    q.name = d.Edit1->text();

    ProjectStart::Result r;
    {
        // The tables stay locked for the run alone, not while the module is opened again.
        ProjectStart::TRun run(*db, CurrentScope(), q, QDateTime::currentDateTime());
        // Begin() leaves its reason for a refusal in the result. The project data folder must be
        // in before the object subtrees that go into it.
        if (run.Begin() && CreateProjectFolder(run)) {
            // The answers are not needed: a failed object is counted in the result and keeps its
            // descendants out, and an abandoned run writes nothing more.
            for (int k = 0; k < run.templateObjects(); ++k)
                CopyTemplateSubtree(run, k);
            // Tasks come last because their folders must exist and their links to template objects
            // are turned to the object copies already written.
            if (CopyTemplateFolders(run))
                CopyTemplateTasks(run);
            // Also called after a failed step: an abandoned run returns at once with its refusal,
            // any other has its copies turned live and its record dropped.
            run.Finish();
        }
        // Copied because result() refers into the run, which ends with this block.
        r = run.result();
    }
    // The run numbers its ids from 1 and nextId is the first number not used: 3 folders and 5
    // tasks without a clash take 1 to 8 and leave 9.
    if (r.written)
        TskIDSeq = r.nextId;
    // This refusal names the text that did not fit. A name of 95 characters is shown as its first
    // 80 and "...", while the limit check gets it whole.
    if (!r.written && r.refusal.text == ProjectStart::kNameTooLong.text) {
        const QString start = r.longName.size() > 80 ? r.longName.left(80) + QStringLiteral("...") : r.longName;
        MsgDlg::show(ColumnLimit::refusal(Lang(r.refusal.text).replace(QLatin1String("%name%"), start),
                                          Lang(2094).replace(QLatin1String("%name%"), start), r.nameLimit,
                                          r.longName),
                     Lang(r.refusal.caption), MsgDlg::Ok, MsgDlg::Warning);
        return;
    }
    if (!r.written) {
        ShowProjectStartMessage(r.refusal.text, r.refusal.caption);
        return;
    }
    btnSelectTaskClick();
    QStringList summary{Lang(kLangSummary), counted(Lang(kLangFolders), r.folders),
                        counted(Lang(kLangObjects), r.objects), counted(Lang(kLangTasks), r.tasks)};
    if (r.failed > 0)
        summary << counted(Lang(kLangFailed), r.failed);
    if (r.dependentsFailed)
        summary << Lang(kLangDependents);
    // A written project can still carry a refusal: when a closing step failed, the record stays
    // and a later repair completes the run.
    if (r.refusal.shown())
        summary << Lang(r.refusal.text);
    MsgDlg::show(summary.join(u'\n'), Lang(ProjectStart::kNoTemplates.caption), MsgDlg::Ok,
                 r.complete ? MsgDlg::Information : MsgDlg::Warning);
}

bool TFormMain::CreateProjectFolder(ProjectStart::TRun &run) { return run.CreateProjectFolder(); }

bool TFormMain::CopyTemplateSubtree(ProjectStart::TRun &run, int k) { return run.CopyTemplateSubtree(k); }

bool TFormMain::CopyTemplateFolders(ProjectStart::TRun &run) { return run.CopyTemplateFolders(); }

bool TFormMain::CopyTemplateTasks(ProjectStart::TRun &run) { return run.CopyTemplateTasks(); }

// Completes or undoes a start that was cut short, as its record says. The answer is 1 after a
// repair, 0 without a record or a session, and -1 when the lock or a statement failed.
int TFormMain::RepairProjectStart()
{
    DbSession *db = LiveSession();
    if (!db)
        return 0;
    const int n = ProjectStart::repairInterrupted(*db);
    if (const QString t = RepairTrace::projectStart(n); !t.isEmpty())
        WriteTrace(t);
    return n;
}
