/*
 * Draws a grid of consecutive months and turns mouse presses into a picked day or a step to other
 * months. m_first, the first day of the top left month, decides what is shown; m_selected is kept
 * apart from it, so browsing does not change the choice. Painting and hit-testing both build on
 * metrics, monthRect and gridStart, but dateAt repeats the offsets of paintEvent, so a change to
 * the layout must be made in both.
 */
#include "MonthCalendar.h"

#include "LocaleProvider.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

// At least one column and one row, because monthRect divides by both.
TMonthCalendar::TMonthCalendar(QWidget *parent, int columns, int rows)
    : QWidget(parent), m_columns(qMax(1, columns)), m_rows(qMax(1, rows))
{
    setObjectName(QStringLiteral("MonthCalendar"));
    setDate(QDate::currentDate());
}

void TMonthCalendar::setDate(const QDate &date)
{
    if (!date.isValid())
        return;
    m_selected = date;
    // Being the first of a month, this date never has its day cut when months are added to it.
    m_first = QDate(date.year(), date.month(), 1);
    update();
}

void TMonthCalendar::browse(int months)
{
    m_first = m_first.addMonths(months);
    update();
}

void TMonthCalendar::setTodayMarked(bool on)
{
    m_todayMarked = on;
    update();
}

void TMonthCalendar::setTodayCircled(bool on)
{
    m_todayCircled = on;
    update();
}

// The sizes follow the font and are worked out at each call. With a font height of 16 a cell is 20
// high and the title 24, so a month needs 24 + 7 * 20 + 6 = 170 pixels.
TMonthCalendar::Metrics TMonthCalendar::metrics() const
{
    const QFontMetrics fm(font());
    int cellW = fm.horizontalAdvance(QStringLiteral("00"));
    for (int d = 1; d <= 7; ++d)
        cellW = qMax(cellW, fm.horizontalAdvance(LocaleProvider::dayName(d, true).left(2)));
    cellW += 8;
    const int cellH = fm.height() + 4;
    const int titleH = fm.height() + 8;
    // A week-number column and seven days; the weekday header and six weeks under the title.
    return {cellW, cellH, titleH, 8 * cellW + 8, titleH + 7 * cellH + 6};
}

QSize TMonthCalendar::monthMinimumSize() const
{
    const Metrics m = metrics();
    return {m.monthW, m.monthH};
}

QSize TMonthCalendar::sizeHint() const
{
    const Metrics m = metrics();
    return {m_columns * m.monthW, m_rows * m.monthH};
}

QRect TMonthCalendar::monthRect(int index) const
{
    // The months share the widget's width and height evenly.
    const int w = width() / m_columns, h = height() / m_rows;
    // Months run row by row: with 3 columns, index 4 is column 1 of row 1. Pixels left over by the
    // division, such as 2 of 500 over 3 columns, belong to no month.
    return {(index % m_columns) * w, (index / m_columns) * h, w, h};
}

QRect TMonthCalendar::titleRect(int index) const
{
    const QRect r = monthRect(index);
    return {r.left() + 2, r.top() + 2, r.width() - 4, metrics().titleH};
}

QRect TMonthCalendar::backArrowRect() const
{
    const QRect t = titleRect(0);
    return {t.left(), t.top(), t.height(), t.height()};
}

QRect TMonthCalendar::forwardArrowRect() const
{
    const QRect t = titleRect(m_columns - 1);
    // right() is the last pixel inside the rectangle, hence the + 1 that keeps the square flush
    // with the title's edge.
    return {t.right() - t.height() + 1, t.top(), t.height(), t.height()};
}

QDate TMonthCalendar::gridStart(const QDate &monthFirst) const
{
    const int firstDay = int(LocaleProvider::locale().firstDayOfWeek());
    // The + 7 keeps the remainder from going negative. A month starting on Wednesday (3) goes back
    // 2 days when weeks start on Monday (1) and 3 when they start on Sunday (7).
    const int back = (monthFirst.dayOfWeek() - firstDay + 7) % 7;
    return monthFirst.addDays(-back);
}

QDate TMonthCalendar::dateAt(const QPoint &p) const
{
    const Metrics m = metrics();
    for (int i = 0; i < m_columns * m_rows; ++i) {
        const QRect r = monthRect(i);
        if (!r.contains(p))
            continue;
        const QDate month = m_first.addMonths(i);
        // The block of days is centred in the month's share; the extra cell skips the week
        // numbers.
        const int left = r.left() + (r.width() - m.monthW) / 2 + 4 + m.cellW;
        const int top = r.top() + 2 + m.titleH + m.cellH;
        // Checked before the division, which rounds towards zero and would put a point just left
        // of the grid in column 0.
        if (p.x() < left || p.y() < top)
            return QDate();
        const int col = (p.x() - left) / m.cellW, row = (p.y() - top) / m.cellH;
        if (col > 6 || row > 5)
            return QDate();
        const QDate d = gridStart(month).addDays(row * 7 + col);
        // Days of the neighbouring months are not drawn, so they cannot be picked either. The
        // month number is enough, as the 42 days of a grid never reach the same month of another
        // year.
        return d.month() == month.month() ? d : QDate();
    }
    return QDate();
}

