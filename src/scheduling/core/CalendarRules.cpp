/*
 * Edits a calendar's rule text in place and turns its rules into list captions. Each rule starts
 * with a kind digit, followed by its day and, for kinds 0 and 1, by working intervals. applyKind
 * looks rules up by kind and day, then rewrites, removes or inserts them through small helpers
 * that keep the "|" separators whole. The text itself is the only state, so each edit searches it
 * afresh and no position is kept across a change.
 */
#include "CalendarRules.h"

#include "DateText.h"
#include "LocaleProvider.h"

namespace CalendarRules {

namespace {

// The fixed format of stored keys, whatever the display locale; its first five characters are the
// day and month of an annual rule.
QString dotText(const QDate &d) { return d.toString(QStringLiteral("dd.MM.yyyy")); }

// The position of the "|" that leads the rule "|" + key, or -1.
qsizetype findRule(const QString &text, const QString &key) { return text.indexOf(u'|' + key); }

// The position of the "|" that closes the rule led at lead.
qsizetype ruleEnd(const QString &text, qsizetype lead)
{
    const qsizetype end = text.indexOf(u'|', lead + 1);
    return end < 0 ? text.size() : end;
}

// Removes the rule led by "|" + key together with the "|" that follows it; answers whether one was there.
bool removeRule(QString &text, const QString &key)
{
    const qsizetype lead = findRule(text, key);
    if (lead < 0)
        return false;
    // Takes the closing bar but leaves the leading one for the next rule: removing A from "|A|B|"
    // gives "|B|". The min covers a last rule without a closing bar.
    const qsizetype end = ruleEnd(text, lead);
    text.remove(lead + 1, std::min(end + 1, text.size()) - (lead + 1));
    return true;
}

// Replaces the text of the rule at lead after its first keep characters, up to its closing "|".
void replaceAfter(QString &text, qsizetype lead, int keep, const QString &with)
{
    const qsizetype from = lead + 1 + keep;
    text.replace(from, ruleEnd(text, lead) - from, with);
}

// Puts the rule before the one led at lead; without such a rule (a text that breaks the order), at the end.
void insertAt(QString &text, qsizetype lead, const QString &rule)
{
    if (text.isEmpty())
        text = QStringLiteral("|");
    // A closing bar at the end of the text is reused as the new rule's closing bar. Empty text
    // becomes "|", lead becomes 0, and inserting "|301.05" gives "|301.05|".
    if (lead < 0)
        lead = text.endsWith(u'|') ? text.size() - 1 : text.size();
    text.insert(lead, u'|' + rule);
    if (!text.endsWith(u'|'))
        text += u'|';
}

// Start of the weekday block, which Monday leads either as working ("00") or as free ("20").
qsizetype mondayRule(const QString &text)
{
    const qsizetype p = findRule(text, QStringLiteral("00"));
    return p >= 0 ? p : findRule(text, QStringLiteral("20"));
}

// New dated rules go after the existing ones: before the first annual holiday, or before Monday
// when there is none.
qsizetype dateInsertPoint(const QString &text)
{
    const qsizetype p = findRule(text, QStringLiteral("3"));
    return p >= 0 ? p : mondayRule(text);
}

} // namespace

int weekdayDigit(const QDate &d) { return d.dayOfWeek() - 1; }

QString slotText(const std::array<std::optional<QTime>, 5> &begins, const std::array<QTime, 5> &ends, QChar sep)
{
    auto hm = [sep](const QTime &t) {
        return QStringLiteral("%1%2%3").arg(t.hour(), 2, 10, QLatin1Char('0')).arg(sep).arg(t.minute(), 2, 10,
                                                                                                QLatin1Char('0'));
    };
    QString out;
    // Only the begin time decides whether a row is used; the end of a blank row is ignored.
    for (size_t i = 0; i < 5; ++i)
        out += begins[i] ? hm(*begins[i]) + u'-' + hm(ends[i]) + u',' : QStringLiteral("-,");
    return out;
}

QString usedSlots(const QString &intervals)
{
    QString s = intervals;
    // Only blank slots have a comma right after the dash, so real intervals stay intact. With no
    // slot used the text is empty and chop does nothing.
    s.remove(QStringLiteral("-,"));
    s.chop(1);
    return s;
}

QString precedingWorkSlots(const QString &ruleText, int weekday)
{
    for (int step = 1; step < 7; ++step) {
        // Adding 7 keeps the remainder from going negative: for Monday (0), step 1 gives 6,
        // Sunday. Six steps never reach the weekday itself.
        const int w = (weekday - step + 7) % 7;
        const qsizetype lead = findRule(ruleText, u'0' + QString::number(w));
        if (lead >= 0)
            return ruleText.mid(lead + 3, ruleEnd(ruleText, lead) - (lead + 3));
    }
    return kDefaultSlots;
}

bool applyKind(QString &t, int kind, const QList<QDate> &days, const QString &intervals)
{
    bool changed = false;
    for (const QDate &day : days) {
        const QString D = dotText(day), dm = D.left(5), w = QString::number(weekdayDigit(day));
        switch (kind) {
        case 0: {
            // A free weekday becomes working with the intervals of an earlier working weekday, and
            // the intervals passed in are not used. They replace the old ones only if the weekday
            // already works.
            const qsizetype free = findRule(t, u'2' + w);
            if (free < 0) {
                const qsizetype work = findRule(t, u'0' + w);
                if (work >= 0)
                    replaceAfter(t, work, 2, intervals);
            } else {
                replaceAfter(t, free, 0, u'0' + w + precedingWorkSlots(t, w.toInt()));
            }
            // Dated and annual rules for this day go, so that the weekday rule alone describes it.
            removeRule(t, u'1' + D);
            removeRule(t, u'4' + D);
            removeRule(t, u'3' + dm);
            changed = true;
            break;
        }
        case 1: {
            removeRule(t, u'4' + D);
            const qsizetype work = findRule(t, u'1' + D);
            // The 11 characters kept are the kind digit and the ten of "dd.MM.yyyy".
            if (work >= 0)
                replaceAfter(t, work, 11, intervals);
            else
                insertAt(t, dateInsertPoint(t), u'1' + D + precedingWorkSlots(t, w.toInt()));
            changed = true;
            break;
        }
        case 2: {
            const qsizetype work = findRule(t, u'0' + w);
            if (work >= 0) {
                // Nothing of the old rule is kept, so its intervals are lost with the kind digit.
                replaceAfter(t, work, 0, u'2' + w);
                changed = true;
            }
            changed |= removeRule(t, u'1' + D);
            changed |= removeRule(t, u'4' + D);
            changed |= removeRule(t, u'3' + dm);
            break;
        }
        case 3:
            changed |= removeRule(t, u'1' + D);
            changed |= removeRule(t, u'4' + D);
            if (findRule(t, u'3' + dm) < 0) {
                // Annual holidays are inserted right before Monday, behind the dated rules and
                // earlier holidays.
                insertAt(t, mondayRule(t), u'3' + dm);
                changed = true;
            }
            break;
        case 4:
            changed |= removeRule(t, u'1' + D);
            if (findRule(t, u'4' + D) < 0) {
                insertAt(t, dateInsertPoint(t), u'4' + D);
                changed = true;
            }
            break;
        default:
            return false;
        }
    }
    return changed;
}

QStringList rules(const QString &ruleText)
{
    QStringList out;
    // The bars at both ends of the text yield empty pieces, which are dropped.
    for (const QString &r : ruleText.split(u'|'))
        if (!r.isEmpty())
            out << r;
    return out;
}

// The leading number groups the captions when sorted as text: 1 for dated rules, 2 for annual
// holidays, 3 for weekdays. A rule "115.03.2024" plus intervals starts with "1.2024.03.15.", year
// first so that dates sort in time order.
QString ruleCaption(const QString &rule, const CaptionTexts &texts)
{
    const QChar kind = rule.isEmpty() ? QChar() : rule.at(0);
    auto weekday = [&](int w) { return w >= 0 && w < 7 ? texts.weekdays[size_t(w)] : QString(); };
    auto dateKey = [&] { // "yyyy.mm.dd"
        return rule.mid(7, 4) + u'.' + rule.mid(4, 2) + u'.' + rule.mid(1, 2);
    };
    auto shownDate = [&] {
        try {
            return DotTextToDisplayText(rule.mid(1, 10));
        } catch (const EConvertError &) {
            // A date that cannot be converted is shown as stored.
            return rule.mid(1, 10);
        }
    };
    auto withSlots = [](const QString &before, const QString &intervals) {
        const QString used = usedSlots(intervals);
        // Closes the bracket that the caller's text opened.
        return before + QStringLiteral(", ") + used + u')';
    };
    if (kind == u'0' && rule.size() >= 2) {
        const int w = rule.mid(1, 1).toInt();
        return withSlots(QStringLiteral("3.%1. %2 (%3").arg(w + 1).arg(texts.kinds[0], weekday(w)), rule.mid(2));
    }
    if (kind == u'1' && rule.size() >= 11)
        return withSlots(QStringLiteral("1.") + dateKey() + QStringLiteral(". ") + texts.kinds[1] + QStringLiteral(" (") +
                             shownDate(),
                         rule.mid(11));
    if (kind == u'2' && rule.size() >= 2) {
        const int w = rule.mid(1, 1).toInt();
        return QStringLiteral("3.%1. ").arg(w + 1) + texts.kinds[2] + QStringLiteral(" (") + weekday(w) + u')';
    }
    if (kind == u'3' && rule.size() >= 6) {
        const QString dd = rule.mid(1, 2), mm = rule.mid(4, 2);
        QString shown;
        try {
            // An annual rule has no year, so the current one is borrowed for the conversion.
            shown = DotTextToDayMonth(dd + u'.' + mm + u'.' + QString::number(QDate::currentDate().year()));
        } catch (const EConvertError &) {
            // 29 February in a common year: the day and the month's name all the same.
            shown = QString::number(dd.toInt()) + u' ' + LocaleProvider::monthName(mm.toInt(), true);
        }
        return QStringLiteral("2.") + mm + u'.' + dd + QStringLiteral(". ") + texts.kinds[3] + QStringLiteral(" (") +
               shown + u')';
    }
    if (kind == u'4' && rule.size() >= 11)
        return QStringLiteral("1.") + dateKey() + QStringLiteral(". ") + texts.kinds[4] + QStringLiteral(" (") +
               shownDate() + u')';
    // A rule of unknown kind, or too short for its kind, is shown unchanged.
    return rule;
}

} // namespace CalendarRules
