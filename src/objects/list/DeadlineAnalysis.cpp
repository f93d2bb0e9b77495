/*
 * Works out the bars and the explanatory text that show how a task stands against its dates. The
 * status picks the path: a task in execution gets a term bar and a progress bar, one waiting for
 * its start gets a term bar only, and other states give an empty result. Each path fills a Bar
 * from its defaults and appends sentences to one shared Builder, so the order of the calls is the
 * order of the text. The wording comes from a TTexts filled beforehand.
 */
#include "DeadlineAnalysis.h"

#include <cmath>

namespace DeadlineAnalysis {

namespace {

// Indexes into TTexts::lines.
enum Line {
    // The order is fixed by textsFrom, which loads line i from text number first + i. A new entry
    // in between would shift every later sentence.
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

const QString kCrLf = QStringLiteral("\r\n");

// The distance has no sign, so callers compare the dates themselves to learn which side of a
// deadline they are on.
int days(const QDate &a, const QDate &b) { return int(std::llabs(a.daysTo(b))); }

class Builder {
public:
    // Keeps only a reference, so the texts must outlive the builder.
    explicit Builder(const TTexts &t) : m_t(t) {}
    void line(int l, const QString &value, const QString &unit)
    {
        text += QStringLiteral(": - ") + m_t.lines[size_t(l)] + QLatin1Char(' ') + value + unit + kCrLf;
    }
    void line(int l, long long value, const QString &unit) { line(l, QString::number(value), unit); }
    void bare(int l) { text += QStringLiteral(": - ") + m_t.lines[size_t(l)] + kCrLf; }
    void verdict(const QString &v)
    {
        text += QLatin1Char(' ') + m_t.conclusion + QStringLiteral("  ") + kCrLf + QStringLiteral(": ") + v + kCrLf;
    }
    QString text;

private:
    const TTexts &m_t;
};

// One bar before it is turned into strings. The defaults, green with question marks, stay wherever
// a branch sets nothing, and length is a percentage.
struct Bar {
    int textColor = clBlack;
    QString right = QStringLiteral("?"), left = QStringLiteral("?");
    long long length = 0;
    int frame = clGreen, bar = clMoneyGreen;
    TGroup fields() const
    {
        // The receiver gets plain strings by position, so this order must stay as it is.
        return {QString::number(textColor), right, QString::number(frame), QString::number(bar), left,
                QString::number(length)};
    }
};

// Within the planned term, or past it (A1 steps 4 and 5).
void termShare(Bar &b, Builder &x, const TInputs &in, const TTexts &t)
{
    const QString pct = QStringLiteral("%");
    // Expects b.length to hold the elapsed share already. The day of the plan end itself gives
    // exactly 100 and still counts as within the term.
    if (b.length <= 100) {
        x.line(lTermShare, b.length, pct);
        x.line(lDoneShare, in.resultName, QString());
        x.line(lToPlanEnd, days(in.today, in.planEnd), t.dayUnit);
        return;
    }
    x.line(lTermExcess, b.length, pct);
    // Past the term the bar shows the planned part of the elapsed time: 150 percent becomes 10000
    // / 150 = 66. The label in b.left was set before and keeps the 150.
    b.length = 10000 / b.length;
    b.textColor = clMaroon;
    b.frame = clMaroon;
    b.bar = clRed;
    x.line(lDoneShare, in.resultName, QString());
    x.line(lSincePlanEnd, days(in.planEnd, in.today), t.dayUnit);
    x.text += QStringLiteral(":  ") + kCrLf;
    x.verdict(t.runVerdicts[0]);
}

TGroup runTerm(const TInputs &in, const TTexts &t, Builder &x)
{
    // Both end days count, hence the + 1 on term and gone. A plan from the 1st to the 10th seen on
    // the 5th has 10 days, 5 of them used, so 50 percent; a one-day plan divides by 1, not 0.
    Bar b;
    const QString &d = t.dayUnit;
    const QDate &T = in.today;
    if (in.hasPlanBegin && in.hasPlanEnd) {
        const int term = days(in.planBegin, in.planEnd), gone = days(in.planBegin, T);
        b.right = QString::number(term + 1);
        x.line(lPlanDuration, term + 1, d);
        x.line(lSincePlanBegin, gone, d);
        b.length = (gone + 1LL) * 100 / (term + 1LL);
        // Only the label is capped; b.length keeps the real share for termShare.
        b.left = b.length >= 1000 ? QStringLiteral(">999%") : QString::number(b.length) + QLatin1Char('%');
        termShare(b, x, in, t);
    } else if (in.hasPlanBegin) {
        b.frame = clDarkGrey;
        b.bar = clSilver;
        const int gone = days(in.planBegin, T);
        // Stays -1 while nothing is done, which leaves out both prediction lines and avoids a
        // division by zero.
        long long possible = -1;
        if (in.percentDone > 0) {
            // Projects the pace so far onto the whole task: gone 4 at 25 percent gives 500 / 25 =
            // 20 days, and 20 - 4 = 16 are reported as left.
            possible = (long long)std::trunc((gone * 100.0 + 100.0) / in.percentDone);
            x.line(lPossibleDuration, possible, d);
        }
        x.line(lSincePlanBegin, gone, d);
        x.line(lDoneShare, in.resultName, QString());
        if (possible >= 0)
            x.line(lPossibleLeft, possible - gone, d);
        x.verdict(t.runVerdicts[1]);
        b.right = QString::number(gone + 1) + QLatin1Char('?');
        // Without a plan end there is no term to measure against, so the bar is simply full.
        b.length = 100;
        b.left = QStringLiteral("100?%");
    } else if (in.hasPlanEnd) {
        b.frame = clDarkGrey;
        b.bar = clSilver;
        // The creation date stands in for the missing plan begin; the leading question marks in
        // the labels show that.
        const int term = days(in.created, in.planEnd), gone = days(in.created, T);
        b.right = QLatin1Char('?') + QString::number(term + 1);
        x.line(lCreatedToPlanEnd, term + 1, d);
        x.line(lSinceCreatedDate, gone, d);
        b.length = (gone + 1LL) * 100 / (term + 1LL);
        b.left = QLatin1Char('?') + QString::number(b.length) + QLatin1Char('%');
        termShare(b, x, in, t);
    } else {
        b.frame = clDarkGrey;
        b.bar = clSilver;
        const int gone = days(in.created, T);
        b.right = QLatin1Char('?') + QString::number(gone + 1) + QLatin1Char('?');
        b.length = 100;
        b.left = QStringLiteral("?100?%");
        long long possible = -1;
        if (in.percentDone > 0) {
            possible = (long long)std::trunc((gone * 100.0 + 100.0) / in.percentDone);
            x.line(lPossibleDuration, possible, d);
        }
        x.line(lSinceCreatedDate, gone, d);
        x.line(lDoneShare, in.resultName, QString());
        if (possible >= 0)
            x.line(lPossibleLeft, possible - gone, d);
        x.verdict(t.runVerdicts[2]);
    }
    // Added once for all four branches, which therefore leave the unit off.
    b.right += d;
    return b.fields();
}

TGroup runProgress(const TInputs &in, const TTexts &t, Builder &x)
{
    Bar b;
    const QDate &T = in.today;
    if (in.hasPlanEnd) {
        // A plan end of today is not late yet and shows 0 days.
        if (in.planEnd >= T) {
            b.right = QString::number(days(T, in.planEnd)) + t.dayUnit;
        } else {
            b.textColor = clMaroon;
            b.right = QLatin1Char('-') + QString::number(days(T, in.planEnd)) + t.dayUnit;
        }
    }
    if (in.hasPlanBegin && in.hasPlanEnd) {
        const int term = days(in.planBegin, in.planEnd);
        // The order matters: a plan not yet begun, then one already over, and only then the pace,
        // which makes sense just between the two dates.
        if (in.planBegin > T) {
            b.frame = clViolet;
            b.bar = clSkyBlue;
        } else if (in.planEnd < T) {
            b.frame = clMaroon;
            // With a term of 10 days, 6 gone and 50 percent done, 60 > 50 turns the bar yellow.
            // Begin and end on the same day would divide by zero, so such a plan skips the test.
            b.bar = clRed;
        } else if (term != 0 && days(in.planBegin, T) * 100.0 / term > in.percentDone) {
            b.frame = clOlive;
            b.bar = clYellow;
            x.bare(lTermOverDone);
            x.verdict(t.runVerdicts[3]);
        }
    } else if (in.hasPlanEnd) {
        if (in.planEnd < T) {
            b.frame = clMaroon;
            b.bar = clRed;
        } else {
            // 40 planned hours at 25 percent leave 30, which addWorkHours turns into an expected
            // end. Without that function the end is today, which cannot pass the plan end in this
            // branch, so no warning appears.
            const double left = in.planHours - in.planHours * in.percentDone * 0.01;
            const QDate end = in.addWorkHours ? in.addWorkHours(T, left) : T;
            if (end > in.planEnd) {
                b.frame = clOlive;
                b.bar = clYellow;
                x.verdict(t.runVerdicts[4]);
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
    b.frame = clViolet;
    b.bar = clSkyBlue;
    const QString &d = t.dayUnit;
    const QDate &T = in.today, &CD = in.created, &PB = in.planBegin;
    const int sinceCreated = days(CD, T);
    // The planned start day still counts as waiting, with 0 days to go.
    if (in.hasPlanBegin && T <= PB) {
        // Share of the wait used up: created 10 days before the start and 4 days ago gives 40.
        // Creation on the start day would divide by zero and counts as a full wait.
        b.length = PB == CD ? 100 : sinceCreated * 100LL / days(CD, PB);
        b.right = QString::number(days(T, PB)) + d;
        b.left = QString::number(sinceCreated) + d;
        x.line(lSinceCreated, sinceCreated, d);
        x.line(lToStart, days(T, PB), d);
        x.line(lWaitShare, b.length, QStringLiteral("%"));
    } else if (in.hasPlanBegin) {
        // Once the start is overdue, the bar shows the expected wait within the real one: 6 days
        // planned, 8 passed, gives 75. A start before the creation, or a creation today, gives
        // 100.
        b.length = PB >= CD && sinceCreated != 0 ? days(CD, PB) * 100LL / sinceCreated : 100;
        x.line(lSinceCreated, sinceCreated, d);
        x.line(lSinceExpectedStart, days(PB, T), d);
        x.verdict(t.startVerdicts[0]);
        b.right = QLatin1Char('-') + QString::number(days(PB, T)) + d;
        b.left = QString::number(sinceCreated) + d;
        b.textColor = clMaroon;
        b.frame = clMaroon;
        b.bar = clRed;
    } else {
        b.frame = clDarkGrey;
        b.bar = clSilver;
        b.length = 100;
        b.right = QStringLiteral("0?") + d;
        b.left = QString::number(sinceCreated) + d;
        x.line(lSinceCreated, sinceCreated, d);
        x.verdict(t.startVerdicts[1]);
    }
    return b.fields();
}

} // namespace

// Reads 20 consecutive texts from first on: 16 lines, the conclusion, two lists of verdicts split
// at '|', and the day unit.
TTexts textsFrom(const std::function<QString(int)> &lang, int first)
{
    TTexts t;
    for (int i = 0; i < 16; ++i)
        t.lines[size_t(i)] = lang(first + i);
    t.conclusion = lang(first + 16);
    const QStringList run = lang(first + 17).split(QLatin1Char('|'));
    // value() gives an empty text for a missing piece, so a short list leaves blank verdicts
    // instead of reading past its end.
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
    // The test for an empty status keeps a task without one from matching a status id that is
    // itself empty.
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
    // The last character is dropped unread, so the name has to end in its percent sign. "45%"
    // gives 45, and "45.5%" also 45, since reading stops at the first non-digit.
    const QString s = name.left(name.size() - 1);
    qsizetype n = 0;
    if (n < s.size() && (s[n] == u'-' || s[n] == u'+'))
        ++n;
    const qsizetype digits = n;
    while (n < s.size() && s[n].isDigit())
        ++n;
    // No digits, with or without a sign before them, count as 0 percent.
    if (n == digits)
        return 0;
    bool ok = false;
    const double v = s.left(n).toDouble(&ok);
    return ok ? v : 0;
}

} // namespace DeadlineAnalysis
