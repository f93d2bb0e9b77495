/*
 * Works out a Gantt chart as numbers and small images, without touching a window. layout cuts the
 * date range into captioned periods, positions turns the dates of a row into period numbers
 * counted from the start of the range, and cellImage turns those into an index into the images of
 * makeImages. gotoNumbers and gotoStep use the same positions to scroll from one end of a bar to
 * the next. Period numbers start at 0 but the cells of cellImage at 1, hence the + 1 there.
 */
#include "GanttCore.h"

#include "LocaleProvider.h"

#include <QPainter>
#include <algorithm>
#include <cstdlib>

namespace Gantt {

// layout applies this but positions does not, and unitsBetween counts an unknown period as days.
// Pass positions the period that layout returned, or bars and captions may disagree.
int validPeriod(int period) { return period >= gdpDay && period <= gdpYear ? period : kDefaultPeriod; }

int unitsBetween(int period, const QDate &x, const QDate &b)
{
    // Weeks are whole ones, rounded towards zero: 10 days before b gives -1, 3 days before gives
    // 0. Months and years compare calendar numbers, so 31 January to 1 February is one month.
    qint64 units = 0;
    switch (period) {
    case gdpWeek:
        units = std::llabs(b.daysTo(x)) / 7;
        break;
    case gdpMonth:
        units = std::llabs(qint64(x.year()) * 12 + x.month() - (qint64(b.year()) * 12 + b.month()));
        break;
    case gdpYear:
        units = std::llabs(qint64(x.year()) - b.year());
        break;
    default:
        units = std::llabs(b.daysTo(x));
        break;
    }
    // The cap keeps the result within int, with room for the + 1 added to it later.
    units = std::min<qint64>(units, 1 << 30);
    return int(x < b ? -units : units);
}

QDate advance(int period, const QDate &d)
{
    switch (period) {
    case gdpWeek:
        return d.addDays(7);
    case gdpMonth:
        // Qt shortens the day to fit the month: 31 January goes to the end of February, and the
        // next step starts from that shorter day.
        return d.addMonths(1);
    case gdpYear:
        return d.addYears(1);
    default:
        return d.addDays(1);
    }
}

QString caption(int period, const QDate &d, const std::function<QString(const QDate &)> &dayText)
{
    switch (period) {
    case gdpWeek:
        return d.toString(QStringLiteral("dd.MM")) + QLatin1Char('-') + d.addDays(6).toString(QStringLiteral("dd.MM"));
    case gdpMonth: {
        // The short month name with a capital, then the year; a closing point of the abbreviation is dropped.
        QString month = LocaleProvider::monthName(d.month(), true);
        if (month.endsWith(QLatin1Char('.')))
            month.chop(1);
        if (!month.isEmpty())
            month[0] = month[0].toUpper();
        return month + QLatin1Char(' ') + d.toString(QStringLiteral("yyyy"));
    }
    case gdpYear:
        return d.toString(QStringLiteral("yyyy"));
    default:
        return dayText ? dayText(d) : d.toString(Qt::ISODate);
    }
}

TLayout layout(int period, const QDate &begin, const QDate &end,
               const std::function<QString(const QDate &)> &dayText, int maxPeriods)
{
    TLayout out;
    out.begin = begin;
    out.end = end;
    out.period = validPeriod(period);
    if (!begin.isValid() || !end.isValid())
        return out;
    // capped is set only when a further period would still begin by the end date, so a range that
    // just fills maxPeriods is not capped.
    for (QDate d = begin; d.isValid() && d <= end; d = advance(out.period, d)) {
        if (out.count() >= maxPeriods) {
            out.capped = true;
            break;
        }
        out.captions << caption(out.period, d, dayText);
    }
    return out;
}

// Lengths below 12 give 0, 12 gives 1, 18 gives 2, and 36 or more gives 5.
int levelStyle(int pathLength) { return std::clamp(pathLength / 6 - 1, 0, 5); }

TPositions positions(int type, int period, int n, const QDate &b, const QDate &today, const TRowDates &row)
{
    TPositions p;
    p.level = levelStyle(row.pathLength);
    auto u = [&](const QDate &x) { return unitsBetween(period, x, b); };
    // A plan begun before the range runs to n + 1, past its end, unless an end date replaces that
    // below. A plan that ended before the range gets -1 twice and is not drawn.
    if (row.planBegin) {
        p.pb = u(*row.planBegin);
        if (p.pb < 0)
            p.pe = n + 1;
    }
    if (row.planEnd) {
        p.pe = u(*row.planEnd);
        if (p.pe < 0)
            p.pe = p.pb = -1;
    }
    if (p.pb > n)
        p.pb = p.pe = kAbsent;
    if (p.pb >= 0 && p.pe < 0)
        p.pe = n + 1;
    if (row.factBegin)
        p.fb = u(*row.factBegin);
    if (row.factEnd) {
        p.fe = u(*row.factEnd);
        if (p.fe < 0)
            p.fe = p.fb = -1;
    } else if (row.factBegin && p.fb < 0) {
        // fb stays negative here, so the bar enters from the left edge. openEnd also keeps the
        // step below from borrowing the plan's start.
        p.openEnd = true;
        if (row.running) {
            const int t = u(today);
            p.fe = t < 0 ? n + 1 : t;
        } else {
            p.fe = p.pe >= 0 ? p.pe : n + 1;
        }
    }
    if (p.fb > n)
        p.fb = p.fe = kAbsent;
    if (p.fb < 0 && p.fe >= 0 && !p.openEnd && p.pb >= 0) {
        p.fb = p.pb;
        p.borrowedBegin = true;
    }
    // With days, a start on 3 March in a range from 1 March and today the 6th, a running row gets
    // fb 2, fe 5 and openEnd: cell 3 is a start, cells 4 to 6 are middles.
    if (p.fb >= 0 && p.fe < 0) {
        if (row.running) {
            const int t = u(today);
            if (t < 0) {
                p.fe = n + 1;
            } else {
                p.fe = t;
                p.openEnd = true;
            }
        } else if (p.pe >= 0) {
            p.fe = p.pe;
            p.openEnd = true;
        } else {
            p.fe = n + 1;
        }
    }
    // Cleared last, because the fact may have taken its start or end from the plan above.
    if (type == gdtPlan)
        p.fb = p.fe = kAbsent;
    else if (type == gdtFact)
        p.pb = p.pe = kAbsent;
    return p;
}

namespace {
// Segments of a cell: 0 none, 1 single, 2 start, 3 middle, 4 end.
enum Segment { pNone = 0, pSingle = 1, pStart = 2, pMiddle = 3, pEnd = 4 };
} // namespace

int cellImage(const TPositions &p, int c)
{
    const bool inPlan = p.pb < c && c <= p.pe + 1;
    const bool inFact = p.fb < c && c <= p.fe + 1;
    if (!inPlan && !inFact)
        return -1;
    int plan = pNone, fact = pNone;
    if (inPlan)
        plan = p.pb == p.pe ? pSingle : c == p.pb + 1 ? pStart : c == p.pe + 1 ? pEnd : pMiddle;
    if (inFact) {
        if (p.fb == p.fe)
            fact = p.borrowedBegin ? pEnd : p.openEnd ? pStart : pSingle;
        else if (c == p.fb + 1)
            fact = p.borrowedBegin ? pMiddle : pStart;
        else if (c == p.fe + 1)
            fact = p.openEnd ? pMiddle : pEnd;
        else
            fact = pMiddle;
    }
    // Both bars absent would be 0 and has returned already, hence the - 1. Level 1 with a plan
    // middle and a fact start gives 24 + 15 + 2 - 1 = 40.
    return 24 * p.level + plan * 5 + fact - 1;
}

std::array<int, 4> gotoNumbers(int type, const TPositions &p)
{
    if (type == gdtPlan)
        return {p.pb, p.pe, p.pb, p.pe};
    if (type == gdtFact)
        return {p.fb, p.fe, p.fb, p.fe};
    // When one bar is absent the other fills both pairs, so gotoStep has a target in each mode.
    if (p.pb < 0 && p.pe < 0)
        return {p.fb, p.fe, p.fb, p.fe};
    if (p.fb < 0 && p.fe < 0)
        return {p.pb, p.pe, p.pb, p.pe};
    return {p.pb, p.pe, p.fb, p.fe};
}

QString gotoText(int type, const TPositions &p)
{
    const std::array<int, 4> n = gotoNumbers(type, p);
    return QString::number(n[0]) + QLatin1Char(' ') + QString::number(n[1]) + QLatin1Char(' ') +
           QString::number(n[2]) + QLatin1Char(' ') + QString::number(n[3]);
}

TGotoStep gotoStep(int mode, const std::array<int, 4> &numbers, int visibleColumns)
{
    TGotoStep s;
    // The modes cycle through plan end, fact begin, fact end and plan begin. One period stays
    // visible beyond the target: end 20 with 10 columns starts at 12, begin 20 starts at 19.
    switch (mode & 3) {
    case 0:
        s.firstPeriod = std::max(numbers[1] - visibleColumns + 2, 0);
        s.nextMode = 1;
        break;
    case 1:
        s.firstPeriod = numbers[2] - 1;
        s.nextMode = 2;
        break;
    case 2:
        s.firstPeriod = std::max(numbers[3] - visibleColumns + 2, 0);
        s.nextMode = 3;
        break;
    default:
        s.firstPeriod = numbers[0] - 1;
        s.nextMode = 0;
        break;
    }
    s.firstPeriod = std::max(s.firstPeriod, 0);
    return s;
}

namespace {

const QColor kShadow(132, 132, 132);
const QColor kEndDark(132, 0, 0), kEndMark(255, 0, 0);
const QColor kBar[6] = {{132, 0, 0}, {0, 0, 132}, {0, 132, 0}, {132, 0, 132}, {0, 132, 132}, {66, 66, 66}};
const QColor kPlan[6] = {{66, 0, 0}, {0, 0, 66}, {0, 66, 0}, {66, 0, 66}, {0, 66, 66}, {0, 0, 0}};

// One bar of a segment in rows top to top + 4, with its shadow one row below, shifted 2 pixels to the right.
void drawBar(QImage &img, int part, int top, const QColor &colour)
{
    if (part == pNone)
        return;
    const bool start = part == pSingle || part == pStart;
    const bool end = part == pSingle || part == pEnd;
    const int left = start ? 1 : 0;
    // A bar without an end runs to the last pixel, so that it joins the next cell.
    const int right = end ? 66 : kColumnWidth - 1;
    // Only x is clipped. The lower bar's shadow lies in row 14, so the image needs at least 15
    // rows.
    auto fill = [&img](int x0, int x1, int y0, int y1, const QColor &c) {
        for (int y = y0; y <= y1; ++y)
            for (int x = std::max(x0, 0); x <= std::min(x1, kColumnWidth - 1); ++x)
                img.setPixelColor(x, y, c);
    };
    // The shadow first: the bar covers it where they meet.
    fill(left + 2, end ? right + 4 : kColumnWidth - 1, top + 5, top + 5, kShadow);
    if (end)
        fill(right + 3, right + 4, top + 1, top + 4, kShadow);
    fill(left, right, top, top + 4, colour);
    if (end) {
        fill(right + 1, right + 1, top, top + 4, kEndDark);
        fill(right + 2, right + 2, top, top + 4, kEndMark);
    }
}

} // namespace

std::vector<QImage> makeImages()
{
    std::vector<QImage> out;
    out.reserve(kImageCount);
    for (int block = 0; block < 6; ++block)
        for (int k = 0; k < 24; ++k) {
            QImage img(kColumnWidth, kImageHeight, QImage::Format_ARGB32);
            img.fill(Qt::transparent);
            // Undoes the sum in cellImage: k 16 gives plan 3 and fact 2. The order of blocks and
            // images must match that formula.
            const int plan = (k + 1) / 5, fact = (k + 1) % 5;
            drawBar(img, plan, 1, kPlan[block]);
            drawBar(img, fact, 9, kBar[block]);
            out.push_back(std::move(img));
        }
    return out;
}

} // namespace Gantt
