#include "DeadlineAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace DeadlineAnalysis {

namespace {

// Indexes into TTexts::lines.
enum Line {
    lPlanDuration,       // planned duration of the task
    lSincePlanBegin,     // days since the plan begin
    lTermShare,          // share of the planned term gone
    lDoneShare,          // percent done
    lToPlanEnd,          // days left to the plan end
    lTermExcess,         // share of the planned term exceeded
    lSincePlanEnd,       // days since the plan end
    lPossibleDuration,   // predicted duration
    lPossibleLeft,       // predicted days to the end
    lCreatedToPlanEnd,   // duration from creation to the plan end
    lSinceCreatedDate,   // days since the creation date
    lTermOverDone,       // the term share exceeds the share done
    lSinceCreated,       // days since the task was created
    lToStart,            // days left to the start
    lWaitShare,          // share of the wait from creation to the start gone
    lSinceExpectedStart, // days since the expected start
};

enum Verdict { vLate, vNoPlanEnd, vNoPlanDates, vMayBeLate, vMayBeLateByData };

const QString kCrLf = QStringLiteral("\r\n");

// A count that may be unknown (it needs the creation date of an id that holds none): shown as "?".
using Count = std::optional<long long>;
QString text(const Count &c) { return c ? QString::number(*c) : QStringLiteral("?"); }

// The length of a span between two dates, whichever comes first.
long long span(const QDate &a, const QDate &b) { return std::llabs(a.daysTo(b)); }

// The day counts of one row under its rules.
class Days {
public:
    explicit Days(const TInputs &in) : m_in(in) {}
    // Days gone from a to b.
    long long elapsed(const QDate &a, const QDate &b) const
    {
        const long long d = a.daysTo(b);
        return m_in.rules.elapsedNeverNegative ? std::max<long long>(0, d) : std::llabs(d);
    }
    bool createdKnown() const { return !m_in.rules.createdMayBeUnknown || m_in.created.isValid(); }
    Count sinceCreated(const QDate &b) const { return createdKnown() ? Count(elapsed(m_in.created, b)) : std::nullopt; }
    Count createdSpan(const QDate &b) const { return createdKnown() ? Count(span(m_in.created, b)) : std::nullopt; }

private:
    const TInputs &m_in;
};

class Builder {
public:
    explicit Builder(const TTexts &t) : m_t(t) {}
    void line(int l, const QString &value, const QString &unit)
    {
        text += QStringLiteral(": - ") + m_t.lines[size_t(l)] + QLatin1Char(' ') + value + unit + kCrLf;
    }
    void line(int l, const Count &value, const QString &unit) { line(l, DeadlineAnalysis::text(value), unit); }
    void bare(int l) { text += QStringLiteral(": - ") + m_t.lines[size_t(l)] + kCrLf; }
    void gap() { text += QStringLiteral(":  ") + kCrLf; }
    void verdict(const QString &v)
    {
        text += QLatin1Char(' ') + m_t.conclusion + QStringLiteral("  ") + kCrLf + QStringLiteral(": ") + v + kCrLf;
    }
    QString text;

private:
    const TTexts &m_t;
};

struct Bar {
    int textColor = clBlack;
    QString right = QStringLiteral("?"), left = QStringLiteral("?");
    long long length = 0;
    int frame = clGreen, bar = clMoneyGreen;
    TGroup fields() const
    {
        return {QString::number(textColor), right, QString::number(frame), QString::number(bar), left,
                QString::number(length)};
    }
};

// The share of the planned term gone (unknown without a creation date where it needs one) and the lines that
// follow it, within the planned term or past it.
void termShare(Bar &b, Builder &x, const TInputs &in, const TTexts &t, const Days &days, const Count &share, bool late)
{
    const QString pct = QStringLiteral("%");
    if (!late) {
        b.length = share.value_or(0);
        x.line(lTermShare, share, pct);
        x.line(lDoneShare, in.resultName, QString());
        x.line(lToPlanEnd, Count(days.elapsed(in.today, in.planEnd)), t.dayUnit);
        return;
    }
    x.line(lTermExcess, share, pct);
    b.length = share && *share > 0 ? 10000 / *share : 0;
    b.textColor = clMaroon;
    b.frame = clMaroon;
    b.bar = clRed;
    x.line(lDoneShare, in.resultName, QString());
    x.line(lSincePlanEnd, Count(days.elapsed(in.planEnd, in.today)), t.dayUnit);
    x.gap();
    x.verdict(t.runVerdicts[vLate]);
}

TGroup runTerm(const TInputs &in, const TTexts &t, Builder &x)
{
    Bar b;
    const Days days(in);
    const QString &d = t.dayUnit;
    const QDate &T = in.today;
    if (in.hasPlanBegin && in.hasPlanEnd) {
        const long long term = span(in.planBegin, in.planEnd), gone = days.elapsed(in.planBegin, T);
        const long long share = (gone + 1) * 100 / (term + 1);
        b.right = QString::number(term + 1);
        b.left = share < 1000 ? QString::number(share) + QLatin1Char('%') : QStringLiteral(">999%");
        x.line(lPlanDuration, Count(term + 1), d);
        x.line(lSincePlanBegin, Count(gone), d);
        termShare(b, x, in, t, days, share, share > 100);
    } else if (in.hasPlanEnd) {
        // The creation date takes the place of the plan begin.
        b.frame = clDarkGrey;
        b.bar = clSilver;
        const Count term = days.createdSpan(in.planEnd), gone = days.sinceCreated(T);
        const Count share = term && gone ? Count((*gone + 1) * 100 / (*term + 1)) : std::nullopt;
        b.right = QLatin1Char('?') + (term ? QString::number(*term + 1) : QStringLiteral("?"));
        b.left = QLatin1Char('?') + text(share) + QLatin1Char('%');
        x.line(lCreatedToPlanEnd, term ? Count(*term + 1) : std::nullopt, d);
        x.line(lSinceCreatedDate, gone, d);
        termShare(b, x, in, t, days, share, share ? *share > 100 : T > in.planEnd);
    } else {
        // No plan end: from the plan begin, or else from the creation date.
        b.frame = clDarkGrey;
        b.bar = clSilver;
        b.length = 100;
        const bool fromBegin = in.hasPlanBegin;
        const Count gone = fromBegin ? Count(days.elapsed(in.planBegin, T)) : days.sinceCreated(T);
        const bool predict = in.percentDone > 0;
        Count possible;
        if (predict && gone)
            possible = (long long)std::trunc((*gone * 100.0 + 100.0) / in.percentDone);
        if (predict)
            x.line(lPossibleDuration, possible, d);
        x.line(fromBegin ? lSincePlanBegin : lSinceCreatedDate, gone, d);
        x.line(lDoneShare, in.resultName, QString());
        if (predict)
            x.line(lPossibleLeft, possible ? Count(*possible - *gone) : std::nullopt, d);
        if (fromBegin) {
            x.verdict(t.runVerdicts[vNoPlanEnd]);
            b.right = QString::number(*gone + 1) + QLatin1Char('?');
            b.left = QStringLiteral("100?%");
        } else {
            x.verdict(t.runVerdicts[vNoPlanDates]);
            b.right = QLatin1Char('?') + (gone ? QString::number(*gone + 1) : QStringLiteral("?")) + QLatin1Char('?');
            b.left = QStringLiteral("?100?%");
        }
    }
    b.right += d;
    return b.fields();
}

TGroup runProgress(const TInputs &in, const TTexts &t, Builder &x)
{
    Bar b;
    const Days days(in);
    const QDate &T = in.today;
    if (in.hasPlanEnd) {
        if (in.planEnd >= T) {
            b.right = QString::number(T.daysTo(in.planEnd)) + t.dayUnit;
        } else {
            b.textColor = clMaroon;
            b.right = QLatin1Char('-') + QString::number(in.planEnd.daysTo(T)) + t.dayUnit;
        }
    }
    if (in.hasPlanBegin && in.hasPlanEnd) {
        if (in.planBegin > T) {
            b.frame = clViolet;
            b.bar = clSkyBlue;
        } else if (in.planEnd < T) {
            b.frame = clMaroon;
            b.bar = clRed;
        } else {
            const long long term = span(in.planBegin, in.planEnd);
            if (term != 0 && days.elapsed(in.planBegin, T) * 100.0 / double(term) > in.percentDone) {
                b.frame = clOlive;
                b.bar = clYellow;
                x.bare(lTermOverDone);
                x.verdict(t.runVerdicts[vMayBeLate]);
            }
        }
    } else if (in.hasPlanEnd) {
        if (in.planEnd < T) {
            b.frame = clMaroon;
            b.bar = clRed;
        } else if (in.addWorkHours) {
            // The remaining planned hours from today, in the row's working time.
            const QDate end = in.addWorkHours(T, in.planHours - in.planHours * in.percentDone * 0.01);
            if (end.isValid() && end > in.planEnd) {
                b.frame = clOlive;
                b.bar = clYellow;
                x.verdict(t.runVerdicts[vMayBeLateByData]);
            }
        }
    }
    b.left = in.resultName;
    b.length = (long long)std::trunc(in.percentDone);
    return b.fields();
}

TGroup waitTerm(const TInputs &in, const TTexts &t, Builder &x)
{
    Bar b;
    const Days days(in);
    b.frame = clViolet;
    b.bar = clSkyBlue;
    const QString &d = t.dayUnit;
    const QDate &T = in.today, &CD = in.created, &PB = in.planBegin;
    const Count sinceCreated = days.sinceCreated(T);
    b.left = text(sinceCreated) + d;
    if (in.hasPlanBegin && T > PB) {
        // The start is overdue.
        const long long late = days.elapsed(PB, T);
        if (!days.createdKnown())
            b.length = 0;
        else
            b.length = PB >= CD && *sinceCreated != 0 ? span(CD, PB) * 100 / *sinceCreated : 100;
        b.right = QLatin1Char('-') + QString::number(late) + d;
        b.textColor = clMaroon;
        b.frame = clMaroon;
        b.bar = clRed;
        x.line(lSinceCreated, sinceCreated, d);
        x.line(lSinceExpectedStart, Count(late), d);
        x.verdict(t.startVerdicts[0]);
    } else if (in.hasPlanBegin) {
        // The start is still ahead: the share of the wait from creation to the start gone.
        const long long left = days.elapsed(T, PB);
        Count share;
        if (days.createdKnown())
            share = PB == CD ? in.rules.waitShareOnCreationDay : *sinceCreated * 100 / span(CD, PB);
        b.length = share.value_or(0);
        b.right = QString::number(left) + d;
        x.line(lSinceCreated, sinceCreated, d);
        x.line(lToStart, Count(left), d);
        x.line(lWaitShare, share, QStringLiteral("%"));
    } else {
        b.frame = clDarkGrey;
        b.bar = clSilver;
        b.length = 100;
        b.right = QStringLiteral("0?") + d;
        x.line(lSinceCreated, sinceCreated, d);
        x.verdict(t.startVerdicts[1]);
    }
    return b.fields();
}

} // namespace

