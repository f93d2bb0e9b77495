// The filter controls of the modal link picker: sub-folders, text search with its type, status, type, performer
// and work-period filters. Each handler changes one filter, its button's hint and pressed state, then reloads
// the list and selects the remembered object again.
#include "AddLinkObjectForm.h"

#include "BuiltinIds.h"
#include "DbSession.h"
#include "Mainunit.h"
#include "PickerFilters.h"
#include "PickerFolders.h"
#include "PickerSearch.h"
#include "SelectWPForm.h"
#include "TextSearch.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTreeWidget>

namespace {

// The form can exist without a main window, in which case each caption is empty. PickerFilters
// also receives this function as a parameter and looks up its caption lines through it.
QString lang(int n) { return FormMain ? FormMain->Lang(n) : QString(); }

constexpr int kStatusPrefix = 955, kStatusAll = 956, kTypePrefix = 953, kTypeAll = 954;
// Both Return and keypad Enter are turned into this one code, the only one cbSearchQueryKeyDown
// reacts to.
constexpr int kEnterKey = 13;
constexpr int kSearchWordsLine = 2086;

// Enter in the search edit starts the search and goes no further, so the dialog's default button stays put.
class SearchKeys : public QObject {
public:
    // The form is the QObject parent, so Qt deletes the filter together with the form and m_form
    // needs no ownership here.
    SearchKeys(TAddLinkObjectForm *form) : QObject(form), m_form(form) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_form->cbSearchQueryKeyDown(kEnterKey);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TAddLinkObjectForm *m_form;
};

} // namespace

