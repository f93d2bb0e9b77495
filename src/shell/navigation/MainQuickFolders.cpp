// The ten quick-folder slots of the main window: loaded from vantrel.sfg at start, shown in the quick-folder
// sub-menu, the tray menu and the store sub-menu, stored from the current folder and opened again.
#include "Mainunit.h"

#include "DbSession.h"
#include "LangFile.h"
#include "MsgDlg.h"
#include "ProgramDir.h"
#include "QuickFolders.h"

#include <QAction>
#include <QLineEdit>
#include <QStackedWidget>

namespace {

// The module names of the slot captions, groups 0 to 4.
constexpr int kModuleNameLines[5] = {8, 18, 24, 32, 28};

// In an action text Qt reads a single ampersand as the mark of a shortcut letter, so a folder
// named "R&D" would lose it; doubled, it is shown.
QString menuText(QString text) { return text.replace(QLatin1Char('&'), QLatin1String("&&")); }

// The items of slot k in the three menus: go to (quick-folder sub-menu), go to (tray), store.
struct SlotItems {
    QAction *go, *tray, *store;
};
// The index k is not checked, so callers keep it within 0 to 9. The three lists must stay in the
// same order as the digits: index 0 holds the items of digit 1, and index 9 those of digit 0.
SlotItems slotItems(const TFormMain &m, int k)
{
    QAction *const go[10] = {m.dxBarButtonQFG1, m.dxBarButtonQFG2, m.dxBarButtonQFG3, m.dxBarButtonQFG4,
                             m.dxBarButtonQFG5, m.dxBarButtonQFG6, m.dxBarButtonQFG7, m.dxBarButtonQFG8,
                             m.dxBarButtonQFG9, m.dxBarButtonQFG0};
    QAction *const tray[10] = {m.MenuTBSF1, m.MenuTBSF2, m.MenuTBSF3, m.MenuTBSF4, m.MenuTBSF5,
                               m.MenuTBSF6, m.MenuTBSF7, m.MenuTBSF8, m.MenuTBSF9, m.MenuTBSF0};
    QAction *const store[10] = {m.N110, m.N210, m.N310, m.N410, m.N510, m.N67, m.N71, m.N81, m.N91, m.N01};
    return {go[k], tray[k], store[k]};
}

void labelSlot(const TFormMain &m, int k)
{
    const SlotItems items = slotItems(m, k);
    const QString text = menuText(QuickFolders::label(k, m.QuickFolderCaption[size_t(k)]));
    for (QAction *a : {items.go, items.tray, items.store})
        if (a) {
            a->setText(text);
            // The click handlers read the slot back from this value; without it toInt would give 0
            // and the item would act on the first slot.
            a->setData(k);
        }
}
} // namespace

void TFormMain::LoadQuickFolders()
{
    QuickFolders::TSlots entries;
    QList<int> damaged;
    // The result can be ignored: when the file cannot be read, entries still comes back as ten
    // empty slots captioned with Lang(290).
    QuickFolders::load(ProgramDir::file(QuickFolders::fileName()), Lang(290), entries, &damaged);
    for (int line : damaged)
        WriteTrace(QStringLiteral("Quick folders: line %1 of %2 does not name a folder; the slot is empty")
                       .arg(line)
                       .arg(QuickFolders::fileName()));
    // Without a connection the folders cannot be looked up, so the slots are kept as read;
    // GotoQuickFolder checks the folder again when a slot is opened.
    const bool canCheck = DBConnected();
    for (int k = 0; k < QuickFolders::kSlots; ++k) {
        QuickFolders::TSlot s = entries[size_t(k)];
        if (!s.empty() && canCheck && !QuickFolders::folderExists(*Session, s.group, s.tfid)) {
            WriteTrace(QStringLiteral("Quick folders: the folder of slot %1 no longer exists; the slot is empty")
                           .arg(QuickFolders::digit(k)));
            // Only the slot in memory is emptied. The file keeps its line until SaveQuickFolders
            // next writes the slots.
            s = QuickFolders::TSlot();
            s.caption = Lang(290);
        }
        QuickFolderGR[size_t(k)] = s.group;
        QuickFolderTFID[size_t(k)] = s.tfid;
        QuickFolderCaption[size_t(k)] = s.caption;
        labelSlot(*this, k);
    }
}

