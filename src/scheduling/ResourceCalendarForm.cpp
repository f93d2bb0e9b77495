/*
 * Edits a work calendar: its day rules, working-time intervals, unit sizes and cost settings.
 * LoadCalendar parses the calendar text and fills the controls. Picking a day shows its rule, and
 * changing the kind or leaving a time picker applies the rule to the selected days in the rule
 * text, after which the list and the month are refreshed. Confirming composes the fields into the
 * text and parses it again. The controls are built on first need by ApplyTexts or LoadCalendar, so
 * the form can also be used just for its parsed fields.
 */
#include "ResourceCalendarForm.h"

#include "CalendarRules.h"
#include "LocaleProvider.h"
#include "MsgDlg.h"
#include "RangeCalendar.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

namespace {

// The system's time separator (":" when the time format shows none).
QChar timeSeparator()
{
    // Takes the character right after the hours: "HH:mm" gives ":" and "h.mm" gives ".". A second
    // h, being a letter, is passed over, and a quote is not taken as a separator.
    const QString f = LocaleProvider::timeFormat();
    for (qsizetype i = 1; i < f.size(); ++i)
        if ((f.at(i - 1) == u'h' || f.at(i - 1) == u'H') && !f.at(i).isLetter() && f.at(i) != u'\'')
            return f.at(i);
    return u':';
}

// Reads two digits for hours and two for minutes, skipping the one character between them whatever
// it is: with at 6, "08:00-12:00," gives 12:00.
QTime slotTime(const QString &s, int at)
{
    return QTime(s.mid(at, 2).toInt(), s.mid(at + 3, 2).toInt());
}

QGroupBox *radioGroup(QWidget *parent, const char *name, QButtonGroup *&items, int count, int columns)
{
    auto *box = new QGroupBox(parent);
    box->setObjectName(QLatin1String(name));
    items = new QButtonGroup(box);
    auto *grid = new QGridLayout(box);
    // Rounds up, and the grid fills column by column: six items in three columns take two rows, so
    // item 2 goes to row 0, column 1. The button ids are the item numbers, which the form stores
    // and reads as kinds and units.
    const int rows = (count + columns - 1) / columns;
    for (int i = 0; i < count; ++i) {
        auto *b = new QRadioButton(box);
        b->setObjectName(QLatin1String(name) + QStringLiteral("Item%1").arg(i));
        items->addButton(b, i);
        grid->addWidget(b, i % rows, i / rows);
    }
    return box;
}

} // namespace

TSlotPicker::TSlotPicker(QWidget *parent) : QTimeEdit(parent)
{
    setDisplayFormat(QStringLiteral("HH:mm"));
    connect(this, &QTimeEdit::timeChanged, this, [this] {
        // A change made by the user ends the blank state; m_setting keeps changes made by the two
        // setters below from doing the same.
        if (!m_setting && m_blank) {
            m_blank = false;
            setSpecialValueText(QString());
        }
    });
    setBlank();
}

// A blank picker still has a time, its minimum, so isBlank has to be asked to tell it from a
// picker set to midnight.
void TSlotPicker::setBlank()
{
    m_setting = true;
    m_blank = true;
    // The special text shows while the value is the minimum.
    setSpecialValueText(QStringLiteral("-"));
    setTime(minimumTime());
    m_setting = false;
}

void TSlotPicker::setTimeShown(const QTime &t)
{
    m_setting = true;
    m_blank = false;
    // With the special text removed, midnight shows as 00:00 and not as a dash.
    setSpecialValueText(QString());
    setTime(t);
    m_setting = false;
}

TResourceCalendarForm::TResourceCalendarForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ResourceCalendarForm"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