void TAddLinkObjectForm::ConnectFilterControls()
{
    // A click on a checkable entry has flipped it already: the handler applies the menu's own rule instead.
    auto entries = [this](QMenu *menu, void (TAddLinkObjectForm::*handler)(QAction *)) {
        connect(menu, &QMenu::triggered, this, [this, handler](QAction *entry) {
            // Undoing the flip gives clickEntry the state from before the click: an unchecked
            // entry arrives here checked and is passed on unchecked.
            entry->setChecked(!entry->isChecked());
            (this->*handler)(entry);
        });
    };
    entries(PopupMenuStatusFilter, &TAddLinkObjectForm::StatusFilterItemClick);
    entries(PopupMenuTypeFilter, &TAddLinkObjectForm::TypeFilterItemClick);
    auto on = [this](QAction *a, void (TAddLinkObjectForm::*handler)()) {
        // QAction emits triggered for a user's click but not for setChecked, so the handlers can
        // set check marks without calling themselves again.
        connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    on(ToolButtonTskStatusFilter, &TAddLinkObjectForm::ToolButtonTskStatusFilterClick);
    on(ToolButtonTskTypeFilter, &TAddLinkObjectForm::ToolButtonTskTypeFilterClick);
    // The position in the array is the period kind: element k must be the handler that passes k to
    // ChoosePeriod, and TskWorkPeriod[k] must be the matching menu entry.
    void (TAddLinkObjectForm::*const periods[6])() = {
        &TAddLinkObjectForm::TskWorkPeriod0Click, &TAddLinkObjectForm::TskWorkPeriod1Click,
        &TAddLinkObjectForm::TskWorkPeriod2Click, &TAddLinkObjectForm::TskWorkPeriod3Click,
        &TAddLinkObjectForm::TskWorkPeriod4Click, &TAddLinkObjectForm::TskWorkPeriod5Click};
    for (int k = 0; k < 6; ++k)
        on(TskWorkPeriod[k], periods[k]);
    on(ToolButtonTskWorkPeriod, &TAddLinkObjectForm::ToolButtonTskWorkPeriodClick);
    on(ToolButtonTFViewSubfoldersFilter, &TAddLinkObjectForm::ToolButtonTFViewSubfoldersFilterClick);
    void (TAddLinkObjectForm::*const performers[3])() = {&TAddLinkObjectForm::PerformerSelect0Click,
                                                         &TAddLinkObjectForm::PerformerSelect1Click,
                                                         &TAddLinkObjectForm::PerformerSelect2Click};
    for (int k = 0; k < 3; ++k)
        on(PerformerSelect[k], performers[k]);
    on(ToolButtonTskPerformerFilterSelect, &TAddLinkObjectForm::ToolButtonTskPerformerFilterSelectClick);
    on(ToolButton63, &TAddLinkObjectForm::ToolButton63Click);
    on(tbTextSearchType, &TAddLinkObjectForm::tbTextSearchTypeClick);
    connect(cbSearchQuery, &QLineEdit::textChanged, this, [this] { cbSearchQueryChange(); });
    cbSearchQuery->installEventFilter(new SearchKeys(this));
}

// LoadObjectList replaces the rows with selection signals blocked, so the remembered SelTskID has
// to be looked up again afterwards. If the new filter hides that object, ReselectObject clears the
// choice.
void TAddLinkObjectForm::Reload()
{
    LoadObjectList();
    ReselectObject();
}

// Copies the menu's check marks and captions into plain lists, lets PickerFilters::clickEntry work
// out the new state, and writes the result back to the menu and its button. The returned marks are
// read by position, so there must be one for each action.
void TAddLinkObjectForm::MenuEntryClick(QMenu *menu, QAction *button, QAction *entry, int prefixLine, int allLine)
{
    const QList<QAction *> actions = menu->actions();
    std::vector<bool> checked;
    QStringList captions;
    // Position 0 also serves as the fallback: a null entry, or one that is not in this menu,
    // counts as a click on the first entry.
    int clicked = 0;
    for (QAction *a : actions) {
        if (a == entry)
            clicked = int(checked.size());
        checked.push_back(a->isChecked());
        captions << a->text();
    }
    // Data 0 marks the entry that stands for no filter; the entries loaded from the database are
    // numbered from 1.
    if (entry && entry->data().toInt() == 0)
        clicked = 0;
    const PickerFilters::TMenu m = PickerFilters::clickEntry(checked, clicked, captions, lang(prefixLine), lang(allLine));
    for (qsizetype k = 0; k < actions.size(); ++k)
        actions[k]->setChecked(m.checked[size_t(k)]);
    button->setToolTip(m.hint);
    button->setChecked(m.pressed);
    // The reload comes after the marks are written because BuildObjectListSQL reads the chosen ids
    // straight from the menu.
    Reload();
}

void TAddLinkObjectForm::StatusFilterItemClick(QAction *entry)
{
    MenuEntryClick(PopupMenuStatusFilter, ToolButtonTskStatusFilter, entry, kStatusPrefix, kStatusAll);
}

void TAddLinkObjectForm::TypeFilterItemClick(QAction *entry)
{
    MenuEntryClick(PopupMenuTypeFilter, ToolButtonTskTypeFilter, entry, kTypePrefix, kTypeAll);
}

void TAddLinkObjectForm::ToolButtonTskStatusFilterClick()
{
    // A click on the button itself acts as a click on the first entry and so drops the filter.
    // value(0) gives null for an empty menu, which MenuEntryClick accepts.
    StatusFilterItemClick(PopupMenuStatusFilter->actions().value(0));
}

void TAddLinkObjectForm::ToolButtonTskTypeFilterClick()
{
    TypeFilterItemClick(PopupMenuTypeFilter->actions().value(0));
}

// The kind must be 0 to 5, as it indexes the menu entries. WorkPeriodFilter is set before the
// reload because the list statement is built from it. The button is set at the end because a click
// on a checkable action has already flipped it.
void TAddLinkObjectForm::ChoosePeriod(int kind)
{
    TskWorkPeriod[kind]->setChecked(true);
    WorkPeriodFilter = kind;
    Reload();
    const PickerFilters::TButton b = PickerFilters::periodButton(kind, WorkPeriodBegin, WorkPeriodEnd, lang);
    ToolButtonTskWorkPeriod->setToolTip(b.hint);
    ToolButtonTskWorkPeriod->setChecked(b.pressed);
}

void TAddLinkObjectForm::TskWorkPeriod0Click()
{
    // The click has already moved the exclusive mark to entry 0, so a cancelled dialog must move
    // it back. With WorkPeriodFilter 3, entry 0 is checked on arrival and entry 3 is checked again
    // here; the clamp keeps the index inside the six entries.
    const auto keepMark = [this] {
        TskWorkPeriod[std::clamp(WorkPeriodFilter, 0, 5)]->setChecked(true);
        ToolButtonTskWorkPeriod->setChecked(WorkPeriodFilter != PickerFilters::kNoPeriod);
    };
    if (!FormMain || !SelectWPForm) {
        keepMark();
        return;
    }
    // The dialog answers into the main list's own custom period, which is put back on every path.
    struct Restore {
        TFormMain &w;
        TDateTime begin, end;
        // Runs on each way out after this point, so FormMain and SelectWPForm must both have been
        // checked for null before the object is created. On success it runs after ChoosePeriod(0)
        // has finished.
        ~Restore()
        {
            w.TskWorkPeriodBegin = begin;
            w.TskWorkPeriodEnd = end;
            SelectWPForm->RefuseReversedPeriod = false;
        }
    } restore{*FormMain, FormMain->TskWorkPeriodBegin, FormMain->TskWorkPeriodEnd};
    // The dialog starts from the picker's own dates, not from those of the main list.
    SelectWPForm->SetPeriod(WorkPeriodBegin, WorkPeriodEnd);
    SelectWPForm->RefuseReversedPeriod = true;
    if (!SelectWPForm->Execute()) {
        keepMark();
        return;
    }
    // The answer must be copied before the destructor puts the main list's dates back, and before
    // ChoosePeriod builds the statement and the hint from these two fields.
    WorkPeriodBegin = FormMain->TskWorkPeriodBegin;
    WorkPeriodEnd = FormMain->TskWorkPeriodEnd;
    ChoosePeriod(0);
}

void TAddLinkObjectForm::TskWorkPeriod1Click() { ChoosePeriod(1); }
void TAddLinkObjectForm::TskWorkPeriod2Click() { ChoosePeriod(2); }
void TAddLinkObjectForm::TskWorkPeriod3Click() { ChoosePeriod(3); }
void TAddLinkObjectForm::TskWorkPeriod4Click() { ChoosePeriod(4); }
void TAddLinkObjectForm::TskWorkPeriod5Click() { ChoosePeriod(5); }
void TAddLinkObjectForm::ToolButtonTskWorkPeriodClick() { TskWorkPeriod5Click(); }

void TAddLinkObjectForm::ToolButtonTFViewSubfoldersFilterClick()
{
    // Without a chosen folder the filter keeps its value, and the last line undoes the flip that
    // the click made on the button. With a folder, 1 becomes 0 and any other value becomes 1.
    if (!SelTFID.isEmpty()) {
        FoldersFilter = FoldersFilter == 1 ? 0 : 1;
        Reload();
    }
    ToolButtonTFViewSubfoldersFilter->setChecked(FoldersFilter == 1);
}

// The two flags are never both set: entry 0 clears both, entry 1 sets only the first and entry 2
// only the second. They are set before the reload, which copies them into the list filter.
void TAddLinkObjectForm::ChoosePerformer(int entry)
{
    PerformerSelect[entry]->setChecked(true);
    PerformerUserOnly = entry == 1;
    PerformerUserAndSubusers = entry == 2;
    Reload();
    const PickerFilters::TButton b = PickerFilters::performerButton(entry, lang);
    ToolButtonTskPerformerFilterSelect->setToolTip(b.hint);
    ToolButtonTskPerformerFilterSelect->setChecked(b.pressed);
}

void TAddLinkObjectForm::PerformerSelect0Click() { ChoosePerformer(0); }
void TAddLinkObjectForm::PerformerSelect1Click() { ChoosePerformer(1); }
void TAddLinkObjectForm::PerformerSelect2Click() { ChoosePerformer(2); }
void TAddLinkObjectForm::ToolButtonTskPerformerFilterSelectClick() { PerformerSelect0Click(); }

// Runs at each change of the text, but searches while typing only if the main window's setting is
// 1; otherwise the search waits for Enter or the search button.
void TAddLinkObjectForm::cbSearchQueryChange()
{
    if (FormMain && FormMain->DynamicQueryEnable == 1)
        RunTextSearch();
}

void TAddLinkObjectForm::cbSearchQueryKeyDown(int key)
{
    if (key == kEnterKey)
        RunTextSearch();
}

void TAddLinkObjectForm::ToolButton63Click() { RunTextSearch(); }

void TAddLinkObjectForm::tbTextSearchTypeClick()
{
    // The new type is stored in any case, but it goes through the text-change handler, so the list
    // is searched again at once only when searching while typing is on.
    SearchType = tbTextSearchType->isChecked() ? 1 : 0;
    if (!cbSearchQuery->text().isEmpty())
        cbSearchQueryChange();
}

// Shows the search results folder as the current one; the query itself runs later, when the tree's
// change handler loads the list. An empty text is stored but leaves the folder and list as they
// are.
void TAddLinkObjectForm::RunTextSearch()
{
    SearchQueryText = cbSearchQuery->text();
    if (SearchQueryText.isEmpty())
        return;
    ActiveSearchQueryText = SearchQueryText;
    // QTreeWidget reports nothing when the current item is set to itself, so a second search from
    // the results folder would not reload. Dropping the current item first makes the later
    // selection a real change; with no current item, the handler is called directly for the same
    // clearing.
    if (TreeViewTaskFolders->currentItem())
        TreeViewTaskFolders->setCurrentItem(nullptr);
    else
        TreeViewTaskFoldersChange(nullptr);
    // Set only after the step above, because the change handler clears SelTFID when it gets no
    // node.
    SelTFID = QLatin1String(BuiltinIds::kSearchResultsFolders[std::clamp(PObjGR, 0, 4)]);
    SelectFolderNode();
}

QString TAddLinkObjectForm::MakeTextSearchWhere(const QString &searchText, const QString &column)
{
    const bool maskStart = FormMain && FormMain->QuickSearchMaskStart;
    const bool maskEnd = FormMain && FormMain->QuickSearchMaskEnd;
    const TextSearch::TWhere w = TextSearch::makeWhere(searchText, column, maskStart, maskEnd);
    // Several faults overwrite each other and the last one stays. The text is also kept in
    // SearchFaultText, since ShowStatus rewrites the panel and shows the fault again while no
    // object is chosen.
    for (int line : w.faults) {
        SearchFaultText = lang(line);
        MainStatusBarPanel0->setText(SearchFaultText);
    }
    return w.condition;
}

QString TAddLinkObjectForm::MakeTskIDInList(const QString &table, const QString &condition)
{
    DbSession *db = FormMain ? FormMain->LiveSession() : nullptr;
    return db ? PickerSearch::idList(*db, table, PObjGR, condition) : QString();
}

// Gathers the picker's state for PickerSearch::condition and hands it two callbacks, one for the
// text condition on a column and one for the id list of a table. Without a live session the
// condition is empty.
QString TAddLinkObjectForm::SearchCondition()
{
    DbSession *db = FormMain ? FormMain->LiveSession() : nullptr;
    if (!db)
        return QString();
    PickerSearch::TInputs in;
    in.pobjgr = PObjGR;
    in.activeSearchText = ActiveSearchQueryText;
    in.searchText = SearchQueryText;
    in.searchType = SearchType;
    in.scope = FormMain->QuickSearchScope;
    // The user's folders as they are now, read at each search.
    PermittedPathsSQL = PickerFolders::permittedPathsNow(*db, PObjGR, FormMain->CurrentGRID, FormMain->CurrentUID);
    in.permittedPathsSQL = PermittedPathsSQL;
    in.grid = FormMain->CurrentGRID;
    in.uid = FormMain->CurrentUID;
    const PickerSearch::TResult r = PickerSearch::condition(
        *db, in, [this](const QString &column) { return MakeTextSearchWhere(SearchQueryText, column); },
        [this](const QString &table, const QString &condition) { return MakeTskIDInList(table, condition); });
    // The active text is whatever the search answers, not what was passed in, and it goes into the
    // next call as input.
    ActiveSearchQueryText = r.activeSearchText;
    // Handled after the condition is built, so this message replaces a fault that
    // MakeTextSearchWhere may have stored during the same search.
    if (!r.refusedWord.isEmpty()) {
        SearchFaultText = lang(kSearchWordsLine)
                              .replace(QLatin1String("%1"), r.refusedWord)
                              .replace(QLatin1String("%2"), QString::number(r.soughtCap));
        MainStatusBarPanel0->setText(SearchFaultText);
    }
    return r.condition;
}
