// The Hot keys page of the personal settings: the 32 hot-key slots and their switches.
#include "UserSettingsForm.h"

#include "Mainunit.h"
#include "SettingsWidgets.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Each slot's key box, switch box (none for the slots governed by another) and label.
struct SlotControls {
    const char *hotKey;
    const char *checkBox;
    const char *label;
};
// Indexed by slot number, as are HotKeyValue and HotKeyEnabled, and not by the number in the
// control name: slot 21 is HotKey23, slot 30 is HotKey32 and slot 31 is HotKey22. Reordering the
// rows would tie the controls to other stored values.
constexpr SlotControls kSlotControls[kHotKeySlots] = {
    {"HotKey1", "CheckBox15", "Label9"},   {"HotKey2", "CheckBox16", "Label10"},  {"HotKey3", "CheckBox17", "Label11"},
    {"HotKey4", "CheckBox18", "Label12"},  {"HotKey5", "CheckBox19", "Label13"},  {"HotKey6", "CheckBox20", "Label14"},
    {"HotKey7", "CheckBox21", "Label15"},  {"HotKey8", nullptr, "Label16"},       {"HotKey9", nullptr, "Label17"},
    {"HotKey10", nullptr, "Label18"},      {"HotKey11", nullptr, "Label19"},      {"HotKey12", nullptr, "Label20"},
    {"HotKey13", nullptr, "Label21"},      {"HotKey14", nullptr, "Label22"},      {"HotKey15", nullptr, "Label23"},
    {"HotKey16", nullptr, "Label24"},      {"HotKey17", "CheckBox22", "Label25"}, {"HotKey18", "CheckBox23", "Label26"},
    {"HotKey19", "CheckBox24", "Label27"}, {"HotKey20", "CheckBox25", "Label28"}, {"HotKey21", "CheckBox26", "Label29"},
    {"HotKey23", "CheckBox28", "Label31"}, {"HotKey24", nullptr, "Label32"},      {"HotKey25", nullptr, "Label33"},
    {"HotKey26", nullptr, "Label34"},      {"HotKey27", nullptr, "Label35"},      {"HotKey28", nullptr, "Label36"},
    {"HotKey29", nullptr, "Label37"},      {"HotKey30", nullptr, "Label38"},      {"HotKey31", nullptr, "Label39"},
    {"HotKey32", nullptr, "Label40"},      {"HotKey22", "CheckBox29", "Label30"},
};

// Ordered as the keys lie on the number row, so the entry at index 9 is 0 and not 10.
const QString kDigits[10] = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                             QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"),
                             QStringLiteral("9"), QStringLiteral("0")};

} // namespace

