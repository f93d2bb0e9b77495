#pragma once
// The Gantt strip's arithmetic: the period columns of a date range, a row's plan and fact positions in them,
// the image of every cell, the goto text and the goto cycle, and the 144 cell images.
#include <QDate>
#include <QImage>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace Gantt {

enum TGanttDiagrammType : int { gdtNone = 0, gdtPlan = 1, gdtFact = 2, gdtPlanFact = 3 };
enum TGanttDiagrammPeriod : int { gdpDay = 0, gdpWeek = 1, gdpMonth = 2, gdpYear = 3 };

constexpr int kDefaultPeriod = gdpMonth;
constexpr int kColumnWidth = 72;
constexpr int kImageHeight = 16;
constexpr int kImageCount = 144;
// The most period columns one layout makes; a longer range is cut there and the strip says so.
constexpr int kMaxPeriods = 4000;
// A position that means "no date".
constexpr int kAbsent = -5;

// A stored period outside 0-3 becomes the default.
int validPeriod(int period);

// Signed number of periods from the range begin b to x (the magnitude is taken first).
int unitsBetween(int period, const QDate &x, const QDate &b);

// The first day of the next period.
QDate advance(int period, const QDate &d);

// The caption of the period column that begins on d; dayText gives the system's short date.
QString caption(int period, const QDate &d, const std::function<QString(const QDate &)> &dayText);

struct TLayout {
    QDate begin, end;     // as asked
    int period = kDefaultPeriod;
    QStringList captions; // one per period column, in order
    bool capped = false;  // the range has more periods than kMaxPeriods
    int count() const { return int(captions.size()); }
};
TLayout layout(int period, const QDate &begin, const QDate &end,
               const std::function<QString(const QDate &)> &dayText, int maxPeriods = kMaxPeriods);

// What a row contributes: its four dates as stored, whether its status is one of the three running ones, and
// the length of its object path.
struct TRowDates {
    std::optional<QDate> planBegin, planEnd, factBegin, factEnd;
    bool running = false;
    int pathLength = 6;
};

struct TPositions {
    int pb = kAbsent, pe = kAbsent, fb = kAbsent, fe = kAbsent;
    bool borrowedBegin = false; // the fact begin was taken from the plan
    bool openEnd = false;       // the fact end was derived
    int level = 0;              // the image block
    bool empty() const { return pb < 0 && pe < 0 && fb < 0 && fe < 0; }
};

// The image block of a path length: 0 for a top-level object, 5 for level 6 and deeper.
int levelStyle(int pathLength);

// A row's positions in a layout of n periods from range begin b under the diagram type.
TPositions positions(int type, int period, int n, const QDate &b, const QDate &today, const TRowDates &row);

// The image of strip column c (1 to n; position c - 1), or -1 for none.
int cellImage(const TPositions &p, int column);

// The four numbers of the goto text, and the text itself ("pb pe fb fe" as the type chooses them).
std::array<int, 4> gotoNumbers(int type, const TPositions &p);
QString gotoText(int type, const TPositions &p);

// One goto step from the mode: the first visible period to scroll to, and the next mode.
struct TGotoStep {
    int firstPeriod = 0;
    int nextMode = 0;
};
TGotoStep gotoStep(int mode, const std::array<int, 4> &numbers, int visibleColumns);

// The 144 cell images of 72 x 16 pixels, in six blocks of 24.
std::vector<QImage> makeImages();

} // namespace Gantt
