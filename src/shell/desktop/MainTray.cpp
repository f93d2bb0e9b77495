// The tray icon: hiding the main window to the tray and showing it again, the icon's mouse actions, its menu
// and the instance badge; the tip of the day on demand.
#include "Mainunit.h"

#include "ImageList.h"
#include "TipDialog.h"
#include "WorkAhead.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>
#include <QTimer>

namespace {
// Sets a flag for a scope and clears it on every way out.
struct FlagScope {
    bool &flag;
    explicit FlagScope(bool &f) : flag(f) { flag = true; }
    ~FlagScope() { flag = false; }
};
} // namespace

bool TFormMain::TrayAvailable() const
{
    if (TrayAvailability >= 0)
        return TrayAvailability == 1;
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TFormMain::RestoreFromTray()
{
    if (WindowRestoring || WindowMinimizing)
        return;
    FlagScope restoring(WindowRestoring);
    WindowHidden = false;
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    FormResize();
    showMaximized();
    raise();
    activateWindow();
}

void TFormMain::MinimizeToTray()
{
    if (WindowRestoring || WindowMinimizing)
        return;
    FlagScope minimizing(WindowMinimizing);
    CommitTskEdits();
    WindowHidden = true;
    if (TrayAvailable()) {
        hide();
    } else {
        // Without a tray the window stays reachable through its task-bar button.
        showMinimized();
    }
}

void TFormMain::ShowAtStart()
{
    // Icons made from now on are read at their first use.
    WorkAhead::setIconSizes({});
    if (MinimizeOnStart == 1 && TrayAvailable()) {
        MinimizeToTray();
        // No paint comes while the window stays in the tray: what waits for it runs now.
        releaseFirstPaintWaiters();
        return;
    }
    // The thread pool's threads are made for the first paint's parallel fills, and the tool buttons' icons are
    // drawn on some of them while the window is shown.
    WorkAhead::start();
    // Without a tray a window minimised before it was ever shown may have no button to come back from.
    WindowHidden = false;
    showMaximized();
}

void TFormMain::N11Click()
{
    WindowHidden = true;
    RestoreFromTray();
}

void TFormMain::MenuMinimizeClick() { MinimizeToTray(); }

void TFormMain::FormHide() { WindowHidden = true; }

void TFormMain::LMDTrayIcon1MouseUp(Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return;
    if (WindowHidden)
        RestoreFromTray();
    else
        MinimizeToTray();
}

void TFormMain::LMDTrayIcon1MouseDown(Qt::MouseButton)
{
    if (ShowTrayCalendar == 0)
        return;
    TrayCalendarArmed = false;
    if (TrayCalendarShown())
        TrayCalendarHide();
    if (TimerEnableCalendar)
        TimerEnableCalendar->start();
}

void TFormMain::LMDTrayIcon1MouseMove()
{
    if (ShowTrayCalendar != 0 && TrayCalendarArmed && !TrayCalendarShown())
        TrayCalendarPopup();
}

void TFormMain::TimerEnableCalendarTimer()
{
    if (TimerEnableCalendar)
        TimerEnableCalendar->stop();
    TrayCalendarArmed = true;
}

void TFormMain::MenuToolTipsClick()
{
    auto *tips = qobject_cast<TTipDialog *>(LMDTipDlg);
    if (!tips)
        return;
    tips->ShowAtStart = ShowToolTipsOnStart == 1;
    tips->Execute();
    ShowToolTipsOnStart = tips->ShowAtStart ? 1 : 0;
    SaveUserINI();
}

QPixmap TFormMain::InstanceBadge(const QPixmap &image, int number)
{
    QPixmap badge(16, 16);
    badge.fill(Qt::transparent);
    QPainter p(&badge);
    p.drawPixmap(0, 0, image);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(8, 0, 6, 8);
    QFont f(QStringLiteral("Small Fonts"));
    f.setPixelSize(8);
    p.setFont(f);
    p.setPen(QColor(0, 0, 255));
    p.drawText(QRect(9, 0, 6, 9), Qt::AlignLeft | Qt::AlignTop, QString::number(number));
    p.setPen(QColor(128, 128, 128));
    p.drawLine(15, 2, 15, 9);
    p.drawLine(15, 9, 8, 9);
    return badge;
}

void TFormMain::ApplyInstanceBadge()
{
    if (InstanceBadgeDrawn || InstanceNo <= 0 || !ctrlImageList)
        return;
    InstanceBadgeDrawn = true;
    const QIcon before = ctrlImageList->icon(14);
    const bool shown = LMDTrayIcon1 && !before.isNull() && LMDTrayIcon1->icon().cacheKey() == before.cacheKey();
    ctrlImageList->replace(14, QIcon(InstanceBadge(ctrlImageList->pixmap(14), InstanceNo)));
    if (shown)
        LMDTrayIcon1->setIcon(ctrlImageList->icon(14));
}

void TFormMain::initTrayIcon()
{
    if (!LMDTrayIcon1)
        SetTrayIcon(false);
    if (!LMDTrayIcon1)
        return;
    if (PopupMenuTray)
        LMDTrayIcon1->setContextMenu(PopupMenuTray);
    connect(LMDTrayIcon1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::Trigger) {
            LMDTrayIcon1MouseDown(Qt::LeftButton);
            LMDTrayIcon1MouseUp(Qt::LeftButton);
        } else if (r == QSystemTrayIcon::Context) {
            LMDTrayIcon1MouseDown(Qt::RightButton);
        }
    });
    if (N11)
        connect(N11, &QAction::triggered, this, [this] { N11Click(); });
    if (N1)
        connect(N1, &QAction::triggered, this, [this] { MenuExitClick(); });
    if (TrayAvailable())
        LMDTrayIcon1->show();
}
