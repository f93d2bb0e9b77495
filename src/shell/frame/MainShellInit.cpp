// The shell's part of the main window's construction: its timers, the tray icon, the hint and tip windows,
// the panes, and the handlers of its menu items.
#include "Mainunit.h"

#include "LangFile.h"
#include "ProgramDir.h"
#include "TipDialog.h"
#include "Win1251.h"
#include "WindowHooks.h"

#include <QAction>
#include <QEvent>
#include <QFileInfo>
#include <QTimer>
#include <QWindowStateChangeEvent>

#include <utility>

namespace {
QTimer *newTimer(QObject *owner, const char *name, int interval)
{
    auto *t = new QTimer(owner);
    t->setObjectName(QLatin1String(name));
    t->setInterval(interval);
    return t;
}

// Hiding the window marks it hidden; a window minimised for want of a tray that the user brings back through
// its task-bar button is restored as from the tray.
class WindowStateFilter : public QObject {
public:
    explicit WindowStateFilter(TFormMain *main) : QObject(main), m_main(main) {}
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o == m_main) {
            if (e->type() == QEvent::Hide && !e->spontaneous())
                m_main->FormHide();
            else if (e->type() == QEvent::WindowStateChange) {
                const auto *sc = static_cast<QWindowStateChangeEvent *>(e);
                const bool wasMinimized = sc->oldState() & Qt::WindowMinimized;
                if (wasMinimized && !(m_main->windowState() & Qt::WindowMinimized) && m_main->WindowHidden &&
                    !m_main->WindowRestoring && !m_main->WindowMinimizing)
                    QTimer::singleShot(0, m_main, [m = m_main] {
                        if (m->WindowHidden && !(m->windowState() & Qt::WindowMinimized))
                            m->RestoreFromTray();
                    });
            }
        }
        return QObject::eventFilter(o, e);
    }

private:
    TFormMain *m_main;
};
} // namespace

void TFormMain::initShellState()
{
    TimerMain = newTimer(this, "TimerMain", TimerMainStep);
    connect(TimerMain, &QTimer::timeout, this, [this] { TimerMainTimer(); });
    if (TimerMainArmed && TimerPauseDepth == 0)
        ResumeTimerMain(); // the start-up armed the timer before it existed
    TimerEnableCalendar = newTimer(this, "TimerEnableCalendar", 3000);
    connect(TimerEnableCalendar, &QTimer::timeout, this, [this] { TimerEnableCalendarTimer(); });
    TimerDelay = newTimer(this, "TimerDelay", 1000);
    connect(TimerDelay, &QTimer::timeout, this, [this] { TimerDelayTimer(); });
    Timer2 = newTimer(this, "Timer2", 1000);
    connect(Timer2, &QTimer::timeout, this, [this] { Timer2Timer(); });

    // The tip-of-the-day dialog is the shell's own dialog class.
    if (!qobject_cast<TTipDialog *>(LMDTipDlg)) {
        delete LMDTipDlg;
        LMDTipDlg = new TTipDialog(this);
        LMDTipDlg->setWindowTitle(Lang(660));
    }
    // The tips beside the program, one a line; without a file the one built-in tip.
    if (auto *tips = qobject_cast<TTipDialog *>(LMDTipDlg)) {
        QStringList lines;
        bool read = false;
        for (const QString &name : LangFile::tipsFiles(SystemLangID)) {
            const QString file = ProgramDir::file(name);
            if ((read = QFileInfo::exists(file) && Win1251::readLines(file, lines)))
                break;
        }
        if (!read)
            lines = QStringList{Lang(0)};
        lines.removeAll(QString());
        tips->Tips = lines.isEmpty() ? QStringList{Lang(0)} : lines;
    }

    auto handle = [this](QAction *a, void (TFormMain::*fn)()) {
        if (a)
            connect(a, &QAction::triggered, this, [this, fn] { (this->*fn)(); });
    };
    handle(MenuMinimize, &TFormMain::MenuMinimizeClick);
    handle(dxBarButtonCustomize, &TFormMain::dxBarButtonCustomizeClick);
    handle(MenuToolTips, &TFormMain::MenuToolTipsClick);
    handle(dxBarButtonStyleFlat, &TFormMain::dxBarButtonStyleFlatClick);
    // The menu builds no buttons for the other two styles; were one given, it is among the window's own actions
    // as the others are, so no search of the whole tree of controls is needed.
    for (auto [name, fn] : {std::pair{"dxBarButtonStyleXP", &TFormMain::dxBarButtonStyleXPClick},
                            std::pair{"dxBarButtonStyleOffice11", &TFormMain::dxBarButtonStyleOffice11Click}})
        handle(findChild<QAction *>(QLatin1String(name), Qt::FindDirectChildrenOnly), fn);

    initModules();
    WindowHooks::install(this, this, new WindowStateFilter(this));
    initTrayIcon();
    ApplyInstanceBadge();
    initInfoTip();
    initPanes();
    // The settings were read during the start-up, before these controls were dressed.
    ApplyAppearance();
    ApplyInterfaceStyle();
    initSettingsDialogs();
    initDesktopCommands();
    initExchangeCommands();
    initTemplateCommands();
    initNavigation();
    initReports();
}
