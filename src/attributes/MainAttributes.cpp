// The attribute lists of the card: loading, rows, selection, the commands of the tool bars and keys, the
// default attributes of a type, in-place editing and the type's application.
#include "Mainunit.h"

#include "AppLaunch.h"
#include "AttrEditText.h"
#include "AttrListView.h"
#include "AttrStore.h"
#include "ColumnLimit.h"
#include "AttrTypeSettings.h"
#include "AttrTypeStore.h"
#include "DbSession.h"
#include "ItemData.h"
#include "SqlText.h"
#include "LocaleProvider.h"
#include "MsgDlg.h"
#include "WindowHooks.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>

namespace {
// Language lines of the messages of this file.
constexpr int kLangNoDefaultType = 1740;
constexpr int kLangNoDefaultTypeCaption = 1741;
constexpr int kLangValueNotStored = 1742;
constexpr int kLangTextTooLong = 2787;
constexpr int kLangAttrCaption = 1743;
constexpr int kLangLaunchFailed = 1744;
constexpr int kLangLaunchCaption = 1745;

// The widgets of one tab, borrowed from the form so that code taking a group number can be written
// once. tabOf fills the struct by position, and its ten actions share one type, so a changed order
// here compiles and wires the wrong buttons.
struct TTab {
    TAttrListView *list;
    QAction *add, *addGrp, *del, *edit, *up, *dn, *copy, *paste, *pastePath, *exec;
    QComboBox *types;
};
} // namespace

// Groups run from 0 to 3, and another number gives null. tabOf differs: its default branch answers
// with the fourth tab for whatever is not 0, 1 or 2.
TAttrListView *TFormMain::AttrList(int group) const
{
    switch (group) {
    case 0: return ListViewTskAttributes;
    case 1: return ListViewTskAttributes0;
    case 2: return ListViewTskAttributes1;
    case 3: return ListViewTskAttributes2;
    default: return nullptr;
    }
}

namespace {
// The suffixes of the widget names lag the group by one: group 0 has no suffix, group 1 has "0",
// group 3 has "2".
TTab tabOf(TFormMain &w, int g)
{
    switch (g) {
    case 0:
        return {w.ListViewTskAttributes, w.ToolButtonTskAddAttr, w.ToolButtonTskAddGrpAttr, w.ToolButtonTskDelAttr,
                w.ToolButtonTskEditAttr, w.ToolButtonTskUpAttr, w.ToolButtonTskDnAttr, w.ToolButtonTskCopyAttr,
                w.ToolButtonTskPasteAttr, w.ToolButtonTskPastePathAttr, w.ToolButtonTskExecAttr, w.cbeTskAttributes};
    case 1:
        return {w.ListViewTskAttributes0, w.ToolButtonTskAddAttr0, w.ToolButtonTskAddGrpAttr0,
                w.ToolButtonTskDelAttr0, w.ToolButtonTskEditAttr0, w.ToolButtonTskUpAttr0, w.ToolButtonTskDnAttr0,
                w.ToolButtonTskCopyAttr0, w.ToolButtonTskPasteAttr0, w.ToolButtonTskPastePathAttr0,
                w.ToolButtonTskExecAttr0, w.cbeTskAttributes0};
    case 2:
        return {w.ListViewTskAttributes1, w.ToolButtonTskAddAttr1, w.ToolButtonTskAddGrpAttr1,
                w.ToolButtonTskDelAttr1, w.ToolButtonTskEditAttr1, w.ToolButtonTskUpAttr1, w.ToolButtonTskDnAttr1,
                w.ToolButtonTskCopyAttr1, w.ToolButtonTskPasteAttr1, w.ToolButtonTskPastePathAttr1,
                w.ToolButtonTskExecAttr1, w.cbeTskAttributes1};
    default:
        return {w.ListViewTskAttributes2, w.ToolButtonTskAddAttr2, w.ToolButtonTskAddGrpAttr2,
                w.ToolButtonTskDelAttr2, w.ToolButtonTskEditAttr2, w.ToolButtonTskUpAttr2, w.ToolButtonTskDnAttr2,
                w.ToolButtonTskCopyAttr2, w.ToolButtonTskPasteAttr2, w.ToolButtonTskPastePathAttr2,
                w.ToolButtonTskExecAttr2, w.cbeTskAttributes2};
    }
}

// The current time as the text the store writes with a change. The commands below take it once on
// entry, so the time is that of the click and not of the later write.
QString nowStamp() { return AttrStore::stamp(QDateTime::currentDateTime()); }
} // namespace

