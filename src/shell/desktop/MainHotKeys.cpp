// The system-wide hot keys of the main window and the create-current commands: a new task, contact or note at
// the top level of the folder marked for it, from anywhere.
#include "Mainunit.h"

#include "GlobalHotKey.h"
#include "HotKeys.h"
#include "ItemData.h"

#include <QAction>
#include <QTreeWidget>

namespace {

// The handlers of LMDGlobalHotKey1 to LMDGlobalHotKey16.
using KeyDown = void (TFormMain::*)();
// Entry n handles LMDGlobalHotKey(n+1) and is paired with plan.globalHotKeys[n], so the order must
// not change.
constexpr KeyDown kKeyDown[16] = {
    &TFormMain::LMDGlobalHotKey1KeyDown,  &TFormMain::LMDGlobalHotKey2KeyDown,  &TFormMain::LMDGlobalHotKey3KeyDown,
    &TFormMain::LMDGlobalHotKey4KeyDown,  &TFormMain::LMDGlobalHotKey5KeyDown,  &TFormMain::LMDGlobalHotKey6KeyDown,
    &TFormMain::LMDGlobalHotKey7KeyDown,  &TFormMain::LMDGlobalHotKey8KeyDown,  &TFormMain::LMDGlobalHotKey9KeyDown,
    &TFormMain::LMDGlobalHotKey10KeyDown, &TFormMain::LMDGlobalHotKey11KeyDown, &TFormMain::LMDGlobalHotKey12KeyDown,
    &TFormMain::LMDGlobalHotKey13KeyDown, &TFormMain::LMDGlobalHotKey14KeyDown, &TFormMain::LMDGlobalHotKey15KeyDown,
    &TFormMain::LMDGlobalHotKey16KeyDown};

void setShortcut(QAction *a, TShortCut value)
{
    if (a)
        a->setShortcut(HotKeys::toSequence(value));
}

// A create-current command for object group g into the marked folder.
void createCurrent(TFormMain &w, int g, const QString &marked)
{
    // A folder id has 20 characters. An empty mark, or one of any other length, ends the command
    // before the module or the window is touched.
    if (marked.size() != 20)
        return;
    // Set before OpenModule, since the check further down expects the module to come up with this
    // folder as the current one. Clearing the task id drops the remembered object.
    w.LastTFID[g] = marked;
    w.LastTskID[g].clear();
    w.OpenModule(g);
    if (w.WindowHidden)
        w.RestoreFromTray();
    // A marked folder that is gone or outside the user's tree is not selected: nothing is added then.
    if (!w.TreeViewTaskFolders || ItemData::data(w.TreeViewTaskFolders->currentItem()) != marked ||
        w.CurrentTFID != marked) {
        w.WriteTrace(QStringLiteral("Create-current: the marked folder is not in the tree: ") + marked);
        return;
    }
    if (g == ogContacts || g == ogObjects)
        w.QuickCreatePending = true;
    w.AddTskInFolder(QString(), QString());
    // The add consumes the mark; one it refused must not give the next ordinary add the quick type.
    w.QuickCreatePending = false;
}

} // namespace

