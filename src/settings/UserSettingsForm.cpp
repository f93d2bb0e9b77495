// The personal settings dialog: its frame and the pages General, Document and Events / Analytics.
#include "UserSettingsForm.h"

#include "Glyphs.h"
#include "Mainunit.h"
#include "MsgDlg.h"
#include "ProgramDir.h"
#include "SettingsDialogLines.h"
#include "SettingsRules.h"
#include "SettingsWidgets.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QCheckBox *check(QWidget *parent, const char *name, const QString &text)
{
    auto *c = new QCheckBox(text, parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

QGroupBox *group(QWidget *parent, const char *name, const QString &text)
{
    auto *g = new QGroupBox(text, parent);
    g->setObjectName(QLatin1String(name));
    return g;
}

QWidget *page(QTabWidget *tabs, const char *name, const QString &text)
{
    auto *w = new QWidget(tabs);
    w->setObjectName(QLatin1String(name));
    tabs->addTab(w, text);
    return w;
}

// A label, a number box and its arrows in one row.
QHBoxLayout *numberRow(QWidget *parent, const char *labelName, const QString &text, const char *editName,
                       const char *upDownName, int min, int max, int increment, QLabel *&label, QLineEdit *&edit,
                       TUpDown *&upDown)
{
    label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(labelName));
    edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(editName));
    edit->setFixedWidth(56);
    edit->setAlignment(Qt::AlignRight);
    upDown = upDownName ? new TUpDown(parent, upDownName, edit, min, max, increment) : nullptr;
    auto *row = new QHBoxLayout;
    row->addWidget(label);
    row->addStretch(1);
    row->addWidget(edit);
    if (upDown)
        row->addWidget(upDown);
    else
        row->addSpacing(20);
    return row;
}

void setBox(QCheckBox *box, int value) { box->setChecked(value == 1); }

} // namespace

TFormPersonalSettings::TFormPersonalSettings(TFormMain *main) : QDialog(main), m_main(main)
{
    setObjectName(QStringLiteral("FormPersonalSettings"));
    SettingsWidgets::dialogFrame(this, true);
    setWindowTitle(main->Lang(708));

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = page(PageControl1, "TabSheet1", main->Lang(679));
    TabSheet4 = page(PageControl1, "TabSheet4", main->Lang(839));
    TabSheet3 = page(PageControl1, "TabSheet3", main->Lang(825));
    TabSheet2 = page(PageControl1, "TabSheet2", main->Lang(725));
    TabSheet5 = page(PageControl1, "TabSheet5", main->Lang(920));
    buildGeneral();
    buildDocument();
    buildEvents();
    buildInterface();
    buildHotKeys();

    QHBoxLayout *buttons = SettingsWidgets::okCancelRow(this, ButtonOk, "ButtonOk", main->Lang(706), ButtonCancel, "ButtonCancel", main->Lang(707));

    auto *top = new QVBoxLayout(this);
    top->addWidget(PageControl1);
    top->addLayout(buttons);
    top->setSizeConstraint(QLayout::SetFixedSize);

    // The automatic data update stays off for good.
    for (QWidget *w : std::initializer_list<QWidget *>{CheckBox5, Edit2, UpDown2, Label2})
        w->setEnabled(false);
    PageControl1->setCurrentIndex(0);
}