namespace {
// The named handlers of each attribute list, in the order of the tabs.
struct THandlers {
    using Click = void (TFormMain::*)();
    // Filled by position like TTab, but in another order: edit comes after dn here and before up
    // there. Members of the same type do not reveal a swap to the compiler.
    Click add, addGrp, del, up, dn, edit, copy, paste, pastePath, exec, select, dblClick;
    void (TFormMain::*edited)(int, const QString &);
};
// The index is the group number, so kHandlers[1] holds the handlers with the suffix "0".
const THandlers kHandlers[4] = {
    {&TFormMain::ToolButtonTskAddAttrClick, &TFormMain::ToolButtonTskAddGrpAttrClick,
     &TFormMain::ToolButtonTskDelAttrClick, &TFormMain::ToolButtonTskUpAttrClick, &TFormMain::ToolButtonTskDnAttrClick,
     &TFormMain::ToolButtonTskEditAttrClick, &TFormMain::ToolButtonTskCopyAttrClick,
     &TFormMain::ToolButtonTskPasteAttrClick, &TFormMain::ToolButtonTskPastePathAttrClick,
     &TFormMain::ToolButtonTskExecAttrClick, &TFormMain::cbeTskAttributesSelect,
     &TFormMain::ListViewTskAttributesDblClick, &TFormMain::ListViewTskAttributesEdited},
    {&TFormMain::ToolButtonTskAddAttr0Click, &TFormMain::ToolButtonTskAddGrpAttr0Click,
     &TFormMain::ToolButtonTskDelAttr0Click, &TFormMain::ToolButtonTskUpAttr0Click,
     &TFormMain::ToolButtonTskDnAttr0Click, &TFormMain::ToolButtonTskEditAttr0Click,
     &TFormMain::ToolButtonTskCopyAttr0Click, &TFormMain::ToolButtonTskPasteAttr0Click,
     &TFormMain::ToolButtonTskPastePathAttr0Click, &TFormMain::ToolButtonTskExecAttr0Click,
     &TFormMain::cbeTskAttributes0Select, &TFormMain::ListViewTskAttributes0DblClick,
     &TFormMain::ListViewTskAttributes0Edited},
    {&TFormMain::ToolButtonTskAddAttr1Click, &TFormMain::ToolButtonTskAddGrpAttr1Click,
     &TFormMain::ToolButtonTskDelAttr1Click, &TFormMain::ToolButtonTskUpAttr1Click,
     &TFormMain::ToolButtonTskDnAttr1Click, &TFormMain::ToolButtonTskEditAttr1Click,
     &TFormMain::ToolButtonTskCopyAttr1Click, &TFormMain::ToolButtonTskPasteAttr1Click,
     &TFormMain::ToolButtonTskPastePathAttr1Click, &TFormMain::ToolButtonTskExecAttr1Click,
     &TFormMain::cbeTskAttributes1Select, &TFormMain::ListViewTskAttributes1DblClick,
     &TFormMain::ListViewTskAttributes1Edited},
    {&TFormMain::ToolButtonTskAddAttr2Click, &TFormMain::ToolButtonTskAddGrpAttr2Click,
     &TFormMain::ToolButtonTskDelAttr2Click, &TFormMain::ToolButtonTskUpAttr2Click,
     &TFormMain::ToolButtonTskDnAttr2Click, &TFormMain::ToolButtonTskEditAttr2Click,
     &TFormMain::ToolButtonTskCopyAttr2Click, &TFormMain::ToolButtonTskPasteAttr2Click,
     &TFormMain::ToolButtonTskPastePathAttr2Click, &TFormMain::ToolButtonTskExecAttr2Click,
     &TFormMain::cbeTskAttributes2Select, &TFormMain::ListViewTskAttributes2DblClick,
     &TFormMain::ListViewTskAttributes2Edited},
};
} // namespace

// Ties the widgets of the four tabs to their handlers. It is meant to run once: a second run would
// connect the actions again, and one click on Add would then insert two rows.
void TFormMain::initAttrCommands()
{
    for (int g = 0; g < 4; ++g) {
        const TTab t = tabOf(*this, g);
        const THandlers &h = kHandlers[g];
        connect(t.add, &QAction::triggered, this, h.add);
        connect(t.addGrp, &QAction::triggered, this, h.addGrp);
        connect(t.del, &QAction::triggered, this, h.del);
        connect(t.up, &QAction::triggered, this, h.up);
        connect(t.dn, &QAction::triggered, this, h.dn);
        connect(t.edit, &QAction::triggered, this, h.edit);
        connect(t.copy, &QAction::triggered, this, h.copy);
        connect(t.paste, &QAction::triggered, this, h.paste);
        connect(t.pastePath, &QAction::triggered, this, h.pastePath);
        connect(t.exec, &QAction::triggered, this, h.exec);
        // The activated signal comes only from a choice by the user. LoadAttrList and
        // AttrListSelectItem set the current index themselves, and with currentIndexChanged each
        // selected row would write its type back to the table.
        connect(t.types, &QComboBox::activated, this, [this, select = h.select](int) { (this->*select)(); });
        TAttrListView *l = t.list;
        // One handler serves the four lists despite its name, so it is given the list that asks.
        // The commit below goes to the handler of the group instead.
        l->Editing = [this, l](int row, bool &allow) { ListViewTskAttributes0Editing(l, row, allow); };
        l->Edited = [this, edited = h.edited](int row, const QString &s) { (this->*edited)(row, s); };
        l->KeyDown = [this, g](int key, Qt::KeyboardModifiers m) { return AttrListKeyDown(g, key, m); };
        l->RowSelected = [this, g](int row) { AttrListSelectItem(g, row); };
        l->DoubleClicked = [this, dblClick = h.dblClick] { (this->*dblClick)(); };
        l->Resized = [this, g] { AttrListResize(g); };
    }
    // Keys and focus changes of the memo go through AttributeMemoEvent, which decides whether its
    // text is stored or dropped.
    WindowHooks::install(this, AttributeMemo,
                         new TEventHook(AttributeMemo, [this](QEvent *e) { return AttributeMemoEvent(e); }));
}