// Works in three passes: the tabs and group boxes, then the label, key box and optional switch of
// each slot, then the layouts. The layout lambdas read HotKeyLabels, HotKeyBoxes and
// HotKeySwitches, so they must run after the slot loop. fillHotKeys needs the filled arrays as
// well.
void TFormPersonalSettings::buildHotKeys()
{
    TFormMain *m = m_main;
    PageControl2 = new QTabWidget(TabSheet5);
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    (new QVBoxLayout(TabSheet5))->addWidget(PageControl2);
    auto page = [this](const char *name, const QString &text) {
        auto *w = new QWidget(PageControl2);
        w->setObjectName(QLatin1String(name));
        PageControl2->addTab(w, text);
        return w;
    };
    TabSheet7 = page("TabSheet7", m->Lang(921));
    TabSheet8 = page("TabSheet8", m->Lang(922));
    GroupBox12 = new QGroupBox(m->Lang(921), TabSheet7);
    GroupBox12->setObjectName(QStringLiteral("GroupBox12"));
    GroupBox13 = new QGroupBox(m->Lang(922), TabSheet8);
    GroupBox13->setObjectName(QStringLiteral("GroupBox13"));
    GroupBox14 = new QGroupBox(m->Lang(926), GroupBox12);
    GroupBox14->setObjectName(QStringLiteral("GroupBox14"));
    GroupBox15 = new QGroupBox(m->Lang(927), GroupBox13);
    GroupBox15->setObjectName(QStringLiteral("GroupBox15"));

    // A null action gives an empty name between the quotes. The action's text is taken once, when
    // the label is built.
    auto statusLabel = [m](QAction *status) {
        return m->Lang(928) + QStringLiteral(" ('") + (status ? status->text() : QString()) + QStringLiteral("' ") +
               m->Lang(929) + QStringLiteral(")");
    };
    QString labels[kHotKeySlots];
    labels[0] = m->Lang(644) + QStringLiteral("/") + m->Lang(551);
    labels[1] = m->Lang(924);
    labels[2] = m->Lang(925);
    labels[3] = m->Lang(917);
    labels[4] = m->Lang(918);
    labels[5] = m->Lang(919);
    // Slots 6 to 15 and 21 to 30 carry the same ten digits: k = 9 labels both slot 15 and slot 30
    // with 0.
    for (int k = 0; k < 10; ++k)
        labels[6 + k] = labels[21 + k] = kDigits[k];
    labels[16] = statusLabel(m->MenuTskStatus0);
    labels[17] = statusLabel(m->MenuTskStatus1);
    labels[18] = statusLabel(m->MenuTskStatus2);
    labels[19] = statusLabel(m->MenuTskStatus3);
    labels[20] = m->Lang(611);
    labels[31] = m->Lang(475);

    // Must agree with the layouts further down, which place each slot in the box it gets as parent
    // here: 6 to 15 in GroupBox14, 21 to 30 in GroupBox15, 0 to 5 in GroupBox12, and 16 to 20 plus
    // 31 in GroupBox13.
    auto parentOf = [this](int slot) -> QWidget * {
        if (slot >= 6 && slot <= 15)
            return GroupBox14;
        if (slot >= 21 && slot <= 30)
            return GroupBox15;
        return slot < 16 ? GroupBox12 : GroupBox13;
    };
    for (int n = 0; n < kHotKeySlots; ++n) {
        const SlotControls &c = kSlotControls[n];
        QWidget *parent = parentOf(n);
        HotKeyLabels[n] = new QLabel(labels[n], parent);
        HotKeyLabels[n]->setObjectName(QLatin1String(c.label));
        HotKeyBoxes[n] = new THotKeyEdit(parent, c.hotKey);
        HotKeyBoxes[n]->setMinimumWidth(130);
        // A slot without a switch leaves its HotKeySwitches entry untouched. fillHotKeys tests
        // that entry for null, so the array has to be null before this loop.
        if (c.checkBox) {
            HotKeySwitches[n] = new QCheckBox(m->Lang(923), parent);
            HotKeySwitches[n]->setObjectName(QLatin1String(c.checkBox));
        }
    }

    // A row per single slot: label, key box, switch.
    auto singleRows = [this](QGridLayout *grid, std::initializer_list<int> list, int &row) {
        // Each listed slot needs a switch in kSlotControls, as the third column is filled without
        // a test. row is a reference, so the caller can go on below the last row used.
        for (int n : list) {
            grid->addWidget(HotKeyLabels[n], row, 0);
            grid->addWidget(HotKeyBoxes[n], row, 1);
            grid->addWidget(HotKeySwitches[n], row, 2);
            ++row;
        }
    };
    // Ten keys in two columns of five, the one switch below.
    auto tenKeys = [this](QGroupBox *box, int first) {
        auto *grid = new QGridLayout(box);
        for (int k = 0; k < 10; ++k) {
            // Each column of keys takes two grid columns: k = 7 gives row 2, with the label in
            // column 2 and the key box in column 3.
            const int col = (k / 5) * 2;
            grid->addWidget(HotKeyLabels[first + k], k % 5, col);
            grid->addWidget(HotKeyBoxes[first + k], k % 5, col + 1);
        }
        // Row 5 lies under the five key rows. HotKeys::plan tests slot 6 or slot 21 for the whole
        // set of ten, so the first slot's switch is the one shown.
        grid->addWidget(HotKeySwitches[first], 5, 0, 1, 4);
        grid->setColumnStretch(1, 1);
        grid->setColumnStretch(3, 1);
    };

    auto *global = new QGridLayout(GroupBox12);
    int row = 0;
    singleRows(global, {0, 1, 2, 3, 4, 5}, row);
    tenKeys(GroupBox14, 6);
    // row is 6 here, just below slots 0 to 5.
    global->addWidget(GroupBox14, row, 0, 1, 3);
    global->setColumnStretch(0, 1);
    auto *l7 = new QVBoxLayout(TabSheet7);
    l7->addWidget(GroupBox12);
    l7->addStretch(1);

    auto *program = new QGridLayout(GroupBox13);
    row = 0;
    singleRows(program, {16, 17, 18, 19, 20}, row);
    tenKeys(GroupBox15, 21);
    // row is 5 after slots 16 to 20; the increment leaves row 6 for slot 31.
    program->addWidget(GroupBox15, row++, 0, 1, 3);
    singleRows(program, {31}, row);
    program->setColumnStretch(0, 1);
    auto *l8 = new QVBoxLayout(TabSheet8);
    l8->addWidget(GroupBox13);
    l8->addStretch(1);
}

// Ticks a switch for a stored 1 and clears it for other values. A slot without a switch still
// shows its key, but its own HotKeyEnabled value is not read.
void TFormPersonalSettings::fillHotKeys(const TUserSettings &s)
{
    for (int n = 0; n < kHotKeySlots; ++n) {
        HotKeyBoxes[n]->setHotKey(s.HotKeyValue[n]);
        if (HotKeySwitches[n])
            HotKeySwitches[n]->setChecked(s.HotKeyEnabled[n] == 1);
    }
}
