#include "AdminSettingsForm.h"

#include "Mainunit.h"
#include "MsgDlg.h"
#include "ProgramDir.h"
#include "SettingsDialogLines.h"
#include "SettingsRules.h"
#include "SettingsWidgets.h"
#include "TabCaptions.h"
#include "Win1251.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Section boxes in the order of the dialog: box, section index, caption line.
struct SectionBox {
    const char *name;
    int section;
    int line;
};
constexpr SectionBox kSectionBoxes[] = {
    {"CheckBox1", 0, 8},   {"CheckBox35", 1, 18},  {"CheckBox36", 2, 24}, {"CheckBox37", 4, 28},
    {"CheckBox38", 3, 32}, {"CheckBox40", 6, 325}, {"CheckBox41", 7, 301},
};

// The widgets of each object group's page.
struct GroupPage {
    const char *page, *outer, *folders, *cards, *columns, *rollUp, *rename;
    int captionLine;
};
constexpr GroupPage kPages[kAdminGroups] = {
    {"TabSheet1", "GroupBox1", "GroupBox2", "GroupBox3", "GroupBox4", "CheckBox39", "Button7", 8},
    {"TabSheet2", "GroupBox6", "GroupBox7", "GroupBox8", "GroupBox9", "CheckBox181", "Button6", 18},
    {"TabSheet3", "GroupBox10", "GroupBox11", "GroupBox12", "GroupBox13", "CheckBox182", "Button5", 24},
    {"TabSheet5", "GroupBox18", "GroupBox19", "GroupBox20", "GroupBox21", "CheckBox184", "Button3", 32},
    {"TabSheet4", "GroupBox14", "GroupBox15", "GroupBox16", "GroupBox17", "CheckBox183", "Button4", 28},
};

// Folder-tab boxes [tab][group] and their caption lines.
constexpr int kFolderTabBoxes[kFolderTabs][kAdminGroups] = {
    {4, 44, 79, 145, 112}, {2, 42, 77, 143, 96}, {3, 43, 78, 144, 97}};
constexpr int kFolderTabLines[kFolderTabs] = {311, 315, 317};

// Card-tab boxes [tab][group]; 0 where the group has no such tab.
constexpr int kCardTabBoxes[kCardTabs][kAdminGroups] = {
    {7, 47, 82, 148, 115},  {8, 48, 83, 149, 116},  {9, 49, 84, 150, 117},  {0, 0, 0, 178, 0},
    {10, 50, 85, 151, 118}, {0, 75, 0, 162, 0},     {0, 76, 0, 163, 0},     {11, 51, 86, 152, 119},
    {5, 45, 80, 146, 113},  {12, 52, 87, 153, 120}, {13, 53, 88, 154, 121}, {14, 54, 89, 155, 122},
    {15, 55, 90, 156, 123}, {6, 46, 81, 147, 114},  {16, 56, 91, 157, 124}, {17, 57, 92, 158, 125},
    {18, 58, 93, 159, 126}, {19, 59, 94, 160, 127}, {20, 60, 95, 161, 128},
};

// Column boxes: box and caption line per group, in the order of SettingsRules::kColumnBoxes.
struct ColumnBox {
    int box, line;
};
constexpr ColumnBox kColumnBoxes[14][kAdminGroups] = {
    {{23, 328}, {63, 328}, {100, 328}, {166, 328}, {131, 328}}, // 2
    {{24, 329}, {64, 329}, {101, 329}, {167, 118}, {132, 329}}, // 4
    {{25, 330}, {65, 330}, {102, 330}, {168, 330}, {133, 330}}, // 5
    {{26, 331}, {66, 70}, {103, 70}, {169, 70}, {134, 70}},     // 6
    {{27, 332}, {67, 71}, {104, 71}, {170, 71}, {135, 71}},     // 7
    {{29, 333}, {69, 698}, {106, 93}, {172, 114}, {137, 135}},  // 8
    {{30, 334}, {70, 73}, {107, 94}, {173, 115}, {138, 94}},    // 9
    {{21, 53}, {61, 53}, {98, 95}, {164, 95}, {129, 95}},       // 10
    {{28, 54}, {68, 75}, {105, 96}, {171, 117}, {136, 138}},    // 11
    {{31, 337}, {71, 699}, {108, 699}, {174, 703}, {139, 699}}, // 12
    {{22, 338}, {62, 697}, {99, 697}, {165, 702}, {130, 697}},  // 13
    {{32, 339}, {72, 700}, {109, 700}, {175, 704}, {140, 700}}, // 14
    {{33, 340}, {73, 701}, {110, 701}, {176, 705}, {141, 701}}, // 15
    {{34, 341}, {74, 341}, {111, 341}, {177, 341}, {142, 341}}, // 16
};

