#pragma once
// A month calendar showing several months at once (columns x rows), with week numbers and today marked and
// circled; arrows in the first row's title bars browse by one month. A click on a date selects it here only.
#include <QDate>
#include <QWidget>

class TMonthCalendar : public QWidget {
    Q_OBJECT

public:
    explicit TMonthCalendar(QWidget *parent = nullptr, int columns = 4, int rows = 3);

    // Shows the date's month first and selects the date.
    void setDate(const QDate &date);
    QDate date() const { return m_selected; }
    // The first day of the first month shown.
    QDate firstMonth() const { return m_first; }
    void browse(int months);

    void setTodayMarked(bool on);
    void setTodayCircled(bool on);
    bool todayMarked() const { return m_todayMarked; }
    bool todayCircled() const { return m_todayCircled; }

    // The smallest size of one month.
    QSize monthMinimumSize() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // What lies under a point: a date of a shown month (invalid elsewhere), or one of the two arrows.
    QDate dateAt(const QPoint &p) const;
    enum class Arrow { None, Back, Forward };
    Arrow arrowAt(const QPoint &p) const;

signals:
    // Any press of the mouse on the calendar.
    void clicked();

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    struct Metrics {
        int cellW, cellH, titleH, monthW, monthH;
    };
    Metrics metrics() const;
    QRect monthRect(int index) const;
    QRect titleRect(int index) const;
    QRect backArrowRect() const;
    QRect forwardArrowRect() const;
    // The first date of the grid of a month (the first day of the week on or before its first day).
    QDate gridStart(const QDate &monthFirst) const;

    int m_columns, m_rows;
    QDate m_first, m_selected;
    bool m_todayMarked = false, m_todayCircled = false;
};
