#include "AnalysisIndicators.h"

#include <cmath>
#include <cstdlib>
#include <optional>

namespace AnalysisIndicators {

namespace {

using namespace DeadlineAnalysis;

// The phrases of TTexts::lines, in the order of their language lines.
enum Line {
    lPlanDuration, lSincePlanBegin, lTermShare, lDoneShare, lToPlanEnd, lTermExcess, lSincePlanEnd,
    lPossibleDuration, lPossibleLeft, lCreatedToPlanEnd, lSinceCreatedDate, lTermOverDone, lSinceCreated,
    lToStart, lWaitShare, lSinceExpectedStart,
};
enum Verdict { vLate, vNoPlanEnd, vNoPlanDates, vMayBeLate, vMayBeLateByData };

// A count that may be unknown (it needs the creation date of an id that holds none): shown as "?".
using Count = std::optional<long long>;
QString text(const Count &c) { return c ? QString::number(*c) : QStringLiteral("?"); }

// Days from a to b when b is later, else 0.
long long since(const QDate &a, const QDate &b) { return std::max<long long>(0, a.daysTo(b)); }
Count since(const std::optional<QDate> &a, const QDate &b) { return a ? Count(since(*a, b)) : std::nullopt; }
// The length of a span between two dates, whichever comes first.
long long span(const QDate &a, const QDate &b) { return std::llabs(a.daysTo(b)); }

const QString kCrLf = QStringLiteral("\r\n");

class Conclusion {
public:
    explicit Conclusion(const TTexts &t) : m_t(t) {}
    void line(int l, const QString &value, const QString &unit)
    {
        text += QStringLiteral(": - ") + m_t.lines[size_t(l)] + u' ' + value + unit + kCrLf;
    }
    void line(int l, const Count &value, const QString &unit) { line(l, AnalysisIndicators::text(value), unit); }
    void bare(int l) { text += QStringLiteral(": - ") + m_t.lines[size_t(l)] + kCrLf; }
    void gap() { text += QStringLiteral(":  ") + kCrLf; }
    void verdict(const QString &v) { text += u' ' + m_t.conclusion + QStringLiteral("  ") + kCrLf + QStringLiteral(": ") + v + kCrLf; }
    QString text;

private:
    const TTexts &m_t;
};

struct Bar {
    int textColor = clBlack;
    QString right = QStringLiteral("?"), left = QStringLiteral("?");
    int frame = clGreen, bar = clMoneyGreen;
    long long length = 0;
    TGroup fields() const
    {
        return {QString::number(textColor), right, QString::number(frame), QString::number(bar), left,
                QString::number(length)};
    }
};

// The share of the planned term gone (P, unknown without a creation date where it needs one) and the lines
// that follow it; late tells the overrun.
void termShare(Bar &b, Conclusion &c, const TInputs &in, const TTexts &t, const Count &share, bool late)
{
    const QString &d = t.dayUnit;
    const QString pct = QStringLiteral("%");
    if (!late) {
        b.length = share.value_or(0);
        c.line(lTermShare, share, pct);
        c.line(lDoneShare, in.resultName, QString());
        c.line(lToPlanEnd, Count(since(in.date, in.planEnd)), d);
        return;
    }
    c.line(lTermExcess, share, pct);
    b.length = share && *share > 0 ? 10000 / *share : 0;
    b.textColor = clMaroon;
    b.frame = clMaroon;
    b.bar = clRed;
    c.line(lDoneShare, in.resultName, QString());
    c.line(lSincePlanEnd, Count(since(in.planEnd, in.date)), d);
    c.gap();
    c.verdict(t.runVerdicts[vLate]);
}

TGroup runTerm(const TInputs &in, const TTexts &t, Conclusion &c)
{
    Bar b;
    const QString &d = t.dayUnit;
    const QDate &D = in.date;
    const std::optional<QDate> created = in.created.isValid() ? std::optional<QDate>(in.created) : std::nullopt;
    if (in.hasPlanBegin && in.hasPlanEnd) {
        const long long term = span(in.planBegin, in.planEnd), gone = since(in.planBegin, D);
        const long long share = (gone + 1) * 100 / (term + 1);
        b.right = QString::number(term + 1);
        b.left = share < 1000 ? QString::number(share) + u'%' : QStringLiteral(">999%");
        c.line(lPlanDuration, Count(term + 1), d);
        c.line(lSincePlanBegin, Count(gone), d);
        termShare(b, c, in, t, share, share > 100);
    } else if (in.hasPlanEnd) {
        b.frame = clDarkGrey;
        b.bar = clSilver;
        const Count term = created ? Count(span(*created, in.planEnd)) : std::nullopt;
        const Count gone = since(created, D);
        const Count share = term && gone ? Count((*gone + 1) * 100 / (*term + 1)) : std::nullopt;
        b.right = u'?' + (term ? QString::number(*term + 1) : QStringLiteral("?"));
        b.left = u'?' + text(share) + u'%';
        c.line(lCreatedToPlanEnd, term ? Count(*term + 1) : std::nullopt, d);
        c.line(lSinceCreatedDate, gone, d);
        termShare(b, c, in, t, share, share ? *share > 100 : D > in.planEnd);
    } else {
        b.frame = clDarkGrey;
        b.bar = clSilver;
        b.length = 100;
        const bool fromBegin = in.hasPlanBegin;
        const Count gone = fromBegin ? Count(since(in.planBegin, D)) : since(created, D);
        Count possible;
        const bool predict = in.percent > 0;
        if (predict && gone)
            possible = (long long)std::trunc((*gone * 100.0 + 100.0) / in.percent);
        if (predict)
            c.line(lPossibleDuration, possible, d);
        c.line(fromBegin ? lSincePlanBegin : lSinceCreatedDate, gone, d);
        c.line(lDoneShare, in.resultName, QString());
        if (predict)
            c.line(lPossibleLeft, possible ? Count(*possible - *gone) : std::nullopt, d);
        if (fromBegin) {
            c.verdict(t.runVerdicts[vNoPlanEnd]);
            b.right = QString::number(*gone + 1) + u'?';
            b.left = QStringLiteral("100?%");
        } else {
            c.verdict(t.runVerdicts[vNoPlanDates]);
            b.right = u'?' + (gone ? QString::number(*gone + 1) : QStringLiteral("?")) + u'?';
            b.left = QStringLiteral("?100?%");
        }
    }
    b.right += d;
    return b.fields();
}

TGroup runProgress(const TInputs &in, const TTexts &t, Conclusion &c)
{
    Bar b;
    const QDate &D = in.date;
    if (in.hasPlanEnd) {
        if (in.planEnd >= D) {
            b.right = QString::number(D.daysTo(in.planEnd)) + t.dayUnit;
        } else {
            b.right = u'-' + QString::number(in.planEnd.daysTo(D)) + t.dayUnit;
            b.textColor = clMaroon;
        }
    }
    if (in.hasPlanBegin && in.hasPlanEnd) {
        if (D < in.planBegin) {
            b.frame = clViolet;
            b.bar = clSkyBlue;
        } else if (D > in.planEnd) {
            b.frame = clMaroon;
            b.bar = clRed;
        } else {
            const long long term = span(in.planBegin, in.planEnd);
            if (term != 0 && since(in.planBegin, D) * 100.0 / double(term) > in.percent) {
                b.frame = clOlive;
                b.bar = clYellow;
                c.bare(lTermOverDone);
                c.verdict(t.runVerdicts[vMayBeLate]);
            }
        }
    } else if (in.hasPlanEnd) {
        if (D > in.planEnd) {
            b.frame = clMaroon;
            b.bar = clRed;
        } else if (in.addWorkHours) {
            const QDate end = in.addWorkHours(D, in.planHours - in.planHours * in.percent * 0.01);
            if (end.isValid() && end > in.planEnd) {
                b.frame = clOlive;
                b.bar = clYellow;
                c.verdict(t.runVerdicts[vMayBeLateByData]);
            }
        }
    }
    b.left = in.resultName;
    b.length = (long long)std::trunc(in.percent);
    return b.fields();
}

TGroup waitTerm(const TInputs &in, const TTexts &t, Conclusion &c)
{
    Bar b;
    b.frame = clViolet;
    b.bar = clSkyBlue;
    const QString &d = t.dayUnit;
    const QDate &D = in.date, &PB = in.planBegin;
    const std::optional<QDate> created = in.created.isValid() ? std::optional<QDate>(in.created) : std::nullopt;
    const Count sinceCreated = since(created, D);
    b.left = text(sinceCreated) + d;
    if (in.hasPlanBegin && D > PB) {
        const long long late = since(PB, D);
        if (created && PB >= *created)
            b.length = *sinceCreated > 0 ? span(*created, PB) * 100 / *sinceCreated : 0;
        else
            b.length = created ? 100 : 0;
        b.right = u'-' + QString::number(late) + d;
        b.textColor = clMaroon;
        b.frame = clMaroon;
        b.bar = clRed;
        c.line(lSinceCreated, sinceCreated, d);
        c.line(lSinceExpectedStart, Count(late), d);
        c.verdict(t.startVerdicts[0]);
    } else if (in.hasPlanBegin) {
        const long long left = since(D, PB);
        Count share;
        if (created)
            share = PB != *created ? *sinceCreated * 100 / span(*created, PB) : 0;
        b.length = share.value_or(0);
        b.right = QString::number(left) + d;
        c.line(lSinceCreated, sinceCreated, d);
        c.line(lToStart, Count(left), d);
        c.line(lWaitShare, share, QStringLiteral("%"));
    } else {
        b.frame = clDarkGrey;
        b.bar = clSilver;
        b.length = 100;
        b.right = QStringLiteral("0?") + d;
        c.line(lSinceCreated, sinceCreated, d);
        c.verdict(t.startVerdicts[1]);
    }
    return b.fields();
}

} // namespace

TResult analyse(const TInputs &in, const TTexts &texts)
{
    TResult r;
    Conclusion c(texts);
    if (!in.statusId.isEmpty() && in.statusId == in.execution) {
        r.group1 = runTerm(in, texts, c);
        r.group2 = runProgress(in, texts, c);
    } else if (!in.statusId.isEmpty() && (in.statusId == in.autoBegin || in.statusId == in.handBegin)) {
        r.group1 = waitTerm(in, texts, c);
    }
    r.conclusion = c.text;
    return r;
}

QDate createdOf(const QString &id)
{
    const QString head = id.left(8);
    if (head.size() < 8)
        return QDate();
    for (QChar ch : head)
        if (ch < u'0' || ch > u'9')
            return QDate();
    return QDate::fromString(head, QStringLiteral("yyyyMMdd"));
}

} // namespace AnalysisIndicators
