#include "InputBlocker.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QWidget>

TInputBlocker::TInputBlocker(Modal modal) : m_modal(modal)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

TInputBlocker::~TInputBlocker()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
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
    case QEvent::ShortcutOverride:
    case QEvent::Close: {
        auto *w = m_modal == PassModal && o->isWidgetType() ? static_cast<QWidget *>(o) : nullptr;
        return !(w && w->window()->windowModality() != Qt::NonModal);
    }
    default:
        return QObject::eventFilter(o, e);
    }
}

void processEventsWithoutInput()
{
    const TInputBlocker block;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
