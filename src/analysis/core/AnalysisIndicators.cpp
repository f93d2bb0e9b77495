/*
 * Hands a task row's values to the shared deadline analysis under the analysis view's rules and
 * repacks its answer as two indicator groups and a conclusion.
 */
#include "AnalysisIndicators.h"

namespace AnalysisIndicators {

TResult analyse(const TInputs &in, const DeadlineAnalysis::TTexts &texts)
{
    DeadlineAnalysis::TInputs a;
    a.rules = DeadlineAnalysis::kAnalysisViewRules;
    a.statusId = in.statusId;
    a.execution = in.execution;
    a.autoBegin = in.autoBegin;
    a.handBegin = in.handBegin;
    a.hasPlanBegin = in.hasPlanBegin;
    a.hasPlanEnd = in.hasPlanEnd;
    a.planBegin = in.planBegin;
    a.planEnd = in.planEnd;
    a.today = in.date;
    a.created = in.created;
    a.percentDone = in.percent;
    a.planHours = in.planHours;
    a.resultName = in.resultName;
    a.addWorkHours = in.addWorkHours;
    const DeadlineAnalysis::TResult r = DeadlineAnalysis::analyse(a, texts);
    return {r.term, r.progress, r.explanation};
}

// An id starting "20240315" gives 15 March 2024. Fewer than eight characters, a non-digit or an
// impossible day such as "20240230" gives an invalid date.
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
