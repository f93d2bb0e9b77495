// The object card: selecting a list row makes it the current object, the card loads its row with the
// commands and the visible tab, and the editor frame that every card editor follows around its write.
#include "Mainunit.h"

#include "BuildHelpers.h"
#include "BuiltinIds.h"
#include "CardRow.h"
#include "ColumnLimit.h"
#include "DatePicker.h"
#include "DateText.h"
#include "DbSession.h"
#include "ItemData.h"
#include "LocaleProvider.h"
#include "MsgDlg.h"
#include "PageControl.h"
#include "ResourceCalendarForm.h"
#include "SqlText.h"
#include "TskListColumns.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include "TskListView.h"
#include "WindowHooks.h"

#include <limits>

using namespace TskListColumns;

namespace {

constexpr int kLangObjectGone = 1397;
constexpr int kLangWriteFailed = 1398;
constexpr int kLangCardCaption = 1399;
constexpr int kLangObjectGoneOrMoved = 1862;
constexpr int kLangTreeCaption = 1501;
// The text under this number carries a %1, which WriteTskRowOf replaces with the value the other
// user stored before it asks whose value stays.
constexpr int kLangOtherChange = 2050;
constexpr int kLangTextTooLong = 2787;

// Whether text fits whole into its column of task_tasks; otherwise the user is told how long it may be.
bool cardTextFits(TFormMain &m, const QString &column, const QString &text)
{
    // Without a session the column's limit cannot be looked up, so the text passes here. The write
    // that follows asks for its own session and stops if it gets none.
    if (!m.Session)
        return true;
    const ColumnLimit::Limit l = ColumnLimit::of(*m.Session, QStringLiteral("task_tasks"), column);
    if (ColumnLimit::fits(text, l))
        return true;
    m.WriteTrace(QStringLiteral("Card edit refused, the text is too long for ") + column);
    MsgDlg::show(ColumnLimit::refusal(m.Lang(kLangTextTooLong), m.Lang(2093), l, text), m.Lang(kLangCardCaption), MsgDlg::Ok,
                 MsgDlg::Warning);
    return false;
}

// A null command is passed over, so callers can list commands without testing each one.
void enable(QAction *a, bool on)
{
    if (a)
        a->setEnabled(on);
}
// A menu is switched through its menuAction, the entry that opens it, so the whole submenu goes
// grey in its parent and the state of its own entries is left alone.
void enable(QMenu *m, bool on)
{
    if (m)
        m->menuAction()->setEnabled(on);
}
// Enabled with the window colour, or disabled with the button face.
// A field the card computes is read-only with the desktop's read-only look; a list is disabled.
void setEditable(QWidget *w, bool on)
{
    if (auto *field = qobject_cast<QLineEdit *>(w)) {
        // A line edit stays enabled even when it may not be changed, so its text can still be
        // selected and copied. Read-only is what stops the typing.
        field->setEnabled(true);
        Build::setFieldReadOnly(field, !on);
    } else if (w) {
        w->setEnabled(on);
    }
}

// A number with two decimals in the system's decimal separator.
QString fixed2(double v)
{
    // QString::number writes a point whatever the locale, so the separator is put in afterwards.
    // With a comma as separator, 1234.5 becomes "1234.50" and then "1234,50".
    QString t = QString::number(v, 'f', 2);
    const QChar sep = LocaleProvider::decimalSeparator();
    if (sep != QLatin1Char('.'))
        t.replace(QLatin1Char('.'), sep);
    return t;
}

// A memo holds lines ending in LF; the rows hold CR LF as the typed text of the other programs does.
QString memoToStored(const QString &text)
{
    QString t = text;
    // Existing CR LF pairs are first reduced to LF, since the next step would otherwise turn them
    // into CR CR LF. A text of "a", CR LF, "b", LF, "c" comes out with CR LF at both breaks.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t;
}
QString storedToMemo(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t;
}

// A date whose year came from two digits, moved by whole centuries to within 50 years of today.
QDate nearCentury(QDate d)
{
    // With today in June 2025, 1 March 1926 lies more than 50 years back and becomes 1 March 2026,
    // while 1 March 1980 stays as it is. An invalid date skips the loop and is returned unchanged,
    // so the caller has to test for it.
    const QDate today = QDate::currentDate();
    while (d.isValid() && d < today.addYears(-50))
        d = d.addYears(100);
    return d;
}

void selectById(QComboBox *combo, const QString &id)
{
    if (!combo)
        return;
    const int i = combo->findData(id);
    if (i >= 0)
        combo->setCurrentIndex(i);
}

// Gives -1 both when no entry is chosen and when the chosen entry carries no image, so callers
// need no separate test for either case.
int itemImage(const QComboBox *combo)
{
    if (!combo || combo->currentIndex() < 0)
        return -1;
    const QVariant v = combo->itemData(combo->currentIndex(), ItemData::ImageIndexRole);
    return v.isValid() ? v.toInt() : -1;
}

// The text of a result or next-action cell: the entry's caption, ": " and the free text.
QString entryCell(const QComboBox *combo, const QString &text)
{
    // With the entry "Done" and the text "sent" the cell reads "Done: sent". Without a chosen
    // entry there is no caption to put in front, and the text stands alone.
    if (!combo || combo->currentIndex() < 0)
        return text;
    return combo->currentText() + QStringLiteral(": ") + text;
}

// The card's duration and cost fields: focus in and out and the Enter key go to their handlers.
class NumberFieldEvents : public QObject {
public:
    using Handler = void (TFormMain::*)();
    using KeyHandler = bool (TFormMain::*)(int);
    // The window is also the QObject parent, so it owns the filter and the stored m_w pointer
    // cannot outlive it. The handlers are member pointers, which lets one class serve the four
    // fields.
    NumberFieldEvents(TFormMain *w, Handler enter, Handler exit, KeyHandler key)
        : QObject(w), m_w(w), m_enter(enter), m_exit(exit), m_key(key)
    {
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::FocusIn: (m_w->*m_enter)(); break;
        case QEvent::FocusOut: (m_w->*m_exit)(); break;
        case QEvent::KeyPress: {
            // Return and the keypad's Enter are different key codes in Qt, so both are tested. The
            // key is swallowed when the handler returns true; otherwise it travels on to the
            // field, as the focus events do.
            const int key = static_cast<QKeyEvent *>(e)->key();
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (m_w->*m_key)(key))
                return true;
            break;
        }
        default: break;
        }
        return QObject::eventFilter(o, e);
    }

