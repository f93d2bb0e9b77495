// The editing commands of the catalogs page: add, rename, icons, delete with the in-use check, up and down.
#include "Mainunit.h"

#include "CatalogKey.h"
#include "CatalogStore.h"
#include "DbSession.h"
#include "ImageList.h"
#include "ItemData.h"
#include "MsgDlg.h"
#include "SqlValue.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QTime>
#include <QLineEdit>
#include <QTreeWidget>

namespace {

// The entry id travels with the row in column 0 under DataRole; a null row gives an empty id.
QString rowId(const QTreeWidgetItem *row) { return row ? row->data(0, ItemData::DataRole).toString() : QString(); }

// Builds the store key from the page's current selection at the moment of the call, so it has to
// be taken before anything changes that selection.
TCatalogKey selectedCatalog(const TFormMain &w)
{
    TCatalogKey k;
    k.objgr = w.CurrentObjectGR;
    k.typegroup = w.SelectedTypeGroup;
    k.potTypeId = w.SelectedPotTypeID;
    return k;
}

constexpr int kLangEntryCaption = 2004;

// The name of a row's entry as stored, shown again where a refused name was typed.
QString storedTypeName(TFormMain &w, const QTreeWidgetItem *row)
{
    TTypeEntry e;
    // Without a session, or when the entry can't be read, the row's own caption has to serve.
    if (w.Session && CatalogStore::readEntry(*w.Session, w.CurrentObjectGR, w.SelectedTypeGroup, rowId(row), e))
        return e.name;
    return row ? row->text(0) : QString();
}

} // namespace

// With no session the answer is iuProtected, so callers refuse to cut or delete instead of taking
// the entry for free.
int TFormMain::CheckTypeInUse(int objgr, int typegroup, const QString &id)
{
    return Session ? CatalogStore::checkInUse(*Session, objgr, typegroup, id) : CatalogStore::iuProtected;
}

// Fills the TypeEntry fields that the cut, paste and delete messages draw on. On failure they keep
// the values of the entry read before, so test the result before using TypeEntryName.
bool TFormMain::ReadTypeEntry(int objgr, int typegroup, const QString &id)
{
    TTypeEntry e;
    if (!Session || !CatalogStore::readEntry(*Session, objgr, typegroup, id, e))
        return false;
    TypeEntryName = e.name;
    TypeEntryIconC = e.iconC;
    TypeEntryIconO = e.iconO;
    TypeEntryExecPath = e.execPath;
    return true;
}

void TFormMain::ToolButtonAddTypeClick()
{
    if (!Session || CatalogNodeKey.isEmpty() || SelectedTypeGroup < 0 || !ListViewTypes)
        return;
    const QDateTime now = QDateTime::currentDateTime();
    const QString s = CatalogStore::stamp(now);
    const QString id = CatalogStore::addEntry(*Session, selectedCatalog(*this), s, QTime::currentTime().msec(),
                                              Lang(1221));
    if (id.isEmpty())
        return;
    // Object types show up in the properties tree as well as in the list, so the tree is rebuilt
    // and the current node restored before the last row is selected.
    if (SelectedTypeGroup == CatalogKey::tgObjectTypes) {
        const QString kept = CatalogNodeKey;
        LoadPropertiesTree();
        CatalogNodeKey = kept;
        SelectCurrentPropertiesNode();
        SelectTypeListItem(ListViewTypes->topLevelItemCount() - 1);
        return;
    }
    if (CatalogKey::isAttrGroup(SelectedTypeGroup)) {
        LoadTypeList(QString());
    } else {
        // This row is put together here instead of being read back, so its name and icon number 2
        // must agree with what addEntry stores; otherwise the list would show something else until
        // its next reload.
        TTypeEntry e;
        e.id = id;
        e.name = Lang(159);
        e.iconC = e.iconO = 2;
        const QSignalBlocker block(ListViewTypes);
        AddTypeListRow(e);
    }
    const int last = ListViewTypes->topLevelItemCount() - 1;
    SelectTypeListItem(last);
    if (last >= 0)
        ListViewTypes->editItem(ListViewTypes->topLevelItem(last), 0);
}

