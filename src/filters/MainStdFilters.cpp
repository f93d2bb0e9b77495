// The main window's standard folder filters: the five groups' lists from their files, the tool-bar combo, the
// usability of the other list filters under the chosen one, the manage command; and the expression editor its
// callers share.
#include "Mainunit.h"

#include "BarItems.h"
#include "ControlState.h"
#include "MsgDlg.h"
#include "QueryBuilderForm.h"
#include "QueryEditTextForm.h"
#include "StandardFolderFiltersManageForm.h"
#include "StdFilterFile.h"
#include "TimerPauseGuard.h"

#include <QAction>
#include <QComboBox>

namespace {

constexpr int kLangAll = 2100;
constexpr int kLangBuiltinNames = 2105; // 2105 to 2114, the built-in filters in group order
constexpr int kLangNotWritten = 2115;

// Twelve characters, the same length that ApplyStandardFolderFilterMask cuts from the current
// folder path to compare with it.
const QString kOrdinaryRoot = QStringLiteral("00001.00002.");

// Null while the bar item is absent, so callers test the result before they use it.
QComboBox *filterCombo(const TFormMain &m)
{
    return m.dxBarComboFolderObjectsFilter ? m.dxBarComboFolderObjectsFilter->combo() : nullptr;
}

} // namespace

void TFormMain::initFilterCommands()
{
    if (QComboBox *combo = filterCombo(*this)) {
        combo->setEditable(false);
        // currentIndexChanged also fires when code changes the index, which is why the filling
        // below blocks the signals of the combo.
        connect(combo, &QComboBox::currentIndexChanged, this, [this] { dxBarComboFolderObjectsFilterChange(); });
    }
    if (dxBarButtonManageFolderFilters)
        connect(dxBarButtonManageFolderFilters, &QAction::triggered, this,
                [this] { dxBarButtonManageFolderFiltersClick(); });
}

void TFormMain::LoadStandardFolderFilters()
{
    for (int g = 0; g < int(StdFolderFilters.size()); ++g)
        StdFolderFilters[size_t(g)] = StdFilters::load(
            g, [this](int k) { return Lang(kLangBuiltinNames + k); }, [this](const QString &t) { WriteTrace(t); });
}

// Entry 0 is "all", and entry i stands for line i - 1 of the current group's list. A group number
// out of range leaves "all" as the single entry.
void TFormMain::FillStandardFolderFilterCombo()
{
    QComboBox *combo = filterCombo(*this);
    if (!combo)
        return;
    {
        // Clearing and the first addItem both change the current index. Unblocked, each would
        // reload the task list; the direct call at the end does it once.
        const QSignalBlocker block(combo);
        combo->clear();
        combo->addItem(Lang(kLangAll));
        if (CurrentObjectGR >= 0 && CurrentObjectGR < int(StdFolderFilters.size()))
            for (const QString &line : StdFolderFilters[size_t(CurrentObjectGR)]) {
                // A line without a bar still gets an entry, with an empty caption, so that the
                // later entries keep matching their lines.
                const int bar = line.indexOf(u'|');
                combo->addItem(bar < 0 ? QString() : line.left(bar));
            }
        combo->setCurrentIndex(0);
    }
    // The choice of "all" runs as a choice of the user does.
    dxBarComboFolderObjectsFilterChange();
}

void TFormMain::dxBarComboFolderObjectsFilterChange()
{
    // Cleared before any return, so "all" or an unusable index leaves no condition behind. The
    // mask and the locked field may keep old values, since they are read only beside a condition
    // that is not empty.
    StdFilterCondition.clear();
    QComboBox *combo = filterCombo(*this);
    const int index = combo ? combo->currentIndex() : -1;
    if (index < 0 || CurrentObjectGR < 0 || CurrentObjectGR >= int(StdFolderFilters.size()))
        return;
    const QStringList &lines = StdFolderFilters[size_t(CurrentObjectGR)];
    // Entry 3, for example, reads lines[2]. The checks cover a list that is shorter than the
    // combo.
    if (index > 0 && index < combo->count() && index - 1 < lines.size()) {
        const StdFilters::TFilter f = StdFilters::parse(lines[index - 1]);
        StdFilterLocked = f.locked;
        StdFilterMask = f.mask;
        StdFilterCondition = f.condition;
    }
    // The condition and the mask must be set by now: the enabling of the controls depends on them,
    // and the list is loaded after both.
    ApplyStandardFolderFilterMask(true);
    LoadTskList();
    SelectCurrentTskItem(false);
}