namespace {
// The dialog that picks a file for a value, made on its first use: a file dialog reads the last visited
// folder and more as it is made.
QFileDialog *attrFileDialog(TFormMain &w)
{
    // The dialog is kept in the form and shared by ChooseAttrFile and the paste of a path. The
    // form is its parent and deletes it.
    if (!w.OpenAttributesFileDialog) {
        auto *d = new QFileDialog(&w);
        d->setObjectName(QStringLiteral("OpenAttributesFileDialog"));
        d->setFileMode(QFileDialog::ExistingFile);
        d->setAcceptMode(QFileDialog::AcceptOpen);
        d->setOption(QFileDialog::ReadOnly, true);
        d->setSizeGripEnabled(true);
        w.OpenAttributesFileDialog = d;
    }
    return w.OpenAttributesFileDialog;
}
} // namespace

// ---- default attributes of a type ----

bool TFormMain::HasTypeAttrs(int objgr, const QString &tskid, const QString &typeId)
{
    DbSession *db = LiveSession();
    return db && AttrStore::hasTypeAttrs(*db, objgr, tskid, typeId);
}

void TFormMain::DeleteTypeAttrs(int objgr, const QString &tskid, const QString &typeId)
{
    // Without a session nothing is deleted and the caller is not told.
    if (DbSession *db = LiveSession())
        AttrStore::deleteTypeAttrs(*db, objgr, tskid, typeId, QDateTime::currentDateTime());
}

bool TFormMain::AddTypeAttrs(int group, bool noRefresh, int objgr, const QString &tskid, const QString &typeId)
{
    // True once the type has attribute types in the group, also when an insert failed: callers read false as
    // "nothing to add for this type".
    int types = 0;
    // Without a session the count stays 0, and the result is false as for a type that has nothing
    // to add.
    if (DbSession *db = LiveSession()) {
        AttrStore::TTimePatterns times{Lang(1224), Lang(1225)};
        AttrStore::addTypeAttrs(*db, objgr, group, tskid, typeId, QDateTime::currentDateTime(), times, &types);
    }
    // With noRefresh the list on screen stays as it is until the caller loads it. Otherwise the
    // reload selects row 0 first and this call moves the selection to the last row.
    if (!noRefresh) {
        LoadAttrList(group);
        SelectAttrListItem(group, AttrList(group)->rowCount() - 1);
    }
    return types > 0;
}

bool TFormMain::AddTypeMainAttrs(bool noRefresh, int objgr, const QString &tskid, const QString &typeId)
{
    return AddTypeAttrs(AttrStore::agMain, noRefresh, objgr, tskid, typeId);
}
bool TFormMain::AddTypeExtraAttrs(bool noRefresh, int objgr, const QString &tskid, const QString &typeId)
{
    return AddTypeAttrs(AttrStore::agExtra, noRefresh, objgr, tskid, typeId);
}
bool TFormMain::AddTypeAddressAttrs(bool noRefresh, int objgr, const QString &tskid, const QString &typeId)
{
    return AddTypeAttrs(AttrStore::agAddress, noRefresh, objgr, tskid, typeId);
}
bool TFormMain::AddTypeChannelAttrs(bool noRefresh, int objgr, const QString &tskid, const QString &typeId)
{
    return AddTypeAttrs(AttrStore::agChannel, noRefresh, objgr, tskid, typeId);
}

// Turns the default text of a type into the value of a new row, using the type's rules and the
// current time. Without a session the text comes back unchanged.
QString TFormMain::DefaultAttrValue(const QString &typeId, const QString &defaultText, const QString &rules,
                                    int valType, int format)
{
    DbSession *db = LiveSession();
    if (!db)
        return defaultText;
    return AttrStore::defaultValue(*db, CurrentObjectGR, typeId, defaultText, rules, valType, format,
                                   QDateTime::currentDateTime(), {Lang(1224), Lang(1225)});
}

// Copies the settings of a type into the NewAttr fields. When there is no session or the type is
// not found, these fields keep the values of the previous call, so a caller has to make sure that
// the type exists before using them, as AttrAddClick does.
void TFormMain::LoadNewAttrTypeSettings(const QString &typeId)
{
    AttrEditValType = -1;
    DbSession *db = LiveSession();
    if (!db)
        return;
    const AttrStore::TTypeSettings s = AttrStore::typeSettings(*db, CurrentObjectGR, typeId);
    if (!s.found)
        return;
    NewAttrValType = s.valType;
    NewAttrValFormat = s.format;
    NewAttrValDefault = s.defaultText;
    NewAttrValRules = s.rules;
}

void TFormMain::AttrAddGrpClick(int group)
{
    if (!CheckRight(CurrentTskRights(), urEdit))
        return;
    AddTypeAttrs(group, false, CurrentObjectGR, CurrentTskID, CurrentTskTypeID);
}

// ---- loading, rows, selection ----

void TFormMain::LoadMainAttrList() { LoadAttrList(AttrStore::agMain); }
void TFormMain::LoadAddressAttrList() { LoadAttrList(AttrStore::agAddress); }
void TFormMain::LoadChannelAttrList() { LoadAttrList(AttrStore::agChannel); }
void TFormMain::LoadExtraAttrList() { LoadAttrList(AttrStore::agExtra); }

