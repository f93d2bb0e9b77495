#pragma once
// The deadline analysis of a task row: the term bar, the progress bar and the explanation text.
#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

namespace DeadlineAnalysis {

// Colour values (0x00BBGGRR).
constexpr int clBlack = 0, clMaroon = 128, clRed = 255, clGreen = 32768, clMoneyGreen = 12639424,
              clDarkGrey = 3684408, clSilver = 12632256, clViolet = 9373479, clSkyBlue = 15780518, clOlive = 835262,
              clYellow = 65535;

// The language texts of the explanation.
struct TTexts {
    // Line phrases, in the order of the language lines (see DeadlineAnalysis.cpp).
    std::array<QString, 16> lines;
    QString conclusion;
    QString dayUnit;
    // 0 late, 1 no plan end, 2 no plan dates, 3 may be late, 4 may be late by the data so far.
    std::array<QString, 5> runVerdicts;
    // 0 start overdue, 1 no plan begin.
    std::array<QString, 2> startVerdicts;
};
// The texts from language lines first..first+19 (lang gives line n).
TTexts textsFrom(const std::function<QString(int)> &lang, int first);

// How days are counted. The object list counts every span without sign. The analysis view counts elapsed
// days with their sign and never below 0 (before a planned begin no time has passed), takes an id that holds
// no date as an unknown creation date (its counts show "?"), and gives a wait share of 0 on the creation day.
struct TRules {
    bool elapsedNeverNegative = false;
    bool createdMayBeUnknown = false;
    int waitShareOnCreationDay = 100;
};
// The rules of the analysis view.
inline constexpr TRules kAnalysisViewRules{true, true, 0};

struct TInputs {
    TRules rules;
    bool tasks = true;          // the tasks group: others are not analysed
    QString statusId;
    QString execution, autoBegin, handBegin;
    bool hasPlanBegin = false, hasPlanEnd = false;
    QDate planBegin, planEnd, today, created;
    double percentDone = 0;
    double planHours = 0;
    QString resultName;         // X: the result cell before its first ": "
    // The day on which the hours, counted from start in the row's work calendar, are used up.
    std::function<QDate(const QDate &start, double hours)> addWorkHours;
};

// One group's six fields as texts (afTextColor .. afBarLength); all empty: not drawn.
using TGroup = std::array<QString, 6>;

struct TResult {
    TGroup term, progress;
    QString explanation;
};

TResult analyse(const TInputs &in, const TTexts &texts);

// The percent done that a result entry's name gives: the number at the start of the name without its last
// character ("75%" gives 75); 0 when it does not start with a number.
double percentOfResultName(const QString &name);

} // namespace DeadlineAnalysis
