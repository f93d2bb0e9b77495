#pragma once
// A work calendar: the scheduling settings of a task folder and its day rules, parsed from the calendar text
// "recalc|parentUnit|defaultUnit|costMethod|hourCost|hoursPerDay|hoursPerWeek|daysPerMonth||rule|rule|...|".
#include "DateValue.h"

#include <QString>
#include <vector>

enum TScheduleRecalcMethod : int { srmNone = 0, srmAutoDays = 1 };
enum TCostRecalcMethod : int { cmNone = 0, cmByEffort = 1 };
enum TDurationUnit : int { duMinutes = 0, duHours = 1, duDays = 2, duWeeks = 3, duMonths = 4, duYears = 5 };
// The first character of a rule.
enum TCalendarRuleType : int {
    crWorkWeekday = 0,   // weekday digit (0 Monday .. 6 Sunday) and five interval slots
    crWorkDate = 1,      // "dd.mm.yyyy" and five interval slots
    crFreeWeekday = 2,   // weekday digit
    crAnnualHoliday = 3, // "dd.mm"
    crHolidayDate = 4,   // "dd.mm.yyyy"
};

class TWorkCalendar {
public:
    // The built-in default calendar.
    static const QString &defaultCalendarText();

    QString CalendarText;
    QString DefaultCalendar = defaultCalendarText();
    // The text after the eighth header item's "|": begins with "|", every rule followed by "|".
    QString RuleText;
    int RecalcMethod = srmAutoDays;
    int ParentEffortUnit = duDays;
    int DefaultEffortUnit = duHours;
    int CostMethod = cmNone;
    double HourCost = 0;
    int HoursPerDay = 0;
    int HoursPerWeek = 0;
    int DaysPerMonth = 0;
    int HoursPerMonth = 0;
    int HoursPerYear = 0;

    // Parses CalendarText (the default when it is empty) into the fields. A malformed text (a header item
    // missing, not a number, or outside what the calendar dialog writes) leaves the default calendar parsed,
    // writes one trace line and answers false; CalendarText keeps the text given.
    bool ParseCalendar();
    // The header values and RuleText as a calendar text.
    QString ComposeCalendar() const;

    // The first rule that matches the date, as stored; empty when none does.
    QString FindDayRule(TDateTime date) const;
    // Whether the first rule matching the date is a working one (kinds 0 and 1); no match: not working.
    bool IsWorkDay(TDateTime date) const;
    bool IsWorkDay(const QDate &date) const;

    // Hours of one unit: minutes 1/60, hours 1, then HoursPerDay, HoursPerWeek, HoursPerMonth, HoursPerYear;
    // 0 for a value that is no unit.
    double HoursPerUnit(int unit) const;

private:
    struct Rule {
        int kind = -1;
        int weekday = -1;         // kinds 0 and 2
        int day = 0, month = 0;   // kinds 1, 3 and 4
        int year = 0;             // kinds 1 and 4
        qsizetype from = 0, length = 0; // the item inside RuleText
    };
    // The rules of RuleText, rebuilt whenever RuleText is not the text they were made from (the rule editor
    // changes RuleText directly).
    const std::vector<Rule> &rules() const;
    const Rule *match(const QDate &date) const;
    mutable std::vector<Rule> m_rules;
    mutable QString m_rulesOf;
    mutable bool m_rulesMade = false;
};