// Rebuilds a list from the table and selects its first row. The order matters: the memo is closed
// while its row still exists, and the type combo box is filled before the selection looks for a
// type in it. Commands that want another row selected do so after this call.
void TFormMain::LoadAttrList(int g)
{
    const TTab t = tabOf(*this, g);
    // The memo remembers its row by number, which means nothing once the rows are replaced. Its
    // text is dropped. A memo open over another list is left alone.
    if (!AttributeMemo->isHidden() && AttrEditListView == t.list)
        CloseAttributeMemo(false);
    LoadAttrTypeCombo(g);
    // Painting stays off until the last line of the method, so a return added in between would
    // leave the list frozen.
    t.list->setUpdatesEnabled(false);
    t.list->Model->clear();
    t.types->setCurrentIndex(-1);
    // AddAttrListRow carries the heading level from row to row, so each load has to begin at 0 or
    // the first rows would take the indentation of the list loaded before.
    AttrHeadingLevel = 0;
    AttrIndentWidth = t.list->indentWidth();
    // These actions need a selected row. AttrListSelectItem turns them on again, so they stay off
    // for an empty list.
    for (QAction *a : {t.del, t.up, t.dn, t.copy, t.paste, t.pastePath, t.exec})
        a->setEnabled(false);
    t.types->setEnabled(false);
    if (g == AttrStore::agMain)
        t.edit->setEnabled(false);
    const bool current = !CurrentTskID.isEmpty();
    t.add->setEnabled(current);
    // Only these two groups have the button switched here. For the others its state is left as it
    // was.
    if (g == AttrStore::agExtra || g == AttrStore::agMain)
        t.addGrp->setEnabled(current);
    if (current) {
        // Without a session the vector stays empty and the list is shown without rows.
        std::vector<AttrStore::TListRow> rows;
        if (DbSession *db = LiveSession())
            AttrStore::listRows(*db, CurrentObjectGR, CurrentTskID, g, &rows);
        for (const AttrStore::TListRow &r : rows)
            AddAttrListRow(t.list, r.value, r.attrid, r.icon, r.typeName, r.execPath, r.valType, r.format);
        if (t.list->rowCount() > 0)
            SelectAttrListItem(g, 0);
    }
    t.list->setUpdatesEnabled(true);
}

// Adds one row and returns what the model's append gives. Columns: 0 value, 1 type name, 2 command
// template, 3 length, 4 kind, 5 format. Rows have to arrive in display order, because a heading
// sets the indentation of the rows that follow it.
int TFormMain::AddAttrListRow(TAttrListView *list, const QString &value, const QString &attrid, int icon,
                              const QString &typeName, const QString &execPath, int valType, int format)
{
    TAttrListRow r;
    r.attrid = attrid;
    r.text[0] = value;
    if (valType == AttrStore::avkHeading) {
        r.subIcon = icon;
        r.text[1] = typeName;
        // A single blank is not an empty text. Code that asks whether a row has a command must
        // therefore trim it or test for a heading too.
        r.text[2] = QStringLiteral(" ");
        r.text[3] = QStringLiteral(" ");
        // For a heading the format is its depth. Format 0 gives level 1 and four blanks before the
        // names that follow, format 1 gives level 2 and eight blanks. The heading itself is not
        // indented.
        AttrHeadingLevel = format + 1;
    } else {
        r.icon = icon;
        r.text[1] = QString(4 * AttrHeadingLevel, u' ') + typeName;
        r.text[2] = execPath;
        // The length counts UTF-16 units: a line break stored as CR and LF counts as two, and so
        // does a character outside the basic plane.
        r.text[3] = QString::number(value.size());
    }
    r.text[4] = QString::number(valType);
    r.text[5] = QString::number(format);
    return list->Model->append(r);
}

void TFormMain::SelectAttrListItem(int group, int index)
{
    if (TAttrListView *l = AttrList(group))
        l->selectRow(index);
}
void TFormMain::SelectTskAttributesItem(int index) { SelectAttrListItem(0, index); }
void TFormMain::SelectTskAttributes0Item(int index) { SelectAttrListItem(1, index); }
void TFormMain::SelectTskAttributes1Item(int index) { SelectAttrListItem(2, index); }
void TFormMain::SelectTskAttributes2Item(int index) { SelectAttrListItem(3, index); }

// Makes the tab follow the selected row: actions, the type in the combo box and SelAttrTypeID. The
// in-place editor later takes the type from SelAttrTypeID and not from the row, so this has to run
// before editing starts.
void TFormMain::AttrListSelectItem(int g, int row)
{
    const TTab t = tabOf(*this, g);
    if (CurrentTskID.isEmpty() || row < 0 || row >= t.list->rowCount())
        return;
    for (QAction *a : {t.del, t.up, t.dn, t.copy, t.paste, t.pastePath})
        a->setEnabled(true);
    t.types->setEnabled(true);
    if (g == AttrStore::agMain)
        t.edit->setEnabled(true);
    // Column 4 holds the kind as text, and "12" marks a heading. The second test is needed because
    // column 2 of a loaded heading holds a blank and is not empty.
    t.exec->setEnabled(!t.list->text(row, 2).isEmpty() && t.list->text(row, 4) != QLatin1String("12"));
    DbSession *db = LiveSession();
    // The type id is not kept in the row, so it is read from the table for the selected attribute.
    SelAttrTypeID = db ? AttrStore::storedType(*db, CurrentObjectGR, g, CurrentTskID, t.list->rowId(row)) : QString();
    const int i = SelAttrTypeID.isEmpty() ? -1 : t.types->findData(SelAttrTypeID);
    if (i >= 0)
        t.types->setCurrentIndex(i);
    t.list->scrollTo(t.list->Model->index(row, 0), QAbstractItemView::EnsureVisible);
}