TMonthCalendar::Arrow TMonthCalendar::arrowAt(const QPoint &p) const
{
    if (backArrowRect().contains(p))
        return Arrow::Back;
    if (forwardArrowRect().contains(p))
        return Arrow::Forward;
    return Arrow::None;
}

void TMonthCalendar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QPalette pal = QApplication::palette();
    const QColor back = pal.color(QPalette::ToolTipBase), text = pal.color(QPalette::ToolTipText);
    p.fillRect(rect(), back);
    const Metrics m = metrics();
    const QDate today = QDate::currentDate();
    const QLocale &loc = LocaleProvider::locale();
    const int firstDay = int(loc.firstDayOfWeek());
    QFont bold = font();
    bold.setBold(true);

    for (int i = 0; i < m_columns * m_rows; ++i) {
        const QDate month = m_first.addMonths(i);
        const QRect r = monthRect(i);
        const QRect title = titleRect(i);
        p.fillRect(title, Qt::black);
        p.setPen(Qt::white);
        p.setFont(bold);
        p.drawText(title, Qt::AlignCenter,
                   LocaleProvider::monthName(month.month(), false) + QLatin1Char(' ') + QString::number(month.year()));
        if (i == 0 || i == m_columns - 1) {
            const QRect a = (i == 0 ? backArrowRect() : forwardArrowRect()).adjusted(5, 5, -5, -5);
            const QPolygon tri = i == 0 ? QPolygon({QPoint(a.right(), a.top()), QPoint(a.left(), a.center().y()),
                                                    QPoint(a.right(), a.bottom())})
                                        : QPolygon({QPoint(a.left(), a.top()), QPoint(a.right(), a.center().y()),
                                                    QPoint(a.left(), a.bottom())});
            p.setBrush(Qt::white);
            p.drawPolygon(tri);
            p.setBrush(Qt::NoBrush);
        }
        p.setFont(font());
        const int left = r.left() + (r.width() - m.monthW) / 2 + 4;
        int y = r.top() + 2 + m.titleH;
        // Weekday header.
        p.setPen(text);
        for (int c = 0; c < 7; ++c) {
            // Weekdays run from 1 to 7: with firstDay 7, column 0 gives 7 and column 1 gives 1.
            const int day = (firstDay - 1 + c) % 7 + 1;
            p.drawText(QRect(left + (c + 1) * m.cellW, y, m.cellW, m.cellH), Qt::AlignCenter,
                       LocaleProvider::dayName(day, true).left(2));
        }
        p.drawLine(left + m.cellW, y + m.cellH - 1, left + 8 * m.cellW, y + m.cellH - 1);
        y += m.cellH;
        const QDate start = gridStart(month);
        for (int row = 0; row < 6; ++row) {
            const QDate rowStart = start.addDays(row * 7);
            bool any = false;
            for (int c = 0; c < 7; ++c)
                any = any || rowStart.addDays(c).month() == month.month();
            // gridStart goes back at most six days, so the first row holds the 1st and empty rows
            // come only at the end.
            if (!any)
                break;
            // The week number of the row is the ISO week of its Thursday.
            QDate thursday = rowStart;
            // Seven days in a row hold one Thursday, so this stops after six steps at most.
            while (thursday.dayOfWeek() != 4)
                thursday = thursday.addDays(1);
            p.setPen(pal.color(QPalette::Disabled, QPalette::Text));
            p.drawText(QRect(left, y, m.cellW, m.cellH), Qt::AlignCenter, QString::number(thursday.weekNumber()));
            for (int c = 0; c < 7; ++c) {
                const QDate d = rowStart.addDays(c);
                if (d.month() != month.month())
                    continue;
                const QRect cell(left + (c + 1) * m.cellW, y, m.cellW, m.cellH);
                const bool isToday = d == today;
                if (d == m_selected) {
                    p.fillRect(cell.adjusted(1, 1, -1, -1), pal.color(QPalette::Highlight));
                    p.setPen(pal.color(QPalette::HighlightedText));
                } else {
                    p.setPen(text);
                }
                p.setFont(isToday && m_todayMarked ? bold : font());
                p.drawText(cell, Qt::AlignCenter, QString::number(d.day()));
                if (isToday && m_todayCircled) {
                    p.setPen(QPen(Qt::red, 1));
                    // A one-pixel outline reaches one pixel further right and down than its
                    // rectangle, hence the -2.
                    p.drawEllipse(cell.adjusted(1, 1, -2, -2));
                }
            }
            y += m.cellH;
        }
        p.setFont(font());
    }
}

void TMonthCalendar::mousePressEvent(QMouseEvent *e)
{
    const QPoint pos = e->position().toPoint();
    switch (arrowAt(pos)) {
    case Arrow::Back:
        browse(-1);
        break;
    case Arrow::Forward:
        browse(1);
        break;
    case Arrow::None:
        if (const QDate d = dateAt(pos); d.isValid()) {
            // Set directly, as setDate would also move the clicked month to the top left.
            m_selected = d;
            update();
        }
        break;
    }
    // Sent for a press anywhere on the widget, once the new state is in place.
    emit clicked();
}
