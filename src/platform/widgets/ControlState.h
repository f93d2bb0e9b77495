#pragma once
// Small steps on the main window's commands: find one by name, enable or show it when it exists.
#include <QAction>
#include <QMenu>
#include <QObject>

template <class T> T *named(const QObject *owner, const char *name) { return owner->findChild<T *>(QLatin1String(name)); }

inline void enable(QAction *a, bool on)
{
    if (a)
        a->setEnabled(on);
}
inline void enable(QMenu *m, bool on)
{
    if (m)
        m->menuAction()->setEnabled(on);
}
inline void showItem(QAction *a, bool on)
{
    if (a)
        a->setVisible(on);
}
inline void showItem(QMenu *m, bool on)
{
    if (m)
        m->menuAction()->setVisible(on);
}