// Gives the value column the room that columns 1 and 3 leave. With a viewport of 600, a name
// column of 180 and a length column of 40 it becomes 380 wide, or 420 when the length column is
// hidden. When nothing is left the old width stays.
void TFormMain::AttrListResize(int g)
{
    TAttrListView *l = AttrList(g);
    auto width = [l](int c) { return l->isColumnHidden(c) ? 0 : l->columnWidth(c); };
    const int w = l->viewport()->width() - width(1) - width(3);
    if (w > 0)
        l->setColumnWidth(0, w);
}

// ---- add, delete, move, keys ----

void TFormMain::AttrAddClick(int g)
{
    if (!CheckRight(CurrentTskRights(), urEdit))
        return;
    DbSession *db = LiveSession();
    if (!db)
        return;
    const QDateTime now = QDateTime::currentDateTime();
    // The default types of the four groups are entries 6 to 9 of the array, so group 2 reads entry
    // 8.
    const QString typeId = DefaultTypeIDs[size_t(6 + g)];
    // Fills the NewAttr fields that DefaultAttrValue gets below. The settings are read once more
    // after this, because the form's fields hold neither whether the type was found nor its group.
    LoadNewAttrTypeSettings(typeId);
    // A missing or deleted default type, or one of another list, is refused: the row would not be listed.
    const AttrStore::TTypeSettings s = AttrStore::typeSettings(*db, CurrentObjectGR, typeId);
    if (typeId.isEmpty() || !s.found || s.typeGroup != AttrStore::typeGroupOf(g)) {
        MsgDlg::show(Lang(kLangNoDefaultType), Lang(kLangNoDefaultTypeCaption), MsgDlg::Ok, MsgDlg::Warning);
        return;
    }
    // The order is asked for before the insert, so that the new row comes last and can be selected
    // as the last row after the reload.
    const int order = AttrStore::nextSortOrder(*db, CurrentObjectGR, CurrentTskID, g);
    const QString value = DefaultAttrValue(typeId, NewAttrValDefault, NewAttrValRules, NewAttrValType, NewAttrValFormat);
    AttrStore::insertAttr(*db, CurrentObjectGR, CurrentTskID, g, typeId, value, order, now);
    LoadAttrList(g);
    SelectAttrListItem(g, AttrList(g)->rowCount() - 1);
}

void TFormMain::AttrDelClick(int g)
{
    if (CurrentTskID.isEmpty() || !CheckRight(CurrentTskRights(), urEdit))
        return;
    const QString st = nowStamp();
    if (MsgDlg::show(Lang(1296), Lang(1295), MsgDlg::Yes | MsgDlg::No, MsgDlg::Question) != MsgDlg::Yes)
        return;
    TAttrListView *l = AttrList(g);
    // The row is read after the question has been answered, so it is the one selected at that
    // moment.
    const int i = l->selectedRow();
    if (i < 0)
        return;
    if (DbSession *db = LiveSession())
        AttrStore::softDelete(*db, CurrentObjectGR, g, CurrentTskID, l->rowId(i), st);
    LoadAttrList(g);
    // Keeps the selection at the same place. Of five rows, deleting row 2 selects the row that
    // moved up into 2, and deleting row 4 selects row 3. After the only row is deleted nothing is
    // selected.
    if (i < l->rowCount())
        SelectAttrListItem(g, i);
    else if (i > 0)
        SelectAttrListItem(g, i - 1);
}

void TFormMain::AttrMoveClick(int g, bool down)
{
    if (!CheckRight(CurrentTskRights(), urEdit))
        return;
    const QString st = nowStamp();
    TAttrListView *l = AttrList(g);
    const int i = l->selectedRow();
    const int partner = down ? i + 1 : i - 1;
    // Stops at both ends before the partner is used as a row. Without a selection i is -1, which
    // either direction refuses as well.
    if (down ? (i < 0 || i >= l->rowCount() - 1) : i <= 0)
        return;
    // Only the two neighbours exchange their order. The list is then loaded again, as a moved
    // heading changes the indentation of other rows, and the selection follows the moved row.
    if (DbSession *db = LiveSession())
        AttrStore::swapOrder(*db, CurrentObjectGR, g, CurrentTskID, l->rowId(i), l->rowId(partner), st);
    LoadAttrList(g);
    SelectAttrListItem(g, partner);
}