private:
    TFormMain *m_w;
    Handler m_enter, m_exit;
    KeyHandler m_key;
};

} // namespace

// Run once while the window is set up: it places the catalog combos and connects the editors to
// their handlers. A second run would connect the handlers twice, and one edit would then be
// written twice.
void TFormMain::initCardEditors()
{
    // The catalog combos take their cells on the properties page.
    if (auto *g = TabSheetTskProperties ? TabSheetTskProperties->findChild<QGridLayout *>(QStringLiteral("TskPropertiesGrid"))
                                        : nullptr) {
        if (cbeTskType)
            g->addWidget(cbeTskType, 1, 1);
        if (cbeTskPriority)
            g->addWidget(cbeTskPriority, 1, 2);
        if (cbeTskStatus)
            g->addWidget(cbeTskStatus, 1, 3);
        if (cbeTskResult)
            g->addWidget(cbeTskResult, 9, 2, 1, 2);
        if (cbeTskNextaction)
            g->addWidget(cbeTskNextaction, 12, 0);
        for (QComboBox *c : {cbeTskType, cbeTskPriority, cbeTskStatus, cbeTskResult, cbeTskNextaction})
            if (c) {
                // Moving a widget under another parent can hide it in Qt, so it is shown again
                // explicitly.
                c->setVisible(true);
                // The width is taken from eight characters and the icon instead of the longest
                // entry, so a long catalog name cannot stretch the grid.
                c->setMinimumContentsLength(8);
                c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            }
    }
    // The line editors take any length: the column's limit is checked on the write, never cut here.
    for (QLineEdit *e : {eTskName, eTskNextaction})
        if (e)
            e->setMaxLength(std::numeric_limits<int>::max());
    // textChanged is also sent when the program sets the text, so the handlers of these editors
    // test SelectingTsk first. Filling the card without that flag would write the loaded values
    // back as if the user had typed them.
    if (eTskName)
        connect(eTskName, &QLineEdit::textChanged, this, [this] { eTskNameChange(); });
    if (eTskComment)
        connect(eTskComment, &QPlainTextEdit::textChanged, this, [this] { eTskCommentChange(); });
    if (eTskResult)
        connect(eTskResult, &QPlainTextEdit::textChanged, this, [this] { eTskResultChange(); });
    if (eTskNextaction)
        connect(eTskNextaction, &QLineEdit::textChanged, this, [this] { eTskNextactionChange(); });
    // activated is sent for a choice by the user and not for setCurrentIndex, so filling the card
    // does not start these handlers. That is why the combo handlers here have no SelectingTsk
    // test.
    if (cbeTskType)
        connect(cbeTskType, &QComboBox::activated, this, [this] { cbeTskTypeSelect(); });
    if (cbeTskPriority)
        connect(cbeTskPriority, &QComboBox::activated, this, [this] { cbeTskPrioritySelect(); });
    if (cbeTskResult)
        connect(cbeTskResult, &QComboBox::activated, this, [this] { cbeTskResultSelect(); });
    if (cbeTskNextaction)
        connect(cbeTskNextaction, &QComboBox::activated, this, [this] { cbeTskNextactionSelect(); });
    // One row for each duration or cost field, with its four handlers, so the loop below wires
    // them alike. A field that does not exist is skipped.
    struct F {
        QLineEdit *field;
        void (TFormMain::*change)();
        void (TFormMain::*enter)();
        void (TFormMain::*exit)();
        bool (TFormMain::*key)(int);
    };
    for (const F &f : {F{ePDuration, &TFormMain::ePDurationChange, &TFormMain::ePDurationEnter,
                         &TFormMain::ePDurationExit, &TFormMain::ePDurationKeyDown},
                       F{eFDuration, &TFormMain::eFDurationChange, &TFormMain::eFDurationEnter,
                         &TFormMain::eFDurationExit, &TFormMain::eFDurationKeyDown},
                       F{ePCost, &TFormMain::ePCostChange, &TFormMain::ePCostEnter, &TFormMain::ePCostExit,
                         &TFormMain::ePCostKeyDown},
                       F{eFCost, &TFormMain::eFCostChange, &TFormMain::eFCostEnter, &TFormMain::eFCostExit,
                         &TFormMain::eFCostKeyDown}}) {
        if (!f.field)
            continue;
        // The member pointer is copied because f refers to a table that is gone once the loop
        // ends, while the lambda lives as long as the connection.
        const auto change = f.change;
        connect(f.field, &QLineEdit::textChanged, this, [this, change] { (this->*change)(); });
        WindowHooks::install(this, f.field, new NumberFieldEvents(this, f.enter, f.exit, f.key));
    }
}

// While a row is being left, TskLeavingItem takes precedence over the view's current item, so
// edits committed at that moment update the cells of the old row. An item that is not at the top
// level of the list gives null.
TTskListItem *TFormMain::SelectedTskItem() const
{
    if (!ListViewTasks)
        return nullptr;
    TTskListItem *item = TskLeavingItem ? TskLeavingItem : ListViewTasks->currentItem();
    return item && ListViewTasks->indexOfTopLevelItem(item) >= 0 ? item : nullptr;
}

