// The card's numeric fields outside the tasks module, and the type and priority changes of an object or a
// subtree.
#include "Mainunit.h"

#include "CardRow.h"
#include "DbSession.h"
#include "ItemData.h"
#include "LocaleProvider.h"
#include "MsgDlg.h"
#include "SqlText.h"
#include "Tmysqlqueryunit.h"
#include "TskListColumns.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>
#include "TskListView.h"

using namespace TskListColumns;
using SqlText::sql;

namespace {

// The next action every task gets with a new type.
const QString kTypeChangeNextAction = QStringLiteral("20020707233414110001");

QString fixed2(double v)
{
    QString t = QString::number(v, 'f', 2);
    const QChar sep = LocaleProvider::decimalSeparator();
    if (sep != QLatin1Char('.'))
        t.replace(QLatin1Char('.'), sep);
    return t;
}

// Resumes the main timer on every path.
struct TimerPause {
    TFormMain &w;
    explicit TimerPause(TFormMain &m) : w(m) { w.PauseTimerMain(); }
    ~TimerPause() { w.ResumeTimerMain(); }
};

// The values index the flags, columns and cells arrays in numberChange, so the order here and in
// those three arrays must change together.
enum class Field { PDuration, FDuration, PCost, FCost };

} // namespace

// ---- durations and costs: plain numbers outside the tasks module, changed flags for tasks ----

namespace {
// Shared handler of the four number fields. For a task it just raises the field's changed flag;
// for other objects it parses the text, writes the column, updates the list row and then rolls
// costs up, each step depending on the one before.
void numberChange(TFormMain &w, QLineEdit *field, Field kind)
{
    // While SelectingTsk is set a changed text does not count as an edit, so nothing is flagged or
    // written.
    if (w.SelectingTsk || !field)
        return;
    const QString stamp = TFormMain::TskEditStamp();
    if (!w.TskEditAllowed() || w.CurrentTskID.isEmpty() || !w.SelectedTskItem())
        return;
    if (w.CurrentObjectGR == 0) {
        // Indexed by kind: Field::PCost is 2 and raises PCostChanged.
        bool *flags[] = {&w.PDurationChanged, &w.FDurationChanged, &w.PCostChanged, &w.FCostChanged};
        *flags[int(kind)] = true;
        return;
    }
    // The system's decimal separator, no group separators; a text that is no number writes nothing.
    QLocale locale = LocaleProvider::locale();
    // With this option "1,234.5" fails under an English locale instead of being read as 1234.5.
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const QString text = field->text();
    const double x = locale.toDouble(text.trimmed(), &ok);
    if (!ok) {
        // The failure goes to the trace without a dialog, and the field keeps the text as typed.
        w.WriteTrace(QStringLiteral("Exception: '") + text + QStringLiteral("' is not a valid floating point value"));
        return;
    }
    static const char *const columns[] = {"tskpduration", "tskfduration", "tskpcost", "tskfcost"};
    static const int cells[] = {tlcPDuration, tlcFDuration, tlcPCost, tlcFCost};
    if (!w.WriteTskField(QLatin1String(columns[int(kind)]), SqlText::number(x), stamp))
        return;
    // The row shows two decimals whatever was typed: 3.14159 appears as 3.14.
    w.SetTskListCell(w.SelectedTskItem(), cells[int(kind)], fixed2(x));
    // Durations have no roll-up here, so changed stays false for them and the list is not rebuilt.
    bool changed = false;
    if (kind == Field::PCost)
        changed = w.RollUpPCostOf(w.CurrentTskID);
    else if (kind == Field::FCost)
        changed = w.RollUpFCostOf(w.CurrentTskID);
    if (changed)
        w.RefreshTskListAndCard();
}
} // namespace

void TFormMain::ePDurationChange() { numberChange(*this, ePDuration, Field::PDuration); }
void TFormMain::eFDurationChange() { numberChange(*this, eFDuration, Field::FDuration); }
void TFormMain::ePCostChange() { numberChange(*this, ePCost, Field::PCost); }
void TFormMain::eFCostChange() { numberChange(*this, eFCost, Field::FCost); }

// ---- type and priority ----

QString TFormMain::QueryBarList(int n, const QString &statement)
{
    if (!LiveSession())
        return QString();
    TMySQLQuery q(Session->DBConnection);
    q.SQL << statement;
    // A failed query gives the same empty string as a query without rows; a caller cannot tell
    // them apart.
    if (!Session->OpenQuery(q) || !q.Result)
        return QString();
    QString out;
    // A bar follows each field and nothing marks the end of a row: with n = 2, rows (a, b) and (c,
    // NULL) give "a|b|c||". The bar after a NULL keeps later fields in position, so callers must
    // count by n.
    for (const auto &row : q.Result->rows)
        for (int c = 0; c < n && c < int(row.size()); ++c)
            out += (row[size_t(c)].null ? QString() : QString::fromUtf8(row[size_t(c)].value)) + QLatin1Char('|');
    return out;
}