// Runs the command of a key. True means that the key is used up, false leaves it to the list.
bool TFormMain::AttrListKeyDown(int g, int key, Qt::KeyboardModifiers shift)
{
    const TTab t = tabOf(*this, g);
    // While a value is being edited the keys belong to the editor. Otherwise Delete would remove
    // the attribute instead of a character.
    if (t.list->isEditing() || !AttributeMemo->isHidden())
        return false;
    // Drops the other modifiers. Qt marks Enter of the number block with KeypadModifier, and
    // without the mask that key would fail the comparison with NoModifier.
    const Qt::KeyboardModifiers mods = shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const int row = t.list->selectedRow();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (mods != Qt::NoModifier)
            return false;
        [[fallthrough]];
    case Qt::Key_F2:
        if (row >= 0 && row < t.list->rowCount())
            t.list->editRow(row);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Up and Down without Ctrl are left to the list, which moves the selection with them.
        if (mods != Qt::ControlModifier)
            return false;
        if ((key == Qt::Key_Up ? t.up : t.dn)->isEnabled())
            AttrMoveClick(g, key == Qt::Key_Down);
        return true;
    case Qt::Key_Insert:
        // Insert and Delete report false even after their command has run, unlike the other keys
        // handled here.
        if (mods == Qt::NoModifier && t.add->isEnabled())
            AttrAddClick(g);
        return false;
    case Qt::Key_Delete:
        if (mods == Qt::NoModifier && t.del->isEnabled())
            AttrDelClick(g);
        return false;
    case Qt::Key_F5:
        LoadAttrList(g);
        // The load has selected the first row; F5 goes on to the last one.
        SelectAttrListItem(g, t.list->rowCount() - 1);
        return true;
    default:
        return false;
    }
}

// ---- in-place editing ----

void TFormMain::AttrEditClick(int g)
{
    if (CurrentTskID.isEmpty() || !CheckRight(CurrentTskRights(), urEdit))
        return;
    TAttrListView *l = AttrList(g);
    const int row = l->selectedRow();
    if (row >= 0)
        l->editRow(row);
}

// Decides how a value is edited. Either the list opens an editor as described by EditSpec and
// allowEdit is true, or allowEdit is false and the memo, the file dialog or nothing takes its
// place. The type comes from SelAttrTypeID, so the row has to be the selected one.
void TFormMain::ListViewTskAttributes0Editing(TAttrListView *list, int row, bool &allowEdit)
{
    if (!CheckRight(CurrentTskRights(), urEdit)) {
        allowEdit = false;
        return;
    }
    // Remembered for CloseAttributeMemo and ChooseAttrFile, which get no list passed to them.
    AttrEditListView = list;
    // Marks the type as unknown until its settings are found, so the kind of the previous edit
    // cannot pick the editor.
    AttrEditValType = -1;
    AttrStore::TTypeSettings s;
    if (DbSession *db = LiveSession())
        s = AttrStore::typeSettings(*db, CurrentObjectGR, SelAttrTypeID);
    if (s.found) {
        AttrEditValType = s.valType;
        AttrEditValFormat = s.format;
        AttrEditValRowSrc = s.rowSource;
        AttrEditValRules = s.rules;
    }
    TAttrEditSpec &spec = list->EditSpec;
    // The spec stays with the list between edits. Without the reset a mask or the items of the
    // last row would reach the next editor.
    spec = TAttrEditSpec();
    if (AttrEditValType < 0)
        return; // the plain caption editor
    // From here on the answer is no, and each kind that uses an editor of the list has to set it
    // back to true.
    allowEdit = false;
    const int f = AttrEditValFormat;
    const QString value = list->text(row, 0);
    using namespace AttrStore;
    switch (AttrEditValType) {
    case avkText:
        allowEdit = true;
        // Only format 1 of a text has a mask, taken from the rules. Other formats use the plain
        // editor.
        if (f == 1) {
            spec.editor = TAttrEditSpec::Mask;
            spec.mask = AttrEditText::parseMask(AttrEditValRules).qtMask;
            spec.pattern = AttrEditValRules;
        }
        return;
    case avkMemo: {
        // Over the value column, as high as the list.
        AttrMemoRow = row;
        // One memo serves the four lists, so it moves into the one being edited. The geometry
        // below is relative to this parent, and a change of parent hides the widget, so show has
        // to come later.
        AttributeMemo->setParent(list->viewport());
        const int x = list->columnViewportPosition(0);
        AttributeMemo->setGeometry(x, 0, list->columnWidth(0), list->viewport()->height());
        AttributeMemo->setPlainText(value);
        AttributeMemo->show();
        AttributeMemo->raise();
        // The memo needs the focus, since losing it is one of the ways it gets closed.
        AttributeMemo->setFocus();
        return;
    }
    case avkList:
    case avkRowSrcList:
    case avkOpenList:
    case avkReference: {
        spec.editor = TAttrEditSpec::Combo;
        spec.openList = AttrEditValType == avkOpenList;
        spec.sorted = spec.openList;
        if (AttrEditValType == avkReference) {
            // A reference of another format returns before allowEdit is set and so opens no
            // editor.
            if (f != 0)
                return;
            if (DbSession *db = LiveSession())
                spec.items = AttrTypeStore::referencedObjectNames(*db, AttrEditValRowSrc);
        } else {
            spec.items = AttrTypeSettings::parseItemList(AttrEditValRowSrc);
            if (spec.openList) {
                // With a session the store builds the items from the type and the fixed list.
                // Without one only the fixed list is offered, sorted here.
                if (DbSession *db = LiveSession())
                    spec.items = openListItems(*db, CurrentObjectGR, SelAttrTypeID, spec.items);
                else
                    sortWithoutCase(spec.items);
            }
        }
        allowEdit = true;
        return;
    }
    case avkInteger:
        spec.editor = TAttrEditSpec::Integer;
        spec.mask = AttrEditText::integerPattern(f == 1 ? 2 : f == 2 ? 16 : 10);
        allowEdit = true;
        return;
    case avkNumber:
        spec.editor = TAttrEditSpec::Number;
        spec.format = f;
        spec.mask = AttrEditText::numberPattern(
            AttrEditText::numberFormat(f, AttrEditValRules, LocaleProvider::decimalSeparator()));
        allowEdit = true;
        return;
    case avkDate:
        spec.editor = TAttrEditSpec::Date;
        // The two standard formats replace the type's rules: "ddddd" goes with the short date of
        // the locale and "dddddd" with the long one. Other formats keep their own rules as the
        // pattern, while the editor shows the short date.
        if (f == 0 || f == 1)
            AttrEditValRules = f == 0 ? QStringLiteral("ddddd") : QStringLiteral("dddddd");
        spec.pattern = AttrEditValRules;
        spec.displayFormat = f == 1 ? LocaleProvider::longDateFormat() : LocaleProvider::shortDateFormat();
        {
            // The value as the editor shows it, else as an imported cell is read.
            const QDate shown = LocaleProvider::locale().toDate(value.trimmed(), spec.displayFormat);
            // Text that does not match the display format gives an invalid date here and is then
            // read by TextToDate. A date that was read gets midnight as its time.
            spec.initial = shown.isValid() ? QDateTime(shown, QTime(0, 0)) : TextToDate(value);
        }
        allowEdit = true;
        return;
    case avkTime:
        spec.editor = TAttrEditSpec::Time;
        if (f == 0 || f == 1)
            AttrEditValRules = Lang(f == 0 ? 1224 : 1225);
        spec.pattern = AttrEditValRules;
        spec.displayFormat = LocaleProvider::timeFormat();
        // The day is only a carrier, because the spec takes a date with a time. The time is what
        // is read from the value.
        spec.initial = QDateTime(QDate(2000, 1, 1), AttrEditText::readTime(value));
        allowEdit = true;
        return;
    case avkFilePath:
        ChooseAttrFile();
        return;
    default:
        return; // counters, headings, references of other formats and unknown kinds open nothing
    }
}

