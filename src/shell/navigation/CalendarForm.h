#pragma once
// The tray calendar: a borderless window of twelve months at the bottom right of the work area, shown while the
// mouse is over the tray icon and hidden five seconds after it was shown or last clicked. Display only.
#include <QWidget>

class QTimer;
class TMonthCalendar;

class TCalendarForm : public QWidget {
    Q_OBJECT

public:
    explicit TCalendarForm(QWidget *owner = nullptr);

    TMonthCalendar *MonthCalendar = nullptr;
    QTimer *Timer1 = nullptr;

    void FormShow();
    void Timer1Timer();
    void MonthCalendarClick();
    void FormHide();

protected:
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
};