// Runs when the combo already shows the new type. It confirms, stores, removes the old type's
// attributes, updates row and combos, and adds the new type's attributes last. If the user
// declines or the write fails, the combo goes back to the old type.
void TFormMain::cbeTskTypeSelect()
{
    const QString stamp = TskEditStamp();
    if (!TskEditAllowed() || CurrentTskID.isEmpty() || !cbeTskType || cbeTskType->currentIndex() < 0)
        return;
    const int g = CurrentObjectGR;
    if (!TskStillLive())
        return;
    // A copy, needed for the rollback and for DeleteTypeAttrs; CurrentTskTypeID itself is
    // overwritten further down.
    const QString oldType = CurrentTskTypeID;
    auto showOldType = [this, &oldType] {
        const int old = cbeTskType->findData(oldType);
        if (old >= 0)
            cbeTskType->setCurrentIndex(old);
    };
    // The old type's attributes go only once the new type is stored.
    const bool dropOldAttrs = HasTypeAttrs(g, CurrentTskID, oldType);
    if (dropOldAttrs &&
        MsgDlg::show(Lang(1294), Lang(1293), MsgDlg::Yes | MsgDlg::No, MsgDlg::Question) != MsgDlg::Yes) {
        showOldType();
        return;
    }
    const QString type = cbeTskType->currentData().toString();
    QString set = sql(u"tsktypeid=%1", {type});
    // The built-in next action only where the catalog holds it live; otherwise the task keeps its own.
    bool newNextAction = false;
    if (g == 0 && LiveSession())
        newNextAction = CardRow::catalogEntryLive(*Session, 0, 6, kTypeChangeNextAction);
    if (newNextAction)
        set += sql(u", tsknextactionid=%1", {kTypeChangeNextAction});
    // Read before LoadTskNextactionTypes runs, so that the task's own choice can be selected again
    // afterwards.
    const QString keptNextAction =
        cbeTskNextaction && cbeTskNextaction->currentIndex() >= 0 ? cbeTskNextaction->currentData().toString() : QString();
    // Type and next action travel in one SET text, so they are handed to the write together.
    if (!WriteTskRow(set, stamp)) {
        showOldType();
        return;
    }
    if (dropOldAttrs)
        DeleteTypeAttrs(g, CurrentTskID, oldType);
    TTskListItem *item = SelectedTskItem();
    if (item) {
        const QVariant icon = cbeTskType->itemData(cbeTskType->currentIndex(), ItemData::ImageIndexRole);
        if (icon.isValid())
            item->setData(0, ItemData::ImageIndexRole, icon.toInt());
    }
    CurrentTskTypeID = type;
    if (g == 0) {
        LoadTskNextactionTypes(false);
        if (cbeTskNextaction) {
            const int i = cbeTskNextaction->findData(newNextAction ? kTypeChangeNextAction : keptNextAction);
            if (i >= 0)
                cbeTskNextaction->setCurrentIndex(i);
            // The row shows the next action now stored.
            if (newNextAction && i >= 0)
                SetTskListCell(item, tlcNextAction,
                               cbeTskNextaction->itemText(i) + QStringLiteral(": ") +
                                   (eTskNextaction ? eTskNextaction->text() : QString()),
                               cbeTskNextaction->itemData(i, ItemData::ImageIndexRole).toInt());
        }
    }
    AddTypeMainAttrs(false, g, CurrentTskID, type);
    AddTypeExtraAttrs(false, g, CurrentTskID, type);
    // SetTskSubtreeType applies the same rule for addresses and channels; keep both in step.
    if (g == 1 || g == 3) {
        AddTypeAddressAttrs(false, g, CurrentTskID, type);
        AddTypeChannelAttrs(false, g, CurrentTskID, type);
    }
    ApplyTypeTabLayout();
}

void TFormMain::MenuChangeObjectTypeItemClick(QAction *item)
{
    if (!CheckRight(CurrentTskRights(), urEdit) || !item || !cbeTskType)
        return;
    const int index = item->data().toInt();
    if (index < 0 || index >= cbeTskType->count())
        return;
    // The handler reads the type from the combo's current index, so the index must be set before
    // the call.
    cbeTskType->setCurrentIndex(index);
    cbeTskTypeSelect();
}