// Picks a file as the value of the selected row and hands it to the list's Edited callback, so it
// is stored by the same path as typed text. The row is noted before the dialog opens.
void TFormMain::ChooseAttrFile()
{
    TAttrListView *l = AttrEditListView;
    if (!l)
        return;
    const int row = l->selectedRow();
    QFileDialog *d = attrFileDialog(*this);
    if (MsgDlg::execDialog(d) == QDialog::Accepted) {
        const QStringList files = d->selectedFiles();
        const QString name = files.isEmpty() ? QString() : files.first();
        if (!name.isEmpty() && row >= 0 && l->Edited)
            l->Edited(row, name);
    }
    l->setFocus();
}

// Ctrl+Enter stores the text, Escape drops it. Enter alone goes on to the memo as a line break.
// True keeps the key from the memo.
bool TFormMain::AttributeMemoEvent(QEvent *event)
{
    // Hiding the memo takes the focus from it, which arrives here as another event. This test
    // keeps that event from closing the memo a second time.
    if (AttributeMemo->isHidden())
        return false;
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Escape) {
            CloseAttributeMemo(false);
            return true;
        }
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && (k->modifiers() & Qt::ControlModifier)) {
            CloseAttributeMemo(true);
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // A context menu or a switch to another window takes the focus only for a while, so the
        // memo stays open. Any other loss of focus closes it and drops the text.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            CloseAttributeMemo(false);
    }
    return false;
}

void TFormMain::CloseAttributeMemo(bool commit)
{
    TAttrListView *l = AttrEditListView;
    // The editor gives line breaks as LF, the value is stored with CR and LF: "a", break, "b"
    // grows from 3 to 4 characters, and the length limit is checked on the longer text.
    const QString text = AttributeMemo->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
    AttributeMemo->hide();
    const int row = AttrMemoRow;
    // Cleared before the focus moves and before Edited runs, which may show a message. A further
    // call in that time finds -1 and stores nothing.
    AttrMemoRow = -1;
    if (!l)
        return;
    l->setFocus();
    if (commit && row >= 0 && l->Edited)
        l->Edited(row, text);
}