// Saves a name typed into the edit field. isModified is true for text the user has changed but not
// for text set by code, so filling the field on a selection change does not cause a write.
void TFormMain::EditTypeNameChange()
{
    if (!EditTypeName || !EditTypeName->isModified() || !Session || !ListViewTypes)
        return;
    QTreeWidgetItem *row = ListViewTypes->currentItem();
    if (!row)
        return;
    const QString text = EditTypeName->text();
    if (!TextFitsColumn(QStringLiteral("task_types"), QStringLiteral("typename"), text, kLangEntryCaption)) {
        EditTypeName->setText(storedTypeName(*this, row));
        EditTypeName->setModified(false);
        return;
    }
    {
        // The list's signals are held back so that this caption change isn't reported as an edit
        // made in the row itself.
        const QSignalBlocker block(ListViewTypes);
        row->setText(0, text);
    }
    CatalogStore::rename(*Session, CurrentObjectGR, SelectedTypeGroup, rowId(row), text,
                         CatalogStore::stamp(QDateTime::currentDateTime()));
    // Carries the new name into the tree without a reload. The nodes in TypeLeafNodes receive one
    // and the same text, so they must belong to the entry being renamed; null slots are allowed.
    if (SelectedTypeGroup == CatalogKey::tgObjectTypes)
        for (QTreeWidgetItem *node : TypeLeafNodes)
            if (node)
                node->setText(0, text);
}

// Counterpart of EditTypeNameChange for a caption edited in the list: the name is checked first,
// then stored, then mirrored to the edit field and the tree nodes.
void TFormMain::ListViewTypesEdited(QTreeWidgetItem *row, const QString &caption)
{
    if (!row || !Session)
        return;
    if (!TextFitsColumn(QStringLiteral("task_types"), QStringLiteral("typename"), caption, kLangEntryCaption)) {
        // Putting the stored name back changes the item too, and unblocked it would be signalled
        // like another edit.
        const QSignalBlocker block(ListViewTypes);
        row->setText(0, storedTypeName(*this, row));
        return;
    }
    CatalogStore::rename(*Session, CurrentObjectGR, SelectedTypeGroup, rowId(row), caption,
                         CatalogStore::stamp(QDateTime::currentDateTime()));
    if (EditTypeName) {
        const QSignalBlocker block(EditTypeName);
        EditTypeName->setText(caption);
        // With the flag cleared, EditTypeNameChange sees nothing left to save for a name that has
        // just been stored.
        EditTypeName->setModified(false);
    }
    if (SelectedTypeGroup == CatalogKey::tgObjectTypes)
        for (QTreeWidgetItem *node : TypeLeafNodes)
            if (node)
                node->setText(0, caption);
}

// Stores the chosen C icon and then gives the O icon the same number, so a separate O icon has to
// be chosen after the C icon, not before it.
void TFormMain::ComboBoxExTypeIconCSelect()
{
    QTreeWidgetItem *row = ListViewTypes ? ListViewTypes->currentItem() : nullptr;
    if (!row || !Session || !ComboBoxExTypeIconC)
        return;
    const int k = ComboBoxExTypeIconC->currentIndex();
    // The index is -1 while the combo has no current item, and such a value must not reach the
    // store.
    if (k < 0)
        return;
    {
        const QSignalBlocker block(ListViewTypes);
        ItemData::setImage(row, usrImageList, k);
        row->setIcon(1, usrImageList->icon(k));
        row->setText(1, QString::number(k));
    }
    CatalogStore::setIcon(*Session, CurrentObjectGR, SelectedTypeGroup, rowId(row), false, k,
                          CatalogStore::stamp(QDateTime::currentDateTime()));
    if (SelectedTypeGroup == CatalogKey::tgObjectTypes)
        for (QTreeWidgetItem *node : TypeLeafNodes)
            if (node)
                ItemData::setImages(node, usrImageList, k, k);
    if (ComboBoxExTypeIconO) {
        // Blocked so that moving the index does not signal a selection of its own; the direct call
        // below does the storing.
        const QSignalBlocker block(ComboBoxExTypeIconO);
        ComboBoxExTypeIconO->setCurrentIndex(k);
    }
    ComboBoxExTypeIconOSelect();
}