// The card tabs the program does not offer in groups 0 to 2.
constexpr int kTabsNotOffered[] = {1, 11, 15, 16, 18};

QCheckBox *box(QWidget *parent, int number, const QString &text = QString())
{
    auto *c = new QCheckBox(text, parent);
    c->setObjectName(QStringLiteral("CheckBox%1").arg(number));
    return c;
}

QGroupBox *groupBox(QWidget *parent, const char *name, const QString &text)
{
    auto *g = new QGroupBox(text, parent);
    g->setObjectName(QLatin1String(name));
    return g;
}

} // namespace

TFormAdminSettings::TFormAdminSettings(TFormMain *main) : QDialog(main), m_main(main)
{
    setObjectName(QStringLiteral("FormAdminSettings"));
    SettingsWidgets::dialogFrame(this);
    setWindowTitle(main->Lang(678));

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    buildGeneral();
    for (int g : {0, 1, 2, 4, 3})
        buildGroupPage(g);

    QHBoxLayout *buttons = SettingsWidgets::okCancelRow(this, Button1, "Button1", main->Lang(706), Button2, "Button2", main->Lang(707));
    auto *top = new QVBoxLayout(this);
    top->addWidget(PageControl1);
    top->addLayout(buttons);
    top->setSizeConstraint(QLayout::SetFixedSize);

    // What the program does not offer stays visible but cannot be changed.
    SectionBoxes[3]->setEnabled(false);
    SectionBoxes[4]->setEnabled(false);
    PageControl1->setTabVisible(PageControl1->indexOf(GroupPages[3]), false);
    PageControl1->setTabVisible(PageControl1->indexOf(GroupPages[4]), false);
    for (int g = 0; g <= 2; ++g) {
        FolderTabBoxes[g][ftPrivileges]->setEnabled(false);
        for (int j : kTabsNotOffered)
            CardTabBoxes[g][j]->setEnabled(false);
    }
    RadioGroup1->setItemIndex(0);
    RadioGroup1->setEnabled(false);
    PageControl1->setCurrentIndex(0);
}

void TFormAdminSettings::buildGeneral()
{
    TFormMain *m = m_main;
    TabSheet8 = new QWidget(PageControl1);
    TabSheet8->setObjectName(QStringLiteral("TabSheet8"));
    PageControl1->addTab(TabSheet8, m->Lang(679));

    GroupBox5 = groupBox(TabSheet8, "GroupBox5", m->Lang(680));
    auto *sl = new QVBoxLayout(GroupBox5);
    for (const SectionBox &s : kSectionBoxes) {
        auto *c = new QCheckBox(m->Lang(s.line), GroupBox5);
        c->setObjectName(QLatin1String(s.name));
        SectionBoxes[s.section] = c;
        sl->addWidget(c);
        if (s.section <= 4)
            connect(c, &QCheckBox::clicked, this, [this, g = s.section] { SectionBoxClick(g); });
    }

    GroupBox22 = groupBox(TabSheet8, "GroupBox22", m->Lang(681));
    CheckBox179 = box(GroupBox22, 179, m->Lang(682));
    CheckBox180 = box(GroupBox22, 180, m->Lang(683));
    RadioGroup1 = new TRadioGroup(GroupBox22, "RadioGroup1", m->Lang(684), {m->Lang(685), m->Lang(686), m->Lang(687)});
    auto *ql = new QVBoxLayout(GroupBox22);
    ql->addWidget(CheckBox179);
    ql->addWidget(CheckBox180);
    ql->addWidget(RadioGroup1);
    ql->addStretch(1);

    auto *l = new QHBoxLayout(TabSheet8);
    l->addWidget(GroupBox5, 0, Qt::AlignTop);
    l->addWidget(GroupBox22, 1, Qt::AlignTop);
}