// Stores a value from the editors, the memo, the file dialog or a paste, and then updates just the
// one row. The list is not loaded again, so selection and scroll position stay. A row out of range
// is replaced by the selected one.
void TFormMain::AttrListEdited(int g, int row, const QString &s)
{
    if (CurrentTskID.isEmpty())
        return;
    const QString st = nowStamp();
    TAttrListView *l = AttrList(g);
    if (row < 0 || row >= l->rowCount())
        row = l->selectedRow();
    if (row < 0)
        return;
    DbSession *db = LiveSession();
    if (!db)
        return;
    const QString id = l->rowId(row);
    // The limit is that of the table's column. A text that is too long is not sent to the store at
    // all, so it cannot be cut there.
    const ColumnLimit::Limit limit = ColumnLimit::of(*db, QStringLiteral("task_attributes"), QStringLiteral("attrname"));
    const bool fits = ColumnLimit::fits(s, limit);
    if (fits && AttrStore::setValue(*db, CurrentObjectGR, g, CurrentTskID, id, s, st)) {
        l->setText(row, 0, s);
        l->setText(row, 3, QString::number(s.size()));
        return;
    }
    // Not stored: the row shows what the table holds.
    const QString stored = AttrStore::storedValue(*db, CurrentObjectGR, g, CurrentTskID, id);
    l->setText(row, 0, stored);
    l->setText(row, 3, QString::number(stored.size()));
    if (!fits)
        MsgDlg::show(ColumnLimit::refusal(Lang(kLangTextTooLong), Lang(2093), limit, s), Lang(kLangAttrCaption), MsgDlg::Ok,
                     MsgDlg::Warning);
    else
        MsgDlg::show(Lang(kLangValueNotStored), Lang(kLangAttrCaption), MsgDlg::Ok, MsgDlg::Error);
}

// ---- type change, clipboard, the type's application ----

void TFormMain::AttrTypeSelect(int g)
{
    if (CurrentTskID.isEmpty() || !CheckRight(CurrentTskRights(), urEdit))
        return;
    const QString st = nowStamp();
    const TTab t = tabOf(*this, g);
    const int row = t.list->selectedRow();
    const int item = t.types->currentIndex();
    if (row < 0 || item < 0)
        return;
    DbSession *db = LiveSession();
    if (!db)
        return;
    const QString typeId = t.types->itemData(item).toString();
    // On failure the combo box already shows the refused type. Loading the list and selecting the
    // row again brings back the stored one.
    if (!AttrStore::setType(*db, CurrentObjectGR, g, CurrentTskID, t.list->rowId(row), typeId, st)) {
        MsgDlg::show(Lang(kLangValueNotStored), Lang(kLangAttrCaption), MsgDlg::Ok, MsgDlg::Error);
        LoadAttrList(g);
        SelectAttrListItem(g, row);
        return;
    }
    // The name keeps the row's indentation under a heading.
    const QString old = t.list->text(row, 1);
    qsizetype blanks = 0;
    while (blanks < old.size() && old[blanks] == u' ')
        ++blanks;
    // With eight blanks before the old name the new one starts at the ninth place too. The item
    // text of the combo box has to be joined to them, as the level is known only while loading.
    t.list->setText(row, 1, QString(blanks, u' ') + t.types->itemText(item));
    const QVariant image = t.types->itemData(item, ItemData::ImageIndexRole);
    const bool heading = t.list->text(row, 4) == QLatin1String("12");
    // Same rule as in AddAttrListRow: a heading uses the second icon, other rows the first, and -1
    // leaves the other one out.
    if (image.isValid())
        t.list->Model->setIcons(row, heading ? -1 : image.toInt(), heading ? image.toInt() : -1);
    // Has to follow the change, since the next edit of this row reads its settings by this id
    // without a new selection.
    SelAttrTypeID = typeId;
    t.list->setText(row, 2,
                    AttrTypeStore::execPath(*db, CurrentObjectGR, AttrStore::typeGroupOf(g), typeId));
    t.exec->setEnabled(!t.list->text(row, 2).isEmpty() && !heading);
}

void TFormMain::AttrCopyClick(int g)
{
    TAttrListView *l = AttrList(g);
    const int row = l->selectedRow();
    if (CurrentTskID.isEmpty() || row < 0)
        return;
    QGuiApplication::clipboard()->setText(l->text(row, 0));
}

// Replaces the value by the clipboard text or, with path set, by a chosen file. Both end in
// AttrListEdited and so meet the same length limit.
void TFormMain::AttrPasteClick(int g, bool path)
{
    if (CurrentTskID.isEmpty() || !CheckRight(CurrentTskRights(), urEdit))
        return;
    TAttrListView *l = AttrList(g);
    const int row = l->selectedRow();
    if (row < 0)
        return;
    QString text;
    if (path) {
        QFileDialog *d = attrFileDialog(*this);
        if (MsgDlg::execDialog(d) == QDialog::Accepted && !d->selectedFiles().isEmpty())
            text = d->selectedFiles().first();
    } else {
        text = QGuiApplication::clipboard()->text();
    }
    // A cancelled dialog or a clipboard without text leaves the value as it is, so a paste cannot
    // empty it.
    if (text.isEmpty())
        return;
    AttrListEdited(g, row, text);
}

void TFormMain::AttrListDblClick(int g)
{
    TAttrListView *l = AttrList(g);
    const int row = l->selectedRow();
    if (CurrentTskID.isEmpty() || row < 0)
        return;
    const QString templ = l->text(row, 2);
    // Trimmed, because a heading holds a single blank in this column.
    if (templ.trimmed().isEmpty())
        return;
    const AppLaunch::TCommand c = AppLaunch::build(templ, l->text(row, 0));
    // Starts as the template, so the message has something to show when no command could be built
    // and start is not called.
    QString error = templ;
    if (c.kind == AppLaunch::TCommand::None || !AppLaunch::start(c, &error))
        MsgDlg::show(Lang(kLangLaunchFailed) + QStringLiteral("\n") + error, Lang(kLangLaunchCaption), MsgDlg::Ok,
                     MsgDlg::Error);
}