// Changes the O icon alone. The tree nodes get their present first image back along with the new
// second one: with both at 5, choosing 8 leads to setImages with 5 and 8.
void TFormMain::ComboBoxExTypeIconOSelect()
{
    QTreeWidgetItem *row = ListViewTypes ? ListViewTypes->currentItem() : nullptr;
    if (!row || !Session || !ComboBoxExTypeIconO)
        return;
    const int k = ComboBoxExTypeIconO->currentIndex();
    if (k < 0)
        return;
    {
        const QSignalBlocker block(ListViewTypes);
        row->setIcon(2, usrImageList->icon(k));
        row->setText(2, QString::number(k));
    }
    CatalogStore::setIcon(*Session, CurrentObjectGR, SelectedTypeGroup, rowId(row), true, k,
                          CatalogStore::stamp(QDateTime::currentDateTime()));
    if (SelectedTypeGroup == CatalogKey::tgObjectTypes)
        for (QTreeWidgetItem *node : TypeLeafNodes)
            if (node)
                ItemData::setImages(node, usrImageList, ItemData::imageIndex(node), k);
}

namespace {
// The icon number typed into a combo's field: its leading digits; -1 for an empty text.
int typedNumber(const QComboBox *combo)
{
    const QString t = combo->currentText();
    if (t.isEmpty())
        return -1;
    return SqlValue::leadingInt32(t);
}
} // namespace

// Treats the number typed into the field as an item index, moves the combo there silently and then
// runs the same handler as a choice from the list.
void TFormMain::ComboBoxExTypeIconCEndEdit()
{
    if (!ComboBoxExTypeIconC)
        return;
    const int n = typedNumber(ComboBoxExTypeIconC);
    // With 40 items, 0 to 39 are accepted. An empty text arrives as -1 and, like 40 or more,
    // leaves the stored icon unchanged.
    if (n < 0 || n >= ComboBoxExTypeIconC->count())
        return;
    {
        const QSignalBlocker block(ComboBoxExTypeIconC);
        ComboBoxExTypeIconC->setCurrentIndex(n);
    }
    ComboBoxExTypeIconCSelect();
    if (ComboBoxExTypeIconO && n < ComboBoxExTypeIconO->count()) {
        const QSignalBlocker block(ComboBoxExTypeIconO);
        ComboBoxExTypeIconO->setCurrentIndex(n);
        ComboBoxExTypeIconOSelect();
    }
}

void TFormMain::ComboBoxExTypeIconOEndEdit()
{
    if (!ComboBoxExTypeIconO)
        return;
    const int n = typedNumber(ComboBoxExTypeIconO);
    if (n < 0 || n >= ComboBoxExTypeIconO->count())
        return;
    {
        const QSignalBlocker block(ComboBoxExTypeIconO);
        ComboBoxExTypeIconO->setCurrentIndex(n);
    }
    ComboBoxExTypeIconOSelect();
}

