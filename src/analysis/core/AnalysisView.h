#pragma once
// The analysis view without its window: the day's set and caption, the rows' info tips and their repeat
// limit, the geometry of an indicator group in its cell, the colours and percentages the rows carry, the
// outline number a picture's names lose, and the completed name of a saved picture.
#include "AnalysisRows.h"

#include <QColor>
#include <QDate>
#include <QRect>
#include <QString>
#include <functional>

namespace AnalysisView {

// The list columns and the columns the window reads.
constexpr int kColumns = 37;
constexpr int kNameColumn = 0, kIndicatorColumn = 10, kCommentColumn = 36;
// The sub-items of a row the view reads besides the indicator groups.
constexpr int kFolderItem = 1, kPathItem = 2, kTfidItem = 16;

// 0 for a day before today, 1 for today, 2 for a day after: the calendar set the day shows.
int dayKind(const QDate &day, const QDate &today);

// The caption of calendar mode: the prefix and the day, and for another day than today today's date in
// brackets (todayOpen before it, ")" after).
QString calendarCaption(const QString &prefix, const QString &todayOpen, const QDate &day, const QDate &today,
                        const std::function<QString(const QDate &)> &dateText);

// The texts of a tip: the group title's prefix, the eight labels (name, priority, status, result, plan begin,
// plan end, fact begin, fact end) and the heading of the analytic comment.
struct TTipTexts {
    QString groupPrefix;
    QString labels[8];
    QString commentHeading;
};
QString tipText(const TAnalysisRow &row, const TTipTexts &texts);

// The repeat limit of a row's tip: the same row is tipped twice in a row at most, until another row is tipped
// or the state is reset.
struct TTipState {
    int repeatCount = 0;
    int lastIndex = -1;
    // Whether row may be tipped now; moves the state on.
    bool allow(int row);
    void reset()
    {
        repeatCount = 0;
        lastIndex = -1;
    }
};

// A colour stored as a decimal Windows colour value (red in the low byte); fallback when the text is none.
QColor colourOf(const QString &text, const QColor &fallback = Qt::black);
// A percentage stored with a point; empty or no number: 0.
double percentOf(const QString &text);

// Where an indicator group draws in a cell of width w from x, at top t with vertical offset v: a is the width
// of "0000%", b that of "-0000д" plus 1. The bar's length is clamped to 0..100 % of the frame's inside, and
// nothing lies outside the cell.
struct TIndicatorLayout {
    QRect frame;  // outline, right and bottom exclusive as QRect counts them
    QRect inside; // white inside
    QRect bar;    // empty for 0 %
    QPoint leftText, rightText; // top-left of each text
};
TIndicatorLayout indicatorLayout(int x, int w, int t, int v, int a, int b, int rightTextWidth, double percent);

// A name as the wallpaper shows it: a leading outline number ("1.3. ") removed, any other text kept.
QString withoutOutlineNumber(const QString &caption);

// The save dialog's filter ("name|*.ext|..."), and a chosen file name completed with the extension of the
// chosen entry (1-based) unless its own four-character extension is one of the filter's.
QString completeSaveName(const QString &name, const QString &filter, int filterIndex);

} // namespace AnalysisView
