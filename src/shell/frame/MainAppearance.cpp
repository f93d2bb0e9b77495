// Fonts and colours of the main window's controls from the appearance slots, and the menu style.
#include "Mainunit.h"
#include "TskListView.h"

#include "AppearanceSlots.h"
#include "BarLook.h"
#include "ColorValue.h"
#include "NamedChildren.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>
#include <QMenuBar>
#include <QToolBar>
#include <QTreeWidget>

namespace {

enum class Dress { Panel, Field };

// One slot's font and colours on one control. A panel shows the background on its own surface; a field
// on its input area (and its button face, for combo boxes).
void dress(QWidget *w, const TUserSettings &s, int slot, Dress kind, bool font = true, bool background = true)
{
    // A null control is skipped, so callers can pass on a lookup's result unchecked.
    if (!w)
        return;
    // The slot indexes the colour arrays directly and must be within their range.
    const auto i = static_cast<size_t>(slot);
    const QColor fg = ColorValue::toQColor(s.FormObjFontColor[i]);
    const QColor bg = ColorValue::toQColor(s.FormObjBGColor[i]);
    // Starting from the control's present palette keeps the colours of the roles not set below.
    QPalette p = w->palette();
    if (background) {
        if (kind == Dress::Panel) {
            p.setColor(QPalette::Window, bg);
            p.setColor(QPalette::Button, bg);
            // A plain child widget does not fill its own background by default; without this the
            // colour set above might not show.
            w->setAutoFillBackground(true);
            w->setBackgroundRole(QPalette::Window);
        } else {
            // No automatic fill is needed here, since an input control paints its area from Base.
            p.setColor(QPalette::Base, bg);
            p.setColor(QPalette::Button, bg);
        }
    }
    if (font) {
        // Labels draw their text with WindowText, edits and lists with Text, buttons with
        // ButtonText; setting all three lets one function serve every kind of control.
        p.setColor(QPalette::WindowText, fg);
        p.setColor(QPalette::Text, fg);
        p.setColor(QPalette::ButtonText, fg);
        // Qt hands a font down to child widgets that have none of their own, so a panel's font can
        // reach further than the panel.
        w->setFont(AppearanceSlots::slotFont(s, slot));
    }
    w->setPalette(p);
}

} // namespace

// The form itself is passed as the settings, so the slot's font and colours are read from its
// current values.
void TFormMain::ApplySlotToPanel(QWidget *panel, int slot) { dress(panel, *this, slot, Dress::Panel); }

// Splits one slot over two widgets: the panel takes only the background, the button only the font
// and text colours.
void TFormMain::ApplySlotToNavButton(QWidget *panel, QWidget *button, int slot)
{
    dress(panel, *this, slot, Dress::Panel, false, true);
    dress(button, *this, slot, Dress::Panel, true, false);
}

// These nine dress a control in the same way; their common signature lets ApplyAppearance pass any
// of them to its helper as a member pointer.
void TFormMain::ApplySlotToComboBox(QWidget *control, int slot) { dress(control, *this, slot, Dress::Field); }
void TFormMain::ApplySlotToEdit(QWidget *control, int slot) { dress(control, *this, slot, Dress::Field); }
void TFormMain::ApplySlotToMemo(QWidget *control, int slot) { dress(control, *this, slot, Dress::Field); }
void TFormMain::ApplySlotToDatePicker(QWidget *control, int slot) { dress(control, *this, slot, Dress::Field); }
void TFormMain::ApplySlotToFontCombo(QWidget *control, int slot) { dress(control, *this, slot, Dress::Field); }
void TFormMain::ApplySlotToFontSizeCombo(QWidget *control, int slot) { dress(control, *this, slot, Dress::Field); }
void TFormMain::ApplySlotToRichEdit(QWidget *control, int slot) { dress(control, *this, slot, Dress::Field); }
void TFormMain::ApplySlotToTreeView(QWidget *control, int slot) { dress(control, *this, slot, Dress::Field); }
void TFormMain::ApplySlotToListView(QWidget *control, int slot) { dress(control, *this, slot, Dress::Field); }

