/*
 * Holds back user input for the lifetime of an object, through a filter on the application that
 * sees events before their receivers do. The constructor notes the visible top-level windows, and
 * refusesClose checks close requests against that list. processEventsWithoutInput uses such an
 * object for one round of event handling.
 */
#include "InputBlocker.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QWidget>
#include <QWindow>

namespace {

bool isPopup(Qt::WindowType type) { return type == Qt::Popup || type == Qt::ToolTip; }

} // namespace

TInputBlocker::TInputBlocker(Modal modal) : m_modal(modal)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    if (qobject_cast<QApplication *>(app))
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && !isPopup(w->windowType())) {
                // Widget and window-system window are both listed, since a close event can arrive
                // at either.
                m_guarded << w;
                if (QWindow *h = w->windowHandle())
                    m_guarded << h;
            }
    app->installEventFilter(this);
}

TInputBlocker::~TInputBlocker()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool TInputBlocker::refusesClose(QObject *o) const
{
    bool guarded = false;
    // The pointers turn null when a window is destroyed, so a dead entry matches nothing.
    for (const QPointer<QObject> &g : m_guarded)
        guarded = guarded || g == o;
    if (!guarded)
        return false;
    if (m_modal != PassModal)
        return true;
    // Under PassModal a modal window from the list may still close.
    if (o->isWidgetType())
        return static_cast<QWidget *>(o)->windowModality() == Qt::NonModal;
    if (o->isWindowType())
        return static_cast<QWindow *>(o)->modality() == Qt::NonModal;
    return true;
}

bool TInputBlocker::eventFilter(QObject *o, QEvent *e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride: {
        // Under BlockModal w stays null, so the result is true and the event ends here.
        auto *w = m_modal == PassModal && o->isWidgetType() ? static_cast<QWidget *>(o) : nullptr;
        return !(w && w->window()->windowModality() != Qt::NonModal);
    }
    case QEvent::Close:
        return refusesClose(o);
    default:
        return QObject::eventFilter(o, e);
    }
}

void processEventsWithoutInput()
{
    const TInputBlocker block;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