void TResourceCalendarForm::ensureControls()
{
    // GroupBoxCalendar doubles as the mark that the controls exist, so repeated calls build
    // nothing twice.
    if (GroupBoxCalendar)
        return;
    auto *top = new QVBoxLayout(this);

    GroupBoxCalendar = new QGroupBox(this);
    auto *cal = new QGridLayout(GroupBoxCalendar);
    rgRules = radioGroup(GroupBoxCalendar, "rgRules", rgRulesItems, 5, 1);
    cal->addWidget(rgRules, 0, 0);
    connect(rgRulesItems, &QButtonGroup::idClicked, this, [this] { rgRulesClick(); });

    gbTimeInterval = new QGroupBox(GroupBoxCalendar);
    gbTimeInterval->setObjectName(QStringLiteral("gbTimeInterval"));
    auto *intervals = new QGridLayout(gbTimeInterval);
    for (int i = 0; i < 10; ++i) {
        auto *p = new TSlotPicker(gbTimeInterval);
        p->setObjectName(QStringLiteral("DateTimePicker%1").arg(i + 1));
        p->installEventFilter(this);
        DateTimePicker[size_t(i)] = p;
        // Even indexes are interval begins and odd ones their ends: pickers 2 and 3 form the
        // second row, with the dash between them.
        intervals->addWidget(p, i / 2, (i % 2) * 2);
        if (i % 2 == 0)
            intervals->addWidget(new QLabel(QStringLiteral("-"), gbTimeInterval), i / 2, 1);
    }
    cal->addWidget(gbTimeInterval, 0, 1);

    GroupBoxMonth = new QGroupBox(GroupBoxCalendar);
    auto *month = new QVBoxLayout(GroupBoxMonth);
    MonthCalendar = new TRangeCalendar(GroupBoxMonth);
    MonthCalendar->setObjectName(QStringLiteral("MonthCalendar"));
    // The month asks the calendar itself about a day, so FillRuleList refreshes the formats after
    // the rules change.
    MonthCalendar->boldDay = [this](const QDate &d) { return !IsWorkDay(d); };
    connect(MonthCalendar, &TRangeCalendar::dayClicked, this, [this] { MonthCalendarClick(); });
    month->addWidget(MonthCalendar);
    cal->addWidget(GroupBoxMonth, 0, 2);

    GroupBoxRules = new QGroupBox(GroupBoxCalendar);
    auto *rulesBox = new QVBoxLayout(GroupBoxRules);
    lvRules = new QTreeWidget(GroupBoxRules);
    lvRules->setObjectName(QStringLiteral("lvRules"));
    lvRules->setColumnCount(2);
    lvRules->setRootIsDecorated(false);
    lvRules->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvRules->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvRules->setColumnWidth(1, 0);
    lvRules->header()->setStretchLastSection(false);
    // The rule column spans the list at any width; the record column keeps its texts out of view.
    lvRules->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    lvRules->header()->setSectionHidden(1, true);
    lvRules->setSortingEnabled(true);
    lvRules->sortByColumn(0, Qt::AscendingOrder);
    lvRules->setMinimumWidth(360);
    rulesBox->addWidget(lvRules);
    cal->addWidget(GroupBoxRules, 1, 0, 1, 3);
    top->addWidget(GroupBoxCalendar);

    GroupBoxUnits = new QGroupBox(this);
    auto *units = new QGridLayout(GroupBoxUnits);
    auto spin = [&](QSpinBox *&s, QLabel *&label, const char *name, int max, int column) {
        label = new QLabel(GroupBoxUnits);
        s = new QSpinBox(GroupBoxUnits);
        s->setObjectName(QLatin1String(name));
        // The lower bound of 1 keeps the unit sizes entered here from being zero; the 168 passed
        // below is 24 hours times 7 days.
        s->setRange(1, max);
        units->addWidget(label, 0, column * 2);
        units->addWidget(s, 0, column * 2 + 1);
    };
    spin(seHPD, LabelHPD, "seHPD", 24, 0);
    spin(seHPW, LabelHPW, "seHPW", 168, 1);
    spin(seDPM, LabelDPM, "seDPM", 31, 2);
    top->addWidget(GroupBoxUnits);

    RadioGroup[0] = radioGroup(this, "RadioGroup1", RadioGroupItems[0], 2, 1);
    RadioGroup[1] = radioGroup(this, "RadioGroup2", RadioGroupItems[1], 6, 3);
    RadioGroup[2] = radioGroup(this, "RadioGroup3", RadioGroupItems[2], 6, 3);
    RadioGroup[3] = radioGroup(this, "RadioGroup4", RadioGroupItems[3], 2, 2);
    for (QGroupBox *g : RadioGroup)
        top->addWidget(g);

    GroupBoxHourCost = new QGroupBox(this);
    auto *cost = new QHBoxLayout(GroupBoxHourCost);
    RxCalcEdit1 = new QSpinBox(GroupBoxHourCost);
    RxCalcEdit1->setObjectName(QStringLiteral("RxCalcEdit1"));
    RxCalcEdit1->setRange(0, 2147483647);
    cost->addWidget(RxCalcEdit1);
    top->addWidget(GroupBoxHourCost);

    auto *buttons = new QHBoxLayout();
    Button1 = new QPushButton(this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button3 = new QPushButton(this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button2 = new QPushButton(this);
    Button2->setObjectName(QStringLiteral("Button2"));
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button3);
    buttons->addWidget(Button2);
    top->addLayout(buttons);
    // Button1 and Button3 both accept the dialog and differ in KeepOwnCalendar, which the caller
    // has to read; Button2 rejects.
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    top->setSizeConstraint(QLayout::SetFixedSize);
}

void TResourceCalendarForm::ApplyTexts(const std::function<QString(int)> &lang)
{
    ensureControls();
    // Kept for later use: FillRuleList takes the captions of the rules from it, and Button1Click
    // its question. Call this before LoadCalendar, or the captions are built from empty texts.
    Lang = lang;
    setWindowTitle(lang(1705));
    GroupBoxCalendar->setTitle(lang(1705));
    rgRules->setTitle(lang(1706));
    for (int i = 0; i < 5; ++i)
        rgRulesItems->button(i)->setText(lang(1262 + i));
    gbTimeInterval->setTitle(lang(1707));
    GroupBoxMonth->setTitle(lang(1708));
    GroupBoxRules->setTitle(lang(1709));
    lvRules->setHeaderLabels({lang(1710), QStringLiteral("Rec")});
    lvRules->setColumnWidth(1, 0);
    GroupBoxUnits->setTitle(lang(1711));
    LabelHPD->setText(lang(1712));
    LabelHPW->setText(lang(1713));
    LabelDPM->setText(lang(1714));
    RadioGroup[0]->setTitle(lang(1715));
    RadioGroupItems[0]->button(0)->setText(lang(1716));
    RadioGroupItems[0]->button(1)->setText(lang(1717));
    RadioGroup[1]->setTitle(lang(1718));
    RadioGroup[2]->setTitle(lang(1719));
    for (int g = 1; g <= 2; ++g)
        for (int u = 0; u < 6; ++u)
            RadioGroupItems[size_t(g)]->button(u)->setText(lang(1720 + u));
    RadioGroup[3]->setTitle(lang(1726));
    RadioGroupItems[3]->button(0)->setText(lang(1727));
    RadioGroupItems[3]->button(1)->setText(lang(1728));
    GroupBoxHourCost->setTitle(lang(1729));
    Button1->setText(lang(1730));
    Button3->setText(lang(1731));
    Button2->setText(lang(1732));
}

int TResourceCalendarForm::itemIndex(const QButtonGroup *g) { return g->checkedId(); }

// An index without a button, such as -1, clears the choice. An exclusive group does not let its
// checked button be unchecked, so exclusiveness is lifted for that moment.
void TResourceCalendarForm::setItemIndex(QButtonGroup *g, int i)
{
    if (QAbstractButton *b = g->button(i)) {
        b->setChecked(true);
    } else if (QAbstractButton *c = g->checkedButton()) {
        g->setExclusive(false);
        c->setChecked(false);
        g->setExclusive(true);
    }
}

int TResourceCalendarForm::RuleKind() const { return itemIndex(rgRulesItems); }
void TResourceCalendarForm::SetRuleKind(int kind) { setItemIndex(rgRulesItems, kind); }

void TResourceCalendarForm::LoadCalendar(const QString &calendar)
{
    ensureControls();
    if (!calendar.isEmpty())
        CalendarText = calendar;
    ParseCalendar();
    seHPD->setValue(HoursPerDay);
    seHPW->setValue(HoursPerWeek);
    seDPM->setValue(DaysPerMonth);
    setItemIndex(RadioGroupItems[0], RecalcMethod);
    setItemIndex(RadioGroupItems[1], ParentEffortUnit);
    setItemIndex(RadioGroupItems[2], DefaultEffortUnit);
    setItemIndex(RadioGroupItems[3], CostMethod);
    RxCalcEdit1->setValue(int(std::trunc(HourCost)));
    ShowingDayRule = false;
    FillRuleList();
    const QDate today = QDate::currentDate();
    MonthCalendar->selectRange(today.addDays(-1), today.addDays(-1));
    MonthCalendar->selectRange(today, today);
    MonthCalendarClick();
}

void TResourceCalendarForm::FillRuleList()
{
    CalendarRules::CaptionTexts texts;
    auto lang = Lang ? Lang : [](int) { return QString(); };
    for (int i = 0; i < 5; ++i)
        texts.kinds[size_t(i)] = lang(1262 + i);
    for (int i = 0; i < 7; ++i)
        texts.weekdays[size_t(i)] = lang(771 + i);
    lvRules->setUpdatesEnabled(false);
    lvRules->clear();
    for (const QString &rule : CalendarRules::rules(RuleText)) {
        auto *row = new QTreeWidgetItem(lvRules);
        row->setText(0, CalendarRules::ruleCaption(rule, texts));
        row->setText(1, rule);
    }
    lvRules->sortItems(0, Qt::AscendingOrder);
    lvRules->setUpdatesEnabled(true);
    MonthCalendar->refreshFormats();
}

void TResourceCalendarForm::MonthCalendarClick()
{
    // Marks that the controls are being filled from a rule. Disabling the interval box below can
    // take the focus from a picker, and the resulting FocusOut would otherwise have rgRulesClick
    // write a rule from half-filled controls.
    ShowingDayRule = true;
    const QString rule = FindDayRule(TDateTime::fromDate(MonthCalendar->firstSelected()));
    if (rule.isEmpty()) {
        ShowingDayRule = false;
        return;
    }
    const int kind = rule.at(0).digitValue();
    for (TSlotPicker *p : DateTimePicker)
        p->setBlank();
    if (kind == crWorkWeekday || kind == crWorkDate) {
        // The first digit of a rule is its kind; the intervals start at position 2 in a weekday
        // rule and at 11 in a date rule. Empty slots, written "-,", are dropped, which leaves 12
        // characters per interval: of "08:00-12:00,13:00-17:00," the first pass shows 08:00 and
        // 12:00 and removes 12 characters, and the second shows 13:00 and 17:00. Rows left over
        // stay blank.
        QString intervals = rule.mid(kind == crWorkWeekday ? 2 : 11);
        intervals.remove(QStringLiteral("-,"));
        for (size_t row = 0; row < 5 && !intervals.isEmpty(); ++row) {
            DateTimePicker[row * 2]->setTimeShown(slotTime(intervals, 0));
            DateTimePicker[row * 2 + 1]->setTimeShown(slotTime(intervals, 6));
            intervals.remove(0, 12);
        }
        gbTimeInterval->setEnabled(true);
    } else {
        gbTimeInterval->setEnabled(false);
    }
    SetRuleKind(kind);
    ShowingDayRule = false;
}

// A blank begin is passed as no value, so slotText can tell an unused row from one that starts at
// midnight; its end goes in regardless, as the minimum time if blank.
QString TResourceCalendarForm::PickerSlots() const
{
    std::array<std::optional<QTime>, 5> begins;
    std::array<QTime, 5> ends;
    for (size_t row = 0; row < 5; ++row) {
        if (!DateTimePicker[row * 2]->isBlank())
            begins[row] = DateTimePicker[row * 2]->time();
        ends[row] = DateTimePicker[row * 2 + 1]->time();
    }
    return CalendarRules::slotText(begins, ends, timeSeparator());
}

// Besides clicks on a kind, leaving a picker and pressing Delete in one end up here, so the rule
// is written from the kind and the pickers together. When applyKind returns false nothing is
// redrawn.
void TResourceCalendarForm::rgRulesClick()
{
    if (ShowingDayRule) {
        ShowingDayRule = false;
        return;
    }
    const int kind = RuleKind();
    if (kind < 0)
        return;
    if (CalendarRules::applyKind(RuleText, kind, MonthCalendar->selectedDays(), PickerSlots())) {
        FillRuleList();
        MonthCalendarClick();
    }
}

void TResourceCalendarForm::PickerEnter(int index)
{
    // Acts on the begins of rows two to five, indexes 2, 4, 6 and 8. Entering a blank one starts
    // both its times at the end of the row above: if picker 1 shows 12:00, pickers 2 and 3 become
    // 12:00.
    if (index < 2 || index > 8 || index % 2 != 0)
        return;
    TSlotPicker *begin = DateTimePicker[size_t(index)];
    if (!begin->isBlank())
        return;
    const QTime t = DateTimePicker[size_t(index - 1)]->time();
    begin->setTimeShown(t);
    DateTimePicker[size_t(index + 1)]->setTimeShown(t);
}

void TResourceCalendarForm::PickerDelete(int index)
{
    if (index < 2 || index > 9)
        return;
    // Steps back to the row's begin and clears that row and those after it: index 5 gives 4, so
    // pickers 4 to 9 go blank. The first row is not cleared this way.
    for (int i = index - index % 2; i < 10; ++i)
        DateTimePicker[size_t(i)]->setBlank();
    rgRulesClick();
}

void TResourceCalendarForm::PickerExit(int index)
{
    Q_UNUSED(index);
    rgRulesClick();
}

bool TResourceCalendarForm::eventFilter(QObject *o, QEvent *e)
{
    for (int i = 0; i < 10; ++i) {
        if (o != DateTimePicker[size_t(i)])
            continue;
        if (e->type() == QEvent::FocusIn)
            PickerEnter(i);
        else if (e->type() == QEvent::FocusOut)
            PickerExit(i);
        else if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Delete && i >= 2) {
            PickerDelete(i);
            // Delete is consumed so that the time edit does not act on it as well; focus events go
            // on to the picker, which needs them itself.
            return true;
        }
        break;
    }
    return QDialog::eventFilter(o, e);
}

