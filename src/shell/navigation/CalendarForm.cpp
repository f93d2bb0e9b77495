/*
 * Shows a calendar window near the tray and hides it when a single timer runs out. Showing the
 * window sets today's date and starts the timer, a click starts it afresh, and hiding stops it.
 * The main window's methods only show and hide the form, and do nothing while there is none.
 */
#include "CalendarForm.h"

#include "Mainunit.h"
#include "MonthCalendar.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

TCalendarForm::TCalendarForm(QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("CalendarForm"));
    // Keeps the keyboard focus in the window the user is working in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    MonthCalendar = new TMonthCalendar(this, 4, 3);
    lay->addWidget(MonthCalendar);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(5000);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    connect(MonthCalendar, &TMonthCalendar::clicked, this, [this] { MonthCalendarClick(); });

    const QSize month = MonthCalendar->monthMinimumSize();
    MonthCalendar->setDate(QDate::currentDate());
    // The size must be fixed before the move below, which uses width() and height(). Months 150
    // wide give 4 * 150 + 20 = 620, so in a work area 1920 wide starting at 0 the left edge is at
    // 1290.
    setFixedSize(4 * month.width() + 20, 3 * month.height() + 30);
    MonthCalendar->setTodayMarked(true);
    MonthCalendar->setTodayCircled(true);
    // 10 pixels from the right edge of the work area, flush with its bottom; placed once.
    if (QScreen *s = QGuiApplication::primaryScreen()) {
        const QRect work = s->availableGeometry();
        move(work.left() + work.width() - width() - 10, work.top() + work.height() - height());
    }
    Timer1->start();
    MonthCalendar->setDate(QDate::currentDate());
}

void TCalendarForm::FormShow()
{
    // The form is reused, so the date is set again at each showing in case the day has changed.
    MonthCalendar->setDate(QDate::currentDate());
    Timer1->start();
}

void TCalendarForm::Timer1Timer()
{
    // QTimer repeats by default; stopping it here makes each run end in one hiding.
    Timer1->stop();
    hide();
}

void TCalendarForm::MonthCalendarClick()
{
    Timer1->stop();
    Timer1->start();
}

void TCalendarForm::FormHide() { Timer1->stop(); }

void TCalendarForm::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    FormShow();
}

void TCalendarForm::hideEvent(QHideEvent *e)
{
    QWidget::hideEvent(e);
    FormHide();
}

// The main window's side of the tray calendar.

bool TFormMain::TrayCalendarShown() const { return TrayCalendarForm && TrayCalendarForm->isVisible(); }

void TFormMain::TrayCalendarPopup()
{
    // On a form already visible, show() brings no new show event, so the running time is not
    // extended.
    if (TrayCalendarForm)
        TrayCalendarForm->show();
}

void TFormMain::TrayCalendarHide()
{
    if (TrayCalendarForm)
        TrayCalendarForm->hide();
}