// Asks once for the whole selection, then decides entry by entry. Unlike the cut, a refused entry
// is skipped and the rest are still deleted.
void TFormMain::ToolButtonDelTypeClick()
{
    if (!Session || !ListViewTypes || SelectedTypeGroup < 0)
        return;
    const QString s = CatalogStore::stamp(QDateTime::currentDateTime());
    if (MsgDlg::show(Lang(1292), Lang(1291), MsgDlg::Yes | MsgDlg::No, MsgDlg::Question) != MsgDlg::Yes)
        return;
    if (!CollectSelectedTypeIDs())
        return;
    // The topmost selected row is noted before the reload replaces the rows, as it decides where
    // the selection goes afterwards.
    int d = -1;
    for (int i = 0; i < ListViewTypes->topLevelItemCount() && d < 0; ++i)
        if (ListViewTypes->topLevelItem(i)->isSelected())
            d = i;
    const int g = CurrentObjectGR, tg = SelectedTypeGroup;
    const bool attr = CatalogKey::isAttrGroup(tg);
    bool deleted = false;
    for (int i = 0; i + 20 <= SelectedTypeIDs.size(); i += 20) {
        const QString id = SelectedTypeIDs.mid(i, 20);
        if (!ReadTypeEntry(g, tg, id))
            continue;
        const int use = CheckTypeInUse(g, tg, id);
        if (use == CatalogStore::iuProtected) {
            MsgDlg::show(TypeEntryName + QStringLiteral(". ") + Lang(160), Lang(161), MsgDlg::Ok, MsgDlg::Warning);
            continue;
        }
        // An entry in use is refused outright unless it is an attribute; for that the user may
        // agree to lose the values held under it. They are deleted before the attribute is marked,
        // with the same stamp.
        if (use == CatalogStore::iuInUse) {
            if (!attr) {
                MsgDlg::show(TypeEntryName + QStringLiteral(". ") + Lang(162), Lang(161), MsgDlg::Ok, MsgDlg::Warning);
                continue;
            }
            if (MsgDlg::show(TypeEntryName + QStringLiteral(". ") + Lang(1352), Lang(161), MsgDlg::Yes | MsgDlg::No,
                             MsgDlg::Question) != MsgDlg::Yes)
                continue;
            CatalogStore::deleteAttrValues(*Session, g, tg - CatalogKey::tgAttrExtra, id, s);
        }
        CatalogStore::markDeleted(*Session, g, tg, id, s);
        deleted = true;
    }
    // If nothing was deleted there is no reload, and the list keeps its rows and selection.
    if (!deleted)
        return;
    if (tg == CatalogKey::tgObjectTypes) {
        const QString kept = CatalogNodeKey;
        LoadPropertiesTree();
        CatalogNodeKey = kept;
        SelectCurrentPropertiesNode();
    } else {
        LoadTypeList(QString());
    }
    const int count = ListViewTypes->topLevelItemCount();
    if (count == 0) {
        // An index of -1 is ignored by both icon handlers, so emptying the combos writes nothing
        // to the store.
        for (QComboBox *c : {ComboBoxExTypeIconC, ComboBoxExTypeIconO})
            if (c)
                c->setCurrentIndex(-1);
        if (EditTypeName)
            EditTypeName->clear();
        return;
    }
    // Stays at the old position or falls back to the last row: with rows 3 and 4 of five deleted,
    // d is 3 and count is 3, so row 2 is selected.
    SelectTypeListItem(d < 1 ? 0 : d < count ? d : count - 1);
}

namespace {
// Moves the selected entries one after another under a common stamp and reloads the list at the
// end, even when a move was refused.
void moveSelected(TFormMain &w, bool up)
{
    if (!w.Session || !w.ListViewTypes || w.SelectedTypeGroup < 0)
        return;
    const QString s = CatalogStore::stamp(QDateTime::currentDateTime());
    // With the top row selected, the whole upward move is dropped, including other selected rows
    // that still have room above them.
    if (up && w.ListViewTypes->topLevelItemCount() > 0 && w.ListViewTypes->topLevelItem(0)->isSelected())
        return;
    if (!w.CollectSelectedTypeIDs())
        return;
    QStringList ids;
    for (int i = 0; i + 20 <= w.SelectedTypeIDs.size(); i += 20)
        ids << w.SelectedTypeIDs.mid(i, 20);
    // Going down, the last entry has to move first. If B and C of A B C D moved in the order B, C,
    // they would just trade places and back; C before B gives A D B C.
    if (!up)
        std::reverse(ids.begin(), ids.end());
    const TCatalogKey k = selectedCatalog(w);
    for (const QString &id : ids)
        if (!CatalogStore::moveEntry(*w.Session, k, id, up, s))
            break;
    w.LoadTypeList(w.SelectedTypeIDs);
}
} // namespace

void TFormMain::ToolButtonUpTypeClick() { moveSelected(*this, true); }
void TFormMain::ToolButtonDnTypeClick() { moveSelected(*this, false); }
