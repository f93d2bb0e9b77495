// The Interface page of the personal settings: window elements, icon sets, the object tree's caption style
// and fonts, edited in a working copy.
#include "UserSettingsForm.h"

#include "ColorValue.h"
#include "FontPickDialog.h"
#include "Mainunit.h"
#include "MsgDlg.h"
#include "SettingsWidgets.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// The window-element slots: group box, its caption line, and the names of the slot's controls.
struct SlotNames {
    const char *group;
    int line;
    // colorButton is null for a slot that has no background colour to edit. buildInterface then
    // creates no button, and SlotColorButtons has to hold null there, because the later code tests
    // it.
    const char *systemBox, *fontButton, *colorButton;
};
constexpr SlotNames kSlots[kFormObjSlots] = {
    {"GroupBox2", 944, "CheckBox30", "Button13", "Button14"},  {"GroupBox16", 948, "CheckBox31", "Button15", "Button16"},
    {"GroupBox17", 949, "CheckBox32", "Button17", "Button18"}, {"GroupBox18", 950, "CheckBox33", "Button20", "Button21"},
    {"GroupBox19", 951, "CheckBox34", "Button22", "Button23"}, {"GroupBox20", 952, "CheckBox35", "Button24", nullptr},
};

} // namespace

// Creates the controls of the three tabs and connects them, but sets no values; fillInterface does
// that and needs all of these controls to exist. The boxes are connected through clicked, which
// setChecked does not emit, so filling the page does not run the handlers by itself.
void TFormPersonalSettings::buildInterface()
{
    TFormMain *m = m_main;
    PageControl3 = new QTabWidget(TabSheet2);
    PageControl3->setObjectName(QStringLiteral("PageControl3"));
    (new QVBoxLayout(TabSheet2))->addWidget(PageControl3);
    auto page = [this](const char *name, const QString &text) {
        auto *w = new QWidget(PageControl3);
        w->setObjectName(QLatin1String(name));
        PageControl3->addTab(w, text);
        return w;
    };
    TabSheet6 = page("TabSheet6", m->Lang(943));
    TabSheet10 = page("TabSheet10", m->Lang(1208));
    TabSheet9 = page("TabSheet9", m->Lang(726));

    // Window elements: one group per slot, with its system-settings box, font and colour buttons.
    auto *we = new QGridLayout(TabSheet6);
    for (int n = 0; n < kFormObjSlots; ++n) {
        const SlotNames &s = kSlots[n];
        auto *g = new QGroupBox(m->Lang(s.line), TabSheet6);
        g->setObjectName(QLatin1String(s.group));
        SlotGroups[n] = g;
        auto *box = new QCheckBox(m->Lang(945), g);
        box->setObjectName(QLatin1String(s.systemBox));
        SlotSystemBoxes[n] = box;
        SlotFontButtons[n] = button(g, s.fontButton, m->Lang(946));
        if (s.colorButton)
            SlotColorButtons[n] = button(g, s.colorButton, m->Lang(947));
        auto *gl = new QVBoxLayout(g);
        gl->addWidget(box);
        auto *row = new QHBoxLayout;
        row->addWidget(SlotFontButtons[n]);
        // Without a colour button a stretch takes the rest of the row, so the font button does not
        // widen over the whole group.
        if (SlotColorButtons[n])
            row->addWidget(SlotColorButtons[n]);
        else
            row->addStretch(1);
        gl->addLayout(row);
        // Two groups to a row: slot 3 goes to row 1, column 1.
        we->addWidget(g, n / 2, n % 2);
        connect(box, &QCheckBox::clicked, this, [this, n] { WindowElementBoxClick(n); });
        connect(SlotFontButtons[n], &QPushButton::clicked, this, [this, n] { EditWindowFont(n); });
        if (SlotColorButtons[n])
            connect(SlotColorButtons[n], &QPushButton::clicked, this, [this, n] { EditWindowColor(n); });
    }
    we->setColumnStretch(0, 1);
    we->setColumnStretch(1, 1);
    // The six slots fill rows 0 to 2, so the empty row 3 takes the spare height and keeps the
    // groups at the top.
    we->setRowStretch(3, 1);

    // Icons
    GroupBox21 = new QGroupBox(m->Lang(1209), TabSheet10);
    GroupBox21->setObjectName(QStringLiteral("GroupBox21"));
    auto icon = [this](const char *name, int line) {
        auto *c = new QCheckBox(m_main->Lang(line), GroupBox21);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    CheckBox36 = icon("CheckBox36", 1210);
    CheckBox37 = icon("CheckBox37", 1211);
    CheckBox38 = icon("CheckBox38", 1212);
    auto *il = new QVBoxLayout(GroupBox21);
    for (QCheckBox *c : {CheckBox36, CheckBox37, CheckBox38})
        il->addWidget(c);
    auto *tl = new QVBoxLayout(TabSheet10);
    tl->addWidget(GroupBox21);
    tl->addStretch(1);

    // Object tree: caption style and fonts.
    GroupBox4 = new QGroupBox(m->Lang(732), TabSheet9);
    GroupBox4->setObjectName(QStringLiteral("GroupBox4"));
    RadioGroup1 = new TRadioGroup(GroupBox4, "RadioGroup1", QString(), {m->Lang(734), m->Lang(735)}, 2);
    RadioGroup1->setFlat(true);
    Label1 = new QLabel(m->Lang(733), GroupBox4);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(GroupBox4);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setFixedWidth(56);
    Edit1->setAlignment(Qt::AlignRight);
    UpDown1 = new TUpDown(GroupBox4, "UpDown1", Edit1, 0, 20);
    auto *g4 = new QVBoxLayout(GroupBox4);
    g4->addWidget(RadioGroup1);
    auto *row = new QHBoxLayout;
    row->addWidget(Label1);
    row->addStretch(1);
    row->addWidget(Edit1);
    row->addWidget(UpDown1);
    g4->addLayout(row);

    GroupBox3 = new QGroupBox(m->Lang(727), TabSheet9);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    CheckBox3 = new QCheckBox(m->Lang(731), GroupBox3);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    connect(CheckBox3, &QCheckBox::clicked, this, [this] { CheckBox3Click(); });
    auto *g3 = new QVBoxLayout(GroupBox3);
    g3->addWidget(CheckBox3);
    auto *fonts = new QGridLayout;
    static const char *const levels[11] = {"1)", "2)", "3)", "4)", "5)", "6)", "7)", "8)", "9)", "10)", ">10)"};
    // Slots 1 to 10 are the tree levels of that number and slot 11 stands for the deeper ones.
    // They run down two columns of six: slot 7 lands in row 0, column 1, and slot 11 in row 4,
    // column 1. The temporary name lives until the end of the statement, and button() has made its
    // own string of it by then.
    for (int slot = 1; slot <= 11; ++slot) {
        QPushButton *b = button(GroupBox3, QStringLiteral("Button%1").arg(slot).toLatin1().constData(),
                                m->Lang(728) + QLatin1String(levels[slot - 1]));
        TreeFontButtons[slot] = b;
        fonts->addWidget(b, (slot - 1) % 6, (slot - 1) / 6);
        connect(b, &QPushButton::clicked, this, [this, slot] { EditTreeFont(slot); });
    }
    // Slot 0 is a font apart from the levels and takes the one cell they leave free, row 5 of
    // column 1. Its control name is Button12, so name and slot number differ here.
    TreeFontButtons[0] = button(GroupBox3, "Button12", m->Lang(729));
    fonts->addWidget(TreeFontButtons[0], 5, 1);
    connect(TreeFontButtons[0], &QPushButton::clicked, this, [this] { EditTreeFont(0); });
    g3->addLayout(fonts);
    CheckBox4 = new QCheckBox(m->Lang(730), GroupBox3);
    CheckBox4->setObjectName(QStringLiteral("CheckBox4"));
    Button19 = button(GroupBox3, "Button19", m->Lang(947));
    connect(Button19, &QPushButton::clicked, this, [this] { Button19Click(); });
    auto *last = new QHBoxLayout;
    last->addWidget(CheckBox4);
    last->addStretch(1);
    last->addWidget(Button19);
    g3->addLayout(last);

    auto *ol = new QVBoxLayout(TabSheet9);
    ol->addWidget(GroupBox4);
    ol->addWidget(GroupBox3);
    ol->addStretch(1);
}

// Sets the boxes first, then loads Look, and last calls the click handlers by hand so that the
// buttons are enabled to match the boxes.
void TFormPersonalSettings::fillInterface(const TUserSettings &s)
{
    RadioGroup1->setItemIndex(s.ObjTreeAlignMethod == 0 ? 0 : 1);
    Edit1->setText(QString::number(s.ObjTreeAlignCount));
    // Reversed on purpose of meaning: the stored flag says customized, the box says not
    // customized, so a stored 0 ticks it. The slot boxes below follow the same rule.
    CheckBox3->setChecked(s.ObjTreeCustomize == 0);
    CheckBox4->setChecked(s.ObjTreeItemsColorMask == 1);
    for (int n = 0; n < kFormObjSlots; ++n)
        SlotSystemBoxes[n]->setChecked(s.FormObjCustomize[n] == 0);
    // A box is ticked while the program's own icons are used.
    CheckBox36->setChecked(s.UseStdIconsMain != 1);
    CheckBox37->setChecked(s.UseStdIconsQBuilder != 1);
    CheckBox38->setChecked(s.UseStdIconsUser != 1);

    // The font and colour dialogs write to Look, while s is const and stays as it was. Filling the
    // page again therefore drops edits held in Look.
    Look.treeName = s.ObjTreeFontName;
    Look.treeSize = s.ObjTreeFontSize;
    Look.treeColor = s.ObjTreeFontColor;
    Look.treeBold = s.ObjTreeFontBold;
    Look.treeItalic = s.ObjTreeFontItalic;
    Look.treeUnderline = s.ObjTreeFontUnderline;
    Look.treeStrikeout = s.ObjTreeFontStrikeout;
    Look.treeBG = s.ObjTreeBGColor;
    Look.slotName = s.FormObjFontName;
    Look.slotSize = s.FormObjFontSize;
    Look.slotColor = s.FormObjFontColor;
    Look.slotBG = s.FormObjBGColor;
    Look.slotBold = s.FormObjFontBold;
    Look.slotItalic = s.FormObjFontItalic;
    Look.slotUnderline = s.FormObjFontUnderline;
    Look.slotStrikeout = s.FormObjFontStrikeout;

    CheckBox3Click();
    for (int n = 0; n < kFormObjSlots; ++n)
        WindowElementBoxClick(n);
}

// Shows the font dialog preset with the given values and writes the choice back through the
// references. On cancel it returns false with all seven values unchanged.
bool TFormPersonalSettings::editFont(QString &name, int &size, TColorValue &color, int &bold, int &italic,
                                     int &underline, int &strikeout)
{
    QFont preset(name);
    // QFont accepts no point size of 0 or less, so such a stored size leaves the preset at the
    // default size.
    if (size > 0)
        preset.setPointSize(size);
    preset.setBold(bold == 1);
    preset.setItalic(italic == 1);
    preset.setUnderline(underline == 1);
    preset.setStrikeOut(strikeout == 1);
    TFontPickDialog dlg(this);
    dlg.setCurrentFont(preset);
    dlg.setCurrentColor(ColorValue::toQColor(color));
    if (MsgDlg::execDialog(&dlg) != QDialog::Accepted)
        return false;
    const QFont f = dlg.currentFont();
    // A stored name the system has no font for stays as it is while the user keeps the font shown for it.
    if (f.family() != QFontInfo(preset).family())
        name = f.family();
    // pointSize() is -1 for a font sized in pixels; the stored size is kept then.
    if (f.pointSize() > 0)
        size = f.pointSize();
    const QColor c = dlg.currentColor();
    // Compared as QColor, so accepting the dialog with the same colour keeps the stored value
    // exactly, even if rgb() would write that colour in another form.
    if (c != ColorValue::toQColor(color))
        color = ColorValue::rgb(c.red(), c.green(), c.blue());
    // The flags come back as 0 or 1. A stored 2 counts as off in the preset above, so accepting
    // the dialog unchanged turns it into 0.
    bold = f.bold() ? 1 : 0;
    italic = f.italic() ? 1 : 0;
    underline = f.underline() ? 1 : 0;
    strikeout = f.strikeOut() ? 1 : 0;
    return true;
}

// Follows the rules of editFont: cancel changes nothing, and an unchanged colour keeps its stored
// value.
bool TFormPersonalSettings::editColor(TColorValue &color)
{
    QColorDialog dlg(ColorValue::toQColor(color), this);
    dlg.setObjectName(QStringLiteral("ColorDialog1"));
    // Dialog options have to be set before the dialog is shown.
    dlg.setOption(QColorDialog::DontUseNativeDialog);
    if (MsgDlg::execDialog(&dlg) != QDialog::Accepted)
        return false;
    const QColor c = dlg.currentColor();
    if (c != ColorValue::toQColor(color))
        color = ColorValue::rgb(c.red(), c.green(), c.blue());
    return true;
}

// Opens the dialog on one entry of the tree font arrays in Look: 0 is the separate font, 1 to 11
// are the levels. A slot outside the arrays is ignored without a dialog.
void TFormPersonalSettings::EditTreeFont(int slot)
{
    if (slot < 0 || slot >= kObjTreeFontEntries)
        return;
    // editFont receives references into Look, so an accepted choice is stored there directly and
    // its return value is not needed.
    TLook &l = Look;
    editFont(l.treeName[slot], l.treeSize[slot], l.treeColor[slot], l.treeBold[slot], l.treeItalic[slot],
             l.treeUnderline[slot], l.treeStrikeout[slot]);
}

// The window-element counterpart of EditTreeFont, working on the slot arrays of Look.
void TFormPersonalSettings::EditWindowFont(int slot)
{
    if (slot < 0 || slot >= kFormObjSlots)
        return;
    TLook &l = Look;
    editFont(l.slotName[slot], l.slotSize[slot], l.slotColor[slot], l.slotBold[slot], l.slotItalic[slot],
             l.slotUnderline[slot], l.slotStrikeout[slot]);
}

void TFormPersonalSettings::EditWindowColor(int slot)
{
    // The bound is one lower than in EditWindowFont because the last slot has no colour button.
    if (slot < 0 || slot >= kFormObjSlots - 1)
        return;
    editColor(Look.slotBG[slot]);
}

void TFormPersonalSettings::Button19Click() { editColor(Look.treeBG); }

// Reads the box and does not change it, so fillInterface can call it as well as the click. Ticked
// means the tree's own fonts and colours are off, and their controls are disabled; the values in
// Look stay.
void TFormPersonalSettings::CheckBox3Click()
{
    const bool own = !CheckBox3->isChecked();
    // Walks the whole array without a null test, so buildInterface must have set each entry, slot
    // 0 included.
    for (QPushButton *b : TreeFontButtons)
        b->setEnabled(own);
    CheckBox4->setEnabled(own);
    Button19->setEnabled(own);
}

// Enables the slot's buttons while its system box is unticked. The slot is not range-checked; the
// callers here pass loop indexes below kFormObjSlots.
void TFormPersonalSettings::WindowElementBoxClick(int slot)
{
    const bool own = !SlotSystemBoxes[slot]->isChecked();
    SlotFontButtons[slot]->setEnabled(own);
    if (SlotColorButtons[slot])
        SlotColorButtons[slot]->setEnabled(own);
}