void TFormAdminSettings::buildGroupPage(int g)
{
    TFormMain *m = m_main;
    const GroupPage &p = kPages[g];
    QWidget *page = new QWidget(PageControl1);
    page->setObjectName(QLatin1String(p.page));
    PageControl1->addTab(page, m->Lang(p.captionLine));
    GroupPages[g] = page;

    QGroupBox *outer = groupBox(page, p.outer, m->Lang(688));
    QGroupBox *folders = groupBox(outer, p.folders, m->Lang(689));
    QGroupBox *cards = groupBox(outer, p.cards, m->Lang(690));
    QGroupBox *columns = groupBox(outer, p.columns, m->Lang(696));

    auto *fl = new QVBoxLayout(folders);
    for (int i = 0; i < kFolderTabs; ++i) {
        FolderTabBoxes[g][i] = box(folders, kFolderTabBoxes[i][g], m->Lang(kFolderTabLines[i]));
        fl->addWidget(FolderTabBoxes[g][i]);
    }
    fl->addStretch(1);

    // The card tabs in two columns, the rename button below them.
    auto *cl = new QGridLayout(cards);
    int shown = 0;
    int count = 0;
    for (int j = 0; j < kCardTabs; ++j)
        count += kCardTabBoxes[j][g] ? 1 : 0;
    const int rows = (count + 1) / 2;
    for (int j = 0; j < kCardTabs; ++j) {
        if (!kCardTabBoxes[j][g])
            continue;
        CardTabBoxes[g][j] = box(cards, kCardTabBoxes[j][g]);
        cl->addWidget(CardTabBoxes[g][j], shown % rows, shown / rows);
        ++shown;
    }
    auto *rename = new QPushButton(m->Lang(SettingsDialogLines::kRenameButton), cards);
    rename->setObjectName(QLatin1String(p.rename));
    RenameButtons[g] = rename;
    connect(rename, &QPushButton::clicked, this, [this, g] { RenameClick(g); });
    cl->addWidget(rename, rows, 0, 1, 2, Qt::AlignLeft);
    cl->setColumnStretch(0, 1);
    cl->setColumnStretch(1, 1);

    auto *ll = new QGridLayout(columns);
    for (size_t k = 0; k < SettingsRules::kColumnBoxes.size(); ++k) {
        const int c = SettingsRules::kColumnBoxes[k];
        const ColumnBox &cb = kColumnBoxes[k][g];
        ColumnBoxes[g][c] = box(columns, cb.box, m->Lang(cb.line));
        ll->addWidget(ColumnBoxes[g][c], int(k % 7), int(k / 7));
    }

    RollUpBoxes[g] = new QCheckBox(m->Lang(SettingsDialogLines::kRollUpBox), outer);
    RollUpBoxes[g]->setObjectName(QLatin1String(p.rollUp));

    auto *ol = new QGridLayout(outer);
    ol->addWidget(folders, 0, 0);
    ol->addWidget(columns, 1, 0);
    ol->addWidget(cards, 0, 1, 2, 1);
    ol->addWidget(RollUpBoxes[g], 2, 0, 1, 2);
    ol->setColumnStretch(1, 1);
    (new QVBoxLayout(page))->addWidget(outer);
}