// Goes through the slots in order, and for each one calls resetUnlessCustomised before dressing
// its controls. That order matters because dress copies the values into the control at once: a
// slot changed afterwards shows only after another run.
void TFormMain::ApplyAppearance()
{
    // The object list takes its background from ObjTreeBGColor and not from a slot; its text
    // colours are left alone.
    if (ListViewTasks) {
        QPalette p = ListViewTasks->palette();
        p.setColor(QPalette::Base, ColorValue::toQColor(ObjTreeBGColor));
        ListViewTasks->setPalette(p);
    }
    // Controls are found by the literal names listed below, so a control that is renamed must be
    // renamed here too.
    const NamedChildren<QWidget> named(this);
    using Applier = void (TFormMain::*)(QWidget *, int);
    // Calls the given member function for each name, so one helper serves panels, edits, combo
    // boxes and lists alike.
    auto each = [&](int slot, Applier apply, std::initializer_list<const char *> names) {
        for (const char *n : names)
            (this->*apply)(named(n), slot);
    };

    AppearanceSlots::resetUnlessCustomised(*this, 0);
    each(0, &TFormMain::ApplySlotToPanel,
         {"Panel1", "Panel9", "Panel2", "Panel3", "Panel4", "Panel6", "Panel8", "Panel11", "Panel12", "Panel7",
          "Panel15", "Panel5", "Panel16", "Panel17", "Panel18", "Panel19", "Panel13", "Panel14", "PanelTypeIconC",
          "PanelTypeIconO", "PanelTypeName", "PanelExecPath"});

    AppearanceSlots::resetUnlessCustomised(*this, 1);
    // Each pair shares slot 1: the panel shows its background and the button on it the font.
    const std::pair<const char *, const char *> nav[] = {
        {"PanelSelectTask", "btnSelectTask"},           {"PanelSelectContatcts", "btnSelectContacts"},
        {"PanelSelectInformation", "btnSelectInformation"}, {"PanelSelectMail", "btnSelectMail"},
        {"PanelSelectProperties", "btnSelectProperties"}, {"PanelSelectCompany", "btnSelectCompany"},
        {"PanelSelectAlarms", "btnSelectAlarms"}};
    for (const auto &[panel, button] : nav)
        ApplySlotToNavButton(named(panel), named(button), 1);

    AppearanceSlots::resetUnlessCustomised(*this, 2);
    // Slot 2 covers the entry fields of folders, objects and types. The calls differ only in the
    // applier named; all of them end in the Field dressing.
    each(2, &TFormMain::ApplySlotToComboBox, {"cbeTFType", "cbeTFStatus"});
    each(2, &TFormMain::ApplySlotToEdit, {"eTFName"});
    each(2, &TFormMain::ApplySlotToMemo, {"eTFComment", "eTFFilter"});
    each(2, &TFormMain::ApplySlotToComboBox, {"cbeTskType"});
    each(2, &TFormMain::ApplySlotToMemo, {"eTskComment"});
    each(2, &TFormMain::ApplySlotToEdit, {"eTskName"});
    each(2, &TFormMain::ApplySlotToComboBox, {"cbeTskPriority", "cbeTskStatus", "cbeTskResult", "cbeTskNextaction"});
    each(2, &TFormMain::ApplySlotToEdit, {"eTskResult", "eTskNextaction"});
    each(2, &TFormMain::ApplySlotToDatePicker, {"dtpPDB", "dtpPTB", "dtpPDE", "dtpPTE", "dtpFDB", "dtpFTB", "dtpFDE", "dtpFTE"});
    each(2, &TFormMain::ApplySlotToEdit, {"ePDuration", "eFDuration", "eFCost", "ePCost"});
    each(2, &TFormMain::ApplySlotToFontCombo, {"LMDFontComboBoxTskNotes"});
    each(2, &TFormMain::ApplySlotToFontSizeCombo, {"LMDFontSizeComboBoxTskNotes"});
    each(2, &TFormMain::ApplySlotToRichEdit, {"RichEditTskNotes"});
    each(2, &TFormMain::ApplySlotToComboBox,
         {"cbeTskAttributes0", "cbeTskAttributes1", "cbeTskAttributes2", "cbeTskAttributes", "ComboBoxExTypeIconC",
          "ComboBoxExTypeIconO"});
    each(2, &TFormMain::ApplySlotToEdit, {"EditTypeName", "EditExecPath"});

    AppearanceSlots::resetUnlessCustomised(*this, 3);
    each(3, &TFormMain::ApplySlotToTreeView, {"TreeViewTaskFolders", "TreeViewAlarms", "TreeViewProperties"});

    AppearanceSlots::resetUnlessCustomised(*this, 4);
    // ListViewTasks is not among these names and so keeps the colour set at the top.
    each(4, &TFormMain::ApplySlotToListView,
         {"ListViewTskPerformers", "ListViewTskUsers", "ListViewTskAttributes0", "ListViewTskAttributes1",
          "ListViewTskAttributes2", "ListViewTskAttributes", "ListViewTskContacts", "ListViewTskResources",
          "ListViewTskTasks", "ListViewTskMail", "ListViewTskTasksHistory", "ListViewTskContactsHistory",
          "ListViewTskResourcesHistory", "ListViewTskPerformersHistory", "ListViewTskMailsHistory", "ListViewTskAlarms",
          "ListViewTskPermission", "ListViewTFPermission", "ListViewTypes", "ListViewAlarms", "lvTypeValuesList"});

    // Slot 5 goes through the same call, but no control is dressed from it here.
    AppearanceSlots::resetUnlessCustomised(*this, 5);
}