// Writes all the slots, not just a changed one, because a line's place in the file tells which
// slot it belongs to. A failure is traced and answered with false, and the slots in memory stay as
// they are.
bool TFormMain::SaveQuickFolders()
{
    QuickFolders::TSlots entries;
    for (int k = 0; k < QuickFolders::kSlots; ++k)
        entries[size_t(k)] = {QuickFolderGR[size_t(k)], QuickFolderTFID[size_t(k)], QuickFolderCaption[size_t(k)]};
    const QString path = ProgramDir::file(QuickFolders::fileName());
    if (QuickFolders::save(path, entries))
        return true;
    WriteTrace(QStringLiteral("Quick folders: %1 could not be written").arg(path));
    return false;
}

void TFormMain::StoreQuickFolder(int slot)
{
    if (slot < 0 || slot >= QuickFolders::kSlots)
        return;
    const int g = CurrentObjectGR;
    if (!ObjectModuleShown() || CurrentTFID.isEmpty())
        return;
    const size_t k = size_t(slot);
    QuickFolderGR[k] = g;
    QuickFolderTFID[k] = CurrentTFID;
    // The group picks the module name from a table of five, so it must be 0 to 4 here. Group 3,
    // for example, gives Lang(32), then " :: " and the folder name.
    QuickFolderCaption[k] = Lang(kModuleNameLines[g]) + QStringLiteral(" :: ") + (eTFName ? eTFName->text() : QString());
    labelSlot(*this, slot);
    SaveQuickFolders();
}

void TFormMain::GotoQuickFolder(int slot)
{
    if (slot < 0 || slot >= QuickFolders::kSlots)
        return;
    const size_t k = size_t(slot);
    const int g = QuickFolderGR[k];
    // A group outside 0 to 4 means an empty slot. Such a slot skips both the connection check and
    // the query and goes straight to the message.
    const bool named = g >= 0 && g <= 4;
    // The module is not opened on a connection the server dropped: it would show an empty tree.
    if (named && !CommandSession(false))
        return;
    // A slot whose folder was deleted since counts as empty.
    const bool gone = named &&
                      !QuickFolders::folderExists(*Session, g, QuickFolderTFID[k]);
    // Session is used for the lookup above only after CommandSession has answered true, so those
    // two steps must keep their order.
    if (!named || gone) {
        auto keys = [this](int first, int last) {
            return HotKeySlotText(first) + QStringLiteral(" ... ") + HotKeySlotText(last);
        };
        MsgDlg::show(LangFile::fillTwo(Lang(291), keys(6, 15), keys(21, 30)), Lang(292), MsgDlg::Ok,
                     MsgDlg::Information);
        return;
    }
    // The folder to show is handed over through LastTFID, so it has to be set before the module is
    // opened. The group is surely 0 to 4 by now, since other values have returned above.
    LastTFID[size_t(g)] = QuickFolderTFID[k];
    LastTskID[size_t(g)].clear();
    OpenObjectModule(g);
    if (WindowHidden)
        RestoreFromTray();
}

void TFormMain::QuickFolderGotoItemClick(QAction *item)
{
    if (item)
        GotoQuickFolder(item->data().toInt());
}

void TFormMain::TrayQuickFolderItemClick(QAction *item)
{
    if (!item)
        return;
    // The window is restored first, so it is back even when the slot proves empty and only the
    // message appears. GotoQuickFolder by itself restores it only after opening a folder.
    RestoreFromTray();
    GotoQuickFolder(item->data().toInt());
}

void TFormMain::QuickFolderStoreItemClick(QAction *item)
{
    if (item)
        StoreQuickFolder(item->data().toInt());
}