TTexts textsFrom(const std::function<QString(int)> &lang, int first)
{
    TTexts t;
    for (int i = 0; i < 16; ++i)
        t.lines[size_t(i)] = lang(first + i);
    t.conclusion = lang(first + 16);
    const QStringList run = lang(first + 17).split(QLatin1Char('|'));
    for (int i = 0; i < 5; ++i)
        t.runVerdicts[size_t(i)] = run.value(i).trimmed();
    const QStringList start = lang(first + 18).split(QLatin1Char('|'));
    for (int i = 0; i < 2; ++i)
        t.startVerdicts[size_t(i)] = start.value(i).trimmed();
    t.dayUnit = lang(first + 19);
    return t;
}

TResult analyse(const TInputs &in, const TTexts &texts)
{
    TResult r;
    if (!in.tasks)
        return r;
    Builder x(texts);
    if (!in.statusId.isEmpty() && in.statusId == in.execution) {
        r.term = runTerm(in, texts, x);
        r.progress = runProgress(in, texts, x);
    } else if (!in.statusId.isEmpty() && (in.statusId == in.autoBegin || in.statusId == in.handBegin)) {
        r.term = waitTerm(in, texts, x);
    }
    r.explanation = x.text;
    return r;
}

double percentOfResultName(const QString &name)
{
    const QString s = name.left(name.size() - 1);
    qsizetype n = 0;
    if (n < s.size() && (s[n] == u'-' || s[n] == u'+'))
        ++n;
    const qsizetype digits = n;
    while (n < s.size() && s[n].isDigit())
        ++n;
    if (n == digits)
        return 0;
    bool ok = false;
    const double v = s.left(n).toDouble(&ok);
    return ok ? v : 0;
}

} // namespace DeadlineAnalysis
