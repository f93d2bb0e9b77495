#pragma once
// The indicator groups and the conclusion text of an analysis task row, for the analysis date: a task in
// execution gets its term bar and its progress bar, one waiting for its start its term bar; others nothing.
// The deadline analysis of the object list under the analysis view's rules (DeadlineAnalysis::kAnalysisViewRules).
#include "DeadlineAnalysis.h"

#include <QDate>
#include <QString>
#include <array>
#include <functional>

namespace AnalysisIndicators {

struct TInputs {
    QString statusId;
    QString execution, autoBegin, handBegin;
    bool hasPlanBegin = false, hasPlanEnd = false;
    QDate planBegin, planEnd;
    QDate date;    // the analysis date
    QDate created; // from the id's first eight characters; invalid when they make no date
    double percent = 0;
    double planHours = 0;
    QString resultName;
    // The day on which hours of work counted from start end in the row's working time; invalid when the
    // calendar has no such day.
    std::function<QDate(const QDate &start, double hours)> addWorkHours;
};

using TGroup = DeadlineAnalysis::TGroup; // text colour, right text, frame, bar, left text, bar length

struct TResult {
    TGroup group1, group2;
    QString conclusion;
};

TResult analyse(const TInputs &in, const DeadlineAnalysis::TTexts &texts);

// The creation date in the first eight characters of a record id ("yyyymmdd"); invalid when they make none.
QDate createdOf(const QString &id);

} // namespace AnalysisIndicators