// The call for the row being left has to come before the one for the new row. CurrentTskID still
// names the old object then, and the notes and numbers still pending are stored under it.
void TFormMain::ListViewTasksSelectItem(TTskListItem *item, bool selected)
{
    if (!selected) {
        // The pending edits belong to the row being left, still the selected one for them.
        TTskListItem *const was = TskLeavingItem;
        TskLeavingItem = item;
        RichEditTskNotesChange();
        CommitDurationCostEdit();
        // The former value is put back instead of null, so a call nested inside another leave does
        // not end the outer one.
        TskLeavingItem = was;
        return;
    }
    SelectingTsk = true;
    if (item) {
        CurrentTskID = ItemData::data(item);
        // Column 0 of the list is the caption and the tlc columns start after it, hence the 1 + in
        // front of each tlc index. The line reads like "Caption (Folder)".
        TskStatusText = item->text(0) + QStringLiteral(" (") + item->text(1 + tlcFolder) + QLatin1Char(')');
    } else {
        CurrentTskID.clear();
        TskStatusText = NoTskStatusText;
    }
    // One remembered id for each of the five object kinds 0 to 4. With no row selected the empty
    // id is remembered as well.
    if (CurrentObjectGR >= 0 && CurrentObjectGR <= 4)
        LastTskID[size_t(CurrentObjectGR)] = CurrentTskID;
    // CurrentTskID has to be set before this call, because the card reads its row by that id and
    // shows the empty card when the id is empty.
    LoadTskCard();
    SelectingTsk = false;
    if (RzStatusPane1) {
        RzStatusPane1->setText(TskStatusText);
        RzStatusPane1->setToolTip(TskStatusText);
    }
}