void TFormPersonalSettings::buildGeneral()
{
    TFormMain *m = m_main;
    auto *l = new QVBoxLayout(TabSheet1);

    GroupBox1 = group(TabSheet1, "GroupBox1", m->Lang(709));
    CheckBox1 = check(GroupBox1, "CheckBox1", m->Lang(710));
    CheckBox2 = check(GroupBox1, "CheckBox2", m->Lang(711));
    auto *g1 = new QVBoxLayout(GroupBox1);
    g1->addWidget(CheckBox1);
    g1->addWidget(CheckBox2);
    l->addWidget(GroupBox1);

    GroupBox5 = group(TabSheet1, "GroupBox5", m->Lang(712));
    CheckBox5 = check(GroupBox5, "CheckBox5", m->Lang(714));
    auto *g5 = new QVBoxLayout(GroupBox5);
    g5->addWidget(CheckBox5);
    g5->addLayout(numberRow(GroupBox5, "Label2", m->Lang(713), "Edit2", "UpDown2", 0, 120, 1, Label2, Edit2, UpDown2));
    l->addWidget(GroupBox5);

    GroupBox7 = group(TabSheet1, "GroupBox7", m->Lang(718));
    CheckBox7 = check(GroupBox7, "CheckBox7", m->Lang(720));
    CheckBox9 = check(GroupBox7, "CheckBox9", m->Lang(721));
    CheckBox27 = check(GroupBox7, "CheckBox27", m->Lang(930));
    CheckBox39 = check(GroupBox7, "CheckBox39", m->Lang(1274));
    CheckBox42 = check(GroupBox7, "CheckBox42", m->Lang(1359));
    auto *g7 = new QVBoxLayout(GroupBox7);
    for (QCheckBox *c : {CheckBox7, CheckBox9, CheckBox27, CheckBox39, CheckBox42})
        g7->addWidget(c);
    l->addWidget(GroupBox7);

    GroupBox8 = group(TabSheet1, "GroupBox8", m->Lang(723));
    CheckBox8 = check(GroupBox8, "CheckBox8", m->Lang(724));
    (new QVBoxLayout(GroupBox8))->addWidget(CheckBox8);
    l->addWidget(GroupBox8);

    GroupBox22 = group(TabSheet1, "GroupBox22", m->Lang(1244));
    auto *g22 = new QVBoxLayout(GroupBox22);
    g22->addLayout(numberRow(GroupBox22, "Label41", m->Lang(1245), "Edit8", "UpDown7", 1, 5, 1, Label41, Edit8, UpDown7));
    l->addWidget(GroupBox22);
    l->addStretch(1);
}

void TFormPersonalSettings::buildDocument()
{
    TFormMain *m = m_main;
    auto *l = new QVBoxLayout(TabSheet4);

    GroupBox10 = group(TabSheet4, "GroupBox10", m->Lang(840));
    CheckBox10 = check(GroupBox10, "CheckBox10", m->Lang(722));
    CheckBox14 = check(GroupBox10, "CheckBox14", m->Lang(857));
    auto *g10 = new QVBoxLayout(GroupBox10);
    g10->addWidget(CheckBox10);
    g10->addLayout(numberRow(GroupBox10, "Label4", m->Lang(719), "Edit4", "UpDown4", 0, 300, 10, Label4, Edit4, UpDown4));
    g10->addWidget(CheckBox14);
    l->addWidget(GroupBox10);

    GroupBox11 = group(TabSheet4, "GroupBox11", m->Lang(841));
    CheckBox12 = check(GroupBox11, "CheckBox12", m->Lang(842));
    CheckBox13 = check(GroupBox11, "CheckBox13", m->Lang(843));
    auto *g11 = new QVBoxLayout(GroupBox11);
    g11->addWidget(CheckBox12);
    g11->addWidget(CheckBox13);
    g11->addLayout(numberRow(GroupBox11, "Label5", m->Lang(844), "Edit5", "UpDown5", 0, 300, 1, Label5, Edit5, UpDown5));
    g11->addLayout(numberRow(GroupBox11, "Label6", m->Lang(845), "Edit6", "UpDown6", 0, 300, 1, Label6, Edit6, UpDown6));
    TUpDown *none = nullptr;
    g11->addLayout(numberRow(GroupBox11, "Label7", m->Lang(846), "Edit7", nullptr, 0, 0, 0, Label7, Edit7, none));
    Edit7->setMaxLength(1);
    Edit7->setAlignment(Qt::AlignCenter);
    l->addWidget(GroupBox11);
    l->addStretch(1);
}

