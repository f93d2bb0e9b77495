#pragma once
// Edits of the day rules of a calendar's rule text (every rule preceded and followed by "|"), and the captions
// of the rule list. The text keeps its order: date rules, annual holidays, then the seven weekday rules.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <array>
#include <optional>

namespace CalendarRules {

// Five empty interval intervals, and the intervals a new working day gets when no weekday works.
inline const QString kEmptySlots = QStringLiteral("-,-,-,-,-,");
inline const QString kDefaultSlots = QStringLiteral("09:00-13:00,14:00-18:00,-,-,-,");

// Weekday digit of a date: 0 Monday .. 6 Sunday.
int weekdayDigit(const QDate &d);

// The slot text of five rows of pickers: a row with a begin time is "HH:mm-HH:mm,", a blank one "-,".
QString slotText(const std::array<std::optional<QTime>, 5> &begins, const std::array<QTime, 5> &ends, QChar sep);
// The used intervals of a slot text without the empty ones and the last comma ("09:00-13:00,14:00-18:00").
QString usedSlots(const QString &intervals);
// The intervals of the nearest earlier working weekday of w (wrapping from Monday to Sunday), else kDefaultSlots.
QString precedingWorkSlots(const QString &ruleText, int weekday);

// Applies rule kind (TCalendarRuleType) to every day in turn; answers whether the text changed.
bool applyKind(QString &ruleText, int kind, const QList<QDate> &days, const QString &intervals);

// Texts of the rule-list captions: the five kind names and the seven weekday names, Monday first.
struct CaptionTexts {
    std::array<QString, 5> kinds;
    std::array<QString, 7> weekdays;
};
// The caption of one rule: a sort key, the kind name and the day (dated rules by date, annual holidays by
// month and day, weekday rules Monday to Sunday). An annual holiday on 29 February reads "29" and the month.
QString ruleCaption(const QString &rule, const CaptionTexts &texts);
// The non-empty rules of a rule text in stored order.
QStringList rules(const QString &ruleText);

} // namespace CalendarRules
