// The catalog clipboard: cut, copy and paste of entries between the catalogs of the page.
#include "Mainunit.h"

#include "CatalogKey.h"
#include "CatalogStore.h"
#include "DbSession.h"
#include "MsgDlg.h"

#include <QAction>
#include <QDateTime>
#include <QTime>
#include <QTreeWidget>

namespace {
constexpr int kLangPasteIntoItself = 1480;
constexpr int kLangPasteIntoItselfCaption = 1481;
} // namespace

// Puts the selected entries on the clipboard without changing the stored rows; those are marked
// deleted once the paste has copied them. A single entry that is in use or protected voids the
// whole cut, and any earlier clipboard with it.
void TFormMain::ToolButtonPRPCutClick()
{
    if (!CollectSelectedTypeIDs())
        return;
    const int g = CurrentObjectGR, tg = SelectedTypeGroup;
    // The ids are packed end to end, 20 characters apiece, and a shorter tail is ignored: 45
    // characters give the ids at 0 and 20, then 40 + 20 exceeds 45 and the loop ends.
    for (int i = 0; i + 20 <= SelectedTypeIDs.size(); i += 20) {
        const QString id = SelectedTypeIDs.mid(i, 20);
        if (!ReadTypeEntry(g, tg, id))
            continue;
        const int use = CheckTypeInUse(g, tg, id);
        if (use != CatalogStore::iuFree) {
            MsgDlg::show(TypeEntryName + QStringLiteral(". ") + Lang(use == CatalogStore::iuProtected ? 279 : 281),
                         Lang(283), MsgDlg::Ok, MsgDlg::Warning);
            TypeClipboardMode = 0;
            if (MenuPRPPaste)
                MenuPRPPaste->setEnabled(false);
            return;
        }
    }
    TypeClipboardMode = 1;
    TypeClipboardIDs = SelectedTypeIDs;
    TypeClipboardObjectGR = g;
    TypeClipboardTypeGroup = tg;
    if (MenuPRPPaste)
        MenuPRPPaste->setEnabled(true);
}

// Needs no in-use check, since a copy leaves its source as it is. The clipboard holds ids, not
// contents, so an entry that can't be read at paste time is skipped.
void TFormMain::ToolButtonPRPCopyClick()
{
    if (!CollectSelectedTypeIDs())
        return;
    TypeClipboardMode = 2;
    TypeClipboardIDs = SelectedTypeIDs;
    TypeClipboardObjectGR = CurrentObjectGR;
    TypeClipboardTypeGroup = SelectedTypeGroup;
    if (MenuPRPPaste)
        MenuPRPPaste->setEnabled(true);
}

void TFormMain::ToolButtonPRPPasteClick()
{
    const QString s = CatalogStore::stamp(QDateTime::currentDateTime());
    if (TypeClipboardMode == 0 || TypeClipboardIDs.isEmpty() || !Session || CatalogNodeKey.isEmpty())
        return;
    TCatalogKey target;
    target.objgr = CurrentObjectGR;
    target.typegroup = SelectedTypeGroup;
    target.potTypeId = SelectedPotTypeID;
    const bool cut = TypeClipboardMode == 1;
    // Mode 0 is what marks the clipboard as empty; the old ids stay in place, but the check at the
    // top of the paste turns them away.
    auto empty = [this] {
        TypeClipboardMode = 0;
        if (MenuPRPPaste)
            MenuPRPPaste->setEnabled(false);
    };
    bool refused = false;
    for (int i = 0; i + 20 <= TypeClipboardIDs.size() && !refused; i += 20) {
        const QString id = TypeClipboardIDs.mid(i, 20);
        if (!ReadTypeEntry(TypeClipboardObjectGR, TypeClipboardTypeGroup, id))
            continue;
        if (cut) {
            // Checked again because the entry may have come into use since the cut. A refusal ends
            // the loop, but entries pasted before it stay moved, so the reload below still runs.
            const int use = CheckTypeInUse(TypeClipboardObjectGR, TypeClipboardTypeGroup, id);
            if (use != CatalogStore::iuFree) {
                MsgDlg::show(TypeEntryName + QStringLiteral(". ") +
                                 Lang(use == CatalogStore::iuProtected ? 282 : 284),
                             Lang(283), MsgDlg::Ok, MsgDlg::Warning);
                empty();
                refused = true;
                break;
            }
            // An object type can't be cut into the catalog it stands for, as its own row would be
            // marked deleted right after the copy.
            if (TypeClipboardObjectGR == target.objgr && TypeClipboardTypeGroup == CatalogKey::tgObjectTypes &&
                id == SelectedPotTypeID) {
                MsgDlg::show(Lang(kLangPasteIntoItself), Lang(kLangPasteIntoItselfCaption), MsgDlg::Ok,
                             MsgDlg::Warning);
                empty();
                refused = true;
                break;
            }
        }
        // The copy is written before the source is flagged, so a failed insert loses nothing.
        const QString newId = CatalogStore::pasteEntry(*Session, TypeClipboardObjectGR, TypeClipboardTypeGroup, id,
                                                       target, s, QTime::currentTime().msec(), Lang(1221));
        if (cut && !newId.isEmpty())
            CatalogStore::markDeleted(*Session, TypeClipboardObjectGR, TypeClipboardTypeGroup, id, s);
    }
    if (SelectedTypeGroup == CatalogKey::tgObjectTypes || TypeClipboardTypeGroup == CatalogKey::tgObjectTypes) {
        // Kept across the reload so that SelectCurrentPropertiesNode works from the node that was
        // current before it.
        const QString kept = CatalogNodeKey;
        LoadPropertiesTree();
        CatalogNodeKey = kept;
        SelectCurrentPropertiesNode();
    } else {
        LoadTypeList(QString());
    }
    if (ListViewTypes)
        SelectTypeListItem(ListViewTypes->topLevelItemCount() - 1);
    // A cut is spent after one paste, while a copy keeps mode 2 and can be pasted again.
    if (cut && !refused)
        empty();
}
