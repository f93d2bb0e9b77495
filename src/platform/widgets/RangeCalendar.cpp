/*
 * Holds a range of days beside the single date QCalendarWidget can select, and shows it through
 * date text formats. Clicks, selectRange and page changes all lead to paintMonth, which rebuilds
 * the formats from the range and boldDay. Nothing here notices when boldDay or its answers change,
 * so the owner then calls refreshFormats.
 */
#include "RangeCalendar.h"

#include <QApplication>
#include <QPalette>
#include <QTextCharFormat>

TRangeCalendar::TRangeCalendar(QWidget *parent) : QCalendarWidget(parent)
{
    setGridVisible(false);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setFirstDayOfWeek(Qt::Monday);
    // The weekend columns are not told apart by colour: only the owner's bold days stand out.
    QTextCharFormat plain;
    plain.setForeground(palette().color(QPalette::Text));
    setWeekdayTextFormat(Qt::Saturday, plain);
    setWeekdayTextFormat(Qt::Sunday, plain);
    connect(this, &QCalendarWidget::clicked, this, [this](const QDate &d) {
        clickDay(d, QApplication::keyboardModifiers() & Qt::ShiftModifier);
    });
    connect(this, &QCalendarWidget::currentPageChanged, this, [this](int y, int m) { paintMonth(y, m); });
    const QDate today = QDate::currentDate();
    m_first = m_last = m_anchor = today;
}

QList<QDate> TRangeCalendar::selectedDays() const
{
    QList<QDate> out;
    if (!m_first.isValid() || !m_last.isValid())
        return out;
    for (QDate d = m_first; d <= m_last; d = d.addDays(1))
        out << d;
    return out;
}

void TRangeCalendar::selectRange(const QDate &from, const QDate &to)
{
    m_anchor = from;
    m_first = std::min(from, to);
    m_last = std::max(from, to);
    // Keeps the page change from painting through its signal; the call below paints once, even
    // when the month stays the same.
    const QSignalBlocker block(this);
    setSelectedDate(from);
    setCurrentPage(from.year(), from.month());
    paintMonth(yearShown(), monthShown());
}

void TRangeCalendar::clickDay(const QDate &day, bool extend)
{
    if (!day.isValid())
        return;
    if (extend && m_anchor.isValid()) {
        // The anchor stays put, so the range can flip around it: after a click on the 10th, Shift
        // on the 14th gives 10 to 14, then Shift on the 7th gives 7 to 10.
        m_first = std::min(m_anchor, day);
        m_last = std::max(m_anchor, day);
    } else {
        m_anchor = m_first = m_last = day;
    }
    {
        // The block must end before dayClicked is emitted, or that signal would be lost too.
        const QSignalBlocker block(this);
        setSelectedDate(day);
    }
    paintMonth(yearShown(), monthShown());
    emit dayClicked();
}

void TRangeCalendar::refreshFormats() { paintMonth(yearShown(), monthShown()); }

void TRangeCalendar::paintMonth(int year, int month)
{
    // A null date clears the formats of all dates, so an earlier range leaves no highlight behind.
    setDateTextFormat(QDate(), QTextCharFormat());
    // The grid shows parts of the month before and after.
    const QDate first(year, month, 1);
    // For March 2025 this runs from 22 February to 15 April.
    const QDate from = first.addDays(-7), to = first.addMonths(1).addDays(14);
    const QColor range = palette().color(QPalette::Highlight).lighter(170);
    for (QDate d = from; d <= to; d = d.addDays(1)) {
        QTextCharFormat f;
        if (boldDay && boldDay(d))
            f.setFontWeight(QFont::Bold);
        if (m_first.isValid() && d >= m_first && d <= m_last)
            f.setBackground(range);
        if (f.isValid() && !f.properties().isEmpty())
            setDateTextFormat(d, f);
    }
}