// Fills the whole card for CurrentTskID. The commands are first switched off and come back on only
// after the row has been read, so an object that is no longer found leaves them off. The order of
// the numbered steps matters: later ones read members and pickers that earlier ones have set.
void TFormMain::LoadTskCard()
{
    // The editors' change handlers stay quiet while the card is filled, whoever called.
    const bool wasSelecting = SelectingTsk;
    SelectingTsk = true;
    const int g = CurrentObjectGR;
    TTskListItem *selected = SelectedTskItem();
    // Without a selected row this is -1. The searches upward from the row then start at min(-1,
    // count) - 1 = -2 and end without looking at a row.
    const int row = selected ? ListViewTasks->indexOfTopLevelItem(selected) : -1;

    // 1: the commands off, adding in the folder as the folder allows.
    CurrentTskTypeID.clear();
    AddInLevelEnabled = false;
    enable(ToolButtonTskAddTaskTask, AddInFolderEnabled || AddInLevelEnabled);
    for (QAction *a : {ToolButtonTskAddTaskSubtask, ToolButtonCopyTask, ToolButtonTskDelTask, MenuTaskTimeIntervalSearch,
                       ToolButtonTskUpTask, ToolButtonTskDnTask, ToolButtonTskCut, ToolButtonTskCopy,
                       ToolButtonTskPasteTask, ToolButtonTskPasteTaskLevel, MenuBreakAndContinueTask,
                       MenuBreakAndStartTask, MenuShiftTask, MenuTaskNetCalc, MenuTaskDurationRecalc,
                       MenuChangeObjectType, MenuTskSelectForCard, MenuTskRenumber, ToolButtonTskUpLevelTask,
                       ToolButtonTskDnLevelTask})
        enable(a, false);
    for (QMenu *m : {MenuTskStatusChange, MenuTskStatusChangeWSO, MenuTskTypeChangeWSO, MenuTskLevelSort})
        enable(m, false);
    enable(MenuTaskNetCalcDateBegin, false);
    enable(MenuTaskNetCalcDateEnd, false);
    // Notes typed but not stored yet go under their own object before the editor may be filled again.
    StoreLoadedTskNotes();
    TskNotesLoaded = false;

    // The position in this array is the CardRow date index, used below for r.dates as well, so the
    // order must match those constants. The plan begin also has to stand before the plan end,
    // whose suggestion is taken from it.
    TDatePicker *pickers[CardRow::dcCount] = {dtpPDB, dtpPDE, dtpPTB, dtpPTE, dtpFDB, dtpFDE, dtpFTB, dtpFTE};
    if (CurrentTskID.isEmpty()) {
        // 2: the empty card.
        CurrentTskPath.clear();
        TskCardBase.reset();
        for (QLineEdit *e : {eTskName, eTskNextaction, ePDuration, eFDuration, ePCost, eFCost})
            if (e)
                e->clear();
        for (QPlainTextEdit *e : {eTskComment, eTskResult})
            if (e)
                e->clear();
        for (QComboBox *c : {cbeTskType, cbeTskPriority, cbeTskStatus, cbeTskResult, cbeTskNextaction})
            if (c)
                c->setCurrentIndex(-1);
        for (TDatePicker *p : pickers)
            if (p)
                p->setFormat(QStringLiteral("-"));
    } else {
        CardRow::TRow r;
        // The kind is checked before the read, so CardRow::read is not called with a kind outside
        // 0 to 4 or without a live session.
        const bool found = LiveSession() && g >= 0 && g <= 4 && CardRow::read(*Session, g, CurrentTskID, r);
        // A copy of the row as the user is shown it. WriteTskRow passes it along as the base of an
        // edit, which is how a change made meanwhile by another user is noticed. It is null when
        // the row was not read.
        TskCardBase = found ? std::make_shared<CardRow::TRow>(r) : nullptr;
        if (found) {
            // 5: members, name and comment.
            CurrentTskPath = r.path;
            CurrentTskTFID = r.tfid;
            CurrentTskTFPath = r.tfpath;
            CurrentTskHasChildren = r.hasChildren;
            CurrentTskExpanded = r.expanded;
            if (eTskName)
                eTskName->setText(r.name);
            if (eTskComment)
                eTskComment->setPlainText(storedToMemo(r.comment));
            // 6: dates and times.
            for (int c = 0; c < CardRow::dcCount; ++c) {
                TDatePicker *p = pickers[c];
                if (!p)
                    continue;
                const std::optional<QString> &v = r.dates[size_t(c)];
                const bool dateColumn = p->kind() == TDatePicker::Date;
                if (v) {
                    const CardRow::TDateTimeValue d = CardRow::parseStored(*v);
                    if (d.zero) {
                        p->setFormat(dateColumn ? QString() : QStringLiteral("HH:mm"));
                        // 30 December 1899 is day zero of OLE date values, and midnight is its
                        // time part. A stored zero is a value that is set, so it gets a real
                        // format instead of the "-" of an empty one.
                        p->setDateTime(QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
                    } else if (d.isDate) {
                        p->setFormat(QString());
                        p->setDate(QDate(d.year, d.month, d.day));
                    } else {
                        p->setFormat(QStringLiteral("HH:mm"));
                        p->setTime(QTime(d.hour, d.minute, d.second));
                    }
                    continue;
                }
                // A column without a value shows "-", yet a date picker still gets a date
                // underneath as a starting point: the plan begin follows the rows above, the plan
                // end takes the plan begin's day at midnight if that is set, and the others take
                // the current time.
                p->setFormat(QStringLiteral("-"));
                if (!dateColumn)
                    continue; // a time not set keeps the value it had
                if (c == CardRow::dcPDB)
                    p->setDateTime(DefaultTskPlanBegin(row).toDateTime());
                else if (c == CardRow::dcPDE)
                    p->setDateTime(dtpPDB && dtpPDB->isSet() ? QDateTime(dtpPDB->date(), QTime(0, 0))
                                                             : QDateTime::currentDateTime());
                else
                    p->setDateTime(QDateTime::currentDateTime());
            }
            // 7, 8: durations and costs.
            if (g != 0) {
                if (ePDuration)
                    ePDuration->setText(fixed2(r.pduration));
                if (eFDuration)
                    eFDuration->setText(fixed2(r.fduration));
            } else {
                // For kind 0 the field shows a text made by FormatDuration, so the plain numbers
                // and their units are kept in members beside it. The other kinds show the number
                // itself with two decimals.
                TskPDuration = r.pduration;
                TskFDuration = r.fduration;
                TskPDurUnitsMul = r.pdurUnitsMul;
                TskFDurUnitsMul = r.fdurUnitsMul;
                TskPDurUnitsID = r.pdurUnitsId;
                TskFDurUnitsID = r.fdurUnitsId;
                // A task with children shows its durations in the calendar's unit for parents; for
                // a task without children -1 is passed and no such unit is named.
                const int toUnit = r.hasChildren == 1 ? CalendarHolder().ParentEffortUnit : -1;
                if (ePDuration)
                    ePDuration->setText(FormatDuration(CurrentTskTFID, TskPDurUnitsID, TskPDuration, toUnit));
                if (eFDuration)
                    eFDuration->setText(FormatDuration(CurrentTskTFID, TskFDurUnitsID, TskFDuration, toUnit));
                if (ePDuration)
                    ePDuration->setBackgroundRole(r.hasChildren == 1 ? QPalette::Button : QPalette::Base);
            }
            if (ePCost)
                ePCost->setText(fixed2(r.pcost));
            if (eFCost)
                eFCost->setText(fixed2(r.fcost));
            // 9: the catalog combos.
            CurrentTskTypeID = r.typeId;
            selectById(cbeTskType, r.typeId);
            selectById(cbeTskPriority, r.priorityId);
            selectById(cbeTskStatus, r.statusId);
            selectById(cbeTskResult, r.resultId);
            // Kind 0 is left out here because its next actions depend on the type. Its entry is
            // selected in step 11, after LoadTskNextactionTypes has filled the combo for
            // CurrentTskTypeID.
            if (g != 0)
                selectById(cbeTskNextaction, r.nextActionId);
            if (eTskResult)
                eTskResult->setPlainText(storedToMemo(r.result));
            if (eTskNextaction)
                eTskNextaction->setText(r.nextAction);
            // 10: the commands by what the row is.
            AddInLevelEnabled = true;
            enable(ToolButtonTskAddTaskTask, true);
            for (QAction *a : {ToolButtonTskAddTaskSubtask, ToolButtonCopyTask, ToolButtonTskDelTask,
                               MenuTaskTimeIntervalSearch, ToolButtonTskUpTask, ToolButtonTskDnTask, ToolButtonTskCut,
                               ToolButtonTskCopy})
                enable(a, true);
            enable(ToolButtonTskPasteTask, TskClipMode > 0);
            enable(ToolButtonTskPasteTaskLevel, TskClipMode > 0);
            // Breaking a task off needs three things together: the object is of kind 0, it has no
            // children, and its status is the one for execution.
            const bool breakable = g == 0 && r.hasChildren != 1 && r.statusId == StatusExecutionID;
            enable(MenuBreakAndContinueTask, breakable);
            enable(MenuBreakAndStartTask, breakable);
            // Where costs are rolled up, the cost of an object with children is computed from them
            // and must not be typed. With roll-up on, a parent's cost fields are read-only and a
            // childless object's can be edited; with roll-up off both can be edited.
            const bool rolledUp = g >= 0 && g < int(RollUpEnabled.size()) && RollUpEnabled[size_t(g)];
            setEditable(ePCost, !rolledUp || r.hasChildren != 1);
            setEditable(eFCost, !rolledUp || r.hasChildren != 1);
            if (g == 0) {
                MakeTFWorkCalendarCurrent(CurrentTskTFID);
                setEditable(eFDuration, r.hasChildren != 1);
                setEditable(ePDuration, r.hasChildren != 1);
                setEditable(cbeTskResult, r.hasChildren != 1);
                // Has to follow the filling of the date pickers, since it asks them whether the
                // plan dates are set.
                UpdateTskPlanCommands();
                enable(MenuTaskDurationRecalc, true);
            }
            for (QMenu *m : {MenuTskStatusChange, MenuTskStatusChangeWSO, MenuTskTypeChangeWSO, MenuTskLevelSort})
                enable(m, true);
            for (QAction *a : {MenuChangeObjectType, MenuTskSelectForCard, MenuTskRenumber})
                enable(a, true);
            ApplyTypeTabLayout();
            // Works from CurrentTskPath and CurrentTskTFID, so it has to run after step 5 has set
            // them for this object.
            FindTskParentAndPrevSibling(row);
        }
        // 11: the next actions a task of its type may take.
        if (g == 0) {
            LoadTskNextactionTypes(false);
            if (found)
                selectById(cbeTskNextaction, r.nextActionId);
        }
    }

    // 12: the rights, then the visible tab.
    LoadTskPermission();
    if (PageControl1) {
        using Loader = void (TFormMain::*)();
        // The index is the page number of PageControl1, so a page added or moved there needs the
        // same change here; page 2, for example, runs LoadTskNotes. The first and the last entry
        // have no loader. Just the visible page is loaded, which saves the queries of the hidden
        // ones.
        static const Loader loaders[19] = {
            nullptr, &TFormMain::LoadTskPerformers, &TFormMain::LoadTskNotes, &TFormMain::LoadTskUsers,
            &TFormMain::LoadMainAttrList, &TFormMain::LoadAddressAttrList, &TFormMain::LoadChannelAttrList,
            &TFormMain::LoadExtraAttrList, &TFormMain::LoadTskContacts, &TFormMain::LoadTskResources,
            &TFormMain::LoadTskTasks, &TFormMain::LoadTskMail, &TFormMain::LoadTskTasksHistory,
            &TFormMain::LoadTskContactsHistory, &TFormMain::LoadTskResourcesHistory,
            &TFormMain::LoadTskPerformersHistory, &TFormMain::LoadTskMailsHistory, &TFormMain::LoadTskAlarms,
            nullptr};
        const int page = PageControl1->activePage();
        if (page >= 0 && page < 19 && loaders[page])
            (this->*loaders[page])();
    }

    // 13: the Gantt strip follows the row.
    GanttFollowCardRow(g == 0 ? row : -1);
    // The caller's value is restored, not false, because ListViewTasksSelectItem still relies on
    // the flag when this returns.
    SelectingTsk = wasSelecting;
}

// Suggests the day after the nearest plan end above the row. For row 5 the rows 4, 3 and so on are
// tried, and a plan end of 10 March gives 11 March. If no row above has a plan end, the current
// date and time are returned.
TDateTime TFormMain::DefaultTskPlanBegin(int row)
{
    if (ListViewTasks)
        for (int i = std::min(row, ListViewTasks->topLevelItemCount()) - 1; i >= 0; --i) {
            const QString text = TextBeforeComma(ListViewTasks->topLevelItem(i)->text(1 + tlcPDE)).trimmed();
            // A row whose plan end is not set shows "-": no date to follow.
            if (text.isEmpty() || text == QLatin1String("-"))
                continue;
            const QString format = LocaleProvider::shortDateFormat();
            // The cell is text in the system's short format, so it is parsed with that same
            // format. A text that does not parse counts as today, which makes the suggestion
            // tomorrow.
            QDate d = LocaleProvider::locale().toDate(text, format);
            if (!d.isValid())
                d = QDate::currentDate();
            else if (!format.contains(QLatin1String("yyy")))
                d = nearCentury(d); // a two-digit year is read in the 1900s
            return TDateTime::fromDate(d.addDays(1));
        }
    return TDateTime::fromDateTime(QDateTime::currentDateTime());
}

// Walks up the list from the row above and finds the parent and the nearest sibling from the paths
// alone. The walk ends at a row of another folder, because an object's relatives share its TFID.
void TFormMain::FindTskParentAndPrevSibling(int row)
{
    ParentTskRow = -1;
    PrevSiblingTskRow = -1;
    const qsizetype L = CurrentTskPath.size();
    // A level takes six characters of the path, so the parent's path is the own one without its
    // last six: a path of 12 characters has a parent of 6. A path shorter than 7 is at the top
    // level and has no parent.
    const QString parentPath = L >= 7 ? CurrentTskPath.left(L - 6) : QString();
    if (ListViewTasks)
        for (int i = std::min(row, ListViewTasks->topLevelItemCount()) - 1; i >= 0; --i) {
            TTskListItem *item = ListViewTasks->topLevelItem(i);
            if (item->text(1 + tlcTFID) != CurrentTskTFID)
                break;
            const QString path = item->text(1 + tlcPath);
            if (L < 7) {
                // At the top level a path of the same length is a sibling. Longer ones are
                // descendants of a sibling and are stepped over.
                if (path.size() == L) {
                    PrevSiblingTskRow = i;
                    break;
                }
                continue;
            }
            const QVariant mark = item->data(1 + tlcExpanded, ItemData::ImageIndexRole);
            // The parent is accepted only with an expanded mark above zero. Finding it ends the
            // search, since siblings stand below their parent in the list.
            if (mark.isValid() && mark.toInt() > 0 && path == parentPath) {
                ParentTskRow = i;
                break;
            }
            // Just the first match is kept, which is the sibling nearest above. The walk then goes
            // on, because the parent row may still lie further up.
            if (PrevSiblingTskRow < 0 && path.size() == L && path.startsWith(parentPath))
                PrevSiblingTskRow = i;
        }
    // Moving up a level needs a parent row to leave, and moving down needs a sibling above to go
    // under.
    enable(ToolButtonTskUpLevelTask, ParentTskRow >= 0);
    enable(ToolButtonTskDnLevelTask, PrevSiblingTskRow >= 0);
}

// Everything is switched off first, so a date that has been cleared takes its commands with it.
// The net calculation is offered when either plan date is set, its two variants each need their
// own date, and shifting needs the plan begin.
void TFormMain::UpdateTskPlanCommands()
{
    enable(MenuShiftTask, false);
    enable(MenuTaskNetCalc, false);
    enable(MenuTaskNetCalcDateBegin, false);
    enable(MenuTaskNetCalcDateEnd, false);
    if (dtpPDB && dtpPDB->isSet()) {
        enable(MenuShiftTask, true);
        enable(MenuTaskNetCalc, true);
        enable(MenuTaskNetCalcDateBegin, true);
    }
    if (dtpPDE && dtpPDE->isSet()) {
        enable(MenuTaskNetCalc, true);
        enable(MenuTaskNetCalcDateEnd, true);
    }
    RefreshTskAnalysis(SelectedTskItem());
}

// ---- the editor frame ----

QString TFormMain::TskEditStamp()
{
    // Local time as 14 digits: 9 March 2025, 14:05:07 gives 20250309140507, so comparing the texts
    // compares the times. The edit handlers take the stamp before the rights are checked, so it
    // marks the edit and not the closing of a message.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
}

void TFormMain::ReloadTskCard()
{
    const bool was = SelectingTsk;
    SelectingTsk = true;
    LoadTskCard();
    SelectingTsk = was;
}

// The rights are a set of bits and urEdit is tested within it. On a refusal the card is reloaded,
// because the editor already shows the typed text and has to go back to the stored one.
bool TFormMain::TskEditAllowed()
{
    // With no object shown the card has nothing to write to: no rights apply and nothing is said.
    if (CurrentTskID.isEmpty())
        return false;
    if (CurrentTskRights() & urEdit)
        return true;
    MsgDlg::show(Lang(163), Lang(164), MsgDlg::Ok);
    ReloadTskCard();
    return false;
}

// The value goes into the SQL assignment as it stands, so the caller must pass a finished literal;
// the text and combo handlers here use SqlText::quoted.
bool TFormMain::WriteTskField(const QString &column, const QString &value, const QString &stamp)
{
    return WriteTskRow(column + QLatin1Char('=') + value, stamp);
}

namespace {
// A card write or command refused because the user's edit right was removed meanwhile: told, and the card shows
// the rights as they are now.
void tellRightRemoved(TFormMain &w, const QString &trace)
{
    w.WriteTrace(trace);
    MsgDlg::show(w.Lang(163), w.Lang(164), MsgDlg::Ok);
    w.LoadTskPermission();
    w.ReloadTskCard();
}

// A write that failed: told as not saved while the server is gone, else as failed, and the card shows what is stored.
void tellNotWritten(TFormMain &w)
{
    // When TellChangeNotSaved returns true the user has been told, so there is no second message
    // and no reload here.
    if (!w.TellChangeNotSaved()) {
        MsgDlg::show(w.Lang(kLangWriteFailed), w.Lang(kLangCardCaption), MsgDlg::Ok, MsgDlg::Warning);
        w.ReloadTskCard();
    }
}
} // namespace

bool TFormMain::WriteTskRow(const QString &assignments, const QString &stamp)
{
    return WriteTskRow(assignments, stamp, nullptr);
}

bool TFormMain::WriteTskRow(const QString &assignments, const QString &stamp, const CardRow::TAlso *also)
{
    // The base counts only if it was read for the current object. Otherwise the write runs without
    // one, since comparing with another object's values would report changes nobody made.
    const bool checked = TskCardBase && TskCardBase->tskid == CurrentTskID;
    return WriteTskRowOf(CurrentTskID, assignments, stamp, checked ? TskCardBase.get() : nullptr, also);
}

// Writes one object's row and deals with each outcome, messages included, so on false the caller
// just has to leave. The loop runs again in one case, when the user insists on his own value after
// a conflict. base, if given, is updated to match what is stored.
bool TFormMain::WriteTskRowOf(const QString &tskid, const QString &assignments, const QString &stamp,
                              CardRow::TRow *base, const CardRow::TAlso *also)
{
    if (tskid.isEmpty() || CurrentObjectGR < 0 || CurrentObjectGR > 4)
        return false;
    // Each write that cannot reach the server says so.
    DbSession *db = CommandSession(true);
    if (!db)
        return false;
    const bool current = tskid == CurrentTskID;
    // Stands in for a null also, so writeChecked can take a reference.
    static const CardRow::TAlso nothing;
    for (;;) {
        const CardRow::TWriteResult r = CardRow::writeChecked(*db, CurrentScope(), CurrentObjectGR, tskid,
                                                              assignments, base, stamp, also ? *also : nothing);
        switch (r.outcome) {
        case CardRow::TWrite::Written: {
            // Where the object is now: the roll-ups after the write run there.
            if (current) {
                CurrentTskTFID = r.place.tfid;
                CurrentTskPath = r.place.path;
                CurrentTskTFPath = r.place.tfpath;
            }
            if (base) {
                // The written columns are read back, and the base takes them as the database holds
                // them, which may differ in form from what was sent. Without this the next edit
                // would meet the user's own last write and take it for another user's change.
                CardRow::TRow now;
                if (CardRow::readStored(*db, CurrentObjectGR, tskid, now))
                    for (const QString &c : CardRow::assignedColumns(assignments))
                        if (now.stored.contains(c))
                            base->stored.insert(c, now.stored.value(c));
                base->lastModified = stamp;
            }
            return true;
        }
        case CardRow::TWrite::Conflict: {
            WriteTrace(QStringLiteral("Card edit met another user's change of ") + r.column + QStringLiteral(": ") +
                       tskid);
            const QString other = r.otherValue ? ShownTskValue(r.column, *r.otherValue) : QStringLiteral("-");
            // Yes keeps the other user's value, and any other answer goes on with the own one. Say
            // the card showed A, another user stored B and this user types C: after No the base
            // holds B, the next round finds B in the row and writes C. Had it become D by then,
            // the question would come again.
            if (MsgDlg::show(Lang(kLangOtherChange).replace(QStringLiteral("%1"), other), Lang(kLangCardCaption),
                             MsgDlg::Yes | MsgDlg::No, MsgDlg::Question) == MsgDlg::Yes) {
                // The other's value stays: the card and the list show what is stored.
                RefreshTskListAndCard();
                return false;
            }
            // His own value after all: written over the value he was shown, unless it changes again meanwhile.
            base->stored.insert(r.column, r.otherValue);
            continue;
        }
        case CardRow::TWrite::Gone:
            // Another user deleted the object meanwhile: nothing is written, the list shows what is stored.
            WriteTrace(QStringLiteral("Card edit refused, the object is deleted: ") + tskid);
            MsgDlg::show(Lang(kLangObjectGone), Lang(kLangCardCaption), MsgDlg::Ok, MsgDlg::Warning);
            RefreshTskListAndCard();
            return false;
        case CardRow::TWrite::NoRight:
            tellRightRemoved(*this, QStringLiteral("Card edit refused, the edit right was removed: ") + tskid);
            return false;
        case CardRow::TWrite::Failed:
            // This leaves the switch and not the loop; the lines after it report the failure and
            // return.
            break;
        }
        tellNotWritten(*this);
        return false;
    }
}

QString TFormMain::ShownTskValue(const QString &column, const QString &stored) const
{
    // A catalog entry by its name in its combo, a date as the locale shows it, a text as it is.
    const std::pair<const char *, QComboBox *> combos[] = {
        {"tsktypeid", cbeTskType},     {"tskpriorityid", cbeTskPriority},     {"tskstatusid", cbeTskStatus},
        {"tskresultid", cbeTskResult}, {"tsknextactionid", cbeTskNextaction},
    };
    for (const auto &[name, combo] : combos)
        if (column == QLatin1String(name)) {
            // An id that has no entry in the combo is shown as it is stored, so the question about
            // the conflict still names a value.
            const int i = combo ? combo->findData(stored) : -1;
            return i >= 0 ? combo->itemText(i) : stored;
        }
    // A stored date has ten characters, which keeps other contents of such a column out of the
    // parsing. A zero date drops through and is shown as stored.
    if (column.startsWith(QLatin1String("tsk")) && (column.contains(QLatin1String("date"))) && stored.size() == 10) {
        const CardRow::TDateTimeValue d = CardRow::parseStored(stored);
        if (!d.zero)
            return DateToDisplayText(TDateTime::fromDate(QDate(d.year, d.month, d.day)));
    }
    // The first five characters are hours and minutes, so 14:30:00 is shown as 14:30.
    if (column.contains(QLatin1String("time")) && stored.size() >= 5)
        return stored.left(5);
    return stored;
}

// Runs a command's work on the object at the place where it is stored now. work receives that
// place and should use it in preference to the CurrentTsk members, which were read when the card
// was loaded. Without work only the checks are made and the place is fetched.
bool TFormMain::TskCommandOnObjectNow(const QString &tskid, const QStringList &extraTables,
                                      const std::function<bool(DbSession &, const CardRow::TPlace &)> &work,
                                      CardRow::TPlace *place)
{
    if (tskid.isEmpty() || CurrentObjectGR < 0 || CurrentObjectGR > 4)
        return false;
    DbSession *db = CommandSession(true);
    if (!db)
        return false;
    CardRow::TPlace at;
    const CardRow::TWrite r = CardRow::withPlace(
        *db, CurrentScope(), CurrentObjectGR, tskid, urEdit, extraTables,
        [&](const CardRow::TPlace &p) { return !work || work(*db, p); }, &at);
    switch (r) {
    case CardRow::TWrite::Written:
        // The members follow the object just when it is still the one on the card; a command for
        // another object must not change them.
        if (tskid == CurrentTskID) {
            CurrentTskTFID = at.tfid;
            CurrentTskPath = at.path;
            CurrentTskTFPath = at.tfpath;
        }
        if (place)
            *place = at;
        return true;
    default:
        TellTskCommandRefused(r, tskid);
        return false;
    }
}

void TFormMain::TellTskCommandRefused(CardRow::TWrite r, const QString &tskid)
{
    switch (r) {
    case CardRow::TWrite::Written:
        return;
    case CardRow::TWrite::Gone:
        WriteTrace(QStringLiteral("Command refused, the object is deleted or moved: ") + tskid);
        MsgDlg::show(Lang(kLangObjectGoneOrMoved), Lang(kLangTreeCaption), MsgDlg::Ok, MsgDlg::Warning);
        RefreshTskListAndCard();
        return;
    case CardRow::TWrite::NoRight:
        tellRightRemoved(*this, QStringLiteral("Command refused, the edit right was removed: ") + tskid);
        return;
    // Conflict is reported like a failure, as a command has no typed value to ask about.
    case CardRow::TWrite::Conflict:
    case CardRow::TWrite::Failed:
        break;
    }
    tellNotWritten(*this);
}

bool TFormMain::TskStillLive()
{
    if (CurrentTskID.isEmpty())
        return false;
    DbSession *db = CommandSession(true);
    if (!db)
        return false;
    const int live = CardRow::liveCount(*db, CurrentObjectGR, CurrentTskID);
    // Below zero means the count could not be read, which must not be taken for a deleted object.
    // Zero means it is gone, and just then is the list refreshed.
    if (live < 0) {
        if (!TellChangeNotSaved())
            MsgDlg::show(Lang(kLangWriteFailed), Lang(kLangCardCaption), MsgDlg::Ok, MsgDlg::Warning);
        return false;
    }
    if (live > 0)
        return true;
    WriteTrace(QStringLiteral("Card edit refused, the object is deleted: ") + CurrentTskID);
    MsgDlg::show(Lang(kLangObjectGone), Lang(kLangCardCaption), MsgDlg::Ok, MsgDlg::Warning);
    RefreshTskListAndCard();
    return false;
}

void TFormMain::RefreshTskListAndCard()
{
    // While an edit in the list is being committed, ListViewTasksEdited still holds the row's item
    // and reads it after the write. Rebuilding the list now would take that item away, so the
    // refresh is put off to the event loop and tries again until the flag is clear.
    if (TskListEditCommitting) {
        QTimer::singleShot(0, this, [this] { RefreshTskListAndCard(); });
        return;
    }
    LoadTskList();
    SelectCurrentTskItem(false);
}

void TFormMain::ShowTskStatusText(const QString &caption)
{
    TTskListItem *item = SelectedTskItem();
    TskStatusText = caption + QStringLiteral(" (") + (item ? item->text(1 + tlcFolder) : QString()) + QLatin1Char(')');
    if (RzStatusPane1) {
        RzStatusPane1->setText(TskStatusText);
        RzStatusPane1->setToolTip(TskStatusText);
    }
}

// ---- name, comment, result and next action ----

void TFormMain::eTskNameChange()
{
    // The frame the text editors share starts here: leave while the card is being filled, take the
    // stamp, check the right, check the length, write, then bring the list row into line. It runs
    // for each change of the text, not on leaving the field.
    if (SelectingTsk || !eTskName)
        return;
    const QString stamp = TskEditStamp();
    if (!TskEditAllowed() || CurrentTskID.isEmpty())
        return;
    const QString name = eTskName->text();
    if (!cardTextFits(*this, QStringLiteral("tskname"), name)) {
        // The text that does not fit is still in the editor, so the stored name is put back.
        ReloadTskCard();
        return;
    }
    if (!WriteTskField(QStringLiteral("tskname"), SqlText::quoted(name), stamp))
        return;
    // Built after the write on purpose: the write has just set CurrentTskPath to the object's
    // present place, and the caption depends on the path.
    const QString caption = CardRow::rowCaption(CurrentTskPath, name, ObjTreeAlignMethod, ObjTreeAlignCount);
    if (TTskListItem *item = SelectedTskItem())
        item->setText(0, caption);
    ShowTskStatusText(caption);
}

// Called when the name editor in a list row is closed. text is both input and output: it brings
// the typed name and takes back the caption the row is to show, so a refusal returns the old
// caption.
void TFormMain::ListViewTasksEdited(TTskListItem *item, QString &text)
{
    if (!item)
        return;
    const QString name = text;
    const QString id = ItemData::data(item);
    const bool current = !CurrentTskID.isEmpty() && id == CurrentTskID;
    // The right on another row is read with its write.
    if (current && !(CurrentTskRights() & urEdit)) {
        MsgDlg::show(Lang(163), Lang(164), MsgDlg::Ok);
        text = item->text(0);
        return;
    }
    if (!cardTextFits(*this, QStringLiteral("tskname"), name)) {
        text = item->text(0);
        return;
    }
    const QString caption = CardRow::rowCaption(item->text(1 + tlcPath), name, ObjTreeAlignMethod, ObjTreeAlignCount);
    // An editor left without a change (also one closed because its row goes away) writes nothing.
    if (caption == item->text(0)) {
        text = caption;
        return;
    }
    // The write may rebuild the list (the object is gone): not while the view is in its own change.
    const bool was = TskListEditCommitting;
    TskListEditCommitting = true;
    bool written = false;
    if (current) {
        if (eTskName)
            eTskName->setText(name);
        WriteTskField(QStringLiteral("tskname"), SqlText::quoted(name), TskEditStamp());
        written = true;
    } else if (!id.isEmpty()) {
        // The editor of a row that is no longer the current one: its own object takes the name, by its id under
        // the write's lock, checked against the name the row showed.
        CardRow::TRow shown;
        // A base with nothing but the name in it: the write is checked against the name the user
        // saw in the row, and changes others made to the remaining columns do not stand in its
        // way.
        shown.tskid = id;
        shown.stored.insert(QStringLiteral("tskname"), CardRow::captionName(item->text(0)));
        written = WriteTskRowOf(id, QStringLiteral("tskname=") + SqlText::quoted(name), TskEditStamp(), &shown, nullptr);
    }
    // From here a refresh put off during the write can run, once control is back in the event
    // loop.
    TskListEditCommitting = was;
    text = written ? caption : item->text(0);
    if (written)
        ShowTskStatusText(text);
}

void TFormMain::eTskCommentChange()
{
    if (SelectingTsk || !eTskComment)
        return;
    const QString stamp = TskEditStamp();
    if (!TskEditAllowed() || CurrentTskID.isEmpty())
        return;
    // Converted before the length check, because the stored form is the longer one: a line break
    // counts as two characters in the column and as one in the memo.
    const QString text = memoToStored(eTskComment->toPlainText());
    if (!cardTextFits(*this, QStringLiteral("tskcomment"), text)) {
        ReloadTskCard();
        return;
    }
    if (WriteTskField(QStringLiteral("tskcomment"), SqlText::quoted(text), stamp))
        SetTskListCell(SelectedTskItem(), tlcComment, text);
}

void TFormMain::cbeTskResultSelect()
{
    const QString stamp = TskEditStamp();
    if (!TskEditAllowed() || CurrentTskID.isEmpty() || !cbeTskResult || cbeTskResult->currentIndex() < 0)
        return;
    if (!WriteTskField(QStringLiteral("tskresultid"), SqlText::quoted(cbeTskResult->currentData().toString()), stamp))
        return;
    TTskListItem *item = SelectedTskItem();
    // The cell shows the entry and the free text together, so a change of either builds it again
    // from both. The text is taken from the editor in its stored form, as eTskResultChange does.
    SetTskListCell(item, tlcResult, entryCell(cbeTskResult, eTskResult ? memoToStored(eTskResult->toPlainText()) : QString()),
                   itemImage(cbeTskResult));
    if (CurrentObjectGR != 0)
        return;
    // The result of a task can change the planned duration rolled up to its parents. When that
    // returns true the whole list is read again, and item must not be used afterwards; otherwise
    // renewing the analysis of this row is enough.
    if (RollUpPDurationOf(CurrentTskID))
        RefreshTskListAndCard();
    else
        RefreshTskAnalysis(item);
}

void TFormMain::eTskResultChange()
{
    if (SelectingTsk || !eTskResult)
        return;
    const QString stamp = TskEditStamp();
    if (!TskEditAllowed() || CurrentTskID.isEmpty())
        return;
    const QString text = memoToStored(eTskResult->toPlainText());
    if (!cardTextFits(*this, QStringLiteral("tskresult"), text)) {
        ReloadTskCard();
        return;
    }
    // The list cell is changed only after a successful write, so the list does not show a text the
    // database refused.
    if (WriteTskField(QStringLiteral("tskresult"), SqlText::quoted(text), stamp))
        SetTskListCell(SelectedTskItem(), tlcResult, entryCell(cbeTskResult, text));
}

void TFormMain::cbeTskNextactionSelect()
{
    const QString stamp = TskEditStamp();
    // currentIndex is checked before currentData is read, so an empty combo does not write an
    // empty id.
    if (!TskEditAllowed() || CurrentTskID.isEmpty() || !cbeTskNextaction || cbeTskNextaction->currentIndex() < 0)
        return;
    if (WriteTskField(QStringLiteral("tsknextactionid"), SqlText::quoted(cbeTskNextaction->currentData().toString()),
                      stamp))
        SetTskListCell(SelectedTskItem(), tlcNextAction,
                       entryCell(cbeTskNextaction, eTskNextaction ? eTskNextaction->text() : QString()),
                       itemImage(cbeTskNextaction));
}

void TFormMain::eTskNextactionChange()
{
    if (SelectingTsk || !eTskNextaction)
        return;
    const QString stamp = TskEditStamp();
    if (!TskEditAllowed() || CurrentTskID.isEmpty())
        return;
    // The next action is a single-line field, so unlike the memos it needs no conversion of line
    // ends before the check and the write.
    const QString text = eTskNextaction->text();
    if (!cardTextFits(*this, QStringLiteral("tsknextaction"), text)) {
        ReloadTskCard();
        return;
    }
    if (WriteTskField(QStringLiteral("tsknextaction"), SqlText::quoted(text), stamp))
        SetTskListCell(SelectedTskItem(), tlcNextAction, entryCell(cbeTskNextaction, text));
}
