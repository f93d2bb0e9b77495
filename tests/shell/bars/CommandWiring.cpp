#include "CommandWiring.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

namespace {

// Counts the receivers of a signal; Qt's own containers connect to their actions too, so a probe action
// placed in containers of the same kinds gives the count that means "no handler".
struct Peek : QObject {
    static int receiversOf(const QObject *o, const char *signal) { return static_cast<const Peek *>(o)->receivers(signal); }
};

const char *const kTriggered = SIGNAL(triggered(bool));
const char *const kToggled = SIGNAL(toggled(bool));
const char *const kMenuTriggered = SIGNAL(triggered(QAction *));

// The same containers as a's, of the same kinds, for the probe.
struct Probe {
    QWidget host;
    QList<QObject *> made;
    QAction *action = new QAction(&host);

    explicit Probe(const QAction *a)
    {
        action->setCheckable(a->isCheckable());
        for (QObject *o : a->associatedObjects()) {
            if (qobject_cast<QMenu *>(o)) {
                auto *m = new QMenu(&host);
                m->addAction(action);
            } else if (qobject_cast<QMenuBar *>(o)) {
                auto *b = new QMenuBar(&host);
                b->addAction(action);
            } else if (qobject_cast<QToolBar *>(o)) {
                auto *t = new QToolBar(&host);
                t->addAction(action);
            } else if (auto *button = qobject_cast<QToolButton *>(o)) {
                if (qobject_cast<QToolBar *>(button->parentWidget()) &&
                    a->associatedObjects().contains(button->parentWidget()))
                    continue; // the bar's own button, made by the probe bar too
                auto *b = new QToolButton(&host);
                b->setDefaultAction(action);
            }
        }
        if (a->actionGroup()) {
            auto *g = new QActionGroup(&host);
            g->addAction(action);
        }
    }
};

bool handled(QAction *a)
{
    Probe probe(a);
    for (const char *s : {kTriggered, kToggled})
        if (Peek::receiversOf(a, s) > Peek::receiversOf(probe.action, s))
            return true;
    // Handled by the menu that holds it, or by its group.
    QMenu fresh;
    const int freshMenu = Peek::receiversOf(&fresh, kMenuTriggered);
    for (QObject *o : a->associatedObjects())
        if (auto *m = qobject_cast<QMenu *>(o))
            for (QMenu *up = m; up; up = qobject_cast<QMenu *>(up->parentWidget()))
                if (Peek::receiversOf(up, kMenuTriggered) > freshMenu)
                    return true;
    if (QActionGroup *g = a->actionGroup()) {
        QActionGroup freshGroup(nullptr);
        if (Peek::receiversOf(g, SIGNAL(triggered(QAction *))) > Peek::receiversOf(&freshGroup, SIGNAL(triggered(QAction *))))
            return true;
    }
    return false;
}

QString nameOf(const QAction *a, const QWidget *container)
{
    if (!a->objectName().isEmpty())
        return a->objectName();
    return (container ? container->objectName() : QString()) + QLatin1Char('/') + a->text();
}

} // namespace

namespace CommandWiring {

QStringList unconnected(QWidget *window)
{
    QList<QWidget *> containers;
    for (QMenu *m : window->findChildren<QMenu *>())
        containers << m;
    for (QToolBar *t : window->findChildren<QToolBar *>())
        containers << t;
    QSet<QAction *> seen;
    QStringList out;
    for (QWidget *c : containers)
        for (QAction *a : c->actions()) {
            if (a->isSeparator() || a->menu() || qobject_cast<QWidgetAction *>(a) || seen.contains(a))
                continue;
            seen.insert(a);
            if (!handled(a))
                out << nameOf(a, c);
        }
    out.sort();
    return out;
}

} // namespace CommandWiring