// ---- menu style ----

namespace {
// The position is the style number: 0 flat, 1 standard, 2 Office, matching both InterfaceStyleID
// and BarLook::Look.
const char *const kStyleButtons[3] = {"dxBarButtonStyleFlat", "dxBarButtonStyleXP", "dxBarButtonStyleOffice11"};
} // namespace

void TFormMain::ApplyInterfaceStyle()
{
    // A number out of range leaves bars and check marks as they are, whereas BarLook::apply would
    // put such a bar back to the application's style.
    if (InterfaceStyleID < 0 || InterfaceStyleID > 2)
        return;
    for (int i = 0; i < 3; ++i)
        if (auto *b = findChild<QAction *>(QLatin1String(kStyleButtons[i]))) {
            // An action shows a check mark only when it is checkable, so this comes before the
            // state.
            b->setCheckable(true);
            // Checks the chosen button and clears the other two. setChecked emits toggled but not
            // triggered, so a handler on triggered does not run again.
            b->setChecked(i == InterfaceStyleID);
        }
    // Flat bars without frames, the standard look, or the blue bands of the Office 2003 look; the menu bars take
    // the bands' colour only.
    for (QToolBar *bar : findChildren<QToolBar *>())
        BarLook::apply(bar, InterfaceStyleID);
    // Style 0 gives the menu bars Standard, not Flat, so only style 2 changes them. The search
    // reaches nested bars but only those that exist now; a bar made later needs another call.
    for (QMenuBar *mb : findChildren<QMenuBar *>())
        BarLook::apply(mb, InterfaceStyleID == 2 ? BarLook::Office : BarLook::Standard);
}

// The number is stored first because ApplyInterfaceStyle reads it from the member; the settings
// are saved last, with the new choice in place.
void TFormMain::SelectInterfaceStyle(int style)
{
    InterfaceStyleID = style;
    ApplyInterfaceStyle();
    SaveUserINI();
}

// The numbers passed by these three handlers must keep to the order of kStyleButtons, or the wrong
// button would be checked.
void TFormMain::dxBarButtonStyleFlatClick() { SelectInterfaceStyle(0); }
void TFormMain::dxBarButtonStyleXPClick() { SelectInterfaceStyle(1); }
void TFormMain::dxBarButtonStyleOffice11Click() { SelectInterfaceStyle(2); }
