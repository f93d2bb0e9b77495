/*
 * Turns a calendar text into header settings and an ordered list of day rules, and answers from
 * them whether a date is a working day and how many hours an effort unit holds. ParseCalendar
 * splits the text at its bars: eight header items fill the fields, and the rest stays as raw text
 * in RuleText. The day queries all go through match(), which has rules() parse RuleText on first
 * use and keep the result until the text changes. ComposeCalendar writes the fields back in the
 * order ParseCalendar reads them.
 */
#include "WorkCalendar.h"

#include "DbHooks.h"
#include "LocaleProvider.h"

#include <cmath>

// Last resort of ParseCalendar, so its header must pass parseHeader. Here the header is
// 1|2|1|0|0|8|40|20, and the rules begin with the bar after it, which makes an empty first item
// that rules() skips.
const QString &TWorkCalendar::defaultCalendarText()
{
    static const QString text = QStringLiteral(
        "1|2|1|0|0|8|40|20||301.01|302.01|307.01|323.02|308.03|301.05|302.05|309.05|312.06|307.11|312.12|"
        "0009:00-13:00,14:00-18:00,-,-,-,|0109:00-13:00,14:00-18:00,-,-,-,|0209:00-13:00,14:00-18:00,-,-,-,|"
        "0309:00-13:00,14:00-18:00,-,-,-,|0409:00-13:00,14:00-18:00,-,-,-,|25|26|");
    return text;
}

namespace {

constexpr int kHeaderItems = 8;

struct Header {
    int recalc = 0, parentUnit = 0, defaultUnit = 0, costMethod = 0;
    double hourCost = 0;
    int hoursPerDay = 0, hoursPerWeek = 0, daysPerMonth = 0;
    QString rules;
};

// A whole number of plain digits within [lo, hi].
bool wholeNumber(QStringView item, int lo, int hi, int &out)
{
    // At most nine digits, so v stays within 999999999 and cannot overflow an int.
    if (item.isEmpty() || item.size() > 9)
        return false;
    int v = 0;
    for (QChar c : item) {
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c.unicode() - u'0');
    }
    if (v < lo || v > hi)
        return false;
    out = v;
    return true;
}

// Tries the user's locale first, then the C form with a decimal point, which is what
// ComposeCalendar writes. Infinity and NaN are refused, and out is untouched on failure.
bool decimalNumber(QStringView item, double &out)
{
    bool ok = false;
    double v = LocaleProvider::locale().toDouble(item, &ok);
    if (!ok)
        v = QLocale::c().toDouble(item, &ok);
    if (!ok || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

// Splits off the eight header items; false with the reason when the text is not a calendar.
bool parseHeader(const QString &text, Header &h, QString &why)
{
    QStringView items[kHeaderItems];
    qsizetype pos = 0;
    for (int i = 0; i < kHeaderItems; ++i) {
        const qsizetype bar = text.indexOf(u'|', pos);
        if (bar < 0) {
            why = QStringLiteral("header item %1 missing").arg(i + 1);
            return false;
        }
        items[i] = QStringView(text).mid(pos, bar - pos);
        pos = bar + 1;
    }
    struct Whole {
        int *field;
        int lo, hi;
    };
    // In the order of the text; the null field marks the fifth item, the hour cost, which is read
    // as a decimal. Hours per day, hours per week and days per month start at 1, so none of them
    // is zero after a successful parse.
    const Whole whole[] = {{&h.recalc, 0, 1},      {&h.parentUnit, 0, 5},  {&h.defaultUnit, 0, 5},
                           {&h.costMethod, 0, 1},  {nullptr, 0, 0},        {&h.hoursPerDay, 1, 24},
                           {&h.hoursPerWeek, 1, 168}, {&h.daysPerMonth, 1, 31}};
    for (int i = 0; i < kHeaderItems; ++i) {
        const bool ok = whole[i].field ? wholeNumber(items[i], whole[i].lo, whole[i].hi, *whole[i].field)
                                       : decimalNumber(items[i], h.hourCost);
        if (!ok) {
            why = QStringLiteral("header item %1 \"%2\" is not valid").arg(QString::number(i + 1), items[i].left(20));
            return false;
        }
    }
    h.rules = text.mid(pos);
    return true;
}

// The number in count digits at from, or -1 when the text ends too soon or holds another
// character.
int digits(QStringView s, qsizetype from, qsizetype count)
{
    if (from + count > s.size())
        return -1;
    int v = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const QChar c = s[i];
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c.unicode() - u'0');
    }
    return v;
}

// "dd.mm" at from (and ".yyyy" after it when withYear).
bool dotDate(QStringView s, qsizetype from, bool withYear, int &day, int &month, int &year)
{
    day = digits(s, from, 2);
    month = digits(s, from + 3, 2);
    if (day < 0 || month < 0 || from + 2 >= s.size() || s[from + 2] != u'.')
        return false;
    if (!withYear)
        return true;
    // Must come before the test of s[from + 5]: a year of 0 or more proves the text reaches past
    // that index.
    year = digits(s, from + 6, 4);
    return year >= 0 && s[from + 5] == u'.';
}

} // namespace