void TFormAdminSettings::fill(const TAdminSettings &s)
{
    CheckBox179->setChecked(s.QuickSearchMaskStart);
    CheckBox180->setChecked(s.QuickSearchMaskEnd);
    RadioGroup1->setItemIndex(s.QuickSearchScope);
    for (const SectionBox &b : kSectionBoxes)
        SectionBoxes[b.section]->setChecked(s.SectionSwitches[b.section]);
    RefreshCardTabCaptions();
    for (int g : {0, 1, 2, 4, 3}) {
        for (int i = 0; i < kFolderTabs; ++i)
            FolderTabBoxes[g][i]->setChecked(s.FolderTabFlags[g][i]);
        for (int j = 0; j < kCardTabs; ++j)
            if (CardTabBoxes[g][j])
                CardTabBoxes[g][j]->setChecked(s.CardTabFlags[g][j]);
        for (int c : SettingsRules::kColumnBoxes)
            ColumnBoxes[g][c]->setChecked(s.ColumnWidths[g][c] > 0);
    }
    for (int g = 0; g < kAdminGroups; ++g)
        RollUpBoxes[g]->setChecked(s.RollUpEnabled[g]);
}

void TFormAdminSettings::store(TAdminSettings &s) const
{
    s.QuickSearchMaskStart = CheckBox179->isChecked();
    s.QuickSearchMaskEnd = CheckBox180->isChecked();
    // A radio group without a choice keeps the stored scope.
    if (RadioGroup1->itemIndex() >= 0)
        s.QuickSearchScope = RadioGroup1->itemIndex();
    for (const SectionBox &b : kSectionBoxes)
        s.SectionSwitches[b.section] = SectionBoxes[b.section]->isChecked();
    s.SectionSwitches[5] = false;
    for (int g = 0; g < kAdminGroups; ++g) {
        s.RollUpEnabled[g] = RollUpBoxes[g]->isChecked();
        for (int i = 0; i < kFolderTabs; ++i)
            s.FolderTabFlags[g][i] = FolderTabBoxes[g][i]->isChecked();
        for (int j = 0; j < kCardTabs; ++j)
            if (CardTabBoxes[g][j])
                s.CardTabFlags[g][j] = CardTabBoxes[g][j]->isChecked();
        for (int c : SettingsRules::kColumnBoxes)
            s.ColumnWidths[g][c] = ColumnBoxes[g][c]->isChecked() ? SettingsRules::fixedColumnWidth(c) : 0;
    }
}

void TFormAdminSettings::RefreshCardTabCaptions()
{
    for (int g = 0; g < kAdminGroups; ++g) {
        const QStringList &captions = m_main->CardTabCaptions[g];
        for (int j = 0; j < kCardTabs; ++j)
            if (CardTabBoxes[g][j])
                CardTabBoxes[g][j]->setText(captions.value(j));
    }
}

void TFormAdminSettings::SectionBoxClick(int g)
{
    if (g < 0 || g > 4)
        return;
    for (int k = 0; k <= 4; ++k)
        if (SectionBoxes[k]->isChecked())
            return;
    MsgDlg::show(m_main->Lang(SettingsDialogLines::kFiveSectionsText),
                 m_main->Lang(SettingsDialogLines::kFiveSectionsCaption), MsgDlg::Ok, MsgDlg::Warning);
    SectionBoxes[g]->setChecked(true);
}

void TFormAdminSettings::RenameClick(int g)
{
    if (g < 0 || g >= kAdminGroups)
        return;
    TFormMain *m = m_main;
    const int keptModule = m->CurrentObjectGR;
    m->TabSetupGlobal = true;
    m->CurrentObjectGR = g;
    {
        const auto restore = qScopeGuard([m, keptModule] {
            m->CurrentObjectGR = keptModule;
            m->TabSetupGlobal = false;
        });
        m->tbTypePropertiesClick();
        // The captions as the tab setup left them in the file.
        const QString path = ProgramDir::file(TabCaptions::fileName(g));
        QStringList lines;
        if (QFileInfo(path).isFile() && Win1251::readLines(path, lines))
            m->CardTabCaptions[g] = lines;
    }
    RefreshCardTabCaptions();
}

void TFormAdminSettings::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    SettingsWidgets::centreOnScreen(this);
}
