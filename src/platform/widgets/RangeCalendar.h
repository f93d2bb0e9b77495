#pragma once
// A month view over Qt's calendar widget that selects a range of days: a click selects one day, a click with
// Shift held extends the selection from its first day to the clicked one. The owner marks days bold month by
// month (boldDays), and the range is shown highlighted.
#include <QCalendarWidget>
#include <QDate>
#include <functional>

class TRangeCalendar : public QCalendarWidget {
    Q_OBJECT

public:
    explicit TRangeCalendar(QWidget *parent = nullptr);

    // Asked for every month shown: whether a day of it is drawn bold.
    std::function<bool(const QDate &)> boldDay;

    QDate firstSelected() const { return m_first; }
    QDate lastSelected() const { return m_last; }
    // The selected days in date order.
    QList<QDate> selectedDays() const;
    // Selects the range (from may be later than to) and shows the month of from.
    void selectRange(const QDate &from, const QDate &to);
    // A click on a day as the mouse gives it; extend is Shift held.
    void clickDay(const QDate &day, bool extend);
    // Draws the bold days and the range of the shown month again.
    void refreshFormats();

signals:
    // After every click on a day.
    void dayClicked();

private:
    void paintMonth(int year, int month);
    QDate m_first, m_last;
    QDate m_anchor;
};