void TFormPersonalSettings::buildEvents()
{
    TFormMain *m = m_main;
    auto *l = new QVBoxLayout(TabSheet3);

    GroupBox6 = group(TabSheet3, "GroupBox6", m->Lang(715));
    CheckBox6 = check(GroupBox6, "CheckBox6", m->Lang(717));
    CheckBox41 = check(GroupBox6, "CheckBox41", m->Lang(1301));
    CheckBox11 = check(GroupBox6, "CheckBox11", m->Lang(830));
    RadioGroup2 = new TRadioGroup(GroupBox6, "RadioGroup2", m->Lang(826), {m->Lang(827), m->Lang(828)});
    RadioGroup3 = new TRadioGroup(GroupBox6, "RadioGroup3", m->Lang(858), {m->Lang(859), m->Lang(860), m->Lang(861)}, 3);
    Label8 = new QLabel(m->Lang(862), GroupBox6);
    Label8->setObjectName(QStringLiteral("Label8"));
    SpeedButton1 = new QToolButton(GroupBox6);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    SpeedButton1->setIcon(Glyphs::glyph(QStringLiteral("document-open")));
    SpeedButton1->setToolTip(m->Lang(863));
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });

    auto *g6 = new QVBoxLayout(GroupBox6);
    g6->addWidget(CheckBox6);
    g6->addLayout(numberRow(GroupBox6, "Label3", m->Lang(716), "Edit3", "UpDown3", 0, 120, 1, Label3, Edit3, UpDown3));
    g6->addWidget(CheckBox41);
    g6->addLayout(numberRow(GroupBox6, "Label43", m->Lang(1302), "Edit10", "UpDown9", 0, 120, 1, Label43, Edit10, UpDown9));
    g6->addWidget(RadioGroup2);
    g6->addWidget(RadioGroup3);
    auto *sound = new QHBoxLayout;
    sound->addWidget(Label8);
    sound->addWidget(SpeedButton1);
    sound->addStretch(1);
    g6->addLayout(sound);
    g6->addWidget(CheckBox11);
    l->addWidget(GroupBox6);

    GroupBox23 = group(TabSheet3, "GroupBox23", m->Lang(SettingsDialogLines::kDesktopGroup));
    CheckBox40 = check(GroupBox23, "CheckBox40", m->Lang(SettingsDialogLines::kDesktopEnabled));
    auto *g23 = new QVBoxLayout(GroupBox23);
    g23->addWidget(CheckBox40);
    g23->addLayout(numberRow(GroupBox23, "Label42", m->Lang(SettingsDialogLines::kDesktopInterval), "Edit9", "UpDown8",
                             0, 120, 1, Label42, Edit9, UpDown8));
    l->addWidget(GroupBox23);
    l->addStretch(1);
}

void TFormPersonalSettings::fill(const TUserSettings &s)
{
    using SettingsRules::minutesOf;
    PendingAlarmSound.clear();
    SpeedButton1->setToolTip(m_main->Lang(863));
    // General
    setBox(CheckBox1, s.MinimizeOnStart);
    CheckBox2->setChecked(false);
    CheckBox2->setEnabled(!s.DefaultUserSignature.isEmpty());
    setBox(CheckBox5, s.TimerNetworkUpdateEnabled);
    Edit2->setText(QString::number(minutesOf(s.TimerNetworkUpdateInterval)));
    setBox(CheckBox7, s.ShowTrayCalendar);
    setBox(CheckBox9, s.CardPopupCopyToBuffer);
    setBox(CheckBox27, s.AutoExpandCollapseFoldersTreeView);
    CheckBox39->setChecked(s.FlatTaskPriorityEnabled);
    setBox(CheckBox42, s.TextSearchSwitchZone);
    setBox(CheckBox8, s.DynamicQueryEnable);
    Edit8->setText(QString::number(s.ExportPathAlign));
    // Document
    setBox(CheckBox10, s.DocumentEditorWordWrap);
    Edit4->setText(QString::number(s.DocumentEditorMaximizeDelta));
    setBox(CheckBox14, s.TskNotesShowJustifyButton);
    setBox(CheckBox12, s.TskNotesDividerPrevLine);
    setBox(CheckBox13, s.TskNotesDividerNextLine);
    Edit5->setText(QString::number(s.TskNotesDividerLen));
    Edit6->setText(QString::number(s.TskNotesDividerOff));
    Edit7->setText(s.TskNotesDividerChar);
    // Events / Analytics
    setBox(CheckBox6, s.TimerAlarmsUpdateEnabled);
    Edit3->setText(QString::number(minutesOf(s.TimerAlarmsUpdateInterval)));
    setBox(CheckBox41, s.TimerScanAlarmsUpdateEnabled);
    Edit10->setText(QString::number(minutesOf(s.TimerScanAlarmsUpdateInterval)));
    RadioGroup2->setItemIndex(s.EventsShowMethod);
    RadioGroup3->setItemIndex(s.AlarmSoundType);
    setBox(CheckBox11, s.EventsOffAfterGotoObject);
    setBox(CheckBox40, s.TimerDesktopUpdateEnabled);
    Edit9->setText(QString::number(minutesOf(s.TimerDesktopUpdateInterval)));

    fillInterface(s);
    fillHotKeys(s);
}