// With a condition in force the mask decides which controls are usable. Without one, enableAll =
// true switches them all on, and false leaves them as they are.
void TFormMain::ApplyStandardFolderFilterMask(bool enableAll)
{
    const QComboBox *combo = filterCombo(*this);
    if (CurrentTFPath.left(12) != kOrdinaryRoot || !combo || !dxBarComboFolderObjectsFilter->isEnabled() ||
        combo->currentIndex() < 0)
        return;
    const QList<QAction *> statusItems{MenuTskStatus0, MenuTskStatus1, MenuTskStatus2, MenuTskStatus3,
                                       MenuTskStatus4, MenuTskStatus5, MenuTskStatus6};
    auto set = [&](bool status, bool type, bool performer, bool workPeriod, bool search) {
        for (QAction *a : statusItems)
            ::enable(a, status);
        ::enable(ToolButtonTskTypeFilter, type);
        ::enable(ToolButtonTskPerformerFilterSelect, performer);
        ::enable(ToolButtonTskWorkPeriod, workPeriod);
        ::enable(static_cast<QAction *>(dxBarEditFolderQuickSearch), search);
        ::enable(dxBarButtonSearchSwichAllFolder, search);
    };
    if (combo->currentIndex() > 0 && !StdFilterCondition.isEmpty()) {
        // A nonzero locked field leaves every control in its present state.
        if (StdFilterLocked != 0)
            return;
        // The two search controls have no bit of their own: either the type bit or the work period
        // bit turns them on.
        const int m = StdFilterMask;
        set(m & StdFilters::kStatusBit, m & StdFilters::kTypeBit, m & StdFilters::kPerformerBit,
            m & StdFilters::kWorkPeriodBit, m & (StdFilters::kTypeBit | StdFilters::kWorkPeriodBit));
    } else if (enableAll) {
        set(true, true, true, true, true);
    }
}

void TFormMain::dxBarButtonManageFolderFiltersClick()
{
    // Kept in a local, so the dialog, the file path and the closing step for tasks all refer to
    // the same group.
    const int g = CurrentObjectGR;
    if (g < 0 || g >= int(StdFolderFilters.size()))
        return;
    if (!FormStandardFolderFiltersManage)
        FormStandardFolderFiltersManage = new TFormStandardFolderFiltersManage(this);
    const bool tasks = g == ogTasks;
    // Paired with the call with false at the end, which runs after OK, cancel and a failed write
    // alike. A return added in between would break the pair.
    if (tasks)
        LoadTskNextactionTypes(true);
    // The form is created once and reused, so its filters are loaded anew before each showing.
    FormStandardFolderFiltersManage->LoadFilters(g);
    bool accepted = false;
    {
        TimerPauseGuard pause(*this);
        accepted = MsgDlg::execDialog(FormStandardFolderFiltersManage) == QDialog::Accepted;
    }
    if (accepted) {
        const QString path = StdFilters::filePath(g);
        if (StdFilters::write(path, FormStandardFolderFiltersManage->Filters)) {
            // Reloads the lists of all groups, then fills the combo from them. This puts the
            // choice back to "all" and loads the task list again.
            LoadStandardFolderFilters();
            FillStandardFolderFilterCombo();
        } else {
            WriteTrace(QStringLiteral("Standard filters not written: ") + path);
            MsgDlg::show(Lang(kLangNotWritten).replace(QLatin1String("%s"), path), Lang(1361), MsgDlg::Ok,
                         MsgDlg::Error);
        }
    }
    if (tasks)
        LoadTskNextactionTypes(false);
}

// Creates both dialogs on first use, with the main window as owner. The builder comes first
// because the editor's constructor takes its pointer.
TQueryEditTextForm *TFormMain::QueryEditor()
{
    if (!QueryBuilderForm)
        QueryBuilderForm = new TQueryBuilderForm(this);
    if (!QueryEditTextForm)
        QueryEditTextForm = new TQueryEditTextForm(this, QueryBuilderForm);
    return QueryEditTextForm;
}

void TFormMain::QueryEditLoadQuery(int objgr, const QString &query)
{
    QueryEditor()->LoadQuery(objgr, query);
}

bool TFormMain::QueryEditExecute()
{
    return MsgDlg::execDialog(QueryEditor()) == QDialog::Accepted;
}

// Does not create the editor, so the text is empty if none was ever used. The editor changes this
// text as the user works, also before a cancel, so it counts only after QueryEditExecute has
// returned true.
QString TFormMain::QueryEditResultText() const
{
    return QueryEditTextForm ? QueryEditTextForm->QueryItems : QString();
}