void TResourceCalendarForm::Button1Click()
{
    // A calendar without a working rule refuses every working-time step: asked before it is stored.
    bool working = false;
    for (const QString &rule : CalendarRules::rules(RuleText))
        working |= rule.startsWith(u'0') || rule.startsWith(u'1');
    if (!working && Lang &&
        MsgDlg::show(Lang(1734), Lang(1705), MsgDlg::Yes | MsgDlg::No, MsgDlg::Warning) != MsgDlg::Yes)
        return;
    RecalcMethod = std::max(0, itemIndex(RadioGroupItems[0]));
    ParentEffortUnit = std::max(0, itemIndex(RadioGroupItems[1]));
    DefaultEffortUnit = std::max(0, itemIndex(RadioGroupItems[2]));
    CostMethod = std::max(0, itemIndex(RadioGroupItems[3]));
    HourCost = RxCalcEdit1->value();
    HoursPerDay = seHPD->value();
    HoursPerWeek = seHPW->value();
    DaysPerMonth = seDPM->value();
    CalendarText = ComposeCalendar();
    // Parses the composed text again, so the fields hold what a later load of that text would
    // give.
    ParseCalendar();
    KeepOwnCalendar = true;
    accept();
}

void TResourceCalendarForm::Button3Click()
{
    KeepOwnCalendar = false;
    accept();
}

void TResourceCalendarForm::lvRulesResize()
{
    lvRules->setColumnWidth(0, lvRules->viewport()->width());
    lvRules->setColumnWidth(1, 0);
}

void TResourceCalendarForm::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    // A resize can arrive before ensureControls has built the list.
    if (lvRules)
        lvRulesResize();
}