bool TWorkCalendar::ParseCalendar()
{
    if (CalendarText.isEmpty())
        CalendarText = DefaultCalendar;
    Header h;
    QString why;
    bool ok = parseHeader(CalendarText, h, why);
    if (!ok) {
        // Only the traced copy is shortened; CalendarText keeps the rejected text.
        const QString shown = CalendarText.size() > 120 ? CalendarText.left(120) + QStringLiteral("...") : CalendarText;
        DbHooks::trace(QStringLiteral("Work calendar: %1, the default calendar is used: %2").arg(why, shown));
        // A successful parse sets every header field, so values left by the failed attempt do not
        // survive.
        if (!parseHeader(DefaultCalendar, h, why))
            parseHeader(defaultCalendarText(), h, why);
    }
    RecalcMethod = h.recalc;
    ParentEffortUnit = h.parentUnit;
    DefaultEffortUnit = h.defaultUnit;
    CostMethod = h.costMethod;
    HourCost = h.hourCost;
    HoursPerDay = h.hoursPerDay;
    HoursPerWeek = h.hoursPerWeek;
    DaysPerMonth = h.daysPerMonth;
    RuleText = h.rules;
    // Not part of the text, so worked out after each parse: 20 days of 8 hours give 160 a month
    // and 1920 a year.
    HoursPerMonth = DaysPerMonth * HoursPerDay;
    HoursPerYear = 12 * HoursPerMonth;
    // False means the fields come from a default, not from CalendarText.
    return ok;
}

QString TWorkCalendar::ComposeCalendar() const
{
    QString text;
    for (int v : {RecalcMethod, ParentEffortUnit, DefaultEffortUnit, CostMethod})
        text += QString::number(v) + u'|';
    text += QString::number(HourCost, 'g', 15) + u'|';
    for (int v : {HoursPerDay, HoursPerWeek, DaysPerMonth})
        text += QString::number(v) + u'|';
    return text + RuleText;
}

const std::vector<TWorkCalendar::Rule> &TWorkCalendar::rules() const
{
    // Equal data pointers and sizes mean the same shared text: the common case costs no comparison.
    if (m_rulesMade && RuleText.constData() == m_rulesOf.constData() && RuleText.size() == m_rulesOf.size())
        return m_rules;
    // The same text in another buffer: taking it over lets the pointer test succeed next time, and
    // the stored offsets still fit.
    if (m_rulesMade && RuleText == m_rulesOf) {
        m_rulesOf = RuleText;
        return m_rules;
    }
    // Holding this copy keeps the buffer alive and shared, so a change to RuleText moves it to
    // other data and the pointer test notices.
    m_rulesOf = RuleText;
    m_rulesMade = true;
    m_rules.clear();
    const QStringView text(m_rulesOf);
    qsizetype pos = 0;
    while (pos < text.size()) {
        qsizetype bar = text.indexOf(u'|', pos);
        if (bar < 0)
            bar = text.size();
        const QStringView item = text.mid(pos, bar - pos);
        Rule r;
        // Offsets into m_rulesOf let FindDayRule return the item whole, including the hours that
        // are not parsed here.
        r.from = pos;
        r.length = item.size();
        // Moved on before the skip below, or a skipped item would loop forever.
        pos = bar + 1;
        if (item.isEmpty() || item[0] < u'0' || item[0] > u'4')
            continue;
        const int kind = item[0].unicode() - u'0';
        bool usable = false;
        switch (kind) {
        case crWorkWeekday:
        case crFreeWeekday:
            r.weekday = digits(item, 1, 1);
            usable = r.weekday >= 0;
            break;
        case crWorkDate:
        case crHolidayDate:
            usable = dotDate(item, 1, true, r.day, r.month, r.year);
            break;
        case crAnnualHoliday:
            usable = dotDate(item, 1, false, r.day, r.month, r.year);
            break;
        }
        // An item that can match no date is left out; it could never be the first match.
        if (usable) {
            r.kind = kind;
            m_rules.push_back(r);
        }
    }
    return m_rules;
}

// The first matching rule in text order wins, so exceptions must stand before the weekdays. In the
// default text 301.01 precedes the weekday items and decides 1 January whatever its weekday.
const TWorkCalendar::Rule *TWorkCalendar::match(const QDate &date) const
{
    // Qt counts Monday as 1, the rules as 0. An invalid date gives -1, which no weekday rule
    // holds.
    const int w = date.dayOfWeek() - 1;
    int y = 0, m = 0, d = 0;
    date.getDate(&y, &m, &d);
    for (const Rule &r : rules()) {
        switch (r.kind) {
        case crWorkWeekday:
        case crFreeWeekday:
            if (r.weekday == w)
                return &r;
            break;
        case crWorkDate:
        case crHolidayDate:
            if (r.day == d && r.month == m && r.year == y)
                return &r;
            break;
        case crAnnualHoliday:
            if (r.day == d && r.month == m)
                return &r;
            break;
        }
    }
    return nullptr;
}

QString TWorkCalendar::FindDayRule(TDateTime date) const
{
    // Has to run before m_rulesOf is read, since it brings that text and the offsets up to date.
    const Rule *r = match(date.date());
    return r ? m_rulesOf.mid(r->from, r->length) : QString();
}

bool TWorkCalendar::IsWorkDay(const QDate &date) const
{
    const Rule *r = match(date);
    // A date that no rule matches is not a working day.
    return r && (r->kind == crWorkWeekday || r->kind == crWorkDate);
}

bool TWorkCalendar::IsWorkDay(TDateTime date) const
{
    return IsWorkDay(date.date());
}

double TWorkCalendar::HoursPerUnit(int unit) const
{
    switch (unit) {
    case duMinutes:
        return 1.0 / 60.0;
    case duHours:
        return 1.0;
    case duDays:
        return HoursPerDay;
    case duWeeks:
        return HoursPerWeek;
    case duMonths:
        return HoursPerMonth;
    case duYears:
        return HoursPerYear;
    }
    // An unknown unit counts as no hours, so a caller dividing by the result must check for 0.
    return 0.0;
}
