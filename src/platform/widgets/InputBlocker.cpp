#include "InputBlocker.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>

TInputBlocker::TInputBlocker()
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
    case QEvent::Close:
        return true;
    default:
        return QObject::eventFilter(o, e);
    }
}

void processEventsWithoutInput()
{
    const TInputBlocker block;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