void TFormMain::ApplyHotKeys()
{
    // Each hot key object is created and connected once. Later calls, for example after the
    // settings change, only update it; connecting again would run the handler twice per key press.
    for (int n = 0; n < 16; ++n)
        if (!LMDGlobalHotKey[n]) {
            LMDGlobalHotKey[n] = new TGlobalHotKey(QStringLiteral("LMDGlobalHotKey%1").arg(n + 1), this);
            connect(LMDGlobalHotKey[n], &TGlobalHotKey::keyDown, this, [this, n] { (this->*kKeyDown[n])(); });
        }
    const HotKeys::Plan plan = HotKeys::plan(*this);
    const bool available = TGlobalHotKey::available();
    for (int n = 0; n < 16; ++n) {
        TGlobalHotKey *k = LMDGlobalHotKey[n];
        const HotKeys::Binding &b = plan.globalHotKeys[n];
        // The key is set before the hot key is activated, and registered() is read only after
        // both. A failure is traced only if hot keys are available, this one is enabled and it has
        // a key, since 0 means none is assigned.
        k->setKey(HotKeys::toQt(b.key));
        k->setActive(b.enabled);
        if (available && b.enabled && b.key != 0 && !k->registered())
            WriteTrace(QStringLiteral("Hot key not registered: %1 %2")
                           .arg(k->objectName(), HotKeys::toSequence(b.key).toString(QKeySequence::PortableText)));
    }
    setShortcut(MenuTskSelectForCard, plan.selectForCard);
    // The order is 1 to 9 and then 0, as on the keyboard: ActionCtrlShift1 gets quickFolders[0],
    // and ActionCtrlShift0 gets quickFolders[9].
    QAction *quick[10] = {ActionCtrlShift1, ActionCtrlShift2, ActionCtrlShift3, ActionCtrlShift4, ActionCtrlShift5,
                          ActionCtrlShift6, ActionCtrlShift7, ActionCtrlShift8, ActionCtrlShift9, ActionCtrlShift0};
    for (int n = 0; n < 10; ++n)
        setShortcut(quick[n], plan.quickFolders[n]);
    setShortcut(ActionAddEvent, plan.addEvent);
}

// ---- the sixteen hot keys ----

void TFormMain::LMDGlobalHotKey1KeyDown()
{
    // One key toggles the window between the tray and the screen, with WindowHidden deciding the
    // direction.
    if (WindowHidden)
        RestoreFromTray();
    else
        MinimizeToTray();
}
void TFormMain::LMDGlobalHotKey4KeyDown() { tbCreateCurrentTaskClick(); }
void TFormMain::LMDGlobalHotKey5KeyDown() { tbCreateCurrentContactClick(); }
void TFormMain::LMDGlobalHotKey6KeyDown() { tbCreateCurrentNoteClick(); }
// Hot keys 7 to 16 open quick folders 0 to 9, so the folder index is the hot key number minus 7:
// hot key 12 opens folder 5.
void TFormMain::LMDGlobalHotKey7KeyDown() { GotoQuickFolder(0); }
void TFormMain::LMDGlobalHotKey8KeyDown() { GotoQuickFolder(1); }
void TFormMain::LMDGlobalHotKey9KeyDown() { GotoQuickFolder(2); }
void TFormMain::LMDGlobalHotKey10KeyDown() { GotoQuickFolder(3); }
void TFormMain::LMDGlobalHotKey11KeyDown() { GotoQuickFolder(4); }
void TFormMain::LMDGlobalHotKey12KeyDown() { GotoQuickFolder(5); }
void TFormMain::LMDGlobalHotKey13KeyDown() { GotoQuickFolder(6); }
void TFormMain::LMDGlobalHotKey14KeyDown() { GotoQuickFolder(7); }
void TFormMain::LMDGlobalHotKey15KeyDown() { GotoQuickFolder(8); }
void TFormMain::LMDGlobalHotKey16KeyDown() { GotoQuickFolder(9); }

// ---- create-current commands ----

void TFormMain::tbCreateCurrentTaskClick() { createCurrent(*this, ogTasks, MarkedTasksFolderTFID); }
// The group and the marked folder must belong together, because createCurrent stores the folder id
// under LastTFID[g] for the group it is given.
void TFormMain::tbCreateCurrentContactClick() { createCurrent(*this, ogContacts, MarkedContactsFolderTFID); }
void TFormMain::tbCreateCurrentNoteClick() { createCurrent(*this, ogObjects, MarkedObjectsFolderTFID); }
void TFormMain::pmCreateCurrentTaskClick() { tbCreateCurrentTaskClick(); }
void TFormMain::pmCreateCurrentContactClick() { tbCreateCurrentContactClick(); }
void TFormMain::pmCreateCurrentNoteClick() { tbCreateCurrentNoteClick(); }