std::optional<TFormPersonalSettings::TNumbers> TFormPersonalSettings::numbers()
{
    struct Field {
        QLineEdit *edit;
        QLabel *label;
        QWidget *page;
        int TNumbers::*out;
        bool minutes;
    };
    const Field fields[] = {
        {Edit2, Label2, TabSheet1, &TNumbers::networkMin, true},
        {Edit8, Label41, TabSheet1, &TNumbers::exportAlign, false},
        {Edit4, Label4, TabSheet4, &TNumbers::maximizeDelta, false},
        {Edit5, Label5, TabSheet4, &TNumbers::dividerLen, false},
        {Edit6, Label6, TabSheet4, &TNumbers::dividerOff, false},
        {Edit3, Label3, TabSheet3, &TNumbers::alarmsMin, true},
        {Edit10, Label43, TabSheet3, &TNumbers::scanMin, true},
        {Edit9, Label42, TabSheet3, &TNumbers::desktopMin, true},
        {Edit1, Label1, TabSheet2, &TNumbers::alignCount, false},
    };
    TNumbers n{};
    for (const Field &f : fields) {
        std::optional<int> v = SettingsRules::parseInt(f.edit->text());
        if (v && f.minutes && *v > SettingsRules::kMaxMinutes)
            v.reset();
        if (!v) {
            PageControl1->setCurrentWidget(f.page);
            if (f.page == TabSheet2)
                PageControl3->setCurrentWidget(TabSheet9);
            SettingsDialogLines::reportBadNumber(f.edit, f.label->text(), windowTitle());
            return std::nullopt;
        }
        n.*f.out = *v;
    }
    return n;
}

void TFormPersonalSettings::SpeedButton1Click()
{
    QFileDialog dlg(this, m_main->Lang(863));
    dlg.setObjectName(QStringLiteral("OpenDialog1"));
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setNameFilter(m_main->Lang(SettingsDialogLines::kSoundFilter));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    if (MsgDlg::execDialog(&dlg) != QDialog::Accepted)
        return;
    const QString chosen = dlg.selectedFiles().value(0);
    if (chosen.isEmpty() || !QFileInfo(chosen).isFile())
        return;
    const QString target = ProgramDir::file(QStringLiteral("sound/alarm.wav"));
    if (QFileInfo(chosen).absoluteFilePath().compare(QFileInfo(target).absoluteFilePath(), Qt::CaseInsensitive) == 0) {
        PendingAlarmSound.clear();
        return;
    }
    PendingAlarmSound = chosen;
    SpeedButton1->setToolTip(m_main->Lang(863) + QStringLiteral(": ") + QFileInfo(chosen).fileName());
}

void TFormPersonalSettings::done(int r)
{
    // A number box without a whole number keeps the dialog open.
    if (r == QDialog::Accepted && !numbers())
        return;
    QDialog::done(r);
}

void TFormPersonalSettings::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    SettingsWidgets::centreOnScreen(this);
}