void TFormMain::MenuTskTypeChangeWSOItemClick(QAction *item)
{
    if (!CheckRight(CurrentTskRights(), urEdit) || !item || !cbeTskType)
        return;
    const int index = item->data().toInt();
    TTskListItem *row = SelectedTskItem();
    if (index < 0 || index >= cbeTskType->count() || !row)
        return;
    const QString type = cbeTskType->itemData(index).toString();
    if (MsgDlg::show(Lang(1303), Lang(1293), MsgDlg::Yes | MsgDlg::No, MsgDlg::Question) != MsgDlg::Yes)
        return;
    // The type comes from the menu index and the combo is left alone; the refresh brings the card
    // up to date, and is skipped when nothing was stored.
    if (SetTskSubtreeType(ItemData::data(row), type))
        RefreshTskListAndCard();
}

bool TFormMain::SetTskSubtreeType(const QString &tskid, const QString &typeId)
{
    const TimerPause pause(*this);
    const int g = CurrentObjectGR;
    const QString stamp = TskEditStamp();
    // Filled inside the locked step and used after it, hence declared outside the lambda.
    QList<CardRow::TTypedObject> objects;
    // The subtree of the object where the table holds it, read and given the new type under one lock; the new
    // type first: a failed update leaves every object with its old type and its old attributes.
    if (!TskCommandOnObjectNow(tskid, {}, [&](DbSession &db, const CardRow::TPlace &p) {
            // The types must be read before the update: afterwards every object would report the
            // new type, and DeleteTypeAttrs would be given the wrong type id.
            objects = CardRow::subtreeTypes(db, g, p.tfid, p.path);
            return CardRow::setSubtreeType(db, g, p.tfid, p.path, typeId, stamp, CurrentUID);
        }))
        return false;
    QStringList ids;
    for (const CardRow::TTypedObject &o : objects) {
        ids << o.tskid;
        DeleteTypeAttrs(g, o.tskid, o.typeId);
    }
    using Adder = bool (TFormMain::*)(bool, int, const QString &, const QString &);
    // The adders share one signature, so the loop below can call them through member pointers.
    std::vector<Adder> adders = {&TFormMain::AddTypeMainAttrs, &TFormMain::AddTypeExtraAttrs};
    if (g == 1 || g == 3) {
        adders.push_back(&TFormMain::AddTypeAddressAttrs);
        adders.push_back(&TFormMain::AddTypeChannelAttrs);
    }
    // An adder that found nothing to add for one object finds nothing for the next: it is not asked again.
    for (const QString &id : ids) {
        // erase returns the element that moved into the gap, so the iterator advances only when
        // the adder stays. If the second of four returns false, the third is called next for this
        // object, and the following object starts with three.
        for (auto a = adders.begin(); a != adders.end();)
            a = (this->*(*a))(true, g, id, typeId) ? a + 1 : adders.erase(a);
        if (adders.empty())
            break;
    }
    return true;
}

void TFormMain::cbeTskPrioritySelect()
{
    const QString stamp = TskEditStamp();
    if (!TskEditAllowed() || CurrentTskID.isEmpty() || !cbeTskPriority || cbeTskPriority->currentIndex() < 0)
        return;
    const QString priority = cbeTskPriority->currentData().toString();
    const QString status = cbeTskStatus && cbeTskStatus->currentIndex() >= 0 ? cbeTskStatus->currentData().toString()
                                                                             : QString();
    const bool active = !status.isEmpty() &&
                        (status == StatusExecutionID || status == StatusAutoBeginID || status == StatusHandBeginID);
    // The priority goes down to subtasks only for a task with children, in one of the three active
    // statuses, with the option switched on.
    const bool handDown = CurrentObjectGR == 0 && FlatTaskPriorityEnabled && CurrentTskHasChildren == 1 && active;
    // The hand-down in the write's locked step, to the subtree where the write found the object.
    const int g = CurrentObjectGR;
    const QStringList statuses = {StatusExecutionID, StatusAutoBeginID, StatusHandBeginID};
    CardRow::TAlso toSubtasks;
    toSubtasks.work = [&](DbSession &db, const CardRow::TPlace &p) {
        CardRow::handDownPriority(db, g, p.tfid, p.path, priority, statuses, stamp, CurrentUID);
        // A failed hand-down is reported to the write as false.
        return db.LastErrno() == 0;
    };
    if (!WriteTskRow(QStringLiteral("tskpriorityid=") + SqlText::quoted(priority), stamp,
                     handDown ? &toSubtasks : nullptr))
        return;
    const QVariant icon = cbeTskPriority->itemData(cbeTskPriority->currentIndex(), ItemData::ImageIndexRole);
    // -1 stands in when the priority has no icon of its own.
    SetTskListCell(SelectedTskItem(), tlcPriority, cbeTskPriority->currentText(), icon.isValid() ? icon.toInt() : -1);
    // The roll-up stands first because || stops at the first true: the other way round, a
    // hand-down would skip it.
    if (RollUpPriorityOf(CurrentTskID) || handDown)
        RefreshTskListAndCard();
}
